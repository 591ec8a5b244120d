#pragma once

#include <mutex>
#include <set>

// A set with a lock of its own: every operation is one locked step, safe from any thread.
template <class T>
class SafeSet
{
public:
   // True when value was not in the set before.
   bool insert(const T& value)
   {
      std::lock_guard<std::mutex> hold(lock_);
      return set_.insert(value).second;
   }
   bool contains(const T& value) const
   {
      std::lock_guard<std::mutex> hold(lock_);
      return set_.count(value) != 0;
   }
   void erase(const T& value)
   {
      std::lock_guard<std::mutex> hold(lock_);
      set_.erase(value);
   }
   void clear()
   {
      std::lock_guard<std::mutex> hold(lock_);
      set_.clear();
   }
   std::set<T> copy() const
   {
      std::lock_guard<std::mutex> hold(lock_);
      return set_;
   }

private:
   mutable std::mutex lock_;
   std::set<T> set_;
};
