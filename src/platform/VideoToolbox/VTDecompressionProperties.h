#pragma once

#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreMedia/CMBase.h"

// Decoder option: whether a hardware decoder may be used (a CFBoolean). This machine has none,
// so software decoders serve either way.
VT_EXPORT extern const CFStringRef kVTVideoDecoderSpecification_EnableHardwareAcceleratedVideoDecoder;

// A dictionary {kVTDecompressionResolutionKey_Width, kVTDecompressionResolutionKey_Height}
// (CFNumbers): decode at that size instead of the stream's when it is no larger in either
// dimension. Read for each frame when it is handed to the session.
VT_EXPORT extern const CFStringRef kVTDecompressionPropertyKey_ReducedResolutionDecode;
VT_EXPORT extern const CFStringRef kVTDecompressionResolutionKey_Width;
VT_EXPORT extern const CFStringRef kVTDecompressionResolutionKey_Height;
