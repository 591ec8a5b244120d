#pragma once

#include "OS/iGraphicPrimitivesRenderer.h"
#include "platform/CoreGraphics/CGContext.h"

// Draws descriptions into a CoreGraphics context. Descriptions come top-down in logical
// pixels; the renderer scales them by the surface's device scale into the context's
// bottom-up device space. Used by the thread that owns the context; takes no locks.
class GraphicPrimitivesRenderer : public iGraphicPrimitivesRenderer
{
public:
   // A null space means a new DeviceRGB colour space. The context's graphics state is saved
   // here and restored when the renderer goes.
   GraphicPrimitivesRenderer(CGContext* context, const XY<int>& size, uint8_t scale, CGColorSpace* space);
   ~GraphicPrimitivesRenderer() override;
   GraphicPrimitivesRenderer(const GraphicPrimitivesRenderer&) = delete;
   GraphicPrimitivesRenderer& operator=(const GraphicPrimitivesRenderer&) = delete;

   // iGraphicPrimitivesRenderer
   void setClipRegion(Zb::Ptr<iRegion> region) override;
   void setAntialiasingEnabled(bool on) override;
   unsigned getCaps() const override { return 1; }
   void renderMulti(const RectDescription* records, unsigned count) override;
   void renderMulti(const EllipseDescription* records, unsigned count) override;
   void renderMulti(const LineDescription* records, unsigned count) override;
   void renderMulti(const TextDescription* records, unsigned count) override;
   void renderMulti(const AlphaRectDescription* records, unsigned count) override;
   void renderMulti(const BezierCurveDescription* records, unsigned count) override;
   void renderMulti(const ImageDescription* records, unsigned count) override;
   // Shader-effect images are the OpenGL renderer's: nothing is drawn and nothing changes.
   void renderMulti(const ImageDescriptionEx* records, unsigned count) override;

   CGRect makeBottomUp(const Zb::Rectangle<int>& rect) const;
   CGPoint makeBottomUp(const XY<int>& point) const;
   void setCurrentColour(const NormalisedRGB& colour);

private:
   void setStrokeColour(const NormalisedRGB& colour);
   void setUpContext();

   CGColorSpace* colourSpace_ = nullptr;
   CGContext* context_ = nullptr;
   XY<int> size_;
   uint8_t scale_ = 1;
   bool antialiasing_ = true;
};
