/*
 * Plain value types for points, sizes, rectangles and affine transforms, in doubles; they start at
 * zero, except the transform, which starts as the identity.
 */
#pragma once

// CoreGraphics geometry: bottom-left origin, y growing upwards.
using CGFloat = double;

struct CGPoint
{
   CGFloat x = 0;
   CGFloat y = 0;
};

struct CGSize
{
   CGFloat width = 0;
   CGFloat height = 0;
};

struct CGRect
{
   CGPoint origin;
   CGSize size;
};

struct CGAffineTransform
{
   CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

inline const CGAffineTransform CGAffineTransformIdentity{};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
   return CGRect{{x, y}, {width, height}};
}
