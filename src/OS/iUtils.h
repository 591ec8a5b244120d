#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/UUID.h"
#include "OS/iObject.h"
#include "Zb/StdAllocator.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Text conversion, clocks, UUIDs, debug output, log records and stack traces. No mutable
// state beyond a one-time decision of the log record form; safe from any thread.
class iUtils : public iObject
{
public:
   using StringVector = std::vector<LightweightString<char>, StdAllocator<LightweightString<char>>>;

   // One character per byte, each byte widened as a signed 8-bit value.
   virtual LightweightString<wchar_t> widen(const char* text) const = 0;
   // One byte per character: values below 256 keep their low byte, others become '_'.
   virtual LightweightString<char> narrow(const wchar_t* text) const = 0;
   virtual LightweightString<char> toUTF8(const LightweightString<wchar_t>& text) const = 0;
   // A negative length reads up to the terminating zero.
   virtual LightweightString<wchar_t> fromUTF8(const char* text, int length) const = 0;
   // Milliseconds of the monotonic clock, in whole-millisecond steps.
   virtual double timeNow() const = 0;
   virtual double elapsedTime() const = 0;
   // 100-nanosecond ticks of the monotonic clock.
   virtual uint64_t getTimeNano() const = 0;
   virtual Zb::UUID generateUUID() const = 0;
   virtual bool checkAndFixFloatPrecision() const = 0;
   virtual void outputDebug(const char* text) const = 0;
   // errno + 31.
   virtual int getLastError() const = 0;
   virtual LightweightString<wchar_t> getSystemErrorString() const = 0;
   // Appends one line per frame of the caller's stack, starting with the caller.
   virtual void getStacktrace(StringVector& lines) const = 0;
   // One time-stamped record; a null stream means standard output. No line end is added.
   virtual void log(const char* message, FILE* stream) const = 0;
   virtual void log(const wchar_t* message, FILE* stream) const = 0;
};
