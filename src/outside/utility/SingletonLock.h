#pragma once

#include "OS/PtrFwd.h"

#include <mutex>

// The thread-safe policy for Loki::SingletonHolder: one lock per held class, taken while
// the instance is made. (Loki's own class-level policy does not build with this compiler.)
//
// Usage:
//    using Holder = Loki::SingletonHolder<Thing, Loki::CreateUsingNew, Loki::DeletableSingleton, SingletonLock>;
//    Thing& thing = Holder::Instance();
// Use a holder only inside the library that owns the class (a template's statics are not
// shared between libraries built with hidden symbols) and hand out the instance from there.
template <class Host, class MutexPolicy = void>
class SingletonLock
{
public:
   class Lock
   {
   public:
      Lock() { mutex().lock(); }
      explicit Lock(const SingletonLock&) { mutex().lock(); }
      ~Lock() { mutex().unlock(); }
      Lock(const Lock&) = delete;
      Lock& operator=(const Lock&) = delete;
   };
   using VolatileType = volatile Host;

private:
   static std::mutex& mutex()
   {
      static std::mutex lock;
      return lock;
   }
};

// The creation policy for a counted class (an iObject) held by Loki::SingletonHolder: made
// with new and held by a reference that is never given back, so no counted pointer taken
// on the instance later can destroy it. Use with Loki::NoDestroy.
template <class T>
struct CreateCounted
{
   static T* Create()
   {
      static Zb::Ptr<T>* holder = nullptr; // never released, and reachable for the leak check
      holder = new Zb::Ptr<T>(new T);
      return holder->get();
   }
   static void Destroy(T*) {}
};
