#pragma once

#include "platform/CoreFoundation/CFBase.h"
#include "platform/MacTypes.h"

#include <cstdint>

// Core media, core video and the video toolbox are one shared library beside HostOS, as the
// platform's frameworks are; what its callers use by name is exported with these marks.
#define CM_EXPORT __attribute__((visibility("default")))
#define CV_EXPORT __attribute__((visibility("default")))
#define VT_EXPORT __attribute__((visibility("default")))

using FourCharCode = uint32_t;
using CMItemCount = CFIndex;
