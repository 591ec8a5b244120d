/*
 * Draws geometry in immediate mode and sets up the state that all drawing of a renderer relies on.
 * A constructor saves the context's attributes and projection and then selects an image target or
 * the current back buffer; the destructor undoes this in an order that matters. Record coordinates
 * pass through mirror(), which depends on size_, so the size is set before anything is drawn.
 * Immediate mode forbids state changes between glBegin and glEnd, which shapes the batching in the
 * loops.
 */
#include "OS/Mac/GPURenderer.h"

#include "OS/Mac/GLContext.h"
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenGLUtils.h"
#include "platform/OpenGL/gl.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

void setColour(const NormalisedRGB& c)
{
   glColor4f(c.r, c.g, c.b, c.a);
}

void enableAlphaBlending()
{
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace

// Geometry ---------------------------------------------------------------------------------

void OpenGLGraphicPrimitivesRendererBase::setClipRegion(Zb::Ptr<iRegion> region)
{
   // The rectangles are a copy taken when the region is set; handing in the same region object
   // again does not read it anew.
   if (region.get() == clipRegion_.get())
      return;
   clipRects_.clear();
   clipRegion_ = region;
   if (!region)
      return;
   iRegion::RectVector rects;
   region->getData(rects);
   clipRects_.assign(rects.begin(), rects.end());
}

bool OpenGLGraphicPrimitivesRendererBase::requiresSmoothing(const LineDescription& line)
{
   return line.start.x != line.end.x && line.start.y != line.end.y;
}

bool OpenGLGraphicPrimitivesRendererBase::clip(RectDescription& record, const Zb::Rectangle<int>& rectangle)
{
   const Zb::Rectangle<int> cut = record.bounds.intersection(rectangle);
   if (!(cut == record.bounds))
      record.bounds = cut;
   const Zb::Rectangle<int>& b = record.bounds;
   // The product is taken in 64 bits: 65,536 × 65,536 would overflow an int. A piece with either
   // side zero counts as nothing left.
   return int64_t(std::abs(b.y1 - b.y0)) * int64_t(std::abs(b.x1 - b.x0)) != 0;
}

void OpenGLGraphicPrimitivesRendererBase::drawQuad(const RectDescription& record, bool& begun)
{
   // The batch opens at the first visible piece, so a call whose records are all clipped away
   // changes no GL state. The caller closes the batch when begun is set.
   if (!begun) {
      glDisable(GL_TEXTURE_2D);
      glBegin(GL_QUADS);
      begun = true;
   }
   const Zb::Rectangle<int>& b = record.bounds;
   setColour(record.colour);
   // In a top-down renderer of height 100, a record from y 10 to 30 is drawn from 90 to 70.
   glVertex2i(b.x0, mirror(b.y0));
   glVertex2i(b.x0, mirror(b.y1));
   glVertex2i(b.x1, mirror(b.y1));
   glVertex2i(b.x1, mirror(b.y0));
}

void OpenGLGraphicPrimitivesRendererBase::renderMulti(const RectDescription* records, unsigned count)
{
   if (count == 0)
      return;
   // One call draws at most 65,535 records.
   const uint16_t n = uint16_t(count > 0xFFFF ? 0xFFFF : count);
   bool begun = false;
   for (uint16_t i = 0; i < n; ++i) {
      if (clipRegion_) {
         for (const Zb::Rectangle<int>& rect : clipRects_) {
            // Clipping alters the record, so each rectangle starts from a fresh copy.
            RectDescription piece = records[i];
            if (clip(piece, rect))
               drawQuad(piece, begun);
         }
      } else {
         drawQuad(records[i], begun);
      }
   }
   if (begun) {
      glEnd();
      glEnable(GL_TEXTURE_2D);
   }
}

void OpenGLGraphicPrimitivesRendererBase::renderMulti(const EllipseDescription* records, unsigned count)
{
   if (count == 0)
      return;
   glDisable(GL_TEXTURE_2D);
   for (unsigned i = 0; i < count; ++i) {
      const EllipseDescription& e = records[i];
      const float cx = float(e.bounds.x0 + e.bounds.x1) * 0.5f;
      const float cy = float(e.bounds.y0 + e.bounds.y1) * 0.5f;
      // A circle of the box's width; the box's height is not used.
      const float r = float(std::abs(e.bounds.x1 - e.bounds.x0)) * 0.5f - 0.5f;
      // The factor is π/180: angles arrive in degrees.
      const float a0 = float(e.startAngle) * 0.01745328f;
      const uint16_t span = uint16_t(std::abs(int(e.endAngle) - int(e.startAngle)));
      // Points lie 25 degrees apart (0.436332 radians), counted up from the start angle. A span of
      // 90 gives 90 / 25 + 1 = 4 points, at 0, 25, 50 and 75 degrees past the start.
      const unsigned k = span / 25u + 1u;
      // The buffer grows to whatever the span needs, a full circle and beyond included.
      ellipsePoints_.resize(k);
      for (unsigned j = 0; j < k; ++j) {
         const float a = float(j) * 0.436332f + a0;
         ellipsePoints_[j] = XY<float>(cx + std::cos(a) * r, cy + std::sin(a) * r);
      }
      // Style 1 draws the outline only, style 0 the fill only, and other values draw both, the
      // outline over the fill.
      if (e.style != 1) {
         glBegin(GL_TRIANGLE_FAN);
         setColour(e.fillColour);
         glVertex2f(cx, cy);
         for (unsigned j = 0; j < k; ++j)
            glVertex2f(ellipsePoints_[j].x, ellipsePoints_[j].y);
         glEnd();
      }
      if (e.style != 0) {
         enableAlphaBlending();
         glEnable(GL_LINE_SMOOTH);
         glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
         glBegin(GL_LINE_STRIP);
         setColour(e.lineColour);
         for (unsigned j = 0; j < k; ++j)
            glVertex2f(ellipsePoints_[j].x, ellipsePoints_[j].y);
         glEnd();
         glDisable(GL_BLEND);
      }
   }
   glEnable(GL_TEXTURE_2D);
}

void OpenGLGraphicPrimitivesRendererBase::renderMulti(const LineDescription* records, unsigned count)
{
   if (count == 0)
      return;
   enableAlphaBlending();
   glDisable(GL_TEXTURE_2D);
   glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
   bool begun = false;
   int32_t style = 0;
   bool smooth = false;
   for (unsigned i = 0; i < count; ++i) {
      const LineDescription& line = records[i];
      const bool wantSmooth = requiresSmoothing(line);
      // Stipple and smoothing cannot change inside a batch, so a new one starts whenever either
      // differs from the previous line. Two diagonal lines followed by a horizontal one of the
      // same style make two batches.
      if (!begun || line.lineStyle != style || wantSmooth != smooth) {
         if (begun)
            glEnd();
         style = line.lineStyle;
         smooth = wantSmooth;
         if (style == 1) {
            glEnable(GL_LINE_STIPPLE);
            // The pattern has every second bit set, which draws alternate pixels of the line.
            glLineStipple(1, 0xAAAA);
         } else {
            glDisable(GL_LINE_STIPPLE);
         }
         if (smooth)
            glEnable(GL_LINE_SMOOTH);
         else
            glDisable(GL_LINE_SMOOTH);
         glBegin(GL_LINES);
         begun = true;
      }
      setColour(line.colour);
      // The half pixel puts x in the middle of a pixel column; on the boundary, a vertical line
      // could fall to either neighbour.
      glVertex2f(float(line.start.x) + 0.5f, mirror(float(line.start.y)));
      glVertex2f(float(line.end.x) + 0.5f, mirror(float(line.end.y)));
   }
   // A batch is open here for certain: count is not zero, and the first line starts one.
   glEnd();
   glEnable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
}

void OpenGLGraphicPrimitivesRendererBase::renderMulti(const AlphaRectDescription* records, unsigned count)
{
   if (count == 0)
      return;
   enableAlphaBlending();
   glDisable(GL_TEXTURE_2D);
   for (unsigned i = 0; i < count; ++i) {
      const AlphaRectDescription& rec = records[i];
      const Zb::Rectangle<int>& b = rec.bounds;
      // The record's own alpha is used in place of the colour's.
      glColor4f(rec.colour.r, rec.colour.g, rec.colour.b, rec.alpha);
      glBegin(GL_QUADS);
      glVertex2i(b.x0, mirror(b.y0));
      glVertex2i(b.x0, mirror(b.y1));
      glVertex2i(b.x1, mirror(b.y1));
      glVertex2i(b.x1, mirror(b.y0));
      glEnd();
   }
   glEnable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
}

// Curves are accepted but draw nothing in this renderer.
void OpenGLGraphicPrimitivesRendererBase::renderMulti(const BezierCurveDescription*, unsigned)
{
}

// The concrete renderer -----------------------------------------------------------------------

GPURenderer::GPURenderer(GPUImage* image, eOrientation orientation)
   : OpenGLGraphicPrimitivesRendererBase(image, orientation), protector_(*OpenGLUtils::getRenderContext())
{
   size_ = image->getSize();
   // Attributes are saved first, so the current matrix mode is among them. The projection matrix
   // is not part of the attribute stack and needs its own push.
   glPushAttrib(0xFFFFF);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   // Paired with the pop in the destructor, which recognises this case by targetImage_ being set.
   OpenGLUtils::instance()->pushRenderTarget(Zb::Ptr<iOpenGLImage>(image));
}

GPURenderer::GPURenderer(NSOpenGLContext*, const XY<int>& size)
   : OpenGLGraphicPrimitivesRendererBase(nullptr, eTopDown)
{
   size_ = size;
   glPushAttrib(0xFFFFF);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glViewport(0, 0, size.x, size.y);
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   // One unit equals one pixel with y growing upwards, which is what mirror() converts top-down
   // records to.
   glOrtho(0, size.x, 0, size.y, -1, 1);
}

GPURenderer::~GPURenderer()
{
   // Sends the drawing off while the target and context are still in place; contexts sharing the
   // texture might otherwise not see it. protector_ is destroyed after this body, so the calls
   // below still run under it.
   glFlush();
   if (targetImage_)
      OpenGLUtils::instance()->popRenderTarget();
   glPopAttrib();
   // Restoring the attributes also restored the earlier matrix mode, so the projection stack has
   // to be selected again or another stack would be popped.
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
}

Zb::Ptr<iShaderEffect> GPURenderer::getTextEffectsShader() const
{
   // One effect for the process, never destroyed (its GPU objects may not outlive OpenGL);
   // loading is tried again on every call until it succeeds.
   static std::mutex mutex;
   static Zb::Ptr<iShaderEffect>* effect = new Zb::Ptr<iShaderEffect>();
   std::lock_guard<std::mutex> guard(mutex);
   if (!*effect)
      *effect = OpenGLUtils::loadTextEffectsShader();
   return *effect;
}
