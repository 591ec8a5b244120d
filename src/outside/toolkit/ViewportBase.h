#pragma once

#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/plugins/Surface.h"

class EffectContextRep;
class iGraphicPrimitivesRenderer;
class iImageBase;

// Draws a picture into a rectangle of a given size: scaled to fit it (the picture's shape
// kept, centred) or pixel for pixel and centred, then lets the derived class draw over it
// (addOverlays). The polarity is passed on; pictures are drawn in the row order they carry.
// Not thread-bound: whoever draws holds what the renderer needs.
class TOOLKIT_API ViewportBase
{
public:
   ViewportBase();
   virtual ~ViewportBase();
   ViewportBase(const ViewportBase&) = delete;
   ViewportBase& operator=(const ViewportBase&) = delete;

   // Called after the picture is drawn, with the rectangle it took (top-down). Nothing here.
   virtual void addOverlays(Zb::Ptr<iGraphicPrimitivesRenderer> renderer, const Zb::Rectangle<int>& imageRect,
                            const Zb::Ptr<EffectContextRep>* context);
   // Draws the surface (nothing for an invalid one, whose rectangle is empty), then
   // addOverlays.
   virtual void showImage(Zb::Ptr<iGraphicPrimitivesRenderer> renderer, const Zb::Image::Surface& surface,
                          Zb::Image::Polarity polarity, const Zb::Ptr<EffectContextRep>* context);

   void setSize(const XY<int>& size) { size_ = size; }
   const XY<int>& getSize() const { return size_; }
   // Scaled to fit (true at first) or pixel for pixel.
   void setScaleToFit(bool scale) { scaleToFit_ = scale; }
   bool isScaledToFit() const { return scaleToFit_; }

   // Where a picture of that size goes in an area of that size (top-down, from (0, 0)).
   static Zb::Rectangle<int> calcImageRect(const XY<int>& image, const XY<int>& area, bool scaleToFit);
   // The surface as a picture a renderer draws: the GPU picture it wraps, else a host
   // picture holding a copy of its 32-bit memory; null when it has neither.
   static Zb::Ptr<iImageBase> toImage(const Zb::Image::Surface& surface);

private:
   XY<int> size_;
   bool scaleToFit_ = true;
};
