#pragma once

#include "uif/shell/automation/WidgetWrapperBase.h"

// The element of the root window: the top of the tree, made once and kept by the factory.
// Its children are the significant widgets on the root canvas.
class RootCanvasWrapper : public WidgetWrapperBase
{
public:
   static constexpr const char* kID = "RootCanvasWrapperID";

   RootCanvasWrapper();
   ~RootCanvasWrapper() override = default;

   Zb::Ptr<iWidget> getNext() const override;
   Zb::Ptr<iWidget> getPrev() const override;
   Zb::Ptr<iWidget> getParent() const override;
   // The root window's rectangle on the screen; zeros before there is a root window.
   Zb::Rectangle<int> getBounds() const override;
   unsigned int getState() const override;
   std::vector<Zb::Ptr<iWidget>> getChildren() const override;
   // Claims the window's focus at once, on the calling thread.
   void setFocus() override;
};
