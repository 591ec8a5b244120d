/*
 * Scrolls by moving the child widgets themselves, not by drawing them shifted. offset_ records how
 * far they stand above their unscrolled places, and contentsHeight() subtracts it to recover those
 * places, so a scrolling move and offset_ must change together. Wheel events reach scrollBy(),
 * which clamps and moves; layOutManaged() places the managed list from offset_. Both end in
 * reshape(), which brings the offset back into range and updates the bar.
 */
#include "outside/toolkit/VerticalScrollingBase.h"

#include "outside/toolkit/Event.h"
#include "outside/toolkit/ScrollBar.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

namespace {

int barWidth()
{
   return std::max(8, UifStd::getRowHeight() / 2);
}

} // namespace

// laidOutHeight_ starts at the present height, so the first reshape() sees no growth and moves
// nothing.
VerticalScrollingBase::VerticalScrollingBase(const InitArgs& args) : Glob(args), gap_(std::max(0, args.gap)), laidOutHeight_(height())
{
   setIdString("VerticalScrollingBase");
   bar_ = createChild<ScrollBar>(GlobCreationInfo(barWidth(), std::max(0, height())));
   reshape();
}

VerticalScrollingBase::~VerticalScrollingBase() = default;

Zb::Rectangle<int> VerticalScrollingBase::getUserArea() const
{
   // The lower limit of gap_ leaves an empty area, not an inverted one, when the widget is
   // narrower than the bar and gaps.
   const int x1 = std::max(gap_, width() - barWidth() - gap_);
   const int y1 = std::max(gap_, height() - gap_);
   return Zb::Rectangle<int>(gap_, gap_, x1, y1);
}

XY<int> VerticalScrollingBase::calcSize(const XY<int>& userArea, int gap)
{
   // The reverse of getUserArea(): a 200 by 100 area with gap 4 needs 200 + 11 + 8 = 219 by 108.
   return XY<int>(userArea.x + barWidth() + 2 * gap, userArea.y + 2 * gap);
}

int VerticalScrollingBase::contentsHeight() const
{
   // y grows upwards: the lowest child's bottom, unscrolled, is its ypos less the offset.
   const int top = getUserArea().y1;
   // Starting from the top gives a height of 0 when the bar is the only child.
   int lowest = top;
   for (Glob* child : children())
      if (child != bar_)
         lowest = std::min(lowest, child->ypos() - offset_);
   return top - lowest;
}

int VerticalScrollingBase::maxOffset() const
{
   return std::max(0, contentsHeight() - getUserArea().height());
}

void VerticalScrollingBase::moveChildren(int delta)
{
   for (Glob* child : children())
      if (child != bar_)
         child->setPos(child->xpos(), child->ypos() + delta);
}

bool VerticalScrollingBase::scrollBy(int pixels)
{
   // With 300 pixels of contents in a view of 100 the limit is 200, so 24 more from offset 190
   // moves only 10.
   const int next = std::clamp(offset_ + pixels, 0, maxOffset());
   if (next == offset_)
      return false;
   // Children and offset_ must both be up to date before reshape(), which measures the contents
   // from the two.
   moveChildren(next - offset_);
   offset_ = next;
   reshape();
   redraw();
   return true;
}

void VerticalScrollingBase::reshape()
{
   // Positions count from the bottom edge: keep the children where they were under the top.
   if (const int grown = height() - laidOutHeight_) {
      moveChildren(grown);
      // Recorded so that another call at the same height does not move the children again.
      laidOutHeight_ = height();
   }
   const int limit = maxOffset();
   // The contents may have shrunk or the view grown; the negative delta lowers the children to the
   // new limit.
   if (offset_ > limit) {
      moveChildren(limit - offset_);
      offset_ = limit;
   }
   bar_->resize(barWidth(), std::max(0, height()));
   bar_->setPos(std::max(0, width() - barWidth()), 0);
   const int whole = contentsHeight();
   const int view = getUserArea().height();
   if (whole <= view || whole <= 0) {
      bar_->setViewSize(1.0);
      bar_->changeThumbPos(0.0);
   } else {
      // Both values are fractions of the contents: height 400, view 100 and offset 300 give size
      // 0.25 and position 0.75, which together reach the end.
      bar_->setViewSize(double(view) / whole);
      bar_->changeThumbPos(double(offset_) / whole);
   }
}

int VerticalScrollingBase::handleEvent(Event& event)
{
   if (event.type_ == eMouseWheel && event.mouse_.wheel != 0) {
      // A wheel notch moves one row; towards the user (-1) shows what lies lower.
      scrollBy(-event.mouse_.wheel * (UifStd::getRowHeight() + UifStd::getRowGap()));
      // The wheel event counts as handled even at a limit, where scrollBy() moves nothing.
      return 1;
   }
   return Glob::handleEvent(event);
}

void VerticalScrollingBase::unmanageWidget(Glob* widget, bool destroy, bool relayout)
{
   // A widget that is not on the list is left alone, even when `destroy` is set.
   const auto at = std::find(managed_.begin(), managed_.end(), widget);
   if (at == managed_.end())
      return;
   managed_.erase(at);
   if (destroy && is_good_glob_ptr(widget))
      delete widget;
   if (relayout)
      layOutManaged();
}

void VerticalScrollingBase::layOutManaged()
{
   const Zb::Rectangle<int> area = getUserArea();
   // Adding the offset puts widgets straight into their scrolled places: y1 196 and offset 24
   // start at 220, so a widget 22 high sits at 198.
   int top = area.y1 + offset_;
   for (Glob* widget : managed_) {
      // Widgets that have gone are passed over and take no space, though their entries stay on the
      // list.
      if (!is_good_glob_ptr(widget))
         continue;
      widget->setPos(area.x0, top - widget->height());
      top -= widget->height() + spacing_;
   }
   reshape();
}
