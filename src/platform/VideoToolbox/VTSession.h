#pragma once

#include "platform/CoreFoundation/CFString.h"
#include "platform/VideoToolbox/VTErrors.h"

// Either kind of session, for the property calls.
using VTSessionRef = CFTypeRef;

// kVTPropertyNotSupportedErr for a key the session does not know; kVTParameterErr for a value
// of the wrong kind; kVTInvalidSessionErr once invalidated. A property applies to frames
// handed to the session after it was set.
VT_EXPORT OSStatus VTSessionSetProperty(VTSessionRef session, CFStringRef propertyKey, CFTypeRef propertyValue);
// The value, retained for the caller (the copy rule), into *(CFTypeRef*)propertyValueOut; null
// when the property is not set.
VT_EXPORT OSStatus VTSessionCopyProperty(VTSessionRef session, CFStringRef propertyKey, CFAllocatorRef allocator,
                                         void* propertyValueOut);
