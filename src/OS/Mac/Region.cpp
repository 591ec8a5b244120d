/*
 * Keeps an area of pixels as a mutable HIShape and does set operations on it. Rectangles are edges
 * on the caller's side and origin plus size on the platform's, and two helpers convert between
 * them. Each constructor ends by caching the bounds and taking a new ID; translate() changes the
 * shape in place and has to keep the cached bounds in step. The operations on two regions work
 * only when the other one is a Region too, and leave both operands unchanged.
 */
#include "OS/Mac/Region.h"

#include "OS/Ptr.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadAtomics.h"

#include <cmath>

namespace {

// Raised for every region made; the first region gets 1.
volatile int32_t regionCounter = 0;

CGRect toPlatformRect(const Zb::Rectangle<int>& r)
{
   // In floating point: the size of a rectangle spanning the whole integer range fits.
   return CGRectMake(r.x0, r.y0, std::fabs(double(r.x1) - r.x0), std::fabs(double(r.y1) - r.y0));
}

Zb::Rectangle<int> fromPlatformRect(const CGRect& r)
{
   // The far edge is origin plus size: origin 10 with width 5 gives x1 = 15.
   return Zb::Rectangle<int>(int(r.origin.x), int(r.origin.y), int(r.origin.x + r.size.width),
                             int(r.origin.y + r.size.height));
}

bool hasZeroArea(const Zb::Rectangle<int>& r)
{
   return r.x0 == r.x1 || r.y0 == r.y1;
}

// A result shape becomes a region, or is released and gives null when it is empty.
Zb::Ptr<iRegion> regionOrNull(HIMutableShapeRef shape)
{
   if (HIShapeIsEmpty(shape)) {
      // No Region takes the shape over on this path, so the reference from its creation must be
      // given up here.
      CFRelease(shape);
      return Zb::Ptr<iRegion>();
   }
   return Zb::Ptr<iRegion>(new Region(shape));
}

// Called back by HIShapeEnumerate; refcon is the vector that getData() passed in. Messages other
// than a rectangle add nothing, and noErr lets the enumeration go on.
OSStatus appendRect(int message, HIShapeRef, const CGRect* rect, void* refcon)
{
   if (message == kHIShapeEnumerateRect)
      static_cast<iRegion::RectVector*>(refcon)->push_back(fromPlatformRect(*rect));
   return noErr;
}

} // namespace

Region::Region(const RectVector& rects)
   : shape_(HIShapeCreateMutable())
{
   for (const Zb::Rectangle<int>& r : rects) {
      const CGRect rect = toPlatformRect(r);
      HIShapeUnionWithRect(shape_, &rect);
   }
   cacheBoundsAndTakeID();
}

Region::Region(const Zb::Rectangle<int>& rect)
{
   const CGRect platformRect = toPlatformRect(rect);
   shape_ = HIShapeCreateMutableWithRect(&platformRect);
   cacheBoundsAndTakeID();
}

Region::Region(HIMutableShapeRef shape)
   : shape_(shape)
{
   cacheBoundsAndTakeID();
}

Region::~Region()
{
   CFRelease(shape_);
}

// Needs shape_ to be in place, so the constructors call it last.
void Region::cacheBoundsAndTakeID()
{
   CGRect bounds;
   HIShapeGetBounds(shape_, &bounds);
   bounds_ = fromPlatformRect(bounds);
   // A clone gets an ID of its own and translate() keeps the old one: the ID names the object, not
   // its shape.
   uniqueID_ = uint32_t(OS()->threadAtomics()->safeInc(&regionCounter));
}

Zb::Rectangle<int> Region::getBounds() const
{
   return bounds_;
}

bool Region::isRectangular() const
{
   return HIShapeIsRectangular(shape_);
}

bool Region::equals(Zb::Ptr<iRegion> other) const
{
   // A null pointer or another implementation of iRegion gives null here and counts as unequal.
   const auto* that = dynamic_cast<const Region*>(other.get());
   if (!that || that->bounds_ != bounds_)
      return false;
   // With equal bounds, a single rectangle equals only the same single rectangle.
   if (isRectangular() || that->isRectangular())
      return isRectangular() && that->isRectangular();
   // Both lists come in the same enumeration order, which the element-by-element comparison relies
   // on.
   RectVector mine, theirs;
   getData(mine);
   that->getData(theirs);
   return mine == theirs;
}

bool Region::contains(const XY<int>& point) const
{
   const CGPoint p{double(point.x), double(point.y)};
   return HIShapeContainsPoint(shape_, &p);
}

uint32_t Region::getUniqueID() const
{
   return uniqueID_;
}

// Appends to the vector without clearing it; start with an empty one to get this region alone.
void Region::getData(RectVector& rects) const
{
   HIShapeEnumerate(shape_, kHIShapeParseFromTopLeft, appendRect, &rects);
}

void Region::translate(int dx, int dy)
{
   if (dx == 0 && dy == 0)
      return;
   HIShapeOffset(shape_, dx, dy);
   bounds_ = Zb::Rectangle<int>(bounds_.x0 + dx, bounds_.y0 + dy, bounds_.x1 + dx, bounds_.y1 + dy);
}

Zb::Ptr<iRegion> Region::clone() const
{
   return Zb::Ptr<iRegion>(new Region(HIShapeCreateMutableCopy(shape_)));
}

Zb::Ptr<iRegion> Region::getIntersection(Zb::Ptr<iRegion> other) const
{
   const auto* that = dynamic_cast<const Region*>(other.get());
   if (!that)
      return Zb::Ptr<iRegion>();
   // The result is this very object, not a copy: a later translate() of it moves this region too.
   if (that == this)
      return other;
   // Bounds with no common area settle the answer before any platform shape is made.
   if (hasZeroArea(bounds_.intersection(that->bounds_)))
      return Zb::Ptr<iRegion>();
   HIMutableShapeRef result = HIShapeCreateMutable();
   HIShapeIntersect(shape_, that->shape_, result);
   return regionOrNull(result);
}

Zb::Ptr<iRegion> Region::getUnion(Zb::Ptr<iRegion> other) const
{
   // A null other counts as empty, so the union is a separate copy of this region.
   if (!other)
      return clone();
   const auto* that = dynamic_cast<const Region*>(other.get());
   if (!that)
      return Zb::Ptr<iRegion>();
   HIMutableShapeRef result = HIShapeCreateMutable();
   HIShapeUnion(shape_, that->shape_, result);
   // Two empty regions give an empty region here, whereas getIntersection() and subtract() give
   // null for an empty result.
   return Zb::Ptr<iRegion>(new Region(result));
}

Zb::Ptr<iRegion> Region::subtract(Zb::Ptr<iRegion> other) const
{
   if (!other)
      return clone();
   if (other.get() == this)
      return Zb::Ptr<iRegion>();
   const auto* that = dynamic_cast<const Region*>(other.get());
   // Nothing can be taken away, so the whole region is returned, as a copy that the caller may
   // move freely.
   if (!that || hasZeroArea(bounds_.intersection(that->bounds_)))
      return clone();
   HIMutableShapeRef result = HIShapeCreateMutable();
   HIShapeDifference(shape_, that->shape_, result);
   return regionOrNull(result);
}
