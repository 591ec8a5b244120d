/*
 * Collects encoded frames in the order given: pop waits on the oldest buffer alone, so a later
 * frame that finishes first stays queued until its turn.
 */
#include "outside/plugins/EncodeQueue.h"

EncodeQueue::EncodeQueue(unsigned depth)
   : depth_(depth == 0 ? 1 : depth)
{
}

EncodeQueue::~EncodeQueue() = default;

unsigned EncodeQueue::size() const
{
   CriticalSectionScope hold(lock_);
   return unsigned(entries_.size());
}

void EncodeQueue::push(const Zb::Ptr<MediaBufferImpl>& buffer, const Zb::Image::Surface& surface)
{
   if (!buffer)
      return;
   CriticalSectionScope hold(lock_);
   entries_.push_back({buffer, surface});
}

Zb::Ptr<MediaBufferImpl> EncodeQueue::pop(unsigned milliseconds)
{
   Zb::Ptr<MediaBufferImpl> oldest;
   {
      CriticalSectionScope hold(lock_);
      if (entries_.empty())
         return nullptr;
      oldest = entries_.front().buffer;
   }
   // Waited on without the lock, so size() is not held up meanwhile; use from one thread keeps the
   // front entry the same.
   if (!oldest->waitForWrite(milliseconds))
      return nullptr;
   // Declared before the lock, so the picture is released after unlocking.
   Entry done;
   CriticalSectionScope hold(lock_);
   done = entries_.front();
   entries_.pop_front();
   return done.buffer;
}
