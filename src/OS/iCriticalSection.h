#pragma once

#include "OS/Ptr.h"
#include "OS/iObject.h"

// Recursive lock: the holding thread may take it again and releases it as often as taken.
class iCriticalSection : public iObject
{
public:
   virtual void lock() = 0;
   // Takes the lock without blocking: true when taken (also when already held by the
   // caller), false when another thread holds it.
   virtual bool lockIfNotLocked() = 0;
   virtual void unlock() = 0;
};

// Holds a critical section from construction to destruction.
class CriticalSectionLock
{
public:
   explicit CriticalSectionLock(const Zb::Ptr<iCriticalSection>& cs)
      : cs_(cs)
   {
      cs_->lock();
   }
   ~CriticalSectionLock() { cs_->unlock(); }
   CriticalSectionLock(const CriticalSectionLock&) = delete;
   CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
   Zb::Ptr<iCriticalSection> cs_;
};
