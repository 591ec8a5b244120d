#pragma once

#include "platform/Foundation/WorkerThread.h"
#include "platform/VideoToolbox/VTSession.h"

#include <atomic>

// What both kinds of session share: the property calls, the worker their frames are coded on,
// and being invalidated once. The worker's jobs hold what they need (the codec state, the
// frame), never the session, so they finish on their own when the session has gone.
struct VTSessionBase : __CFType
{
   explicit VTSessionBase(const char* workerName) : worker(workerName) {}
   ~VTSessionBase() override { invalidate(); }

   // Takes no more frames and returns once those handed in have had their callbacks (at once
   // from inside a callback); any number of times.
   void invalidate()
   {
      invalidated = true;
      worker.stop();
   }

   virtual OSStatus setProperty(CFStringRef key, CFTypeRef value) = 0;
   virtual OSStatus copyProperty(CFStringRef key, CFTypeRef* valueOut) = 0;

   std::atomic<bool> invalidated{false};
   WorkerThread worker;
};

// Whether two property keys name the same property (their texts are equal).
bool sameKey(CFStringRef a, CFStringRef b);
