#pragma once

#include "../lobby/LobbyFixture.h"
#include "OS/iRootWindow.h"
#include "outside/editing/EditManager.h"
#include "outside/toolkit/GlobManager.h"

#include "support/RootWindow.h"

#include <gtest/gtest.h>

namespace ZbTest {

// A lobby test with, when it asks, a root window on the simulated screens and an open
// project of its own.
class RootCanvasFixture : public LobbyFixture
{
protected:
   void TearDown() override
   {
      deleteAllWidgets();
      glib_rootcanvas()->setWindow(nullptr);
      root_ = Zb::Ptr<iRootWindow>();
      LobbyFixture::TearDown();
   }

   // A root window of that size at the screen's top-left corner, with or without the
   // desktop's title bar.
   void openRoot(int width, int height, bool titleBar = false)
   {
      root_ = openRootWindow(width, height, titleBar);
      ASSERT_TRUE(root_);
   }

   // A new project of that name, made current.
   static Cookie openProject(const wchar_t* name)
   {
      Zb::ProjectSummary summary{Cookie()};
      summary.name_ = name;
      EXPECT_TRUE(EditManager::createProject(summary, {}));
      EditManager::setCurrentProject(summary.cookie_, 0);
      return summary.cookie_;
   }

   Zb::Ptr<iRootWindow> root_;
};

} // namespace ZbTest
