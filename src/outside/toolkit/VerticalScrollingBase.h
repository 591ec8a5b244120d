#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

#include <vector>

class ScrollBar;

// An area whose children may reach below its bottom edge: a vertical scroll bar at the
// right edge and the mouse wheel move them up and down. Children are laid out in the user
// area (inside the gap, left of the bar) as if nothing were scrolled; scrolling moves them
// all by the same offset. User-interface thread.
class TOOLKIT_API VerticalScrollingBase : public Glob
{
public:
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(int width, int height, int gap) : GlobCreationInfo(width, height), gap(gap) {}
      int gap;
   };

   explicit VerticalScrollingBase(const InitArgs& args);
   ~VerticalScrollingBase() override;

   Zb::Rectangle<int> getUserArea() const override;
   // The size that gives a user area of `userArea` with that gap and the scroll bar.
   static XY<int> calcSize(const XY<int>& userArea, int gap);
   // The height the children take, from the top of the user area to the lowest child's
   // bottom, unscrolled.
   int contentsHeight() const;
   // How far the children have moved up (0: the top shows).
   int getScrollOffset() const { return offset_; }
   // Moves the view down by `pixels` (up when negative), clamped to the contents; whether it
   // moved.
   bool scrollBy(int pixels);
   // After a change of size or children: keeps the children under the top edge, the offset
   // in range, and places the scroll bar.
   void reshape();
   ScrollBar* getScrollBar() const { return bar_; }

   // Managed widgets: a list laid out from the top of the user area down, in order, `spacing`
   // pixels apart, left-aligned.
   void setWidgetSpacing(int spacing) { spacing_ = spacing; }
   // The width a managed widget may take: the user area's.
   int getMaxWidgetWidth() const { return getUserArea().width(); }
   // Makes a T as the last managed widget, placed under the one before, and lays the list out.
   template <class T, class Args>
   T* createManagedWidget(const Args& args)
   {
      T* widget = createChild<T>(args);
      managed_.push_back(widget);
      layOutManaged();
      return widget;
   }
   // Takes a widget off the list; `destroy` deletes it, `relayout` closes the gap.
   void unmanageWidget(Glob* widget, bool destroy, bool relayout);
   const std::vector<Glob*>& getManagedWidgets() const { return managed_; }
   // Places the managed widgets again from the top, keeping the scroll offset in range.
   void layOutManaged();

   int handleEvent(Event& event) override;

private:
   int maxOffset() const;
   void moveChildren(int delta);

   int gap_;
   int laidOutHeight_;
   int offset_ = 0;
   ScrollBar* bar_ = nullptr;
   int spacing_ = 0;
   std::vector<Glob*> managed_;
};
