#pragma once

#include "outside/toolkit/Glob.h"
#include "misc/IdStamp.h"

// A handle on a widget that notices when the widget has gone: its pointer, a copy of the
// widget's identity stamp taken when the handle was set, and an owning flag. An owning
// handle deletes a widget still valid when the handle goes. Main thread for deletion.
template <class T = Glob>
class GlobHandle
{
public:
   GlobHandle() = default;
   explicit GlobHandle(T* glob, bool owning = false) { set(glob, owning); }
   GlobHandle(const GlobHandle& other) : stamp_(other.stamp_), glob_(other.glob_), owning_(false) {}
   GlobHandle& operator=(const GlobHandle& other)
   {
      if (this != &other) {
         release();
         stamp_ = other.stamp_;
         glob_ = other.glob_;
         owning_ = false;
      }
      return *this;
   }
   ~GlobHandle() { release(); }

   // Takes the widget and its current stamp; an owning handle lets a former widget go first.
   void set(T* glob, bool owning = false)
   {
      release();
      glob_ = glob;
      stamp_ = glob ? static_cast<const Glob*>(glob)->idStamp() : IdStamp();
      owning_ = owning;
   }

   // The widget still exists and is the one the handle was set on.
   bool valid() const
   {
      return glob_ && is_good_glob_ptr(static_cast<const Glob*>(glob_)) &&
             static_cast<const Glob*>(glob_)->idStamp() == stamp_;
   }

   // The widget when valid, else null.
   T* get() const { return valid() ? glob_ : nullptr; }
   // The widget as a U when valid and of that class, else null.
   template <class U = T> U* getTyped() const { return valid() ? dynamic_cast<U*>(glob_) : nullptr; }
   T* operator->() const { return get(); }

   // Deletes the widget when valid; the handle is empty afterwards.
   void deleteGlob()
   {
      if (valid())
         delete glob_;
      clear();
   }
   // Forgets the widget without deleting it.
   void clear()
   {
      glob_ = nullptr;
      stamp_ = IdStamp();
      owning_ = false;
   }

   const IdStamp& stamp() const { return stamp_; }
   bool isOwning() const { return owning_; }
   void setOwning(bool owning) { owning_ = owning; }

private:
   void release()
   {
      if (owning_)
         deleteGlob();
   }

   IdStamp stamp_;
   T* glob_ = nullptr;
   bool owning_ = false;
};
