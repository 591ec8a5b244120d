/*
 * Keeps shapes as pixman regions of whole pixels and runs set operations on them. Rectangles come
 * in through pixelBox, which rounds them outwards, and go out through toRect; intersection,
 * difference and union share one checked path to pixman. A null shape counts as empty for the
 * yes/no queries, the bounds and the copies, while the calls that change a shape answer paramErr
 * for it. The create calls return a new object that the caller owns.
 */
#include "platform/HIToolbox/HIShape.h"

#include <pixman.h>

#include <cmath>
#include <limits>
#include <utility>

struct __HIShape : __CFType
{
   // The region is valid and empty from the start, so a creator can return the shape as it is and
   // later pixman calls find an initialised region.
   __HIShape() { pixman_region32_init(&region); }
   ~__HIShape() override { pixman_region32_fini(&region); }

   pixman_region32_t region;
};

namespace {

// Casting a NaN or an out-of-range double to int32_t is undefined, so both are dealt with before
// the cast: 3e9 becomes 2147483647. The cast drops any fraction, so callers round first, in the
// direction they need.
int32_t clampToPixel(double v)
{
   if (std::isnan(v))
      return 0;
   if (v <= double(std::numeric_limits<int32_t>::min()))
      return std::numeric_limits<int32_t>::min();
   if (v >= double(std::numeric_limits<int32_t>::max()))
      return std::numeric_limits<int32_t>::max();
   return int32_t(v);
}

// The whole pixels a rectangle touches; a negative size extends it to the left or upwards.
bool pixelBox(const CGRect* rect, pixman_box32_t& box)
{
   if (!rect)
      return false;
   double left = rect->origin.x, right = rect->origin.x + rect->size.width;
   double top = rect->origin.y, bottom = rect->origin.y + rect->size.height;
   if (left > right)
      std::swap(left, right);
   if (top > bottom)
      std::swap(top, bottom);
   // Origin 1.5 with width -3 spans -1.5 to 1.5 and gives x1 = -2, x2 = 2. The right and bottom
   // edges lie just past the last pixel, so equal edges mean that no pixel is covered and the
   // answer is false.
   box.x1 = clampToPixel(std::floor(left));
   box.y1 = clampToPixel(std::floor(top));
   box.x2 = clampToPixel(std::ceil(right));
   box.y2 = clampToPixel(std::ceil(bottom));
   return box.x1 < box.x2 && box.y1 < box.y2;
}

// A box may span more than half the integer range.
uint32_t extent(int32_t from, int32_t to)
{
   // From -2147483648 to 2147483647 is 4294967295, which fits uint32_t but would overflow a 32-bit
   // signed subtraction.
   return uint32_t(int64_t(to) - from);
}

CGRect toRect(const pixman_box32_t& box)
{
   // Subtracting as doubles keeps the size of a very wide box from overflowing int32_t.
   return CGRectMake(box.x1, box.y1, double(box.x2) - box.x1, double(box.y2) - box.y1);
}

__HIShape* makeShape(const CGRect* rect)
{
   auto* shape = new __HIShape;
   pixman_box32_t box;
   // The empty region made by the constructor owns no memory, so it can be initialised again
   // without a fini. A null rectangle, or one that covers no pixel, leaves the shape empty.
   if (pixelBox(rect, box))
      pixman_region32_init_rect(&shape->region, box.x1, box.y1, extent(box.x1, box.x2), extent(box.y1, box.y2));
   return shape;
}

__HIShape* copyShape(HIShapeRef source)
{
   auto* shape = new __HIShape;
   if (source)
      pixman_region32_copy(&shape->region, &source->region);
   return shape;
}

const pixman_region32_t* regionOf(HIShapeRef shape)
{
   return &shape->region;
}

using Combine = pixman_bool_t (*)(pixman_region32_t*, const pixman_region32_t*, const pixman_region32_t*);

OSStatus combine(Combine op, HIShapeRef a, HIShapeRef b, HIMutableShapeRef result)
{
   if (!a || !b || !result)
      return paramErr;
   // pixman answers false when it cannot allocate the result; that too is reported as paramErr.
   return op(&result->region, regionOf(a), regionOf(b)) ? noErr : paramErr;
}

} // namespace

HIShapeRef HIShapeCreateEmpty()
{
   return new __HIShape;
}

HIShapeRef HIShapeCreateWithRect(const CGRect* rect)
{
   return makeShape(rect);
}

HIShapeRef HIShapeCreateCopy(HIShapeRef shape)
{
   return copyShape(shape);
}

HIMutableShapeRef HIShapeCreateMutable()
{
   return new __HIShape;
}

HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef shape)
{
   return copyShape(shape);
}

HIMutableShapeRef HIShapeCreateMutableWithRect(const CGRect* rect)
{
   return makeShape(rect);
}

Boolean HIShapeIsEmpty(HIShapeRef shape)
{
   return !shape || !pixman_region32_not_empty(regionOf(shape));
}

Boolean HIShapeIsRectangular(HIShapeRef shape)
{
   return shape && pixman_region32_n_rects(regionOf(shape)) == 1;
}

Boolean HIShapeContainsPoint(HIShapeRef shape, const CGPoint* point)
{
   if (!shape || !point)
      return false;
   // Flooring puts -0.5 in pixel -1, where a bare cast would give 0. The range test has to come
   // before the casts to int below.
   const double x = std::floor(point->x), y = std::floor(point->y);
   if (std::isnan(x) || std::isnan(y) || x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max() ||
       y < std::numeric_limits<int32_t>::min() || y > std::numeric_limits<int32_t>::max())
      return false;
   return pixman_region32_contains_point(regionOf(shape), int(x), int(y), nullptr);
}

Boolean HIShapeIntersectsRect(HIShapeRef shape, const CGRect* rect)
{
   pixman_box32_t box;
   if (!shape || !pixelBox(rect, box))
      return false;
   // pixman tells a box wholly inside from one partly inside; both count as intersecting.
   return pixman_region32_contains_rectangle(regionOf(shape), &box) != PIXMAN_REGION_OUT;
}

CGRect* HIShapeGetBounds(HIShapeRef shape, CGRect* outRect)
{
   if (!outRect)
      return outRect;
   // pixman leaves stale extents on some empty results; an empty shape has zero bounds.
   *outRect = HIShapeIsEmpty(shape) ? CGRect() : toRect(*pixman_region32_extents(regionOf(shape)));
   return outRect;
}

OSStatus HIShapeIntersect(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result)
{
   return combine(pixman_region32_intersect, shape1, shape2, result);
}

OSStatus HIShapeDifference(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result)
{
   return combine(pixman_region32_subtract, shape1, shape2, result);
}

OSStatus HIShapeUnion(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result)
{
   return combine(pixman_region32_union, shape1, shape2, result);
}

OSStatus HIShapeUnionWithRect(HIMutableShapeRef shape, const CGRect* rect)
{
   if (!shape || !rect)
      return paramErr;
   pixman_box32_t box;
   // A rectangle without pixels adds nothing and is a success, unlike a null one.
   if (!pixelBox(rect, box))
      return noErr;
   return pixman_region32_union_rect(&shape->region, &shape->region, box.x1, box.y1, extent(box.x1, box.x2),
                                     extent(box.y1, box.y2))
             ? noErr
             : paramErr;
}

OSStatus HIShapeSetEmpty(HIMutableShapeRef shape)
{
   if (!shape)
      return paramErr;
   pixman_region32_clear(&shape->region);
   return noErr;
}

OSStatus HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy)
{
   if (!shape)
      return paramErr;
   // Halves round away from zero: 2.5 moves by 3 and -2.5 by -3. A NaN offset moves nothing.
   pixman_region32_translate(&shape->region, clampToPixel(std::round(dx)), clampToPixel(std::round(dy)));
   return noErr;
}

OSStatus HIShapeEnumerate(HIShapeRef shape, OptionBits, HIShapeEnumerateProcPtr proc, void* refcon)
{
   if (!shape || !proc)
      return paramErr;
   OSStatus status = proc(kHIShapeEnumerateInit, shape, nullptr, refcon);
   if (status == noErr) {
      // pixman keeps its boxes in bands from the top, each band from the left.
      int count = 0;
      // The boxes belong to the region itself, so the call-back must not change the shape during
      // the enumeration.
      const pixman_box32_t* boxes = pixman_region32_rectangles(regionOf(shape), &count);
      for (int i = 0; i < count && status == noErr; ++i) {
         const CGRect rect = toRect(boxes[i]);
         status = proc(kHIShapeEnumerateRect, shape, &rect, refcon);
      }
   }
   // The terminate message is sent even when the init message or a rectangle was refused, so a
   // call-back can release there what it set up; its answer to this message is ignored.
   proc(kHIShapeEnumerateTerminate, shape, nullptr, refcon);
   return status;
}
