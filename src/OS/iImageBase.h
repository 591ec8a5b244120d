#pragma once

#include "OS/PtrFwd.h"
#include "OS/XY.h"
#include "OS/iObject.h"

class iGraphicPrimitivesRenderer;

// Any image the drawing code can use: in host memory (iHostImage) or on the GPU.
class iImageBase : public iObject
{
public:
   // Where the pixels live.
   enum eLocation
   {
      eHostMemory = 0,
      eGPU = 1
   };

   ~iImageBase() override = default;

   virtual int getLocation() const = 0;
   virtual XY<int> getSize() const = 0;
   virtual int getBitsPerPixel() const = 0;
   // A renderer drawing into the image; null where the image cannot be drawn into.
   virtual Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool flag) = 0;
   // A new image of the same kind; null where the kind offers none.
   virtual Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>& size) = 0;
};

// The name the window and GPU image interfaces derive from.
using iImage = iImageBase;
