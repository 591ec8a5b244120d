#pragma once

#include <pthread.h>

// The recursive lock of the code base: the holding thread may enter again and must leave as
// often as it entered. One platform mutex, independent of the OS layer's thread manager, so
// the heap and the notifiers work before and beside it; the OS layer's critical sections
// (iCriticalSection) are made over it.
class CriticalSection
{
public:
   CriticalSection()
   {
      pthread_mutexattr_t attributes;
      pthread_mutexattr_init(&attributes);
      pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
      pthread_mutex_init(&mutex_, &attributes);
      pthread_mutexattr_destroy(&attributes);
   }
   ~CriticalSection() { pthread_mutex_destroy(&mutex_); }
   CriticalSection(const CriticalSection&) = delete;
   CriticalSection& operator=(const CriticalSection&) = delete;

   // Each gives 0, or the platform's error code.
   int enter() { return pthread_mutex_lock(&mutex_); }
   // Enters without waiting: 0 also when the caller holds it already, EBUSY while another
   // thread holds it.
   int tryEnter() { return pthread_mutex_trylock(&mutex_); }
   int leave() { return pthread_mutex_unlock(&mutex_); }

private:
   pthread_mutex_t mutex_;
};

// Holds a CriticalSection for one scope.
class CriticalSectionScope
{
public:
   explicit CriticalSectionScope(CriticalSection& cs) : cs_(cs) { cs_.enter(); }
   ~CriticalSectionScope() { cs_.leave(); }
   CriticalSectionScope(const CriticalSectionScope&) = delete;
   CriticalSectionScope& operator=(const CriticalSectionScope&) = delete;

private:
   CriticalSection& cs_;
};
