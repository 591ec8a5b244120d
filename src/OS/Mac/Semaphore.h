#pragma once

#include "OS/Ptr.h"
#include "OS/iCriticalSection.h"
#include "OS/iSemaphore.h"

#include <cstdint>

// Counting semaphore without an upper bound. Waiters poll the count every 5 ms; release
// only adds to the count and never wakes anyone.
class Semaphore : public iSemaphore
{
public:
   // The count starts at `initialCount`; `first` is accepted and not used.
   Semaphore(unsigned int first, unsigned int initialCount);

   // 3 when a count was taken, 2 when none came within the time-out.
   unsigned wait(unsigned int milliseconds) override;
   void release() override;

private:
   // Takes one count when there is one.
   bool take();

   Zb::Ptr<iCriticalSection> lock_;
   uint32_t count_;
};
