#pragma once

#include "OS/Mac/RootWindow.h"
#include "OS/Mac/RootWindowView.h"
#include "OS/Mac/WindowManager.h"
#include "RecordingEventHandler.h"
#include "platform/AppKit/WindowServer.h"

#include <gtest/gtest.h>

namespace ZbTest {

// A fresh window server, a window manager of the test's own and a recording handler; the
// termination hook counts instead of ending the test program.
class RootWindowFixture : public ::testing::Test
{
protected:
   void SetUp() override
   {
      WindowServer::reset();
      WindowServer::setTerminationHook([this] { ++terminations; });
      handler = Zb::Ptr<RecordingEventHandler>(new RecordingEventHandler);
   }

   void TearDown() override { WindowServer::setTerminationHook(nullptr); }

   // A titled window of 800 × 600 at (100, 50), or whatever the test changes.
   iRootWindow::InitArgs defaultArgs() const
   {
      iRootWindow::InitArgs args;
      args.size = XY<int>(800, 600);
      args.position = XY<int>(100, 50);
      args.maximised = false;
      args.titleBar = true;
      args.title = L"Editor";
      args.eventHandler = handler;
      return args;
   }

   // A realised root window of the fixture's window manager; the recorded events start empty.
   Zb::Ptr<RootWindow> openRoot(const iRootWindow::InitArgs& args)
   {
      Zb::Ptr<iRootWindow> made = manager.createRootWindow();
      auto* root = dynamic_cast<RootWindow*>(made.get());
      EXPECT_TRUE(root != nullptr);
      EXPECT_TRUE(root->realize(args));
      handler->events.clear();
      return Zb::Ptr<RootWindow>(root);
   }
   Zb::Ptr<RootWindow> openRoot() { return openRoot(defaultArgs()); }

   static NSWindow* windowOf(const Zb::Ptr<RootWindow>& root) { return root->getContentView()->window(); }

   // A point of the content view (top-down, as records give it) in window base coordinates.
   static NSPoint windowPoint(const Zb::Ptr<RootWindow>& root, int x, int yTopDown)
   {
      const double height = root->getContentView()->frame().size.height;
      return NSPoint{double(x), height - yTopDown};
   }

   WindowManager manager;
   Zb::Ptr<RecordingEventHandler> handler;
   int terminations = 0;
};

} // namespace ZbTest
