/*
 * Draws rectangles, ellipses, paths and images into caller-supplied pixel memory through a cairo
 * context. Colours, alpha, blend mode and the antialiasing flags are kept beside cairo's own
 * state, so saving and restoring has to move both stacks together. Fills and strokes load their
 * colour into cairo just before drawing. The operator is handled differently: the setters that
 * affect the fill keep it matched to the fill colour at once, because code holding the raw cairo
 * context may draw at any time. A stroke switches the operator for its own drawing and then puts
 * the fill's back.
 */
#include "platform/CoreGraphics/CGContext.h"

#include "platform/CoreGraphics/CGImage.h"

#include <cairo.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// What the context keeps beside cairo's own state (cairo saves the transform, clip, operator,
// line width, dash and antialiasing).
struct State
{
   // Red, green, blue and alpha, not premultiplied. The context alpha below stays separate and is
   // multiplied in only when a colour is handed out.
   CGFloat fill[4] = {0, 0, 0, 1};
   CGFloat stroke[4] = {0, 0, 0, 1};
   CGFloat alpha = 1;
   CGBlendMode blendMode = kCGBlendModeNormal;
   // Kept as two flags so that turning one on again cannot override the other being off.
   bool shouldAntialias = true;
   bool allowsAntialiasing = true;
   CGAffineTransform textMatrix;
};

} // namespace

// Owns the cairo surface and context, but only borrows the pixels in data. They must stay valid
// until the last release, which still flushes the surface.
struct CGContext
{
   std::atomic<int> refCount{1};
   cairo_surface_t* surface = nullptr;
   cairo_t* cr = nullptr;
   void* data = nullptr;
   size_t width = 0;
   size_t height = 0;
   size_t bytesPerRow = 0;
   State state;
   // One entry for each open CGContextSaveGState, in step with cairo's own save stack.
   std::vector<State> saved;
   // Held outside State, so a save and restore leaves it as it is, while the text matrix goes back
   // to its saved value.
   CGPoint textPosition;
};

namespace {

// Cairo has a single antialias mode, so the two flags are combined here after either changes. A
// restore needs no call, as cairo brings the mode back itself.
void applyAntialias(CGContextRef c)
{
   const bool on = c->state.shouldAntialias && c->state.allowsAntialiasing;
   cairo_set_antialias(c->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// Copying an opaque colour gives the same pixels as compositing it, and cairo composites
// (glyphs above all) much faster, so copy only means cairo's source operator where it matters.
void setOperatorFor(CGContextRef c, CGFloat sourceAlpha)
{
   // Under copy, a fill alpha of 0.8 with a context alpha of 0.5 arrives as 0.4 and selects
   // SOURCE; an alpha of 1 selects OVER.
   const bool copy = c->state.blendMode == kCGBlendModeCopy && sourceAlpha < 1;
   cairo_set_operator(c->cr, copy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
}

// The operator in force is the one for the fill colour, which the text layout also draws with.
void syncFillOperator(CGContextRef c)
{
   setOperatorFor(c, c->state.fill[3] * c->state.alpha);
}

// The colour setters change only State, so this has to run before each fill or stroke. A colour
// alpha of 0.5 under a context alpha of 0.5 reaches cairo as 0.25.
void setSource(CGContextRef c, const CGFloat* rgba)
{
   cairo_set_source_rgba(c->cr, rgba[0], rgba[1], rgba[2], rgba[3] * c->state.alpha);
}

// A box with no area draws nothing; a zero scale would also put cairo into an error state.
bool addEllipse(CGContextRef c, CGRect r)
{
   // The negated comparison turns away NaN sizes together with zero and negative ones.
   if (!(r.size.width > 0) || !(r.size.height > 0))
      return false;
   // A unit circle is stretched into the box: for 20 by 10 at the origin the centre is 10, 5 and
   // the scale 10 by 5. The path survives cairo_restore, but the scale does not, so a following
   // stroke has an even line width instead of one stretched with the ellipse.
   cairo_save(c->cr);
   cairo_translate(c->cr, r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
   cairo_scale(c->cr, r.size.width / 2, r.size.height / 2);
   // Keeps cairo_arc from drawing a line to the circle from an earlier current point.
   cairo_new_sub_path(c->cr);
   cairo_arc(c->cr, 0, 0, 1, 0, 2 * M_PI);
   cairo_close_path(c->cr);
   cairo_restore(c->cr);
   return true;
}

// The stroke colour can need another operator than the fill colour, as when only one of them is
// translucent in copy mode. The last step puts the fill's back, since the fill functions do not
// set one themselves.
void strokeAndKeepFillOperator(CGContextRef c)
{
   setOperatorFor(c, c->state.stroke[3] * c->state.alpha);
   setSource(c, c->state.stroke);
   cairo_stroke(c->cr);
   syncFillOperator(c);
}

} // namespace

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef, uint32_t bitmapInfo)
{
   // Cairo image surfaces allow at most 32767 pixels a side and need a stride that is a multiple
   // of 4. Checking first gives the caller null instead of a context over a failed surface. A
   // width of 100 needs a stride of at least 400.
   if (!data || width == 0 || height == 0 || bitsPerComponent != 8 || bytesPerRow < width * 4 ||
       bitmapInfo != (kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little) || width > 32767 ||
       height > 32767 || bytesPerRow % 4 != 0)
      return nullptr;
   auto* c = new CGContext;
   c->surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32,
                                                    int(width), int(height), int(bytesPerRow));
   c->cr = cairo_create(c->surface);
   c->data = data;
   c->width = width;
   c->height = height;
   c->bytesPerRow = bytesPerRow;
   // Bottom-up device space over top-down memory rows.
   cairo_matrix_t flip;
   // Maps y to height - y. With a height of 100, y 0 falls on the lower edge of the last memory
   // row and y 100 on the upper edge of the first.
   cairo_matrix_init(&flip, 1, 0, 0, -1, 0, double(height));
   cairo_set_matrix(c->cr, &flip);
   cairo_set_operator(c->cr, CAIRO_OPERATOR_OVER);
   return c;
}

CGContextRef CGContextRetain(CGContextRef context)
{
   if (context)
      context->refCount.fetch_add(1);
   return context;
}

void CGContextRelease(CGContextRef context)
{
   if (!context || context->refCount.fetch_sub(1) != 1)
      return;
   cairo_destroy(context->cr);
   // Pending drawing has to reach the caller's memory while the surface still exists.
   cairo_surface_flush(context->surface);
   cairo_surface_destroy(context->surface);
   delete context;
}

void* CGBitmapContextGetData(CGContextRef context) { return context ? context->data : nullptr; }
size_t CGBitmapContextGetWidth(CGContextRef context) { return context ? context->width : 0; }
size_t CGBitmapContextGetHeight(CGContextRef context) { return context ? context->height : 0; }
size_t CGBitmapContextGetBytesPerRow(CGContextRef context) { return context ? context->bytesPerRow : 0; }

// Call this before reading the pixels directly, because cairo may hold drawing back until the
// surface is flushed.
void CGContextFlush(CGContextRef context)
{
   if (context)
      cairo_surface_flush(context->surface);
}

void CGContextSaveGState(CGContextRef c)
{
   if (!c)
      return;
   // Both stacks grow together. Pushing only one would pair a later transform and clip with the
   // wrong colours.
   cairo_save(c->cr);
   c->saved.push_back(c->state);
}

void CGContextRestoreGState(CGContextRef c)
{
   // An unmatched restore stops here, since cairo_restore without a save puts the cairo context
   // into an error state.
   if (!c || c->saved.empty())
      return;
   cairo_restore(c->cr);
   c->state = c->saved.back();
   c->saved.pop_back();
   // Derives the operator again from the restored colour, alpha and mode, so it fits them even if
   // another one was set through the raw cairo context before the save.
   syncFillOperator(c);
}

void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode)
{
   if (!c)
      return;
   // Modes other than copy are treated as normal, which leaves the drawing code two cases to
   // handle.
   c->state.blendMode = mode == kCGBlendModeCopy ? kCGBlendModeCopy : kCGBlendModeNormal;
   syncFillOperator(c);
}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha)
{
   if (!c)
      return;
   // Clamped to the range 0 to 1, so 1.5 becomes 1 and -0.2 becomes 0. The operator follows
   // because in copy mode a lower alpha turns an opaque fill into one that needs SOURCE.
   c->state.alpha = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
   syncFillOperator(c);
}

void CGContextSetRGBFillColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
   if (c) {
      c->state.fill[0] = r;
      c->state.fill[1] = g;
      c->state.fill[2] = b;
      c->state.fill[3] = a;
      // Only the operator goes to cairo now; the colour itself waits for setSource.
      syncFillOperator(c);
   }
}

// Unlike the fill setter this leaves the operator alone, as strokeAndKeepFillOperator picks the
// stroke's when it draws.
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
   if (c) {
      c->state.stroke[0] = r;
      c->state.stroke[1] = g;
      c->state.stroke[2] = b;
      c->state.stroke[3] = a;
   }
}

// The width lives only in cairo's state. It is measured in user space under the transform in force
// when the stroke is drawn, not when it is set.
void CGContextSetLineWidth(CGContextRef c, CGFloat width)
{
   if (c)
      cairo_set_line_width(c->cr, width);
}

void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat* lengths, size_t count)
{
   if (!c)
      return;
   if (!lengths || count == 0) {
      cairo_set_dash(c->cr, nullptr, 0, 0);
      return;
   }
   // cairo rejects an all-zero pattern by entering an error state; such a dash is solid.
   bool anyLength = false;
   // A negative length leaves the earlier dash in force, because cairo would treat it as an error.
   // One length above zero is enough to go on, so the pattern 0, 3 is accepted.
   for (size_t i = 0; i < count; ++i) {
      if (lengths[i] < 0)
         return;
      anyLength = anyLength || lengths[i] > 0;
   }
   if (!anyLength) {
      cairo_set_dash(c->cr, nullptr, 0, 0);
      return;
   }
   // Cairo keeps its own copy of the pattern, so this local one may go at the end of the call.
   std::vector<double> dashes(lengths, lengths + count);
   cairo_set_dash(c->cr, dashes.data(), int(count), phase);
}

void CGContextSetShouldAntialias(CGContextRef c, bool on)
{
   if (c) {
      c->state.shouldAntialias = on;
      applyAntialias(c);
   }
}

void CGContextSetAllowsAntialiasing(CGContextRef c, bool on)
{
   if (c) {
      c->state.allowsAntialiasing = on;
      applyAntialias(c);
   }
}

// Glyph rendering options belong to the text layout's rasteriser; the context accepts them.
void CGContextSetAllowsFontSmoothing(CGContextRef, bool) {}
void CGContextSetShouldSmoothFonts(CGContextRef, bool) {}
void CGContextSetAllowsFontSubpixelPositioning(CGContextRef, bool) {}
void CGContextSetShouldSubpixelPositionFonts(CGContextRef, bool) {}
void CGContextSetAllowsFontSubpixelQuantization(CGContextRef, bool) {}
void CGContextSetShouldSubpixelQuantizeFonts(CGContextRef, bool) {}

// Multiplies onto the current transform, the bottom-up flip included. If either factor is zero,
// infinite or NaN, neither axis is scaled.
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy)
{
   // A singular or non-finite matrix would leave cairo in a lasting error state.
   if (c && sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy))
      cairo_scale(c->cr, sx, sy);
}

void CGContextSetTextMatrix(CGContextRef c, CGAffineTransform matrix)
{
   if (c)
      c->state.textMatrix = matrix;
}

void CGContextSetTextPosition(CGContextRef c, CGFloat x, CGFloat y)
{
   if (c)
      c->textPosition = CGPoint{x, y};
}

CGPoint CGContextGetTextPosition(CGContextRef c)
{
   return c ? c->textPosition : CGPoint{};
}

void CGContextClipToRect(CGContextRef c, CGRect rect)
{
   CGContextClipToRects(c, &rect, 1);
}

// Null rects or a count of zero leave an empty path, and clipping to that shuts out all drawing
// until a restore.
void CGContextClipToRects(CGContextRef c, const CGRect* rects, size_t count)
{
   if (!c)
      return;
   // Drops a path the caller has begun, which would otherwise become part of the clip.
   cairo_new_path(c->cr);
   for (size_t i = 0; rects && i < count; ++i)
      cairo_rectangle(c->cr, rects[i].origin.x, rects[i].origin.y, rects[i].size.width, rects[i].size.height);
   // Overlapping rectangles still mean their union.
   cairo_set_fill_rule(c->cr, CAIRO_FILL_RULE_WINDING);
   // This narrows the clip already in force and clears the path. The clip widens again only by
   // restoring an earlier state.
   cairo_clip(c->cr);
}

void CGContextFillRect(CGContextRef c, CGRect rect)
{
   if (!c)
      return;
   // A path the caller was building is discarded here, so a rectangle must not be filled between
   // its steps.
   cairo_new_path(c->cr);
   cairo_rectangle(c->cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
   // No operator call is needed, as the fill setters and the restore have kept it current.
   setSource(c, c->state.fill);
   cairo_fill(c->cr);
}

void CGContextFillEllipseInRect(CGContextRef c, CGRect rect)
{
   if (!c)
      return;
   cairo_new_path(c->cr);
   // For an empty box nothing is drawn, but the caller's earlier path is already gone.
   if (!addEllipse(c, rect))
      return;
   setSource(c, c->state.fill);
   cairo_fill(c->cr);
}

// The line is centred on the ellipse, so half its width falls outside the rectangle.
void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect)
{
   if (!c)
      return;
   cairo_new_path(c->cr);
   if (!addEllipse(c, rect))
      return;
   strokeAndKeepFillOperator(c);
}

void CGContextBeginPath(CGContextRef c)
{
   if (c)
      cairo_new_path(c->cr);
}

// Cairo transforms points as they are added, so a later scale does not move those already placed.
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y)
{
   if (c)
      cairo_move_to(c->cr, x, y);
}

// With no current point, cairo takes the line as a move to its end.
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y)
{
   if (c)
      cairo_line_to(c->cr, x, y);
}

// With no current point, cairo starts the curve at the first control point.
void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y)
{
   if (c)
      cairo_curve_to(c->cr, cp1x, cp1y, cp2x, cp2y, x, y);
}

// Cairo first draws a line from the current point, if there is one, to the start of the arc. From
// 0 to a quarter turn, the anticlockwise arc covers that quarter and the clockwise one the other
// three. A negative or NaN radius adds nothing.
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise)
{
   if (!c || !(radius >= 0))
      return;
   // In the bottom-up space growing angles turn anticlockwise, so clockwise is cairo's negative arc.
   if (clockwise)
      cairo_arc_negative(c->cr, x, y, radius, startAngle, endAngle);
   else
      cairo_arc(c->cr, x, y, radius, startAngle, endAngle);
}

void CGContextStrokePath(CGContextRef c)
{
   if (!c)
      return;
   strokeAndKeepFillOperator(c);
}

// Cairo closes open subpaths for the fill.
void CGContextFillPath(CGContextRef c)
{
   if (!c)
      return;
   setSource(c, c->state.fill);
   cairo_fill(c->cr);
}

// No reference is added, so the pointer is good only while the context lives. An operator set
// through it stays in force for later fills, which do not choose one.
cairo_t* CGContextGetCairo(CGContextRef c)
{
   return c ? c->cr : nullptr;
}

// A null context leaves rgba untouched. A fill alpha of 0.8 under a context alpha of 0.5 comes out
// as 0.4.
void CGContextGetFillColor(CGContextRef c, CGFloat rgba[4])
{
   if (!c)
      return;
   for (int i = 0; i < 3; ++i)
      rgba[i] = c->state.fill[i];
   rgba[3] = c->state.fill[3] * c->state.alpha;
}

// Wraps the pixels in a temporary cairo surface and paints it under its own transform. The changes
// to cairo's state lie between a save and a restore, so the fill operator comes back without a
// sync, but the caller's current path is lost.
void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image)
{
   if (!c || !image || !(rect.size.width > 0) || !(rect.size.height > 0))
      return;
   const size_t width = CGImageGetWidth(image);
   const size_t height = CGImageGetHeight(image);
   const size_t stride = CGImageGetBytesPerRow(image);
   const auto* base = static_cast<const uint8_t*>(CGImageGetBaseAddress(image));
   // Cairo's size limit again, which also keeps width * 4 within an int below.
   if (!base || width == 0 || height == 0 || width > 32767 || height > 32767)
      return;
   const uint32_t alphaInfo = CGImageGetAlphaInfo(image);
   // cairo takes premultiplied pixels; straight alpha is premultiplied into a copy, unless
   // every pixel is opaque (as pictures mostly are), where both forms are the same bytes.
   auto opaque = [&] {
      // Each row is ANDed together, so one pixel with alpha 0x80 is enough to clear bits in the
      // result. Testing after every row ends the scan early for translucent images.
      for (size_t y = 0; y < height; ++y) {
         const auto* row = reinterpret_cast<const uint32_t*>(base + y * stride);
         uint32_t all = 0xFF000000u;
         for (size_t x = 0; x < width; ++x)
            all &= row[x];
         if (all != 0xFF000000u)
            return false;
      }
      return true;
   };
   // Declared out here because the surface made over it only borrows the memory, which must last
   // until that surface is destroyed.
   std::unique_ptr<uint32_t[]> converted;
   cairo_surface_t* source = nullptr;
   if (alphaInfo == kCGImageAlphaFirst && !opaque()) {
      converted.reset(new uint32_t[width * height]);
      for (size_t y = 0; y < height; ++y) {
         const auto* row = reinterpret_cast<const uint32_t*>(base + y * stride);
         for (size_t x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // Adding 127 rounds to the nearest value: 201 at alpha 128 gives 25855 / 255 = 101,
            // where plain division would give 100. The result cannot exceed the alpha, as
            // premultiplied pixels require.
            auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
            converted[y * width + x] =
               a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
         }
      }
      source = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(converted.get()),
                                                   CAIRO_FORMAT_ARGB32, int(width), int(height), int(width * 4));
   }
   else {
      // RGB24 ignores the top byte, so a skip-first image draws as opaque whatever that byte
      // holds.
      const cairo_format_t format = alphaInfo == kCGImageAlphaNoneSkipFirst ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
      // cairo only reads a source surface.
      source = cairo_image_surface_create_for_data(const_cast<uint8_t*>(base), format, int(width), int(height),
                                                   int(stride));
   }
   // Cairo reports failure through an error surface, not through null, and that surface has to be
   // destroyed too.
   if (cairo_surface_status(source) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(source);
      return;
   }
   cairo_t* cr = c->cr;
   cairo_save(cr);
   // Image rows run top-down: the first row goes to the top of the rectangle.
   cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
   // The negative y scale cancels the context's flip. A 100 by 50 image in a 200 by 100 rectangle
   // at the origin gets scales 2 and -2, so its top edge lies at y 100 and its bottom edge at 0.
   cairo_scale(cr, rect.size.width / double(width), -rect.size.height / double(height));
   // The image's own alpha varies, so copy always replaces.
   cairo_set_operator(cr, c->state.blendMode == kCGBlendModeCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
   // Cairo fixes the source to the transform in force at this call, so it must follow the
   // translate and scale.
   cairo_set_source_surface(cr, source, 0, 0);
   // Repeats the edge pixels outwards, so that filtering at the border does not mix in
   // transparency and leave faint edges.
   cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
   // Only the rectangle is touched, also by the copy mode.
   cairo_new_path(cr);
   cairo_rectangle(cr, 0, 0, double(width), double(height));
   // Painting covers the whole clip, so without this the padded edge pixels would spread beyond
   // the rectangle.
   cairo_clip(cr);
   if (c->state.alpha >= 1)
      cairo_paint(cr);
   else
      cairo_paint_with_alpha(cr, c->state.alpha);
   // This drops the cairo context's hold on the surface, so the destroy below can free it before
   // the converted pixels go.
   cairo_restore(cr);
   cairo_surface_destroy(source);
}
