#pragma once

#include "OS/iRegion.h"

#include "platform/HIToolbox/HIShape.h"

// The one implementation of iRegion, over a mutable platform shape that it owns.
class Region : public iRegion
{
public:
   // The union of the rectangles, in order; an empty list gives an empty region.
   explicit Region(const RectVector& rects);
   explicit Region(const Zb::Rectangle<int>& rect);
   // Takes ownership of a shape made elsewhere.
   explicit Region(HIMutableShapeRef shape);
   ~Region() override;
   Region(const Region&) = delete;
   Region& operator=(const Region&) = delete;

   Zb::Rectangle<int> getBounds() const override;
   bool isRectangular() const override;
   bool equals(Zb::Ptr<iRegion> other) const override;
   bool contains(const XY<int>& point) const override;
   uint32_t getUniqueID() const override;
   void getData(RectVector& rects) const override;
   void translate(int dx, int dy) override;
   Zb::Ptr<iRegion> clone() const override;
   // Null when the shapes share no pixels; the region itself when other is this region.
   Zb::Ptr<iRegion> getIntersection(Zb::Ptr<iRegion> other) const override;
   Zb::Ptr<iRegion> getUnion(Zb::Ptr<iRegion> other) const override;
   // Null when nothing is left.
   Zb::Ptr<iRegion> subtract(Zb::Ptr<iRegion> other) const override;

private:
   void cacheBoundsAndTakeID();

   HIMutableShapeRef shape_;
   Zb::Rectangle<int> bounds_;
   uint32_t uniqueID_ = 0;
};
