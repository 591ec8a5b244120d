#pragma once

#include "OS/GraphicPrimitives.h"
#include "OS/Mac/VideoWindowView.h"
#include "OS/iRootWindow.h"
#include "OS/iVideoWindow.h"

#include <vector>

// A video view inside the root window's content view, placed top-down in that view. A child
// made while there is no root window has no view: moving, showing and locking it do nothing.
// Made, moved, shown and released on the main thread.
class ChildVideoWindow : public iChildVideoWindow
{
public:
   ChildVideoWindow(Zb::Ptr<iRootWindow> root, const XY<int>& size, const XY<int>& position);
   // The view stays in place until removeExtinctViews runs.
   ~ChildVideoWindow() override;
   ChildVideoWindow(const ChildVideoWindow&) = delete;
   ChildVideoWindow& operator=(const ChildVideoWindow&) = delete;

   // iVideoWindow: a back buffer of the recorded size carrying a copy of the overlay; none
   // without a view's context.
   Zb::Ptr<iVideoWindowBackBuffer> lock(bool flag) override;

   // iChildVideoWindow
   void setSize(const XY<int>& size) override;
   void setPosition(const XY<int>& position) override;
   void setVisible(bool visible) override;
   bool isOccluded() const override { return false; }
   void refresh() override {}
   void setOverlay(const ImageDescriptionEx& overlay) override;
   XY<int> getSize() const override { return size_; }

   VideoWindowView* getView() const { return view_; }
   const ImageDescriptionEx& getOverlay() const { return overlay_; }

   // Removes the views of destroyed children from their superviews (main thread; the root
   // window's timer calls it before every tick).
   static void removeExtinctViews();

private:
   // The view's bottom-up y for a top-down position in a superview of height H.
   int bottomUpY(double superviewHeight, int top) const;

   XY<int> size_;
   ImageDescriptionEx overlay_;
   VideoWindowView* view_ = nullptr;

   // Views of destroyed children, waiting for removeExtinctViews. Main thread only.
   static std::vector<VideoWindowView*> extinctViews_;
};
