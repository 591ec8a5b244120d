/*
 * Paints batches of rectangles, ellipses, lines, text, curves and images into one retained
 * CoreGraphics context. The renderMulti overloads walk their records in order, so later records
 * land on top of earlier ones, and their geometry is flipped and scaled by hand or through
 * makeBottomUp. Text is the one batch that leans on others: it draws highlights with the rectangle
 * overload and underlines with the line overload before any glyph. Blend mode, dash, alpha and
 * antialiasing live in the context and outlast a call. The ellipse, line and curve overloads
 * choose no blend mode, so they draw with whatever the context holds.
 */
#include "OS/Mac/GraphicPrimitivesRenderer.h"

#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/Font.h"
#include "OS/Mac/Region.h"
#include "OS/iImageBase.h"

#include <cstdlib>

namespace {

// One degree in radians, pi/180 rounded to seven places: 180 degrees become 3.141594. Arcs use it;
// full ellipses are drawn from their box and need no angles.
constexpr double kRadiansPerDegree = 0.0174533;

} // namespace

// Either branch leaves the renderer holding one reference to the colour space, by retain or by
// creation, so the destructor's single release suits both. The size is in logical pixels, because
// makeBottomUp subtracts from it before multiplying by the scale.
GraphicPrimitivesRenderer::GraphicPrimitivesRenderer(CGContext* context, const XY<int>& size, uint8_t scale,
                                                     CGColorSpace* space)
   : colourSpace_(space ? CGColorSpaceRetain(space) : CGColorSpaceCreateDeviceRGB()),
     context_(CGContextRetain(context)),
     size_(size),
     scale_(scale)
{
   CGContextSaveGState(context_);
   setUpContext();
}

GraphicPrimitivesRenderer::~GraphicPrimitivesRenderer()
{
   // The restore pairs with the one outstanding save and has to come before the release, which may
   // drop the last reference to the context.
   CGContextRestoreGState(context_);
   CGContextRelease(context_);
   CGColorSpaceRelease(colourSpace_);
}

void GraphicPrimitivesRenderer::setUpContext()
{
   // Copy replaces the destination outright, alpha included: a half-transparent fill leaves
   // half-transparent pixels instead of mixing with what was there.
   CGContextSetBlendMode(context_, kCGBlendModeCopy);
   CGContextSetTextMatrix(context_, CGAffineTransformIdentity);
   CGContextSetShouldAntialias(context_, true);
   // Each font feature below has two switches: Allows permits it in this context and Should asks
   // for it. It takes effect only with both on.
   CGContextSetAllowsFontSmoothing(context_, true);
   CGContextSetShouldSmoothFonts(context_, true);
   CGContextSetAllowsFontSubpixelPositioning(context_, true);
   CGContextSetShouldSubpixelPositionFonts(context_, true);
   CGContextSetAllowsFontSubpixelQuantization(context_, true);
   CGContextSetShouldSubpixelQuantizeFonts(context_, true);
}

// A rectangle's origin in the context is its lower left corner, so y comes from the bottom edge
// y1. On a surface 100 high at scale 2, (10, 20)-(30, 50) becomes origin (20, 100), width 40,
// height 60.
CGRect GraphicPrimitivesRenderer::makeBottomUp(const Zb::Rectangle<int>& r) const
{
   const int s = scale_;
   return CGRectMake(CGFloat(r.x0 * s), CGFloat((size_.y - r.y1) * s), CGFloat(std::abs(r.x1 - r.x0) * s),
                     CGFloat(std::abs(r.y1 - r.y0) * s));
}

// On the same surface, 100 high at scale 2, the point (10, 20) becomes (20, 160).
CGPoint GraphicPrimitivesRenderer::makeBottomUp(const XY<int>& p) const
{
   const int s = scale_;
   return CGPointMake(CGFloat(p.x * s), CGFloat((size_.y - p.y) * s));
}

void GraphicPrimitivesRenderer::setCurrentColour(const NormalisedRGB& c)
{
   CGContextSetRGBFillColor(context_, c.r, c.g, c.b, c.a);
}

void GraphicPrimitivesRenderer::setStrokeColour(const NormalisedRGB& c)
{
   CGContextSetRGBStrokeColor(context_, c.r, c.g, c.b, c.a);
}

void GraphicPrimitivesRenderer::setClipRegion(Zb::Ptr<iRegion> region)
{
   // Going back to the saved state is the only way to widen a clip again.
   CGContextRestoreGState(context_);
   // Saving again keeps exactly one saved state on the stack, for the next call or the destructor
   // to restore.
   CGContextSaveGState(context_);
   auto* shape = dynamic_cast<Region*>(region.get());
   // A null region, or one of another class, adds no clip: drawing is then bounded only by the
   // clip the context had when the renderer was made.
   if (!shape)
      return;
   if (shape->isRectangular()) {
      CGContextClipToRect(context_, makeBottomUp(shape->getBounds()));
      return;
   }
   iRegion::RectVector rects;
   shape->getData(rects);
   std::vector<CGRect> device;
   device.reserve(rects.size());
   for (const Zb::Rectangle<int>& r : rects)
      device.push_back(makeBottomUp(r));
   // One call clips to the union of the rectangles. Clipping to them one at a time would intersect
   // them, and two that do not touch would leave nothing to draw in.
   CGContextClipToRects(context_, device.data(), device.size());
}

// The remembered value spares a repeated context call, and it is also what the line overload puts
// back after switching antialiasing off for an axial line.
void GraphicPrimitivesRenderer::setAntialiasingEnabled(bool on)
{
   if (on == antialiasing_)
      return;
   antialiasing_ = on;
   CGContextSetShouldAntialias(context_, on);
}

void GraphicPrimitivesRenderer::renderMulti(const RectDescription* records, unsigned count)
{
   if (!records || count == 0)
      return;
   const int s = scale_;
   for (unsigned i = 0; i < count; ++i) {
      const RectDescription& rd = records[i];
      // Mode 1 blends the fill over what is there; any other value replaces it. The mode is set
      // for each record, so one record's choice does not reach the next.
      CGContextSetBlendMode(context_, rd.blendMode == 1 ? kCGBlendModeNormal : kCGBlendModeCopy);
      const CGRect device = makeBottomUp(rd.bounds);
      if (!rd.isGradient) {
         setCurrentColour(rd.colour);
         CGContextFillRect(context_, device);
         continue;
      }
      // Every row is drawn however tall the gradient: a 16-bit row count would drop the top
      // of gradients taller than 65,535 rows.
      const unsigned rows = unsigned(std::abs(rd.bounds.y1 - rd.bounds.y0) * s);
      const CGFloat bottom = CGFloat((size_.y - rd.bounds.y1) * s);
      for (unsigned j = 0; j < rows; ++j) {
         // Row 0 is the bottom one and takes gradientColour exactly; colour is approached towards
         // the top. With 4 rows g runs 0, 0.25, 0.5, 0.75, so the top row is three quarters
         // colour. A gradient of no height skips the loop and this division.
         const float g = float(j) / float(rows);
         const NormalisedRGB& lo = rd.gradientColour;
         const NormalisedRGB& hi = rd.colour;
         // Gradient rows are opaque: the alpha of neither colour is used.
         CGContextSetRGBFillColor(context_, lo.r * (1 - g) + hi.r * g, lo.g * (1 - g) + hi.g * g,
                                  lo.b * (1 - g) + hi.b * g, 1.0);
         CGContextFillRect(context_, CGRectMake(device.origin.x, bottom + j, device.size.width, 1));
      }
   }
   // Without this a last record in mode 1 would leave blending on for the overloads that set no
   // mode themselves.
   CGContextSetBlendMode(context_, kCGBlendModeCopy);
}

void GraphicPrimitivesRenderer::renderMulti(const EllipseDescription* records, unsigned count)
{
   for (unsigned i = 0; records && i < count; ++i) {
      const EllipseDescription& e = records[i];
      const int s = scale_;
      const CGFloat w = CGFloat(std::abs(e.bounds.x1 - e.bounds.x0) * s);
      const CGFloat h = CGFloat(std::abs(e.bounds.y1 - e.bounds.y0) * s);
      const CGPoint origin = CGPointMake(CGFloat(e.bounds.x0 * s), CGFloat((size_.y - e.bounds.y1) * s));
      const CGFloat l = e.lineWidth;
      // Style 0 fills, 1 strokes and 2 does both; any other value draws nothing.
      const bool fill = e.style == 0 || e.style == 2;
      const bool stroke = e.style == 1 || e.style == 2;
      if (e.startAngle == 0 && e.endAngle == 360) {
         // A stroke straddles its path, half to each side, so the box is drawn in by half the line
         // width to keep the outline within the bounds. For w = 20 and l = 2 the path is 18 wide
         // and its stroke reaches the full 20.
         const CGRect box = CGRectMake(origin.x + l / 2, origin.y + l / 2, w - l, h - l);
         if (fill) {
            setCurrentColour(e.fillColour);
            CGContextFillEllipseInRect(context_, box);
         }
         // The outline follows the fill so that the inner half of the stroke is not covered by it.
         if (stroke) {
            CGContextSetLineWidth(context_, l);
            setStrokeColour(e.lineColour);
            CGContextStrokeEllipseInRect(context_, box);
         }
         continue;
      }
      // An arc's radius comes from the box width alone; arcs are only ever stroked.
      CGContextBeginPath(context_);
      // The centre is the middle of the box, and the final 1 asks for the clockwise direction from
      // startAngle to endAngle.
      CGContextAddArc(context_, origin.x + w / 2, origin.y + h / 2, w / 2, e.startAngle * kRadiansPerDegree,
                      e.endAngle * kRadiansPerDegree, 1);
      if (stroke) {
         CGContextSetLineWidth(context_, l);
         setStrokeColour(e.lineColour);
         CGContextStrokePath(context_);
      }
      else
         CGContextBeginPath(context_);
   }
}

void GraphicPrimitivesRenderer::renderMulti(const LineDescription* records, unsigned count)
{
   for (unsigned i = 0; records && i < count; ++i) {
      const LineDescription& ld = records[i];
      const CGFloat width = CGFloat(ld.lineWidth * scale_);
      setStrokeColour(ld.colour);
      CGContextSetLineWidth(context_, width);
      // Straight lines along an axis stay on whole pixels.
      const bool axial = ld.start.x == ld.end.x || ld.start.y == ld.end.y;
      if (axial)
         CGContextSetShouldAntialias(context_, false);
      const bool dashed = ld.lineStyle == 1;
      if (dashed) {
         // Dashes and gaps are as long as the line is wide: a width of 2 at scale 2 gives 4 device
         // pixels on, then 4 off.
         const CGFloat lengths[2] = {width, width};
         CGContextSetLineDash(context_, 0, lengths, 2);
      }
      const CGPoint a = makeBottomUp(ld.start);
      const CGPoint b = makeBottomUp(ld.end);
      CGContextBeginPath(context_);
      CGContextMoveToPoint(context_, a.x, a.y);
      CGContextAddLineToPoint(context_, b.x, b.y);
      CGContextStrokePath(context_);
      // The dash pattern and antialiasing belong to the context, not to the path, so both are put
      // back before the next record. A null pattern of length 0 means a solid line.
      if (dashed)
         CGContextSetLineDash(context_, 0, nullptr, 0);
      if (axial)
         CGContextSetShouldAntialias(context_, antialiasing_);
   }
}

void GraphicPrimitivesRenderer::renderMulti(const TextDescription* records, unsigned count)
{
   if (!records || count == 0)
      return;
   // Decorations first, so that no glyph is covered by a later record's highlight.
   for (unsigned i = 0; i < count; ++i) {
      const TextDescription& td = records[i];
      const auto* font = dynamic_cast<const Font*>(td.font.get());
      // The empty check also protects the look at the first character further down.
      if (!font || td.text.size() == 0)
         continue;
      const iFont::Metrics m = iFont::Metrics::unpack(font->getMetrics());
      if (td.selectionStart != td.selectionEnd) {
         // A selection may have been made backwards: start 5 and end 2 highlight the three
         // characters from index 2 up to, but not including, 5.
         const int lo = std::min(td.selectionStart, td.selectionEnd);
         const int hi = std::max(td.selectionStart, td.selectionEnd);
         int x = td.position.x;
         // The highlight begins where the unselected text before it ends, so that prefix is
         // measured and added to the text's left edge.
         if (lo > 0)
            x += font->measure(td.text.substr(0, unsigned(lo)), -1).x;
         const int w = font->measure(td.text.substr(unsigned(lo), unsigned(hi - lo)), -1).x;
         RectDescription highlight;
         // position.y is the baseline. With a baseline of 50, capHeight 10 and descent 3 the box
         // runs from y = 38 to y = 53.
         highlight.bounds = Zb::Rectangle<int>(x, td.position.y - m.capHeight - 2, x + w, td.position.y + m.descent);
         highlight.colour = td.highlightColour;
         highlight.gradientColour = NormalisedRGB(0, 0, 0, 1);
         highlight.blendMode = 0;
         renderMulti(&highlight, 1);
      }
      if (td.style == 3) {
         // Leading spaces are not underlined. With a space 4 wide, two of them move the start of
         // the line right by 8.
         uint16_t lead = 0;
         if (td.text[0] == L' ') {
            unsigned spaces = 0;
            while (spaces < td.text.size() && td.text[spaces] == L' ')
               ++spaces;
            lead = uint16_t(font->measure(LightweightString<wchar_t>(L" "), -1).x * spaces);
         }
         // The width covers the whole text, leading spaces included, so the underline's end is
         // counted from position.x and not from the shifted start.
         const int tw = font->measure(td.text, -1).x;
         LineDescription underline(XY<int>(td.position.x + lead, td.position.y + 2),
                                   XY<int>(td.position.x + tw, td.position.y + 2), td.colour, 1);
         underline.colour2 = td.colour;
         underline.flag = true;
         renderMulti(&underline, 1);
      }
   }

   const CGFloat s = scale_;
   // Glyphs are laid out in logical units and enlarged by the context. The scale is applied only
   // after the decorations, whose overloads multiply by scale_ themselves and would otherwise be
   // scaled twice.
   CGContextScaleCTM(context_, s, s);
   for (unsigned i = 0; i < count; ++i) {
      const TextDescription& td = records[i];
      const auto* font = dynamic_cast<const Font*>(td.font.get());
      if (!font || td.text.size() == 0)
         continue;
      setCurrentColour(td.colour);
      CTLineHolder line = font->getLine(td.text);
      if (!line)
         continue;
      // Flipped but not multiplied, since the context is already scaled; makeBottomUp would apply
      // the scale a second time.
      CGContextSetTextPosition(context_, td.position.x, size_.y - td.position.y);
      CTLineDraw(line.get(), context_);
   }
   // The loop above skips records with continue and never returns, so the scale is undone whatever
   // was drawn.
   CGContextScaleCTM(context_, 1 / s, 1 / s);
}

void GraphicPrimitivesRenderer::renderMulti(const AlphaRectDescription* records, unsigned count)
{
   if (!records || count == 0)
      return;
   for (unsigned i = 0; i < count; ++i) {
      const AlphaRectDescription& ad = records[i];
      // Opacity comes from the record's own alpha field, not from the colour's.
      CGContextSetRGBFillColor(context_, ad.colour.r, ad.colour.g, ad.colour.b, ad.alpha);
      if (ad.alphaMode <= 2)
         CGContextSetBlendMode(context_, kCGBlendModeCopy);
      CGContextFillRect(context_, makeBottomUp(ad.bounds));
   }
   CGContextSetBlendMode(context_, kCGBlendModeNormal);
}

void GraphicPrimitivesRenderer::renderMulti(const BezierCurveDescription* records, unsigned count)
{
   for (unsigned i = 0; records && i < count; ++i) {
      const BezierCurveDescription& bd = records[i];
      // Flipping and scaling the end and control points alike carries the whole curve over
      // unchanged in shape.
      const CGPoint a = makeBottomUp(bd.start);
      const CGPoint c1 = makeBottomUp(bd.control1);
      const CGPoint c2 = makeBottomUp(bd.control2);
      const CGPoint b = makeBottomUp(bd.end);
      CGContextBeginPath(context_);
      CGContextMoveToPoint(context_, a.x, a.y);
      CGContextAddCurveToPoint(context_, c1.x, c1.y, c2.x, c2.y, b.x, b.y);
      setStrokeColour(bd.colour);
      CGContextSetLineWidth(context_, bd.lineWidth);
      CGContextStrokePath(context_);
   }
}

void GraphicPrimitivesRenderer::renderMulti(const ImageDescription* records, unsigned count)
{
   if (!records || count == 0)
      return;
   for (unsigned i = 0; i < count; ++i) {
      const ImageDescription& id = records[i];
      if (!id.image)
         continue;
      const XY<int> size = id.image->getSize();
      // An image without area has nothing to draw, and its width is a divisor below.
      if (size.x <= 0 || size.y <= 0)
         continue;
      // GPU images give none: the OpenGL renderer draws them.
      CGImageRef whole = CocoaImage::makeCGImage(id.image, colourSpace_);
      if (!whole)
         continue;
      // Blending is needed if the image's own alpha counts or the whole image is faded; otherwise
      // its pixels replace the destination.
      const bool normal = id.useAlpha || id.opacity != 1.0f;
      CGContextSetBlendMode(context_, normal ? kCGBlendModeNormal : kCGBlendModeCopy);
      CGContextSetAlpha(context_, id.opacity);
      const CGRect device = makeBottomUp(id.destination);
      if (id.source == Zb::Rectangle<int>(0, 0, size.x, size.y))
         CGContextDrawImage(context_, device, whole);
      else {
         // Bitmap pixels per logical pixel of the image: a bitmap 200 wide for a size of 100 gives
         // 2.
         const unsigned f = uint8_t(CGImageGetWidth(whole) / unsigned(size.x));
         const Zb::Rectangle<int>& src = id.source;
         // The cut is not flipped, as image rows count from the top just like the source
         // rectangle. With f = 2, source (10, 20)-(30, 50) becomes x 20, y 40, width 40, height
         // 60.
         const CGRect cut = CGRectMake(CGFloat(src.x0 * int(f)), CGFloat(src.y0 * int(f)),
                                       CGFloat(std::abs(src.x1 - src.x0) * int(f)),
                                       CGFloat(std::abs(src.y1 - src.y0) * int(f)));
         CGImageRef part = CGImageCreateWithImageInRect(whole, cut);
         if (part) {
            CGContextDrawImage(context_, device, part);
            CGImageRelease(part);
         }
      }
      // The cut-out image has a reference of its own, released above; this one is released on both
      // drawing paths.
      CGImageRelease(whole);
   }
   CGContextSetBlendMode(context_, kCGBlendModeCopy);
   // The context's alpha multiplies everything drawn, so a faded last image would otherwise fade
   // later shapes too.
   CGContextSetAlpha(context_, 1.0);
}

void GraphicPrimitivesRenderer::renderMulti(const ImageDescriptionEx*, unsigned)
{
}
