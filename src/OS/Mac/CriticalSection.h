#pragma once

#include "OS/iCriticalSection.h"

#include <pthread.h>

namespace OSInternal {

// Recursive lock over one platform mutex. Failures of the platform calls are printed and
// otherwise ignored.
class CriticalSection : public iCriticalSection
{
public:
   // The spin count is accepted for compatibility and not used.
   explicit CriticalSection(unsigned int spinCount);
   ~CriticalSection() override;
   CriticalSection(const CriticalSection&) = delete;
   CriticalSection& operator=(const CriticalSection&) = delete;

   void lock() override;
   bool lockIfNotLocked() override;
   void unlock() override;

private:
   pthread_mutex_t mutex_;
};

} // namespace OSInternal
