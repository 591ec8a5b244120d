#pragma once

#include "platform/CoreFoundation/CFBase.h"
#include "platform/CoreFoundation/CFString.h"

// Mutable dictionaries of the platform, as far as the I/O registry's matching needs them: the
// keys are strings, compared by their text; keys and values are retained while held.
using CFDictionaryRef = const struct __CFDictionary*;
using CFMutableDictionaryRef = struct __CFDictionary*;

// Only the core-type call-backs exist here; they are what every caller passes.
struct CFDictionaryKeyCallBacks
{
   CFIndex version;
};
struct CFDictionaryValueCallBacks
{
   CFIndex version;
};
CF_EXPORT extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
CF_EXPORT extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CF_EXPORT CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                           const CFDictionaryKeyCallBacks* keyCallBacks,
                                                           const CFDictionaryValueCallBacks* valueCallBacks);
// Adds the pair, or replaces the value of an equal key. Ignored for a null key or value.
CF_EXPORT void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
// Null when the key is not there.
CF_EXPORT const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
CF_EXPORT CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// Fills each array that is not null with CFDictionaryGetCount entries, in the order the keys were added.
CF_EXPORT void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values);
