#pragma once

#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGGeometry.h"

#include <cstddef>
#include <cstdint>

// The platform's bitmap drawing context, over cairo. Device space is bottom-up (origin at the
// bottom-left, y upwards), as the platform's; memory rows run top-down. The only pixel format
// is premultiplied 32-bit BGRA in host order (bitmap info 8194), cairo's ARGB32.
struct CGContext;
using CGContextRef = CGContext*;
struct CGImage;
using CGImageRef = CGImage*;
typedef struct _cairo cairo_t;

enum CGBlendMode
{
   kCGBlendModeNormal = 0,
   kCGBlendModeCopy = 17,
};

enum : uint32_t
{
   kCGImageAlphaPremultipliedFirst = 2,
   kCGBitmapByteOrder32Little = 2u << 12,
};

// Fails (null) for any format but 8 bits per component, 32 bits per pixel, bitmap info 8194,
// or for a stride too small for the width. The context draws into `data`, which it does not own.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo);
CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);
void* CGBitmapContextGetData(CGContextRef context);
size_t CGBitmapContextGetWidth(CGContextRef context);
size_t CGBitmapContextGetHeight(CGContextRef context);
size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
void CGContextFlush(CGContextRef context);

// Graphics state.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextSetBlendMode(CGContextRef context, CGBlendMode mode);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
// count 0 (or null lengths) makes lines solid again.
void CGContextSetLineDash(CGContextRef context, CGFloat phase, const CGFloat* lengths, size_t count);
void CGContextSetShouldAntialias(CGContextRef context, bool on);
void CGContextSetAllowsAntialiasing(CGContextRef context, bool on);
void CGContextSetAllowsFontSmoothing(CGContextRef context, bool on);
void CGContextSetShouldSmoothFonts(CGContextRef context, bool on);
void CGContextSetAllowsFontSubpixelPositioning(CGContextRef context, bool on);
void CGContextSetShouldSubpixelPositionFonts(CGContextRef context, bool on);
void CGContextSetAllowsFontSubpixelQuantization(CGContextRef context, bool on);
void CGContextSetShouldSubpixelQuantizeFonts(CGContextRef context, bool on);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix);
void CGContextSetTextPosition(CGContextRef context, CGFloat x, CGFloat y);
CGPoint CGContextGetTextPosition(CGContextRef context);

// Clipping: intersects the clip with the rectangle, or with the union of the rectangles.
void CGContextClipToRect(CGContextRef context, CGRect rect);
void CGContextClipToRects(CGContextRef context, const CGRect* rects, size_t count);

// Filling and stroking.
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect);
void CGContextStrokeEllipseInRect(CGContextRef context, CGRect rect);

// Paths: the current path is not part of the graphics state; filling or stroking consumes it.
void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(CGContextRef context, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y,
                              CGFloat x, CGFloat y);
// clockwise is as seen in the bottom-up device space.
void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise);
void CGContextStrokePath(CGContextRef context);
void CGContextFillPath(CGContextRef context);

// Draws the image scaled into the rectangle, composited by the blend mode and alpha in force.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);

// For the other stand-ins drawing into a context (the text layout): the cairo context, whose
// user space is the context's current (bottom-up) space, and the fill colour in force
// (its alpha times the context's alpha).
cairo_t* CGContextGetCairo(CGContextRef context);
void CGContextGetFillColor(CGContextRef context, CGFloat rgba[4]);
