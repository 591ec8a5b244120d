/*
 * Forwards locking to section_, whose calls return 0 or a pthread error number, and prints
 * failures because lock and unlock have no result to report them with.
 */
#include "OS/Mac/CriticalSection.h"

#include <cerrno>
#include <cstdio>

namespace OSInternal {

CriticalSection::CriticalSection(unsigned int) {}

CriticalSection::~CriticalSection() = default;

void CriticalSection::lock()
{
   if (const int rc = section_.enter())
      printf("CriticalSection::lock() : pthread_mutex_lock failed (%d)\n", rc);
}

bool CriticalSection::lockIfNotLocked()
{
   const int rc = section_.tryEnter();
   if (rc == 0)
      return true;
   // EBUSY only means the lock is held elsewhere, so it gives false without a message.
   if (rc != EBUSY)
      printf("CriticalSection::lockIfNotLocked() : pthread_mutex_trylock failed (%d)\n", rc);
   return false;
}

void CriticalSection::unlock()
{
   if (const int rc = section_.leave())
      printf("CriticalSection::unlock() : pthread_mutex_unlock failed (%d)\n", rc);
}

} // namespace OSInternal
