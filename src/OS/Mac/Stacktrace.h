#pragma once

#include "OS/iUtils.h"

#include <cstdint>

// The stack of the thread that builds it: up to 25 frames with their symbol lines.
class Stacktrace : public iObject
{
public:
   using StringVector = iUtils::StringVector;

   Stacktrace();
   ~Stacktrace() override;
   Stacktrace(const Stacktrace&) = delete;
   Stacktrace& operator=(const Stacktrace&) = delete;

   // Appends one printable line per frame, without the two innermost frames (the capture
   // and its caller): a demangled function name where one can be read, else the raw line.
   void getPrintableStrings(StringVector& lines) const;

   // Captures and appends in one call; the lines start with the caller of the caller.
   static void get(StringVector& lines);

   static constexpr int kMaxFrames = 25;

private:
   uint8_t frameCount_ = 0;
   char** symbols_ = nullptr;
};
