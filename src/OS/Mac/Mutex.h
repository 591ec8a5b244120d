#pragma once

#include "OS/iMutex.h"

#include <pthread.h>

// Process-private recursive mutex. A timed wait polls every 10 ms until its deadline.
class Mutex : public iMutex
{
public:
   // The name is accepted and not used: mutexes cannot be shared between processes.
   // Throws Zb::Exception::RuntimeError when the platform mutex cannot be made.
   explicit Mutex(const char* name);
   ~Mutex() override;
   Mutex(const Mutex&) = delete;
   Mutex& operator=(const Mutex&) = delete;

   // kWaitForever locks without limit; otherwise 3 acquired, 1 timed out, 2 failed.
   unsigned wait(unsigned int milliseconds) override;
   // Throws when the calling thread cannot unlock (e.g. does not hold the mutex).
   void release() override;

private:
   pthread_mutex_t mutex_;
};
