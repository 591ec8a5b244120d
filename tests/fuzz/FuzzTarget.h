#pragma once

// What every fuzz target shares: the entry points libFuzzer (or our replay driver) calls, and
// the check that turns a broken promise into a crash libFuzzer records as a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace ZbFuzz {

// The test home of the process (FuzzEnvironment.cpp), made before the first input.
const std::string& home();

[[noreturn]] inline void fail(const char* what, const char* file, int line)
{
   std::fprintf(stderr, "%s:%d: promise broken: %s\n", file, line, what);
   std::abort();
}

} // namespace ZbFuzz

#define ZB_FUZZ_CHECK(condition) ((condition) ? (void)0 : ZbFuzz::fail(#condition, __FILE__, __LINE__))
