#pragma once

#include "OS/PtrFwd.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/iObject.h"
#include "Zb/StdAllocator.h"

#include <cstdint>
#include <vector>

// An arbitrary set of pixels made of rectangles (a repaint area, a clip, the visible part of
// a video window). Regions do not change after construction except through translate; set
// operations make new regions, and a null result stands for the empty region.
// No lock: distinct regions may be used on different threads, but one region must not be
// translated while another thread reads it.
class iRegion : public iObject
{
public:
   using RectVector = std::vector<Zb::Rectangle<int>, StdAllocator<Zb::Rectangle<int>>>;

   ~iRegion() override = default;

   virtual Zb::Rectangle<int> getBounds() const = 0;
   virtual bool isRectangular() const = 0;
   virtual bool equals(Zb::Ptr<iRegion> other) const = 0;
   virtual bool contains(const XY<int>& point) const = 0;
   virtual uint32_t getUniqueID() const = 0;
   // Appends the rectangles top to bottom, left to right; the vector is not cleared first.
   virtual void getData(RectVector& rects) const = 0;
   // Moves the region in place: holders that share it see the move.
   virtual void translate(int dx, int dy) = 0;
   virtual Zb::Ptr<iRegion> clone() const = 0;
   virtual Zb::Ptr<iRegion> getIntersection(Zb::Ptr<iRegion> other) const = 0;
   virtual Zb::Ptr<iRegion> getUnion(Zb::Ptr<iRegion> other) const = 0;
   virtual Zb::Ptr<iRegion> subtract(Zb::Ptr<iRegion> other) const = 0;
};
