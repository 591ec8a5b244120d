/*
 * Holds a fixed list of untyped pointers, with optional callbacks that retain and release them.
 * CFArrayCreate copies the pointers and retains each value; the destructor releases each one, and
 * the two balance because the list does not change in between.
 */
#include "platform/CoreFoundation/CFArray.h"

#include <vector>

struct __CFArray : __CFType
{
   ~__CFArray() override
   {
      if (callBacks.release)
         for (const void* value : values)
            callBacks.release(nullptr, value);
   }

   std::vector<const void*> values;
   CFArrayCallBacks callBacks{};
};

namespace {

const void* retainValue(CFAllocatorRef, const void* value)
{
   return CFRetain(value);
}

void releaseValue(CFAllocatorRef, const void* value)
{
   CFRelease(value);
}

} // namespace

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, retainValue, releaseValue, nullptr, nullptr};

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks)
{
   // A null list is accepted only with a count of zero.
   if (numValues < 0 || (numValues > 0 && !values))
      return nullptr;
   auto* array = new __CFArray;
   // Without callbacks, retain and release stay null, so the caller must keep the values alive.
   if (callBacks)
      array->callBacks = *callBacks;
   array->values.assign(values, values + numValues);
   if (array->callBacks.retain)
      for (const void* value : array->values)
         array->callBacks.retain(nullptr, value);
   return array;
}

CFIndex CFArrayGetCount(CFArrayRef array)
{
   return array ? CFIndex(array->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
   if (!array || index < 0 || size_t(index) >= array->values.size())
      return nullptr;
   return array->values[size_t(index)];
}
