#pragma once

#include "OS/LightweightString.h"
#include "outside/editing/FrameRate.h"

namespace Zb {

// How a rendered file is written: its kind and the frame rate it is counted in.
struct FileWriterParams
{
   LightweightString<char> fileType_;
   FrameRate frameRate_ = eFrameRateNone;
};

} // namespace Zb
