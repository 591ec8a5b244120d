/*
 * Keeps one default decode size for the whole program in a single atomic word.
 */
#include "outside/plugins/DecodeFormat.h"

#include "outside/utility/Journal.h"

#include <atomic>
#include <string>

namespace {
// Width in the high 32 bits, height in the low, so a reader never pairs one call's width with
// another's height.
std::atomic<uint64_t> defaultFormat{0};
}

void DecodeFormat::setDefault(const DecodeFormat& format)
{
   defaultFormat = (uint64_t(format.width) << 32) | format.height;
   Journal::record("DecodeFormat::setDefault", {std::to_string(format.width), std::to_string(format.height)});
}

DecodeFormat DecodeFormat::getDefault()
{
   const uint64_t value = defaultFormat;
   return DecodeFormat{uint32_t(value >> 32), uint32_t(value)};
}
