#pragma once

#include <cstdint>

// The platform's basic scalar types and the two result codes every framework shares.
using UInt8 = uint8_t;
using UInt16 = uint16_t;
using UInt32 = uint32_t;
using UInt64 = uint64_t;
using SInt16 = int16_t;
using SInt32 = int32_t;
using Byte = uint8_t;
using Boolean = bool;
using OSType = uint32_t;
using OSErr = int16_t;
using OSStatus = int32_t;
using ItemCount = unsigned long;
using ByteCount = unsigned long;

constexpr OSErr noErr = 0;
constexpr OSErr paramErr = -50;
