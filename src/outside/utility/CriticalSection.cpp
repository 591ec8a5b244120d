/*
 * Wraps a pthread mutex made recursive, so the thread holding it may enter again and must leave
 * once for each enter.
 */
#include "Zb/CriticalSection.h"

CriticalSection::CriticalSection()
{
   pthread_mutexattr_t attributes;
   pthread_mutexattr_init(&attributes);
   pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
   pthread_mutex_init(&mutex_, &attributes);
   pthread_mutexattr_destroy(&attributes);
}

CriticalSection::~CriticalSection()
{
   pthread_mutex_destroy(&mutex_);
}

void CriticalSection::enter()
{
   pthread_mutex_lock(&mutex_);
}

void CriticalSection::leave()
{
   pthread_mutex_unlock(&mutex_);
}
