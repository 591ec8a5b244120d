/*
 * Defines the result type of the pixel buffer calls and its codes: zero means success, and each
 * failure has its own negative value.
 */
#pragma once

#include "platform/CoreMedia/CMBase.h"

// Results of the core video calls.
using CVReturn = int32_t;
using CVOptionFlags = uint64_t;

constexpr CVReturn kCVReturnSuccess = 0;
constexpr CVReturn kCVReturnError = -6660;
constexpr CVReturn kCVReturnInvalidArgument = -6661;
constexpr CVReturn kCVReturnAllocationFailed = -6662;
constexpr CVReturn kCVReturnUnsupported = -6663;
constexpr CVReturn kCVReturnInvalidPixelFormat = -6680;
constexpr CVReturn kCVReturnInvalidSize = -6681;
constexpr CVReturn kCVReturnInvalidPixelBufferAttributes = -6682;
