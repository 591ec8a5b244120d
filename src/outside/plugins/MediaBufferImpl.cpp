/*
 * Passes one encoded frame from its writer to its readers. The writer calls setMemory before
 * signalWrite, because a reader takes a written buffer without memory for a failed frame.
 */
#include "outside/plugins/MediaBufferImpl.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"

MediaBufferImpl::MediaBufferImpl()
   : writtenEvent_(OS()->threadMgr()->createEvent(true, false, nullptr))
{
}

MediaBufferImpl::~MediaBufferImpl() = default;

Zb::Ptr<iMemHolder> MediaBufferImpl::getMemory() const
{
   CriticalSectionScope hold(lock_);
   return memory_;
}

void MediaBufferImpl::setMemory(const Zb::Ptr<iMemHolder>& memory)
{
   // Declared before the lock, so the old memory is released after unlocking.
   Zb::Ptr<iMemHolder> former;
   CriticalSectionScope hold(lock_);
   former = memory_;
   memory_ = memory;
}

void MediaBufferImpl::signalWrite()
{
   {
      CriticalSectionScope hold(lock_);
      if (written_)
         return;
      written_ = true;
   }
   writtenEvent_->set();
}

bool MediaBufferImpl::isWritten() const
{
   CriticalSectionScope hold(lock_);
   return written_;
}

bool MediaBufferImpl::waitForWrite(unsigned milliseconds) const
{
   if (isWritten())
      return true;
   writtenEvent_->wait(milliseconds);
   // The flag is read again, so a timeout gives false unless the write has just landed.
   return isWritten();
}
