#pragma once

// What the viewer and preview panel tests share: an open test project, a root window of the
// window server whose mouse events the tests inject, views of new edits, and a drag source
// of tiles.
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/editorpanels/TileView.h"
#include "outside/toolkit/DragDrop.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "platform/AppKit/WindowServer.h"

#include "support/RootWindow.h"
#include "support/TestProject.h"
#include "support/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace ZbTest {

// Makes tiles of one view, as a viewer does when its picture is dragged.
class TileSource : public DragDropSource
{
public:
   explicit TileSource(const Zb::Ptr<Vob>& vob) : vob_(vob) {}
   bool canCreate(DragDropItemType type) const override { return type == 1; }
   DragDropItem* create(DragDropItemType, const XY<int>& position) override
   {
      TileView::InitArgs args(vob_, XY<int>(48, 27), 0);
      args.placement = Glob::BottomLeft(position.x - 24, position.y - 13);
      auto* tile = new TileView(args);
      tile->setPickable(false);
      return tile;
   }

private:
   Zb::Ptr<Vob> vob_;
};

class ViewerFixture : public ::testing::Test
{
protected:
   static constexpr int kRootWidth = 1600;
   static constexpr int kRootHeight = 900;

   void SetUp() override
   {
      beginToolkitTest();
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      ASSERT_FALSE(openTestProject("layouts-viewers", name).isNull());
      root_ = openRootWindow(kRootWidth, kRootHeight, false);
      ASSERT_TRUE(root_);
      canvas_to_glob(glib_rootcanvas())->resize(kRootWidth, kRootHeight);
      window_ = WindowServer::keyWindow();
      ASSERT_TRUE(window_);
   }
   void TearDown() override
   {
      DragDropManager::cancelDrag();
      deleteAllWidgets();
      Vob::setRecordMachine(Zb::Ptr<Vob>());
      Vob::setSourceMachine(Zb::Ptr<Vob>());
      Vob::setSourceMachine(Zb::Ptr<Vob>());
      VobManager::setPlayMachine(nullptr, true);
      glib_rootcanvas()->setWindow(nullptr);
      root_ = Zb::Ptr<iRootWindow>();
      endToolkitTest();
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   }

   // A view of a new edit of that log type.
   static Zb::Ptr<Vob> makeView(eLogType type)
   {
      EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRateNone, Cookie());
      EXPECT_TRUE(made);
      made->setLogType(type);
      return VobManager::createVob(made->getCookie(), Vob::makeUniqueID());
   }

   // A mouse event of the window at a root point, as the window server delivers it.
   void mouse(NSEventType type, const XY<int>& at)
   {
      WindowServer::mouse(type, window_, NSPoint{double(at.x), double(at.y)});
      Glib::runTurn();
   }
   // Presses at `from`, moves far enough to count as a drag, then to `to`, and lets go there.
   void dragAndDrop(const XY<int>& from, const XY<int>& to)
   {
      mouse(NSEventTypeLeftMouseDown, from);
      mouse(NSEventTypeLeftMouseDragged, XY<int>(from.x + 6, from.y));
      mouse(NSEventTypeLeftMouseDragged, to);
      mouse(NSEventTypeLeftMouseUp, to);
   }
   // Carries an item of the source (of that drag type) from `from` to `to` and drops it there.
   void carry(DragDropSource& source, const XY<int>& from, const XY<int>& to, DragDropItemType type = 1)
   {
      ASSERT_TRUE(DragDropManager::beginDrag(&source, type, from));
      mouse(NSEventTypeLeftMouseDragged, to);
      mouse(NSEventTypeLeftMouseUp, to);
   }
   static XY<int> centreOf(const Glob* glob)
   {
      return XY<int>(glob->getX() + glob->width() / 2, glob->getY() + glob->height() / 2);
   }

   Zb::Ptr<iRootWindow> root_;
   NSWindow* window_ = nullptr;
};

} // namespace ZbTest
