/*
 * Describes the program's root window as the top element of the automation tree. Fixed facts such
 * as role, name and identifier are set in the constructor, while bounds, state and children are
 * read from the toolkit at each call on the user-interface thread. It stores no window pointer:
 * rootWindow looks the window up each time, and its callers handle null.
 */
#include "uif/shell/automation/RootWidgetElement.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/toolkit/Glib.h"
#include "uif/shell/automation/WidgetElementFactory.h"

namespace {

iRootWindow* rootWindow()
{
   // The root canvas is tested first because the window can only be reached through it.
   Canvas* root = glib_rootcanvas();
   return root ? root->getWindow() : nullptr;
}

} // namespace

RootCanvasWrapper::RootCanvasWrapper()
{
   role_ = iUIAutomation::eRootWindow;
   name_ = OS()->fileMgr()->getAppDescription();
   description_ = L"The root window";
   id_ = kID;
}

Zb::Ptr<iUIAutomation::iWidget> RootCanvasWrapper::getNext() const
{
   return Zb::Ptr<iWidget>();
}

Zb::Ptr<iUIAutomation::iWidget> RootCanvasWrapper::getPrev() const
{
   return Zb::Ptr<iWidget>();
}

Zb::Ptr<iUIAutomation::iWidget> RootCanvasWrapper::getParent() const
{
   return Zb::Ptr<iWidget>();
}

Zb::Rectangle<int> RootCanvasWrapper::getBounds() const
{
   Zb::Rectangle<int> bounds;
   runOnUIThread([&] {
      if (const iRootWindow* window = rootWindow()) {
         const XY<int> position = window->getPosition();
         const XY<int> size = window->getSize();
         // Position and size become two corners: a window at (100, 50) of 800 by 600 gives 100,
         // 50, 900, 650.
         bounds = Zb::Rectangle<int>(position.x, position.y, position.x + size.x, position.y + size.y);
      }
   });
   return bounds;
}

unsigned int RootCanvasWrapper::getState() const
{
   // These two flags hold even without a window; focus is added only when a window exists and has
   // it.
   unsigned int state = iUIAutomation::eTopLevel | iUIAutomation::ePickable;
   runOnUIThread([&] {
      if (const iRootWindow* window = rootWindow(); window && window->hasFocus())
         state |= iUIAutomation::eFocused;
   });
   return state;
}

std::vector<Zb::Ptr<iUIAutomation::iWidget>> RootCanvasWrapper::getChildren() const
{
   std::vector<Zb::Ptr<iWidget>> children;
   runOnUIThread([&] {
      const WidgetWrapperFactory* factory = WidgetWrapperFactory::instance();
      canvas_walk_children(glib_rootcanvas(), [&](Canvas* canvas) {
         // Canvases that the factory does not count as significant get no element, and their own
         // children are not looked into here.
         if (WidgetWrapperFactory::isSignificant(canvas))
            children.push_back(factory->makeWrapper(canvas_to_glob(canvas)));
      });
   });
   return children;
}

void RootCanvasWrapper::setFocus()
{
   // Without a root window the request is dropped.
   if (iRootWindow* window = rootWindow())
      window->claimFocus();
}
