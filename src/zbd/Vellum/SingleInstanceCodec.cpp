/*
 * Lets one user at a time hold a codec instance, through a semaphore with a single permit and a
 * count that tells whether the permit is out.
 */
#include "zbd/Vellum/SingleInstanceCodec.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadAtomics.h"
#include "OS/iThreadManager.h"

SingleInstanceCodec::SingleInstanceCodec()
   : semaphore_(OS()->threadMgr()->createSemaphore(1, 1))
{
   semaphore_->wait(Zb::kWaitForever);
   lockCount_ = 1;
}

SingleInstanceCodec::~SingleInstanceCodec()
{
   if (lockCount_ != 0)
      semaphore_->release();
   semaphore_.reset();
}

bool SingleInstanceCodec::lock()
{
   semaphore_->wait(Zb::kWaitForever);
   OS()->threadAtomics()->safeInc(&lockCount_);
   return true;
}

void SingleInstanceCodec::free()
{
   iThreadAtomics* atomics = OS()->threadAtomics();
   for (;;) {
      const int32_t count = lockCount_;
      if (count <= 0)
         return;
      // Only the thread whose exchange succeeds goes on to release, so simultaneous calls cannot
      // return the permit twice.
      if (atomics->safeCompareExchange(&lockCount_, count - 1, count) == count)
         break;
   }
   semaphore_->release();
}
