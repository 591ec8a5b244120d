#pragma once

#include "outside/editing/FrameRate.h"

#include <cstdint>

// A recording medium: the frame rate and scan mode material was recorded in, one value
// (the rate in the low byte, the scan mode above it); 0 is no medium.
using Medium = int32_t;

inline Medium getMediumRollfromInputDetails(int32_t scanMode, Zb::FrameRate rate)
{
   return rate == Zb::eFrameRateNone ? 0 : Medium(int32_t(rate) & 0xff) | (scanMode << 8);
}

// The frame rate of a medium; none (0) for no medium.
inline Zb::FrameRate getFrameRatefromMedium(Medium medium)
{
   return Zb::FrameRate(medium & 0xff);
}
