#pragma once

#include "OS/Ptr.h"
#include "OS/iSemaphore.h"
#include "outside/plugins/CodecInstance.h"

#include <cstdint>

// Base of the module's codec instances: one user at a time. The instance is taken by its
// creator from the start; the creator hands it over with free(), and lock() takes it again,
// waiting without limit while another thread has it.
class SingleInstanceCodec : public CodecInstance
{
public:
   SingleInstanceCodec();
   // Gives the permit back when the instance is taken: it may be destroyed while taken.
   ~SingleInstanceCodec() override;
   SingleInstanceCodec(const SingleInstanceCodec&) = delete;
   SingleInstanceCodec& operator=(const SingleInstanceCodec&) = delete;

   bool lock() override;
   // Does nothing when the instance is not taken, so the semaphore never holds more than
   // its one permit.
   void free() override;

   int32_t getLockCount() const { return lockCount_; }

private:
   volatile int32_t lockCount_ = 0;
   Zb::Ptr<iSemaphore> semaphore_;
};
