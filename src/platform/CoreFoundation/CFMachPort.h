#pragma once

#include "platform/CoreFoundation/CFBase.h"
#include "platform/CoreFoundation/CFRunLoop.h"

#include <vector>

// Mach ports. The only ports here are event taps' (CGEventTapCreate), which the simulated
// window server calls directly: their run-loop sources are real sources that only say whether
// the port is scheduled on a loop (CFRunLoopContainsSource); they have no call-out of their
// own. Released with CFRelease.
using CFMachPortRef = struct __CFMachPort*;

// The port's source: made by the first call, later calls hand out a new reference to the same
// source. Null for an invalid port or for a pointer that is no port of this process. Each
// request is recorded, oldest first, so that callers can be checked.
CFRunLoopSourceRef CFMachPortCreateRunLoopSource(CFAllocatorRef allocator, CFMachPortRef port, CFIndex order);
std::vector<CFMachPortRef> CFMachPortRunLoopSourceRequests();

// Invalidates the port and its source (which leaves its run loop).
void CFMachPortInvalidate(CFMachPortRef port);
Boolean CFMachPortIsValid(CFMachPortRef port);
