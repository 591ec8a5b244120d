#pragma once

#include "OS/ZbExport.h"

class DLList;

// A record of an intrusive doubly linked list. Derive from it to put objects in a DLList.
// Links belong to the list, not to the value: a copied record starts unlinked, and
// assignment leaves the links of the target alone.
class UTILITY_API DLListRec
{
public:
   DLListRec() = default;
   DLListRec(const DLListRec&) {}
   DLListRec& operator=(const DLListRec&) { return *this; }
   // A record destroyed while linked takes itself out of its list.
   virtual ~DLListRec();

   // Records are equal only when they are the same record.
   virtual bool operator==(const DLListRec& other) const;

   // Makes this an unlinked record; a linked one is first taken out of its list (not deleted).
   void reset();
   bool isLinked() const { return list_ != nullptr; }

private:
   friend class DLList;

   DLListRec* prev_ = nullptr;
   DLListRec* next_ = nullptr;
   DLList* list_ = nullptr;
   bool dead_ = false; // removed during an apply; unlinked when the outermost apply ends
};

// Intrusive doubly linked list of DLListRec records, optionally owning (deleting) them.
// Not thread-safe: the owner serialises access (notifiers hold their lock).
//
// While apply runs, the list may be changed from inside the applied function:
// - remove marks the record dead; dead records are skipped and are unlinked (and deleted
//   when owned) only after the outermost apply has returned, so the walk never meets a
//   freed record;
// - records appended during an apply are first visited by the next apply.
class UTILITY_API DLList
{
public:
   using ApplyFunction = void (*)(DLListRec* record, void* context);

   DLList() = default;
   ~DLList(); // deletes the records it owns
   DLList(const DLList&) = delete;
   DLList& operator=(const DLList&) = delete;

   void ownsRecords(bool owns) { owns_ = owns; }
   bool ownsRecords() const { return owns_; }

   // Records in the list that have not been removed.
   unsigned size() const { return size_; }
   bool isEmpty() const { return size_ == 0; }

   // Adds an unlinked record at the end; a record already in a list is left where it is.
   void append(DLListRec* record);
   // Takes record out of the list (deleting it when owned); false when it is not in this
   // list. During an apply the record is only marked dead (see above).
   bool remove(DLListRec* record);
   // Removes every record (during an apply: marks them all dead).
   void clear();

   // Calls function for each live record in list order, up to the record that was last
   // when the walk began.
   void apply(ApplyFunction function, void* context);

private:
   friend class DLListRec;

   void unlink(DLListRec* record);
   void sweep();
   void release(DLListRec* chain);

   DLListRec* head_ = nullptr;
   DLListRec* tail_ = nullptr;
   unsigned size_ = 0;     // live records
   unsigned deadCount_ = 0; // dead records still linked
   unsigned applying_ = 0;  // depth of nested apply calls
   bool owns_ = false;
};
