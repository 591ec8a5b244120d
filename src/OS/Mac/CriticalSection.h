#pragma once

#include "OS/iCriticalSection.h"
#include "Zb/CriticalSection.h"

namespace OSInternal {

// The counted recursive lock of the OS layer, over the code base's one recursive lock.
// Failures of the platform calls are printed and otherwise ignored.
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
   ::CriticalSection section_;
};

} // namespace OSInternal
