#pragma once

#include "platform/CoreVideo/CVPixelBuffer.h"

// For the sessions' own pictures, which they overwrite whole at once: the memory is not zeroed.
CVReturn CVPixelBufferCreateUninitialised(size_t width, size_t height, OSType pixelFormatType,
                                          CVPixelBufferRef* pixelBufferOut);
