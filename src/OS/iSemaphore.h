#pragma once

#include "OS/iWaitable.h"

// Counting semaphore. Waiters poll (every 5 ms); release never wakes them directly.
class iSemaphore : public iWaitable
{
public:
   unsigned wait(unsigned int milliseconds) override = 0;
   virtual void release() = 0;
};
