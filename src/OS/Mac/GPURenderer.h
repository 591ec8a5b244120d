#pragma once

#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/iGPUImage.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iRegion.h"
#include "OS/iShaderEffect.h"

#include <vector>

class GPUImage;
class NSOpenGLContext;

// Draws the drawing descriptions with OpenGL: geometry in immediate mode, images as textured
// quads or through one pass of a shader effect, text as cached text images coloured by the
// text effect. Draws into a GPU image through the render-target stack, or into whatever is
// current (a window's back buffer).
class OpenGLGraphicPrimitivesRendererBase : public iGraphicPrimitivesRenderer
{
public:
   enum eOrientation
   {
      eBottomUp = 0, // records use OpenGL's own y (growing upwards)
      eTopDown = 1   // records are top-down: y is mirrored to height - y
   };

   ~OpenGLGraphicPrimitivesRendererBase() override = default;

   void setClipRegion(Zb::Ptr<iRegion> region) override;
   void setAntialiasingEnabled(bool) override {}
   unsigned getCaps() const override { return 1; }
   void renderMulti(const RectDescription* records, unsigned count) override;
   void renderMulti(const EllipseDescription* records, unsigned count) override;
   void renderMulti(const LineDescription* records, unsigned count) override;
   void renderMulti(const TextDescription* records, unsigned count) override;
   void renderMulti(const AlphaRectDescription* records, unsigned count) override;
   void renderMulti(const BezierCurveDescription* records, unsigned count) override;
   void renderMulti(const ImageDescription* records, unsigned count) override;
   void renderMulti(const ImageDescriptionEx* records, unsigned count) override;
   // The process's text effect; null while it cannot be loaded.
   virtual Zb::Ptr<iShaderEffect> getTextEffectsShader() const = 0;

   // Diagonal lines are smoothed; horizontal and vertical ones stay crisp.
   static bool requiresSmoothing(const LineDescription& line);
   // Cut a record to a rectangle; true when something is left.
   static bool clip(RectDescription& record, const Zb::Rectangle<int>& rectangle);
   static bool clip(ImageDescriptionEx& record, const Zb::Rectangle<int>& rectangle);

   XY<int> getSize() const { return size_; }
   eOrientation getOrientation() const { return orientation_; }

protected:
   OpenGLGraphicPrimitivesRendererBase(iOpenGLImage* target, eOrientation orientation)
      : orientation_(orientation), targetImage_(target)
   {
   }

   int mirror(int y) const { return orientation_ == eTopDown ? size_.y - y : y; }
   float mirror(float y) const { return orientation_ == eTopDown ? float(size_.y) - y : y; }

   XY<int> size_;
   eOrientation orientation_;
   iOpenGLImage* targetImage_; // not counted: the image outlives its renderer
   Zb::Ptr<iRegion> clipRegion_;
   std::vector<Zb::Rectangle<int>> clipRects_;

private:
   void drawQuad(const RectDescription& record, bool& begun);
   std::vector<XY<float>> ellipsePoints_;
};

// The concrete OpenGL renderer. It holds the GL lock and its context for its whole life and
// owns the attribute state and projection of that context until it ends.
class GPURenderer : public OpenGLGraphicPrimitivesRendererBase
{
public:
   // Into a GPU image, through the thread's render context.
   GPURenderer(GPUImage* image, eOrientation orientation);
   GPURenderer(GPUImage* image, int orientation) : GPURenderer(image, eOrientation(orientation)) {}
   // Into the context already current on the calling thread (a window's back buffer); the
   // context argument is not used.
   GPURenderer(NSOpenGLContext* context, const XY<int>& size);
   ~GPURenderer() override;
   GPURenderer(const GPURenderer&) = delete;
   GPURenderer& operator=(const GPURenderer&) = delete;

   Zb::Ptr<iShaderEffect> getTextEffectsShader() const override;

private:
   OpenGLContextProtector protector_;
};
