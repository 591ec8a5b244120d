/*
 * Keeps immutable text as UTF-8 beside its UTF-16 length, which is counted once at creation so
 * that asking for it later needs no scan. The creation functions all pass through
 * CFStringCreateWithBytes and end in makeString; input that cannot be converted or is malformed
 * gives null instead of a partly filled string. Allocator arguments are ignored, as objects come
 * from new. Retaining and releasing work on the shared __CFType base, so they serve other core
 * objects as well as strings.
 */
#include "platform/CoreFoundation/CFString.h"

#include "platform/CoreFoundation/CFBase.h"
#include "platform/CoreFoundation/UTF8.h"

#include <atomic>
#include <cstring>
#include <string>

struct __CFAllocator
{
};

struct __CFString : __CFType
{
   std::string utf8;
   // Must agree with utf8; makeString sets both before the string is handed out.
   CFIndex utf16Length = 0;
};

static const __CFAllocator defaultAllocator{};
static const __CFAllocator nullAllocator{};
const CFAllocatorRef kCFAllocatorDefault = &defaultAllocator;
const CFAllocatorRef kCFAllocatorNull = &nullAllocator;

namespace {

// Counts UTF-16 units of valid UTF-8; -1 when the bytes are not valid UTF-8.
CFIndex utf16LengthOf(const std::string& s)
{
   CFIndex units = 0;
   for (size_t i = 0; i < s.size();) {
      const utf8::Run run = utf8::nextRun(s.data(), s.size(), i);
      // One bad run refuses the whole text. A zero byte is a valid one-byte run, so embedded zeros
      // are kept.
      if (!utf8::isWellFormed(run))
         return -1;
      units += run.value >= 0x10000 ? 2 : 1;
      i += run.seen;
   }
   return units;
}

// `units`: the text's UTF-16 length where the caller knows it (the text is valid), else -1.
CFStringRef makeString(std::string&& utf8, CFIndex units = -1)
{
   if (units < 0)
      units = utf16LengthOf(utf8);
   if (units < 0)
      return nullptr;
   auto* s = new __CFString;
   s->utf8 = std::move(utf8);
   s->utf16Length = units;
   return s;
}

} // namespace

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean)
{
   // Must come before the casts to size_t below, where a negative count would become a huge size.
   if (numBytes < 0 || (!bytes && numBytes > 0))
      return nullptr;
   if (encoding == kCFStringEncodingUTF8)
      return makeString(std::string(reinterpret_cast<const char*>(bytes), size_t(numBytes)));
   if (encoding == kCFStringEncodingUTF32LE) {
      // A partial last unit refuses the text, which also keeps bytes[i + 3] within the input.
      if (numBytes % 4)
         return nullptr;
      std::string out;
      // Four input bytes become at most four UTF-8 bytes, so the buffer never has to grow.
      out.reserve(size_t(numBytes));
      CFIndex units = 0;
      for (CFIndex i = 0; i < numBytes; i += 4) {
         // Assembled byte by byte, so neither the alignment of the input nor the host's byte order
         // matters: AC 20 00 00 gives 0x20AC.
         const uint32_t cp = uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                             uint32_t(bytes[i + 3]) << 24;
         if (!utf8::isScalarValue(cp))
            return nullptr;
         utf8::append(out, cp);
         units += cp >= 0x10000 ? 2 : 1;
      }
      // Scalar values encode to valid UTF-8: no second reading.
      return makeString(std::move(out), units);
   }
   // Every other encoding is refused, Mac Roman included, although CFStringGetCString accepts that
   // one for output.
   return nullptr;
}

CFStringRef CFStringCreateWithBytesNoCopy(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                          CFStringEncoding encoding, Boolean isExternalRepresentation,
                                          CFAllocatorRef)
{
   return CFStringCreateWithBytes(alloc, bytes, numBytes, encoding, isExternalRepresentation);
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* text, CFStringEncoding encoding)
{
   if (!text)
      return nullptr;
   return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(text), CFIndex(std::strlen(text)), encoding,
                                  false);
}

CFIndex CFStringGetLength(CFStringRef string)
{
   return string ? string->utf16Length : 0;
}

// The result leaves out the terminator: a length of 5 gives 15 for UTF-8, while CFStringGetCString
// may need 16.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
   // A UTF-16 unit becomes at most three UTF-8 bytes (a surrogate pair, two units, four).
   return encoding == kCFStringEncodingUTF8 ? length * 3 : length * 4;
}

namespace {

// Mac Roman shares ASCII with UTF-8; its other characters are not converted here.
bool asciiOnly(const std::string& text)
{
   // The cast matters where char is signed: bytes from 0x80 up would compare as negative and pass.
   for (const char c : text)
      if ((unsigned char)c >= 0x80)
         return false;
   return true;
}

} // namespace

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
   if (!string || !buffer)
      return false;
   if (encoding != kCFStringEncodingUTF8 && !(encoding == kCFStringEncodingMacRoman && asciiOnly(string->utf8)))
      return false;
   if (CFIndex(string->utf8.size()) + 1 > bufferSize)
      return false;
   std::memcpy(buffer, string->utf8.c_str(), string->utf8.size() + 1);
   return true;
}

const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding)
{
   // The pointer is borrowed from the string and ends with it.
   return string && encoding == kCFStringEncodingUTF8 ? string->utf8.c_str() : nullptr;
}

CFTypeRef CFRetain(CFTypeRef object)
{
   if (object)
      static_cast<const __CFType*>(object)->retainCount.fetch_add(1);
   return object;
}

void CFRelease(CFTypeRef object)
{
   // Any core type: the virtual destructor frees it whole.
   const auto* o = static_cast<const __CFType*>(object);
   // fetch_sub returns the count before the decrement, so just the caller that drops the last
   // reference sees 1 and deletes.
   if (o && o->retainCount.fetch_sub(1) == 1)
      delete o;
}
