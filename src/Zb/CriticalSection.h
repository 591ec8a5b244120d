#pragma once

#include "OS/ZbExport.h"

#include <pthread.h>

// Recursive lock of the utility services: the holding thread may enter again and must leave
// as often as it entered. Independent of the OS layer's thread manager, so notifiers work
// before and beside it.
class UTILITY_API CriticalSection
{
public:
   CriticalSection();
   ~CriticalSection();
   CriticalSection(const CriticalSection&) = delete;
   CriticalSection& operator=(const CriticalSection&) = delete;

   void enter();
   void leave();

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
