#pragma once

#include "platform/CoreFoundation/CFBase.h"
#include "platform/CoreFoundation/CFRunLoop.h"

#include <vector>

// Mach ports do not exist here. The only ports callers hold are event taps', and with no
// window server to tap they never deliver: a run-loop source made from one is null. Each
// port asked for a source is recorded, oldest first, so that callers can be checked.
using CFMachPortRef = struct __CFMachPort*;

CFRunLoopSourceRef CFMachPortCreateRunLoopSource(CFAllocatorRef allocator, CFMachPortRef port, CFIndex order);
std::vector<CFMachPortRef> CFMachPortRunLoopSourceRequests();
