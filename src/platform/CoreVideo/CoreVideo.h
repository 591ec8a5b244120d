#pragma once

#include "platform/CoreVideo/CVPixelBuffer.h"
#include "platform/CoreVideo/CVReturn.h"
