// The layout designer, driven as a person drives it: mouse events injected into the window
// server drag component kinds from the list onto the composition and click the cells' close
// buttons.
#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/toolkit/DragDrop.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "outside/utility/CommandMap.h"
#include "platform/AppKit/WindowServer.h"
#include "project/layouts/FixedLayoutDesignerPanel.h"

#include "support/RootWindow.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace ZbTest;

namespace {

constexpr int kRootWidth = 1600;
constexpr int kRootHeight = 900;

// The composition as text: a leaf's shown name (empty for the empty root), a container
// "<orientation>[<first>|<second>]".
std::string describe(ComponentWidget* cell)
{
   if (!cell)
      return "?";
   if (cell->isLeaf())
      return narrow(cell->getComponentType().displayName);
   return std::to_string(cell->getOrientation()) + "[" + describe(cell->cell(SpaceDivider::eWidget1)) + "|" +
          describe(cell->cell(SpaceDivider::eWidget2)) + "]";
}

class FixedLayoutDesignerTest : public ToolkitFixture
{
protected:
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      root_ = openRootWindow(kRootWidth, kRootHeight, false);
      ASSERT_TRUE(root_);
      canvas_to_glob(glib_rootcanvas())->resize(kRootWidth, kRootHeight);
      window_ = WindowServer::keyWindow();
      ASSERT_TRUE(window_);
      ASSERT_TRUE(CommandMap::instance()->callCommand("FixedLayoutDesignerTest", Cmd::Context()));
      designer_ = dynamic_cast<FixedLayoutDesignerPanel*>(findWidget("FixedLayoutDesignerPanel"));
      ASSERT_TRUE(designer_);
      for (Glob* row : designer_->componentList()->children())
         if (auto* source = dynamic_cast<ComponentSourceWidget*>(row))
            rows_.push_back(source);
   }
   void TearDown() override
   {
      DragDropManager::cancelDrag();
      deleteAllWidgets();
      glib_rootcanvas()->setWindow(nullptr);
      root_ = Zb::Ptr<iRootWindow>();
      ToolkitFixture::TearDown();
   }

   // A mouse event of the window at a root point, as the window server delivers it.
   void mouse(NSEventType type, const XY<int>& at)
   {
      WindowServer::mouse(type, window_, NSPoint{double(at.x), double(at.y)});
      Glib::runTurn();
   }
   static XY<int> centreOf(const Glob* glob)
   {
      return XY<int>(glob->getX() + glob->width() / 2, glob->getY() + glob->height() / 2);
   }
   static XY<int> pointIn(const Glob* glob, double fx, double fy)
   {
      return XY<int>(glob->getX() + int(fx * glob->width()), glob->getY() + int(fy * glob->height()));
   }
   // The cell at a path from the root: each digit picks the first (1) or second (2) cell.
   ComponentWidget* cellAt(const std::string& path) const
   {
      ComponentWidget* cell = designer_->root();
      for (char c : path)
         cell = cell ? cell->cell(c == '1' ? SpaceDivider::eWidget1 : SpaceDivider::eWidget2) : nullptr;
      return cell;
   }
   // Drags the list's kind to a root point; drops it there unless told not to.
   void drag(int kind, const XY<int>& to, bool drop = true)
   {
      const XY<int> from = centreOf(rows_.at(size_t(kind)));
      mouse(NSEventTypeLeftMouseDown, from);
      mouse(NSEventTypeLeftMouseDragged, XY<int>(from.x + 6, from.y));
      mouse(NSEventTypeLeftMouseDragged, to);
      if (drop)
         mouse(NSEventTypeLeftMouseUp, to);
   }
   void dropInto(int kind, const std::string& path, double fx, double fy)
   {
      ComponentWidget* cell = cellAt(path);
      ASSERT_TRUE(cell) << path;
      drag(kind, pointIn(cell, fx, fy));
   }
   void clickClose(const std::string& path)
   {
      ComponentWidget* cell = cellAt(path);
      ASSERT_TRUE(cell) << path;
      ASSERT_TRUE(cell->closeButton()->isShowing()) << path;
      const XY<int> at = centreOf(cell->closeButton());
      mouse(NSEventTypeLeftMouseDown, at);
      mouse(NSEventTypeLeftMouseUp, at);
   }
   // Source viewer and timeline stacked, beside the record timeline above the record viewer
   // and metadata side by side.
   void compose()
   {
      dropInto(1, "", 0.8, 0.2);
      dropInto(6, "", 0.2, 0.5);
      dropInto(2, "2", 0.5, 0.9);
      dropInto(7, "1", 0.5, 0.1);
      dropInto(3, "22", 0.9, 0.5);
      ASSERT_EQ(describe(designer_->root()),
                "1[0[Source viewer|Source timeline]|0[Record timeline|1[Record viewer|Record metadata]]]");
   }
   // Every leaf shows its close button, no container does, and nothing is left of a drag.
   void expectSettled()
   {
      EXPECT_FALSE(DragDropManager::isDragging());
      EXPECT_FALSE(findWidget("DraggedComponent"));
      EXPECT_FALSE(designer_->indicated());
      std::vector<ComponentWidget*> cells{designer_->root()};
      while (!cells.empty()) {
         ComponentWidget* c = cells.back();
         cells.pop_back();
         EXPECT_EQ(c->closeButton()->isVisible(), c->isLeaf() && !c->getComponentType().className.empty())
            << describe(c);
         EXPECT_EQ(c->indicatedLocation(), eLocationNone) << describe(c);
         if (!c->isLeaf()) {
            cells.push_back(c->cell(SpaceDivider::eWidget1));
            cells.push_back(c->cell(SpaceDivider::eWidget2));
         }
      }
   }
   void expectRootFillsTheComponentsArea()
   {
      const Zb::Rectangle<int> area = designer_->getComponentsArea();
      EXPECT_EQ(designer_->root()->parent(), designer_);
      EXPECT_EQ(designer_->root()->width(), area.x1 - area.x0);
      EXPECT_EQ(designer_->root()->height(), area.y1 - area.y0);
   }

   // The screen as drawn now: the top-level widgets painted, oldest first, into a picture the
   // size of the root (kept as <ZB_KEEP_SHOTS>/<name>.png when that is set).
   Zb::Ptr<iHostImage> screenshot(const char* name)
   {
      Zb::Ptr<iImageBase> image = root_->createCompatibleImage(XY<int>(kRootWidth, kRootHeight));
      auto host = Zb::dynamicCast<iHostImage>(image);
      if (!host)
         return host;
      const Zb::Ptr<iGraphicPrimitivesRenderer> renderer = image->getPrimitivesRenderer(false);
      const std::vector<Glob*> front = topLevelWidgets();
      for (auto top = front.rbegin(); top != front.rend(); ++top)
         (*top)->paint(renderer, kRootHeight);
      if (const char* folder = std::getenv("ZB_KEEP_SHOTS"))
         OS()->imageManager()->saveImage(host, wide(std::string(folder) + "/" + name + ".png"), 0);
      return host;
   }
   // The colour at a root point of a screenshot, as 0xRRGGBB.
   static uint32_t colourAt(const Zb::Ptr<iHostImage>& image, const XY<int>& at)
   {
      const Zb::Ptr<iPixelGuard> guard = image->lock();
      const auto* bytes = static_cast<const uint8_t*>(guard->getPixels());
      uint32_t word;
      std::memcpy(&word, bytes + size_t(kRootHeight - 1 - at.y) * size_t(guard->getStride()) + size_t(at.x) * 4, 4);
      return word & 0xFFFFFFu;
   }

   Zb::Ptr<iRootWindow> root_;
   NSWindow* window_ = nullptr;
   FixedLayoutDesignerPanel* designer_ = nullptr;
   std::vector<ComponentSourceWidget*> rows_;
};

TEST_F(FixedLayoutDesignerTest, TheCommandOpensTheDesignerWithEveryComponentKind)
{
   CommandMapRec rec;
   ASSERT_TRUE(CommandMap::instance()->findCommand("FixedLayoutDesignerTest", rec));
   EXPECT_EQ(rec.scope_, 2u);
   EXPECT_EQ(designer_->width(), 1500);
   EXPECT_EQ(designer_->height(), 800);
   EXPECT_EQ(narrow(designer_->getTitle()), "Layout Designer");
   std::vector<std::string> names;
   for (ComponentSourceWidget* row : rows_)
      names.push_back(narrow(row->description().displayName));
   EXPECT_EQ(names, (std::vector<std::string>{"Content manager", "Record viewer", "Record timeline", "Record metadata",
                                              "Video Effects", "Audio Effects", "Source viewer", "Source timeline",
                                              "Source metadata"}));
   EXPECT_EQ(describe(designer_->root()), "");
   EXPECT_FALSE(designer_->root()->closeButton()->isVisible());
   expectRootFillsTheComponentsArea();
}

TEST_F(FixedLayoutDesignerTest, ADropFillsTheEmptyRootThenSplitsTheCellOnTheNearestSide)
{
   struct Step
   {
      int kind;
      const char* cell;
      double fx, fy;
      const char* tree;
   };
   const Step steps[] = {
      {1, "", 0.8, 0.2, "Record viewer"},
      {6, "", 0.2, 0.5, "1[Source viewer|Record viewer]"},
      {2, "2", 0.5, 0.9, "1[Source viewer|0[Record timeline|Record viewer]]"},
      {7, "1", 0.5, 0.1, "1[0[Source viewer|Source timeline]|0[Record timeline|Record viewer]]"},
      {3, "22", 0.9, 0.5, "1[0[Source viewer|Source timeline]|0[Record timeline|1[Record viewer|Record metadata]]]"},
      {0, "11", 0.8, 0.5, "1[0[1[Source viewer|Content manager]|Source timeline]|0[Record timeline|1[Record viewer|Record metadata]]]"},
   };
   for (const Step& s : steps) {
      SCOPED_TRACE(s.tree);
      dropInto(s.kind, s.cell, s.fx, s.fy);
      EXPECT_EQ(describe(designer_->root()), s.tree);
      expectSettled();
   }
   // The two cells of a split share their container's length, less the splitter.
   ComponentWidget* split = cellAt("22");
   EXPECT_NEAR(cellAt("221")->width(), split->width() / 2, 8);
   EXPECT_EQ(cellAt("221")->height(), cellAt("222")->height());
   expectRootFillsTheComponentsArea();
}

TEST_F(FixedLayoutDesignerTest, TheCloseButtonRemovesACellAndCollapsesItsSplit)
{
   compose();
   ComponentWidget* container = cellAt("1");
   struct Step
   {
      const char* cell;
      const char* tree;
   };
   const Step steps[] = {
      // The sibling is a leaf: the container takes its component, in its own place.
      {"11", "1[Source timeline|0[Record timeline|1[Record viewer|Record metadata]]]"},
      // The sibling is split: it moves up into its container's place.
      {"21", "1[Source timeline|1[Record viewer|Record metadata]]"},
      // ... and, when the container was the root, becomes the root.
      {"1", "1[Record viewer|Record metadata]"},
      {"2", "Record viewer"},
      {"", ""},
   };
   for (const Step& s : steps) {
      SCOPED_TRACE(s.tree);
      clickClose(s.cell);
      EXPECT_EQ(describe(designer_->root()), s.tree);
      expectSettled();
      expectRootFillsTheComponentsArea();
      if (std::string(s.cell) == "11") {
         EXPECT_EQ(cellAt("1"), container) << "the container stays where it was";
         EXPECT_TRUE(container->isLeaf());
      }
   }
   // The empty root takes the next drop whole.
   dropInto(4, "", 0.1, 0.1);
   EXPECT_EQ(describe(designer_->root()), "Video Effects");
}

TEST_F(FixedLayoutDesignerTest, DropsThatSayNotWhereTheyGoAreRefused)
{
   dropInto(1, "", 0.5, 0.5);
   dropInto(6, "", 0.2, 0.5);
   const std::string before = describe(designer_->root());
   ASSERT_EQ(before, "1[Source viewer|Record viewer]");

   // Over the component list, outside the composition.
   drag(2, centreOf(rows_.at(8)));
   EXPECT_EQ(describe(designer_->root()), before);
   expectSettled();
   // On the splitter between the two cells, where no cell is indicated.
   Glob* splitter = designer_->root()->getSplitter();
   ASSERT_TRUE(splitter);
   drag(2, centreOf(splitter));
   EXPECT_EQ(describe(designer_->root()), before);
   expectSettled();

   // Removal requests from widgets that are not the composition's own leaves.
   ComponentWidget stranger(ComponentWidget::InitArgs({L"Stranger", "FixedViewer"}, 100, 100));
   EXPECT_EQ(sendMsg(designer_, &stranger, ComponentWidget::removeMsg), 0);
   EXPECT_EQ(sendMsg(designer_, designer_->root(), ComponentWidget::removeMsg), 0) << "a container";
   EXPECT_EQ(sendMsg(designer_, nullptr, ComponentWidget::removeMsg), 0);
   EXPECT_EQ(sendMsg(designer_, cellAt("1"), "OtherMsg"), 0);
   EXPECT_EQ(describe(designer_->root()), before);
}

TEST_F(FixedLayoutDesignerTest, TheCellUnderTheDragShowsWhereTheComponentWouldGo)
{
   dropInto(1, "", 0.5, 0.5);
   ComponentWidget* cell = designer_->root();
   drag(6, pointIn(cell, 0.1, 0.5), false);
   ASSERT_TRUE(DragDropManager::isDragging());
   EXPECT_EQ(designer_->indicated(), cell);
   EXPECT_EQ(cell->indicatedLocation(), eLocationLeft);
   EXPECT_EQ(narrow(cell->indicatedComponent().displayName), "Source viewer");

   // A move within the same half draws nothing again.
   const unsigned draws = cell->redrawCount();
   mouse(NSEventTypeLeftMouseDragged, pointIn(cell, 0.12, 0.5));
   EXPECT_EQ(cell->redrawCount(), draws);

   struct Case
   {
      double fx, fy;
      eComponentLocation location;
   };
   const Case cases[] = {{0.5, 0.95, eLocationUpper}, {0.5, 0.05, eLocationLower}, {0.9, 0.4, eLocationRight},
                         {0.25, 0.35, eLocationLeft}, {0.2, 0.8, eLocationLeft}};
   for (const Case& c : cases) {
      mouse(NSEventTypeLeftMouseDragged, pointIn(cell, c.fx, c.fy));
      EXPECT_EQ(cell->indicatedLocation(), c.location) << c.fx << ", " << c.fy;
   }

   // Over the list the indication goes; letting go there changes nothing.
   mouse(NSEventTypeLeftMouseDragged, centreOf(rows_.at(0)));
   EXPECT_FALSE(designer_->indicated());
   EXPECT_EQ(cell->indicatedLocation(), eLocationNone);
   mouse(NSEventTypeLeftMouseUp, centreOf(rows_.at(0)));
   EXPECT_EQ(describe(designer_->root()), "Record viewer");
   expectSettled();
}

TEST_F(FixedLayoutDesignerTest, TheIndicatedHalfIsDrawnAsADropBoxBesideTheCellsOwnName)
{
   dropInto(1, "", 0.5, 0.5);
   dropInto(3, "", 0.5, 0.1);
   ComponentWidget* cell = cellAt("1");
   ASSERT_TRUE(cell);
   const XY<int> left = pointIn(cell, 0.25, 0.3), right = pointIn(cell, 0.75, 0.3);
   const Zb::Ptr<iHostImage> before = screenshot("designer-composed");
   ASSERT_TRUE(before);
   EXPECT_EQ(colourAt(before, left), colourAt(before, right)) << "one face across the cell";

   drag(6, pointIn(cell, 0.1, 0.5), false);
   ASSERT_EQ(cell->indicatedLocation(), eLocationLeft);
   const Zb::Ptr<iHostImage> during = screenshot("designer-dragging");
   EXPECT_NE(colourAt(during, left), colourAt(before, left)) << "the drop box fills the left half";
   EXPECT_EQ(colourAt(during, right), colourAt(before, right)) << "the cell keeps the right half";
   mouse(NSEventTypeLeftMouseUp, pointIn(cell, 0.1, 0.5));
}

} // namespace
