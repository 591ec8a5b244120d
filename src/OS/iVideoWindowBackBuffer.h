#pragma once

#include "OS/iGPUImage.h"

// The frame being drawn into a video window: made by the window's lock, it shows the frame
// when its last reference goes.
class iVideoWindowBackBuffer : public iGPUImage
{
public:
   ~iVideoWindowBackBuffer() override = default;
};
