/*
 * Links, unlinks and walks records that carry their own links. Outside a walk a removed record is
 * unlinked at once; inside one it keeps its links and is only marked, and the outermost walk
 * sweeps the marked ones as it ends. Both clear and sweep gather what they unlink in a private
 * chain and delete from it only afterwards, when the list is consistent again.
 */
#include "Zb/DLList.h"

DLListRec::~DLListRec()
{
   if (list_)
      list_->unlink(this);
}

bool DLListRec::operator==(const DLListRec& other) const
{
   return this == &other;
}

void DLListRec::reset()
{
   if (list_)
      list_->unlink(this);
   prev_ = next_ = nullptr;
   list_ = nullptr;
   dead_ = false;
}

DLList::~DLList()
{
   applying_ = 0;
   clear();
}

void DLList::append(DLListRec* record)
{
   if (!record || record->list_)
      return;
   record->list_ = this;
   record->dead_ = false;
   record->next_ = nullptr;
   record->prev_ = tail_;
   if (tail_)
      tail_->next_ = record;
   else
      head_ = record;
   tail_ = record;
   ++size_;
}

bool DLList::remove(DLListRec* record)
{
   if (!record || record->list_ != this || record->dead_)
      return false;
   if (applying_) {
      record->dead_ = true;
      --size_;
      ++deadCount_;
      return true;
   }
   unlink(record);
   if (owns_)
      delete record;
   return true;
}

void DLList::clear()
{
   if (applying_) {
      for (DLListRec* r = head_; r; r = r->next_)
         if (!r->dead_) {
            r->dead_ = true;
            ++deadCount_;
         }
      size_ = 0;
      return;
   }
   // Unlink everything first: destructors of deleted records may reach back into the list.
   DLListRec* chain = nullptr;
   // Taking from the tail and pushing at the chain's front keeps list order: A, B, C comes off as
   // C, B, A and is released as A, B, C.
   while (DLListRec* r = tail_) {
      unlink(r);
      r->next_ = chain;
      chain = r;
   }
   release(chain);
}

void DLList::apply(ApplyFunction function, void* context)
{
   DLListRec* const last = tail_;
   if (!last)
      return;
   struct Depth
   {
      DLList* list;
      ~Depth()
      {
         if (--list->applying_ == 0 && list->deadCount_)
            list->sweep();
      }
   } depth{this};
   ++applying_;
   for (DLListRec* r = head_; r;) {
      if (!r->dead_)
         function(r, context);
      // A record marked dead by function still has its next_, so the walk can step on from it.
      r = r == last ? nullptr : r->next_;
   }
}

void DLList::unlink(DLListRec* record)
{
   if (record->prev_)
      record->prev_->next_ = record->next_;
   else
      head_ = record->next_;
   if (record->next_)
      record->next_->prev_ = record->prev_;
   else
      tail_ = record->prev_;
   // remove and clear already took a marked record out of size_, so only deadCount_ drops for it
   // here.
   if (record->dead_)
      --deadCount_;
   else
      --size_;
   record->prev_ = record->next_ = nullptr;
   record->list_ = nullptr;
   record->dead_ = false;
}

void DLList::sweep()
{
   DLListRec* chain = nullptr;
   for (DLListRec* r = head_; r;) {
      DLListRec* next = r->next_;
      if (r->dead_) {
         unlink(r);
         r->next_ = chain;
         chain = r;
      }
      r = next;
   }
   release(chain);
}

// Deletes (when owned) a chain of unlinked records, threaded through their next links.
void DLList::release(DLListRec* chain)
{
   while (chain) {
      DLListRec* r = chain;
      chain = r->next_;
      r->next_ = nullptr;
      if (owns_)
         delete r;
   }
}
