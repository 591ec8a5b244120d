#pragma once

#include "OS/NormalisedRGB.h"
#include "OS/PtrFwd.h"
#include "OS/XYZ.h"
#include "OS/iGPUImage.h"
#include "OS/iObject.h"

// Volumes of colour cells (colour lookup volumes), at most 255 cells along each axis.
class iImage3D : public iObject
{
public:
   ~iImage3D() override = default;

   virtual XYZ<unsigned char> getLogicalSize() const = 0;
   // The size of what holds the cells; by default the logical size.
   virtual XYZ<unsigned char> getPhysicalSize() const { return getLogicalSize(); }
};

// A volume in host memory, made outside the OS layer.
class iHostImage3D : public iImage3D
{
public:
   ~iHostImage3D() override = default;

   virtual NormalisedRGB getPixel(const XYZ<unsigned char>& cell) const = 0;
};

// A volume held by the GPU.
class iGPUImage3D : public iImage3D, public iGPUResource
{
public:
   ~iGPUImage3D() override = default;
};
