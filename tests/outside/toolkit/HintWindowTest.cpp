#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/HintWindow.h"
#include "outside/toolkit/WidgetLocator.h"

#include "support/RootWindow.h"
#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

class HintWindowTest : public ZbTest::ToolkitFixture
{
protected:
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      root_ = ZbTest::openRootWindow(800, 600, false);
      ASSERT_TRUE(root_);
   }
   void TearDown() override
   {
      HintWindow::shutdown();
      ToolkitFixture::TearDown();
      glib_rootcanvas()->setWindow(nullptr);
   }
   Zb::Ptr<iRootWindow> root_;
};

TEST_F(HintWindowTest, APositionPutsTheWindowBesideItsAnchorOrItsRegion)
{
   auto* anchor = new Glob(100, 40);
   anchor->setPos(300, 200); // x 300..400, y 200..240
   const XY<int> size(80, 30);
   struct Row
   {
      const char* what;
      int32_t relativity;
      uint16_t gap;
      bool region;
      XY<int> at;
   } rows[] = {
      {"left of", eLeftOf, 5, false, XY<int>(300 - 5 - 80, 205)},
      {"right of", eRightOf, 5, false, XY<int>(405, 205)},
      {"above", eAbove, 5, false, XY<int>(310, 245)},
      {"below", eBelow, 5, false, XY<int>(310, 200 - 5 - 30)},
      {"right of the region", eRightOf, 0, true, XY<int>(300 + 60, 200 + 10 - 15)},
      {"tied to nothing: centred", eNotRelative, 5, false, XY<int>((800 - 80) / 2, (600 - 30) / 2)},
   };
   for (const Row& row : rows) {
      WidgetPosition position;
      position.relativity = row.relativity;
      position.anchor = anchor;
      position.gap = row.gap;
      if (row.region) {
         position.region[0] = 40;
         position.region[1] = 0;
         position.region[2] = 60;
         position.region[3] = 20;
      }
      const XY<int> at = HintWindow::calcPosition(size, position, 0);
      EXPECT_EQ(at.x, row.at.x) << row.what;
      EXPECT_EQ(at.y, row.at.y) << row.what;
   }

   WidgetPosition edge;
   edge.relativity = eLeftOf;
   edge.anchor = anchor;
   anchor->setPos(10, 200);
   EXPECT_EQ(HintWindow::calcPosition(size, edge, 4).x, 4) << "kept inside the root window, off its edge";
}

TEST_F(HintWindowTest, MakeShowsOneWindowMarksTheHintAndAClickClosesIt)
{
   auto* anchor = new Glob(100, 40);
   anchor->setIdString("anchor");
   WidgetPosition position;
   position.relativity = eBelow;
   position.anchor = anchor;
   const Hint first(UIString(L"First"), 7001);
   const Hint second(UIString(L"Second\nline"), 7002);
   first.setIssued(false);
   second.setIssued(false);

   HintWindow* window = HintWindow::make(first, position);
   ASSERT_NE(window, nullptr);
   const GlobHandle<HintWindow> firstWindow(window);
   EXPECT_TRUE(first.hasBeenIssued());
   EXPECT_EQ(HintWindow::make(Hint(UIString(), 7003), position), nullptr) << "nothing to say";
   HintWindow* replacing = HintWindow::make(second, position);
   EXPECT_FALSE(firstWindow.valid()) << "one hint at a time";
   ASSERT_EQ(ZbTest::findWidget("HintWindow"), replacing);
   EXPECT_EQ(replacing->getText(), LightweightString<wchar_t>(L"Second\nline"));
   EXPECT_GT(replacing->height(), HintWindow::calcSize(L"Second").y) << "two lines";
   const Hint marked(UIString(L"<p>New here.</p><p>See <a href=\"https://host/whatsnew\">what is new</a></p>"), 7004);
   marked.setIssued(false);
   HintWindow* words = HintWindow::make(marked, position);
   ASSERT_NE(words, nullptr);
   EXPECT_EQ(words->getText(), LightweightString<wchar_t>(L"New here.\nSee what is new")) << "words, not tags";
   replacing = words;

   ZbTest::click(replacing);
   Glib::runPendingCalls();
   Glib::runTurn();
   EXPECT_EQ(ZbTest::findWidget("HintWindow"), nullptr);
}
