/*
 * Splits the user area between two widgets with a bar between them. The split value and
 * orientation determine one position, from which both the pane rectangles and the bar are worked
 * out, so each change ends in layout(). Construction makes no bar: the first setWidget or
 * createSplitter does. Handles refer to the widgets, and a widget counts as held only while the
 * divider is still its parent.
 */
#include "outside/toolkit/SpaceDivider.h"

#include "outside/toolkit/Splitter.h"

#include <algorithm>
#include <cmath>

SpaceDivider::InitArgs::InitArgs(int w, int h, int orientation, float splitValue)
   : StandardPanel::InitArgs(w, h), orientation(orientation), splitValue(splitValue)
{
}

SpaceDivider::InitArgs::InitArgs(const StandardPanel::InitArgs& panel, int orientation, float splitValue)
   : StandardPanel::InitArgs(panel), orientation(orientation), splitValue(splitValue)
{
}

namespace {

float keptValue(float value)
{
   // NaN and negative values mean no preferred position.
   if (!(value >= 0))
      return -1;
   return std::min(value, 1.0f);
}

} // namespace

SpaceDivider::SpaceDivider(const InitArgs& args)
   : StandardPanel(args), orientation_(args.orientation == eSideBySide ? eSideBySide : eStacked),
     splitValue_(keptValue(args.splitValue))
{
}

SpaceDivider::~SpaceDivider() = default;

void SpaceDivider::setOrientation(int orientation)
{
   // Anything other than side by side becomes stacked, as in the constructor, so later tests need
   // to compare with one value only.
   const int kept = orientation == eSideBySide ? eSideBySide : eStacked;
   if (kept == orientation_)
      return;
   orientation_ = kept;
   layout();
   redraw();
}

void SpaceDivider::setSplitValue(float value)
{
   const float kept = keptValue(value);
   // Compared after normalising: going from -1 to -3 or NaN changes nothing and lays nothing out.
   if (kept == splitValue_)
      return;
   splitValue_ = kept;
   layout();
   redraw();
}

Glob* SpaceDivider::getWidget(eWidgetId pane) const
{
   // The id indexes a two-entry array, so other values are turned away first. The parent test
   // below makes a widget that was moved elsewhere read as an empty pane.
   if (pane != eWidget1 && pane != eWidget2)
      return nullptr;
   Glob* widget = widgets_[pane].get();
   return widget && widget->parent() == this ? widget : nullptr;
}

int SpaceDivider::paneOf(const Glob* widget) const
{
   if (!widget)
      return -1;
   for (int pane : {eWidget1, eWidget2})
      if (getWidget(eWidgetId(pane)) == widget)
         return pane;
   return -1;
}

Splitter* SpaceDivider::getSplitter() const
{
   Splitter* bar = splitter_.get();
   return bar && bar->parent() == this ? bar : nullptr;
}

int SpaceDivider::splitPosition() const
{
   const Zb::Rectangle<int> area = getUserArea();
   const float value = splitValue_ < 0 ? 0.5f : splitValue_;
   // Measured from the area's edge, not the panel's: an area from 2 to 102 with a value of 0.25
   // gives 27.
   if (orientation_ == eSideBySide)
      return area.x0 + int(std::lround(value * float(area.x1 - area.x0)));
   return area.y0 + int(std::lround(value * float(area.y1 - area.y0)));
}

Zb::Rectangle<int> SpaceDivider::paneArea(eWidgetId pane) const
{
   const Zb::Rectangle<int> area = getUserArea();
   const int t = Splitter::calcThickness();
   const int at = splitPosition();
   // The bar straddles the split position; the panes take what lies either side of it.
   const int barStart = at - t / 2;
   // With a thickness of 12 and a split at 50 the bar covers 44 to 56. Near an end the bar may
   // pass the area's edge, and the max and min below then give that pane zero size rather than a
   // negative one.
   const int barEnd = barStart + t;
   if (orientation_ == eSideBySide) {
      if (pane == eWidget1)
         return Zb::Rectangle<int>(area.x0, area.y0, std::max(area.x0, barStart), area.y1);
      return Zb::Rectangle<int>(std::min(area.x1, barEnd), area.y0, area.x1, area.y1);
   }
   // With y running up, the first, upper pane starts above the bar and the second ends below it.
   if (pane == eWidget1)
      return Zb::Rectangle<int>(area.x0, std::min(area.y1, barEnd), area.x1, area.y1);
   return Zb::Rectangle<int>(area.x0, area.y0, area.x1, std::max(area.y0, barStart));
}

void SpaceDivider::setWidget(eWidgetId pane, Glob* widget)
{
   if (pane != eWidget1 && pane != eWidget2)
      return;
   // Read before anything moves, as the slot is about to change. A null widget empties the pane
   // and deletes what it held; placing the widget already there deletes nothing.
   Glob* old = getWidget(pane);
   if (widget) {
      const int other = paneOf(widget);
      // A widget coming from the other pane leaves that slot first, or both panes would claim it.
      if (other >= 0 && other != pane)
         widgets_[other].clear();
      // Taken out of where it was first: it may lie inside the widget it replaces.
      widget->reparent(this);
   }
   if (old && old != widget)
      delete old;
   widgets_[pane].set(widget);
   createSplitter();
}

void SpaceDivider::createSplitter()
{
   if (!getSplitter()) {
      GlobCreationInfo bar(0, 0);
      splitter_.set(createChild<Splitter>(bar));
      splitter_->setIdString("Splitter");
   }
   layout();
}

bool SpaceDivider::removeWidget(Glob* widget, bool destroy)
{
   // Null must be turned away before the next test, because getSplitter also returns null when
   // there is no bar.
   if (!widget)
      return false;
   if (widget == getSplitter()) {
      splitter_.clear();
   } else {
      const int pane = paneOf(widget);
      if (pane < 0)
         return false;
      // The slot is emptied before any delete. No layout follows, so what remains keeps its place
      // until the next one.
      widgets_[pane].clear();
   }
   if (destroy)
      delete widget;
   return true;
}

void SpaceDivider::resized()
{
   StandardPanel::resized();
   layout();
}

void SpaceDivider::layout()
{
   for (int pane : {eWidget1, eWidget2})
      if (Glob* widget = getWidget(eWidgetId(pane))) {
         const Zb::Rectangle<int> r = paneArea(eWidgetId(pane));
         widget->setPos(r.x0, r.y0);
         widget->resize(r.x1 - r.x0, r.y1 - r.y0);
      }
   if (Splitter* bar = getSplitter()) {
      const Zb::Rectangle<int> area = getUserArea();
      const int t = Splitter::calcThickness();
      const int barStart = splitPosition() - t / 2;
      if (orientation_ == eSideBySide) {
         bar->setPos(barStart, area.y0);
         bar->resize(t, area.y1 - area.y0);
      } else {
         bar->setPos(area.x0, barStart);
         bar->resize(area.x1 - area.x0, t);
      }
   }
}
