/*
 * Builds an array with one dictionary for each catalogue entry whose codec type findEncoder can
 * serve, giving the type and its names. The key constants are created once during static
 * initialisation and never released. Values and dictionaries are released here after their
 * container has taken its own reference, so the caller ends up owning just the array.
 */
#include "platform/VideoToolbox/VTVideoEncoderList.h"

#include "platform/CoreFoundation/CFNumber.h"
#include "platform/VideoToolbox/CodecCatalog.h"
#include "platform/VideoToolbox/VTErrors.h"

#include <string>
#include <vector>

namespace {

CFStringRef makeKey(const char* text)
{
   return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

void setString(CFMutableDictionaryRef entry, CFStringRef key, const std::string& text)
{
   CFStringRef value = CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
   CFDictionarySetValue(entry, key, value);
   CFRelease(value);
}

// Spells the code from its highest byte down: 0x61766331 gives "avc1".
std::string fourCharacters(CMVideoCodecType codecType)
{
   return {char(codecType >> 24), char(codecType >> 16), char(codecType >> 8), char(codecType)};
}

} // namespace

const CFStringRef kVTVideoEncoderList_CodecType = makeKey("CodecType");
const CFStringRef kVTVideoEncoderList_EncoderID = makeKey("EncoderID");
const CFStringRef kVTVideoEncoderList_CodecName = makeKey("CodecName");
const CFStringRef kVTVideoEncoderList_EncoderName = makeKey("EncoderName");
const CFStringRef kVTVideoEncoderList_DisplayName = makeKey("DisplayName");

OSStatus VTCopyVideoEncoderList(CFDictionaryRef, CFArrayRef* listOfVideoEncodersOut)
{
   if (!listOfVideoEncodersOut)
      return kVTParameterErr;
   size_t count = 0;
   const CodecEntry* entries = allCodecEntries(&count);
   // Holds the creation reference of each dictionary until the array has been made.
   std::vector<const void*> list;
   for (size_t i = 0; i < count; ++i) {
      const CodecEntry& entry = entries[i];
      if (!findEncoder(entry.codecType))
         continue;
      CFMutableDictionaryRef item =
         CFDictionaryCreateMutable(kCFAllocatorDefault, 5, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
      // The number type used is signed, so a code whose first byte is 0x80 or more is stored as a
      // negative number with the same bits.
      const auto codecType = int32_t(entry.codecType);
      CFNumberRef type = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &codecType);
      CFDictionarySetValue(item, kVTVideoEncoderList_CodecType, type);
      CFRelease(type);
      setString(item, kVTVideoEncoderList_EncoderID, "libavcodec." + fourCharacters(entry.codecType));
      setString(item, kVTVideoEncoderList_CodecName, entry.codecName);
      setString(item, kVTVideoEncoderList_EncoderName, std::string(entry.codecName) + " (libavcodec)");
      setString(item, kVTVideoEncoderList_DisplayName, entry.codecName);
      list.push_back(item);
   }
   *listOfVideoEncodersOut = CFArrayCreate(kCFAllocatorDefault, list.data(), CFIndex(list.size()),
                                           &kCFTypeArrayCallBacks);
   // The array holds its own references now.
   for (const void* item : list)
      CFRelease(item);
   // Null here means the array could not be created; the dictionaries have been released either
   // way.
   return *listOfVideoEncodersOut ? noErr : kVTAllocationFailedErr;
}
