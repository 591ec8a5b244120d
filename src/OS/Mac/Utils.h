/*
 * Converts text between narrow, wide and UTF-8 forms, reads the monotonic clock, makes random
 * UUIDs and writes time-stamped log lines. Its one piece of state is the start time taken at
 * construction, which elapsedTime subtracts from timeNow.
 */
#pragma once

#include "OS/iUtils.h"

#include <string>

using CFStringRef = const struct __CFString*;

class Utils : public iUtils
{
public:
   Utils();

   // Sign-extends each byte: 0xE9 becomes -23, which narrow masks back to 0xE9.
   LightweightString<wchar_t> widen(const char* text) const override;
   LightweightString<char> narrow(const wchar_t* text) const override;
   LightweightString<char> toUTF8(const LightweightString<wchar_t>& text) const override;
   LightweightString<wchar_t> fromUTF8(const char* text, int length) const override;
   double timeNow() const override;
   double elapsedTime() const override;
   // The monotonic clock in units of 100 nanoseconds: one millisecond counts 10000.
   uint64_t getTimeNano() const override;
   Zb::UUID generateUUID() const override;
   bool checkAndFixFloatPrecision() const override;
   void outputDebug(const char* text) const override;
   int getLastError() const override;
   LightweightString<wchar_t> getSystemErrorString() const override;
   void getStacktrace(StringVector& lines) const override;
   void log(const char* message, FILE* stream) const override;
   void log(const wchar_t* message, FILE* stream) const override;

   // New platform strings (UTF-8); the caller releases them.
   static CFStringRef CFStringFromWString(const LightweightString<wchar_t>& text);
   static CFStringRef CFStringFromString(const std::string& text);

private:
   double startTime_;
};
