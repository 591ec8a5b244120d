#pragma once

#include "platform/CoreMedia/CMBase.h"

// A rational time: value / timescale seconds, valid only with the valid flag.
using CMTimeValue = int64_t;
using CMTimeScale = int32_t;
using CMTimeEpoch = int64_t;
using CMTimeFlags = uint32_t;

constexpr CMTimeFlags kCMTimeFlags_Valid = 1u << 0;
constexpr CMTimeFlags kCMTimeFlags_HasBeenRounded = 1u << 1;
constexpr CMTimeFlags kCMTimeFlags_PositiveInfinity = 1u << 2;
constexpr CMTimeFlags kCMTimeFlags_NegativeInfinity = 1u << 3;
constexpr CMTimeFlags kCMTimeFlags_Indefinite = 1u << 4;

struct CMTime
{
   CMTimeValue value;
   CMTimeScale timescale;
   CMTimeFlags flags;
   CMTimeEpoch epoch;
};

// All fields zero: not a valid time.
CM_EXPORT extern const CMTime kCMTimeInvalid;
// 0/1, valid.
CM_EXPORT extern const CMTime kCMTimeZero;

// A valid time; a timescale of 0 or less gives kCMTimeInvalid, as on the platform.
CM_EXPORT CMTime CMTimeMake(int64_t value, int32_t timescale);

inline bool CMTIME_IS_VALID(const CMTime& time)
{
   return (time.flags & kCMTimeFlags_Valid) != 0;
}
inline bool CMTIME_IS_INVALID(const CMTime& time)
{
   return !CMTIME_IS_VALID(time);
}
