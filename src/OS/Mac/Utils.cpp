#include "OS/Mac/Utils.h"

#include "OS/Mac/Stacktrace.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreFoundation/UTF8.h"
#include "platform/mach/mach_time.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/random.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

uint64_t monotonicNanoseconds()
{
   static const mach_timebase_info_data_t timebase = [] {
      mach_timebase_info_data_t info;
      mach_timebase_info(&info);
      return info;
   }();
   return mach_absolute_time() * timebase.numer / timebase.denom;
}

// Whether the program's file name begins with "sarnFable", whatever the case.
bool programNameBeginsWithSarnFable()
{
   return OS()->fileMgr()->getAppName().startsWith(L"sarnFable", false);
}

} // namespace

Utils::Utils()
   : startTime_(0)
{
   startTime_ = timeNow();
}

LightweightString<wchar_t> Utils::widen(const char* text) const
{
   LightweightString<wchar_t> out;
   if (!text)
      return out;
   const uint32_t n = static_cast<uint32_t>(std::strlen(text));
   out.resizeFor(n);
   if (n == 0)
      return out;
   wchar_t* dst = const_cast<wchar_t*>(out.c_str());
   for (uint32_t i = 0; i < n; ++i)
      dst[i] = static_cast<wchar_t>(static_cast<signed char>(text[i]));
   return out;
}

LightweightString<char> Utils::narrow(const wchar_t* text) const
{
   LightweightString<char> out;
   if (!text)
      return out;
   const uint32_t n = static_cast<uint32_t>(std::wcslen(text));
   out.resizeFor(n);
   if (n == 0)
      return out;
   char* dst = const_cast<char*>(out.c_str());
   for (uint32_t i = 0; i < n; ++i) {
      const int32_t c = static_cast<int32_t>(text[i]);
      dst[i] = c < 256 ? static_cast<char>(c & 0xFF) : '_';
   }
   return out;
}

// A value that is no Unicode scalar value (a surrogate, a negative value as widen makes, one
// above U+10FFFF) becomes U+FFFD, so one bad character never costs the rest of the text; an
// embedded U+0000 stays a zero byte.
LightweightString<char> Utils::toUTF8(const LightweightString<wchar_t>& text) const
{
   std::string out;
   out.reserve(text.size());
   for (const wchar_t ch : text) {
      const auto c = static_cast<uint32_t>(ch);
      utf8::append(out, utf8::isScalarValue(c) ? c : 0xFFFD);
   }
   // The string copies as strncpy does: each run between two zeros goes by itself.
   LightweightString<char> result;
   for (size_t from = 0; from <= out.size();) {
      const size_t zero = std::min(out.find('\0', from), out.size());
      if (zero > from)
         result.append(out.data() + from, static_cast<unsigned>(zero - from));
      if (zero < out.size())
         result.append(out.data() + zero, 1);
      from = zero + 1;
   }
   return result;
}

// Strict UTF-8: a byte that does not begin a well-formed sequence (a stray continuation byte,
// a lead byte without all its continuation bytes, an overlong form, a surrogate, a value
// above U+10FFFF, the bytes C0, C1 and F5 to FF) becomes U+FFFD by itself and decoding goes
// on at the next byte. So no '/' or NUL hides in malformed bytes, and every text toUTF8
// writes comes back whole, embedded zeros included.
LightweightString<wchar_t> Utils::fromUTF8(const char* text, int length) const
{
   LightweightString<wchar_t> out;
   if (!text || length == 0)
      return out;
   const uint32_t n = length < 0 ? static_cast<uint32_t>(std::strlen(text)) : static_cast<uint32_t>(length);
   out.reserve(n);
   for (uint32_t i = 0; i < n;) {
      const utf8::Sequence sequence = utf8::nextSequence(text, n, i);
      // append, not push_back: a decoded U+0000 is kept.
      const wchar_t c = sequence.wellFormed ? wchar_t(sequence.value) : wchar_t(0xFFFD);
      out.append(&c, 1);
      i += sequence.length;
   }
   return out;
}

double Utils::timeNow() const
{
   return static_cast<double>(monotonicNanoseconds() / 1000000ull);
}

double Utils::elapsedTime() const
{
   return timeNow() - startTime_;
}

uint64_t Utils::getTimeNano() const
{
   return monotonicNanoseconds() / 100ull;
}

Zb::UUID Utils::generateUUID() const
{
   Zb::UUID uuid;
   size_t filled = 0;
   while (filled < sizeof(uuid.bytes)) {
      const ssize_t got = getrandom(uuid.bytes + filled, sizeof(uuid.bytes) - filled, 0);
      if (got > 0)
         filled += size_t(got);
      else if (errno != EINTR)
         break;
   }
   uuid.bytes[6] = static_cast<uint8_t>((uuid.bytes[6] & 0x0F) | 0x40); // version 4
   uuid.bytes[8] = static_cast<uint8_t>((uuid.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
   return uuid;
}

bool Utils::checkAndFixFloatPrecision() const
{
   return false;
}

void Utils::outputDebug(const char* text) const
{
   syslog(LOG_DEBUG, "%s", text ? text : "");
}

int Utils::getLastError() const
{
   return errno + 31;
}

LightweightString<wchar_t> Utils::getSystemErrorString() const
{
   return {};
}

__attribute__((noinline)) void Utils::getStacktrace(StringVector& lines) const
{
   Stacktrace trace;
   trace.getPrintableStrings(lines);
}

namespace {

struct Stamp
{
   tm local;
   int millisecond;
};

Stamp stampNow()
{
   timespec now;
   clock_gettime(CLOCK_REALTIME, &now);
   Stamp s;
   localtime_r(&now.tv_sec, &s.local);
   s.millisecond = int(now.tv_nsec / 1000000);
   return s;
}

} // namespace

void Utils::log(const char* message, FILE* stream) const
{
   static const bool longForm = programNameBeginsWithSarnFable();
   const Stamp s = stampNow();
   FILE* out = stream ? stream : stdout;
   if (longForm)
      fprintf(out, "%d-%02d-%02d %02d:%02d:%02d.%03d: %s", s.local.tm_year + 1900, s.local.tm_mon + 1,
              s.local.tm_mday, s.local.tm_hour, s.local.tm_min, s.local.tm_sec, s.millisecond, message ? message : "");
   else
      fprintf(out, "%02d:%02d:%02d.%03d: %s", s.local.tm_hour, s.local.tm_min, s.local.tm_sec, s.millisecond,
              message ? message : "");
}

// Written as UTF-8 through the narrow stream functions: the C library refuses wide output
// on a stream that narrow output has already used, and standard output always has.
void Utils::log(const wchar_t* message, FILE* stream) const
{
   static const bool longForm = programNameBeginsWithSarnFable();
   const Stamp s = stampNow();
   FILE* out = stream ? stream : stdout;
   const LightweightString<char> text = toUTF8(LightweightString<wchar_t>(message));
   if (longForm)
      fprintf(out, "%d-%02d-%02d %02d:%02d:%02d.%03d: %s", s.local.tm_year + 1900, s.local.tm_mon + 1,
              s.local.tm_mday, s.local.tm_hour, s.local.tm_min, s.local.tm_sec, s.millisecond, text.c_str());
   else
      fprintf(out, "%02d:%02d:%02d.%03d: %s", s.local.tm_hour, s.local.tm_min, s.local.tm_sec, s.millisecond,
              text.c_str());
}

CFStringRef Utils::CFStringFromWString(const LightweightString<wchar_t>& text)
{
   const LightweightString<char> utf8 = OS()->utils()->toUTF8(text);
   return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(utf8.c_str()),
                                  CFIndex(utf8.size()), kCFStringEncodingUTF8, false);
}

CFStringRef Utils::CFStringFromString(const std::string& text)
{
   return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                  CFIndex(text.size()), kCFStringEncodingUTF8, false);
}
