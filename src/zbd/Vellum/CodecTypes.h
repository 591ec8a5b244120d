#pragma once

#include <cstdint>

// Format codes of the Vellum family. The codec framework keeps a four-character code with
// its first character in the lowest byte, the video toolbox with its first character in
// the highest: one is the other with its bytes reversed.
namespace Apple {

constexpr uint32_t frameworkCode(const char (&code)[5])
{
   return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
          uint32_t(uint8_t(code[3])) << 24;
}

constexpr uint32_t platformCodecType(uint32_t frameworkFormat)
{
   return (frameworkFormat & 0xFFu) << 24 | (frameworkFormat & 0xFF00u) << 8 | (frameworkFormat & 0xFF0000u) >> 8 |
          (frameworkFormat & 0xFF000000u) >> 24;
}

constexpr uint32_t kVellum4444XQ = frameworkCode("ap4x");
constexpr uint32_t kVellum4444 = frameworkCode("ap4h");
constexpr uint32_t kVellumHQ = frameworkCode("apch");
constexpr uint32_t kVellumSD = frameworkCode("apcn");
constexpr uint32_t kVellumLT = frameworkCode("apcs");
constexpr uint32_t kVellumProxy = frameworkCode("apco");
// The family: the codec is chosen by the encode option "quality".
constexpr uint32_t kVellumFamily = frameworkCode("apxx");

static_assert(kVellumHQ == 0x68637061, "framework byte order");
static_assert(platformCodecType(kVellumHQ) == 0x61706368, "platform byte order");

} // namespace Apple
