/*
 * Captures the calling thread's stack and turns its symbol lines into readable names, either held
 * in an object for later printing or in one static call.
 */
#include "OS/Mac/Stacktrace.h"

#include "OS/LightweightString.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>

namespace {

void appendPrintable(char** symbols, int count, Stacktrace::StringVector& lines)
{
   // Starts at 2 to skip the capturing function and its caller; noinline on both captures keeps
   // that count right.
   for (int i = 2; i < count; ++i) {
      char name[128];
      // Reads the mangled name between "(" and "+" or ")": "app(_ZN3FooC1Ev+0x1a)" gives
      // "_ZN3FooC1Ev", printed as "Foo::Foo()".
      if (std::sscanf(symbols[i], "%*[^(]%*[^_]%127[^)+]", name) == 1) {
         int status = 0;
         char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
         lines.push_back(LightweightString<char>(demangled && status == 0 ? demangled : symbols[i]));
         std::free(demangled);
      } else {
         lines.push_back(LightweightString<char>(symbols[i]));
      }
   }
}

} // namespace

__attribute__((noinline)) Stacktrace::Stacktrace()
{
   void* frames[kMaxFrames];
   const int count = backtrace(frames, kMaxFrames);
   frameCount_ = static_cast<uint8_t>(count);
   symbols_ = backtrace_symbols(frames, count);
}

Stacktrace::~Stacktrace()
{
   std::free(symbols_);
}

void Stacktrace::getPrintableStrings(StringVector& lines) const
{
   if (symbols_)
      appendPrintable(symbols_, frameCount_, lines);
}

__attribute__((noinline)) void Stacktrace::get(StringVector& lines)
{
   void* frames[kMaxFrames];
   const int count = backtrace(frames, kMaxFrames);
   char** symbols = backtrace_symbols(frames, count);
   if (symbols) {
      appendPrintable(symbols, count, lines);
      std::free(symbols);
   }
}
