#pragma once

#include "OS/iOperatingSystem.h"
#include "OS/iRootWindow.h"
#include "OS/iWindowManager.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/RootWindowEventHandler.h"
#include "support/ToolkitFixture.h"

namespace ZbTest {

// A root window on the simulated screens at their top-left corner, with or without the
// desktop's title bar, made the root canvas's window; null when it cannot be made. The
// caller detaches it (glib_rootcanvas()->setWindow(nullptr)) before releasing it.
inline Zb::Ptr<iRootWindow> openRootWindow(int width, int height, bool titleBar)
{
   Zb::Ptr<iRootWindow> root = OS()->windowMgr()->createRootWindow();
   iRootWindow::InitArgs args;
   args.size = XY<int>(width, height);
   args.position = XY<int>(0, 0);
   args.maximised = false;
   args.titleBar = titleBar;
   args.eventHandler = Zb::Ptr<iEventHandler>(new RootWindowEventHandler);
   if (!root || !root->realize(args))
      return Zb::Ptr<iRootWindow>();
   glib_rootcanvas()->setWindow(root.get());
   return root;
}

// A toolkit test over a root window of 800 x 600 (openRootWindow), detached when the test ends.
class ToolkitRootFixture : public ToolkitFixture
{
protected:
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      root_ = openRootWindow(800, 600, false);
      ASSERT_TRUE(root_);
   }
   void TearDown() override
   {
      ToolkitFixture::TearDown();
      glib_rootcanvas()->setWindow(nullptr);
   }
   Zb::Ptr<iRootWindow> root_;
};

} // namespace ZbTest
