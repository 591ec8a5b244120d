/*
 * Holds a private copy of the caller's bytes; nothing changes the vector after creation, so the
 * byte pointer stays good while the object lives.
 */
#include "platform/CoreFoundation/CFData.h"

#include <cstring>
#include <vector>

struct __CFData : __CFType
{
   std::vector<UInt8> bytes;
};

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
   // A null pointer is accepted only with length zero, giving an empty object.
   if (length < 0 || (length > 0 && !bytes))
      return nullptr;
   auto* data = new __CFData;
   data->bytes.assign(bytes, bytes + length);
   return data;
}

const UInt8* CFDataGetBytePtr(CFDataRef data)
{
   return data ? data->bytes.data() : nullptr;
}

CFIndex CFDataGetLength(CFDataRef data)
{
   return data ? CFIndex(data->bytes.size()) : 0;
}
