#pragma once

#include "platform/VideoToolbox/VTSession.h"

#include <atomic>

// What both kinds of session share: the property calls, and being invalidated once.
struct VTSessionBase : __CFType
{
   virtual OSStatus setProperty(CFStringRef key, CFTypeRef value) = 0;
   virtual OSStatus copyProperty(CFStringRef key, CFTypeRef* valueOut) = 0;

   std::atomic<bool> invalidated{false};
};

// Whether two property keys name the same property (their texts are equal).
bool sameKey(CFStringRef a, CFStringRef b);
