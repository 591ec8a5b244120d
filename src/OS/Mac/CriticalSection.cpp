#include "OS/Mac/CriticalSection.h"

#include <cerrno>
#include <cstdio>

namespace OSInternal {

CriticalSection::CriticalSection(unsigned int)
{
   pthread_mutexattr_t attr;
   pthread_mutexattr_init(&attr);
   pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
   pthread_mutex_init(&mutex_, &attr);
   pthread_mutexattr_destroy(&attr);
}

CriticalSection::~CriticalSection()
{
   pthread_mutex_destroy(&mutex_);
}

void CriticalSection::lock()
{
   if (const int rc = pthread_mutex_lock(&mutex_))
      printf("CriticalSection::lock() : pthread_mutex_lock failed (%d)\n", rc);
}

bool CriticalSection::lockIfNotLocked()
{
   const int rc = pthread_mutex_trylock(&mutex_);
   if (rc == 0)
      return true;
   if (rc != EBUSY)
      printf("CriticalSection::lockIfNotLocked() : pthread_mutex_trylock failed (%d)\n", rc);
   return false;
}

void CriticalSection::unlock()
{
   if (const int rc = pthread_mutex_unlock(&mutex_))
      printf("CriticalSection::unlock() : pthread_mutex_unlock failed (%d)\n", rc);
}

} // namespace OSInternal
