/*
 * Routes property calls made on an opaque session reference to the matching session object, after
 * checking the arguments and that the session has not been invalidated.
 */
#include "platform/VideoToolbox/VTSessionBase.h"

#include <cstring>

namespace {

VTSessionBase* asSession(VTSessionRef session)
{
   // The const_cast undoes the constness of CFTypeRef; dynamic_cast then yields null for an object
   // that is not a session, which callers report as kVTParameterErr.
   auto* object = const_cast<__CFType*>(static_cast<const __CFType*>(session));
   return object ? dynamic_cast<VTSessionBase*>(object) : nullptr;
}

} // namespace

bool sameKey(CFStringRef a, CFStringRef b)
{
   if (a == b)
      return true;
   const char* textA = CFStringGetCStringPtr(a, kCFStringEncodingUTF8);
   const char* textB = CFStringGetCStringPtr(b, kCFStringEncodingUTF8);
   // A key whose text cannot be had as UTF-8 matches by pointer alone.
   return textA && textB && std::strcmp(textA, textB) == 0;
}

OSStatus VTSessionSetProperty(VTSessionRef session, CFStringRef propertyKey, CFTypeRef propertyValue)
{
   VTSessionBase* base = asSession(session);
   if (!base || !propertyKey)
      return kVTParameterErr;
   if (base->invalidated)
      return kVTInvalidSessionErr;
   return base->setProperty(propertyKey, propertyValue);
}

OSStatus VTSessionCopyProperty(VTSessionRef session, CFStringRef propertyKey, CFAllocatorRef, void* propertyValueOut)
{
   VTSessionBase* base = asSession(session);
   if (!base || !propertyKey || !propertyValueOut)
      return kVTParameterErr;
   auto* valueOut = static_cast<CFTypeRef*>(propertyValueOut);
   *valueOut = nullptr;
   if (base->invalidated)
      return kVTInvalidSessionErr;
   return base->copyProperty(propertyKey, valueOut);
}
