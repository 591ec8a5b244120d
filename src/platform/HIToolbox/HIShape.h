#pragma once

#include "platform/CoreFoundation/CFBase.h"
#include "platform/CoreGraphics/CGGeometry.h"
#include "platform/CoreServices/FolderManager.h" // OSStatus, noErr, paramErr

#include <cstdint>

// The platform's shapes: exact sets of pixels made of rectangles, backed by pixman regions.
// Shapes hold whole pixels: a rectangle with fractional edges covers every pixel it touches,
// a point lies in the pixel that contains it, and offsets are rounded to whole pixels.
// Coordinates are taken as they come (the OS layer's regions are top-down). Shapes are
// released with CFRelease.
using HIShapeRef = const struct __HIShape*;
using HIMutableShapeRef = struct __HIShape*;
using OptionBits = uint32_t;

HIShapeRef HIShapeCreateEmpty();
HIShapeRef HIShapeCreateWithRect(const CGRect* rect);
HIShapeRef HIShapeCreateCopy(HIShapeRef shape);
HIMutableShapeRef HIShapeCreateMutable();
HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef shape);
HIMutableShapeRef HIShapeCreateMutableWithRect(const CGRect* rect);

Boolean HIShapeIsEmpty(HIShapeRef shape);
// True when the shape is exactly one rectangle (an empty shape is not).
Boolean HIShapeIsRectangular(HIShapeRef shape);
Boolean HIShapeContainsPoint(HIShapeRef shape, const CGPoint* point);
Boolean HIShapeIntersectsRect(HIShapeRef shape, const CGRect* rect);
// The bounding box; all zeros for an empty shape.
CGRect* HIShapeGetBounds(HIShapeRef shape, CGRect* outRect);

// The result may be one of the operands.
OSStatus HIShapeIntersect(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result);
OSStatus HIShapeDifference(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result);
OSStatus HIShapeUnion(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result);
OSStatus HIShapeUnionWithRect(HIMutableShapeRef shape, const CGRect* rect);
OSStatus HIShapeSetEmpty(HIMutableShapeRef shape);
OSStatus HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy);

// Enumeration hands each rectangle to the call-back between an init and a terminate
// message; a non-zero answer to a rectangle stops it and is returned. Only the order top
// to bottom, left to right is offered (the other parse options are ignored).
enum : int
{
   kHIShapeEnumerateInit = 1,
   kHIShapeEnumerateRect = 2,
   kHIShapeEnumerateTerminate = 3,
};
enum : OptionBits
{
   kHIShapeParseFromTop = 0,
   kHIShapeParseFromLeft = 0,
   kHIShapeParseFromTopLeft = kHIShapeParseFromTop | kHIShapeParseFromLeft,
};
using HIShapeEnumerateProcPtr = OSStatus (*)(int message, HIShapeRef shape, const CGRect* rect, void* refcon);
OSStatus HIShapeEnumerate(HIShapeRef shape, OptionBits options, HIShapeEnumerateProcPtr proc, void* refcon);
