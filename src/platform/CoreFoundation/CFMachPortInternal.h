#pragma once

#include "platform/CoreFoundation/CFMachPort.h"

// What the port kinds of this layer (event taps) share. Every live port is known, so that a
// pointer that is no port is refused rather than followed.
struct __CFMachPort : __CFType
{
   __CFMachPort();
   ~__CFMachPort() override;

   // Under the ports' lock:
   bool valid = true;
   CFRunLoopSourceRef source = nullptr; // held by the port until it is invalidated or freed
};

// Whether the port is valid and its source is in the loop.
bool CFMachPortIsScheduledOn(CFMachPortRef port, CFRunLoopRef loop);
