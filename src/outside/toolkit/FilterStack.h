#pragma once

#include "OS/ZbExport.h"
#include "Zb/CriticalSection.h"

#include <algorithm>
#include <vector>

class Event;

// One entry of an interception stack: something that may take an event before the widgets.
template <class T>
class FilterStackable
{
public:
   // Non-zero takes the event; context is the value given when the entry was pushed.
   virtual int fsFilterThis(T& event, void* context) = 0;
   virtual ~FilterStackable() = default;
};

// A list of filters, newest first, walked and changed under its own lock.
template <class T>
class FilterStack
{
public:
   FilterStack() = default;
   FilterStack(const FilterStack&) = delete;
   FilterStack& operator=(const FilterStack&) = delete;

   void push(FilterStackable<T>* filter, void* context)
   {
      CriticalSectionScope hold(lock_);
      entries_.insert(entries_.begin(), Entry{filter, context});
      ++version_;
   }

   // Removes every entry of the filter.
   void remove(FilterStackable<T>* filter)
   {
      CriticalSectionScope hold(lock_);
      entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                    [filter](const Entry& e) { return e.filter == filter; }),
                     entries_.end());
      ++version_;
   }

   bool contains(const FilterStackable<T>* filter) const
   {
      CriticalSectionScope hold(lock_);
      return std::any_of(entries_.begin(), entries_.end(), [filter](const Entry& e) { return e.filter == filter; });
   }

   size_t size() const
   {
      CriticalSectionScope hold(lock_);
      return entries_.size();
   }

   // The first non-zero answer from the front, or 0. A filter may push or remove entries
   // while it answers: the walk goes over the entries as they were when it began, skipping
   // any removed meanwhile.
   int filterThis(T& event)
   {
      CriticalSectionScope hold(lock_);
      if (entries_.empty())
         return 0;
      // Walk a copy (on the stack for short lists); only when the list changed meanwhile
      // is each entry looked up again.
      constexpr size_t kInline = 8;
      Entry inlineCopy[kInline];
      std::vector<Entry> heapCopy;
      const size_t n = entries_.size();
      const Entry* copy = inlineCopy;
      if (n <= kInline) {
         std::copy(entries_.begin(), entries_.end(), inlineCopy);
      } else {
         heapCopy = entries_;
         copy = heapCopy.data();
      }
      const unsigned version = version_;
      for (size_t i = 0; i < n; ++i) {
         const Entry& entry = copy[i];
         if (version_ != version && std::find(entries_.begin(), entries_.end(), entry) == entries_.end())
            continue;
         if (const int r = entry.filter->fsFilterThis(event, entry.context))
            return r;
      }
      return 0;
   }

private:
   struct Entry
   {
      FilterStackable<T>* filter = nullptr;
      void* context = nullptr;
      bool operator==(const Entry& o) const { return filter == o.filter && context == o.context; }
   };

   mutable CriticalSection lock_;
   std::vector<Entry> entries_;
   unsigned version_ = 0;
};

// The two interception stacks: high sees events first.
enum EventInterceptStackPriority
{
   eInterceptStackLow = 0,
   eInterceptStackHigh = 1
};

// The stack of a priority (0 or 1; anything else gives stack 0).
TOOLKIT_API FilterStack<Event>& getEventInterceptStack(int priority);
