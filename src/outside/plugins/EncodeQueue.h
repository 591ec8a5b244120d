#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/plugins/MediaBufferImpl.h"
#include "outside/plugins/Surface.h"
#include "Zb/CriticalSection.h"

#include <deque>

// The frames an encoder has been given and not yet collected, in the order they were
// given, at most `depth` of them. Each entry keeps its picture alive until its media buffer
// has been collected, since encoders may read the picture's memory until they signal the
// buffer. Used from one thread, the one that feeds the encoder.
//
//    if (queue->full())
//       take(queue->pop(Zb::kWaitForever));
//    instance->compress(surface, buffer);
//    queue->push(buffer, surface);
class PLUGINS_API EncodeQueue : public iObject
{
public:
   // A depth of 0 is taken as 1.
   explicit EncodeQueue(unsigned depth);
   ~EncodeQueue() override;

   unsigned getDepth() const { return depth_; }
   unsigned size() const;
   bool empty() const { return size() == 0; }
   bool full() const { return size() >= depth_; }

   // Appends a frame. A null buffer is not queued.
   void push(const Zb::Ptr<MediaBufferImpl>& buffer, const Zb::Image::Surface& surface);
   // The oldest frame's buffer, once it is written (waiting at most milliseconds); it leaves
   // the queue with its picture. Null when the queue is empty or the wait ran out, and the
   // frame then stays queued.
   Zb::Ptr<MediaBufferImpl> pop(unsigned milliseconds);

private:
   struct Entry
   {
      Zb::Ptr<MediaBufferImpl> buffer;
      Zb::Image::Surface surface;
   };

   const unsigned depth_;
   mutable CriticalSection lock_;
   std::deque<Entry> entries_;
};
