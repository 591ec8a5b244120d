#pragma once

#include "OS/iImageBase.h"
#include "OS/iObject.h"

// Direct access to an image's pixels for as long as the holder keeps it.
class iPixelGuard : public iObject
{
public:
   ~iPixelGuard() override = default;

   virtual const void* getPixels() const = 0;
   virtual void* getPixels() = 0;
   // Bytes from one row to the next.
   virtual int getStride() const = 0;
   // Pixel width and height of what getPixels() addresses.
   virtual XY<int> getSize() const = 0;
};

// An image in host memory: 32-bit pixels, blue, green, red, alpha in memory.
class iHostImage : public iImageBase
{
public:
   ~iHostImage() override = default;

   // Null when the pixels cannot be reached.
   virtual Zb::Ptr<iPixelGuard> lock() = 0;
   virtual int getStride() const = 0;
   virtual bool isAlphaPreMultiplied() const = 0;
   virtual void setAlphaIsPreMultiplied(bool premultiplied) = 0;
};
