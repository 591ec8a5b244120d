// The tab strip's project label and close panes, and the two window-opening test commands.
#include "../rooms/RootCanvasFixture.h"
#include "outside/editing/EditManager.h"
#include "outside/editorpanels/Viewers.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "project/layouts/FixedPreviewPanels.h"
#include "project/layouts/FixedSmallPanes.h"

#include "support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ZbTest;

namespace {

// A tab strip stand-in that keeps what its children tell it of their sizes.
class Strip : public StandardPanel
{
public:
   Strip() : StandardPanel(StandardPanel::InitArgs(1200, 40)) {}
   // Records the size change carried by a child's notice and reports the event as handled by
   // returning 1. Everything else goes to StandardPanel, so the strip otherwise behaves like a
   // normal panel.
   int handleEvent(Event& event) override
   {
      if (event.type_ == eMessageEvent && event.message_ == kChildResizedMsg) {
         if (const Zb::Ptr<ResizeNotice> notice = Zb::dynamicCast<ResizeNotice>(event.data_))
            changes.push_back(notice->change_);
         return 1;
      }
      return StandardPanel::handleEvent(event);
   }
   // One entry for each notice, in order of arrival. Tests clear it before the step they measure.
   std::vector<XY<int>> changes;
};

class SmallPanesTest : public RootCanvasFixture
{
protected:
   // Wide enough for two square buttons of one row height with a gap before, between and after
   // them. The caller owns the pane.
   static ClosePanel* makeClosePanel()
   {
      const int row = UifStd::getRowHeight();
      return new ClosePanel(StandardPanel::InitArgs(2 * row + 3 * UifStd::getWidgetGap(), row + 4));
   }
};

TEST_F(SmallPanesTest, TheLabelPaneGrowsWithTheNameAndTellsItsParentTheExactDifference)
{
   // A project must be open before calcSize is asked, because the label's size depends on the
   // project's name.
   openProject(L"A");
   Strip strip;
   const XY<int> start = ProjectLabel::calcSize();
   StandardPanel::InitArgs args(start.x, start.y);
   auto* label = strip.createChild<ProjectLabelPanel>(args);
   EXPECT_EQ(label->idstring(), "ProjectLabelPanel");
   EXPECT_EQ(label->getStyle(), 0);
   EXPECT_EQ(label->width(), start.x);

   struct Row
   {
      const wchar_t* name;
   };
   // Holds the width before each renaming. Growing from 100 to 260, say, must be reported as (160,
   // 0), and shrinking back as (-160, 0).
   int before = label->width();
   // A longer name, a shorter one, then the same again: growth, shrinkage and no change.
   for (const Row& row : {Row{L"A much longer project name for the strip"}, Row{L"B"}, Row{L"B"}}) {
      strip.changes.clear();
      openProject(row.name);
      label->redisplay();
      EXPECT_EQ(label->getSettingsButton()->getLabel().getString(), ProjectSettingsButton::getDisplayText());
      EXPECT_EQ(label->width(), ProjectLabel::calcSize().x);
      // Exactly one notice for each redisplay, even when the width stays the same; a parent that
      // adds up the changes would go wrong on a second one.
      ASSERT_EQ(strip.changes.size(), 1u);
      EXPECT_EQ(strip.changes.front(), XY<int>(label->width() - before, 0));
      before = label->width();
   }
   EXPECT_EQ(strip.changes.front(), XY<int>(0, 0)) << "the same name: told of no change";
}

TEST_F(SmallPanesTest, TheClosePaneShowsExactlyWhileTheRootWindowHasNoTitleBar)
{
   // Both starting states are tried, so the pane is seen to appear as well as to disappear.
   for (const bool titleBar : {false, true}) {
      SCOPED_TRACE(titleBar);
      openRoot(1000, 700, titleBar);
      std::unique_ptr<ClosePanel> pane(makeClosePanel());
      EXPECT_EQ(pane->idstring(), "ClosePanel");
      EXPECT_EQ(pane->isVisible(), !titleBar);
      // A move that finds the title bar as it was changes nothing.
      Glib::issueNotification(Glib::kRootWindowMovedNotification);
      // Notices are queued, so visibility may be checked only after the pending calls have run.
      Glib::runPendingCalls();
      EXPECT_EQ(pane->isVisible(), !titleBar);
      // The title bar goes or comes: the pane follows at the next notice.
      root_->enableTitleBar(!titleBar);
      Glib::issueNotification(Glib::kRootWindowMovedNotification);
      Glib::runPendingCalls();
      EXPECT_EQ(pane->isVisible(), glib_rootWindowHasTitleBar() ? false : true);
      EXPECT_EQ(pane->isVisible(), titleBar) << "flipped";
      // The pane must end its registration when it is deleted; otherwise the notice that follows
      // would reach a dead object.
      pane.reset();
      // A pane that has gone is not told.
      Glib::issueNotification(Glib::kRootWindowMovedNotification);
      Glib::runPendingCalls();
      // Detaches this round's window from the root canvas before the next round opens another.
      glib_rootcanvas()->setWindow(nullptr);
   }
}

TEST_F(SmallPanesTest, TheCloseButtonAsksToShutDownAndTheHiddenSizeButtonMinimises)
{
   openRoot(1000, 700, false);
   std::unique_ptr<ClosePanel> pane(makeClosePanel());
   const int row = UifStd::getRowHeight();
   Button* close = pane->getCloseButton();
   Button* size = pane->getSizeButton();
   ASSERT_NE(close, nullptr);
   ASSERT_NE(size, nullptr);
   EXPECT_EQ(XY<int>(close->width(), close->height()), XY<int>(row, row));
   EXPECT_EQ(XY<int>(close->xpos(), close->ypos()), XY<int>(UifStd::getWidgetGap(), 0));
   EXPECT_EQ(static_cast<SizeButton*>(size)->getAppearance(), 3);
   EXPECT_EQ((OS()->windowMgr()->getCaps() & 8u), 0u);
   // The button exists but is hidden because the capability bit tested above is not set. Code that
   // lays out or uses the pane can't take a non-null button for a visible one.
   EXPECT_FALSE(size->isVisible()) << "the window manager offers no size button";

   // Activating it directly works although it is hidden. It must also spring back to state 0, or
   // it would look pressed when next shown.
   size->activate();
   EXPECT_TRUE(root_->isMinimised());
   EXPECT_EQ(size->getState(), 0) << "released again";
   EXPECT_FALSE(Glib::shutdownRequested());
   close->activate();
   EXPECT_TRUE(Glib::shutdownRequested());
   // Shutdown is only requested, so the pane must outlive its own button's callback.
   EXPECT_TRUE(is_good_glob_ptr(pane.get())) << "asking does not delete the pane";
}

TEST_F(SmallPanesTest, TheClosePanePaintsOnlyTheStripAlongItsBottomEdge)
{
   openRoot(1000, 700, false);
   std::unique_ptr<ClosePanel> pane(makeClosePanel());
   Zb::Ptr<RecordingRenderer> renderer(new RecordingRenderer);
   // The height is passed along for turning coordinates over: the widget counts y from the bottom,
   // the recorded rectangles from the top. The bottom strip therefore runs from height - indent to
   // height.
   pane->paint(renderer, pane->height());
   ASSERT_FALSE(renderer->rects.empty());
   const RectDescription& strip = renderer->rects.front();
   EXPECT_EQ(strip.colour, UifStd::getColourScheme().window(5));
   EXPECT_EQ(strip.bounds, Zb::Rectangle<int>(0, pane->height() - UifStd::getIndentWidth(), pane->width(), pane->height()))
      << "top-down: the bottom strip, one indent high";
   for (const RectDescription& r : renderer->rects)
      EXPECT_FALSE(r.bounds == Zb::Rectangle<int>(0, 0, pane->width(), pane->height())) << "no whole background";
}

TEST_F(SmallPanesTest, TheTestCommandsOpenTheirWindowsOnlyOutsideTheLobby)
{
   openRoot(1400, 1000, false);
   struct Row
   {
      const char* command;
      const char* made;
   };
   for (const Row& row : {Row{"ViewerTest", "EditPreviewPanel"}, Row{"ShowVectorscopeDebug", "VideoToolsPanel"}}) {
      SCOPED_TRACE(row.command);
      CommandMapRec rec;
      ASSERT_TRUE(CommandMap::instance()->findCommand(row.command, rec));
      EXPECT_EQ(rec.scope_, 2u);

      ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
      // In the lobby the command still reports success; it simply opens nothing. The return value
      // can't tell a caller whether a window was made.
      ASSERT_TRUE(CommandMap::instance()->callCommand(row.command, Cmd::Context()));
      EXPECT_EQ(findGlob(row.made), nullptr) << "nothing in the lobby";

      openProject(L"Commands");
      ASSERT_TRUE(CommandMap::instance()->callCommand(row.command, Cmd::Context()));
      Glob* made = findGlob(row.made);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->parent(), nullptr) << "a window of its own";
      // Both halves are cut to whole pixels, so this exact comparison depends on the centring
      // rounding the same way.
      EXPECT_EQ(made->getX() + made->width() / 2, canvas_to_glob(glib_rootcanvas())->width() / 2) << "centred on the root canvas";
      if (std::string(row.made) == "EditPreviewPanel") {
         EXPECT_EQ(XY<int>(made->width(), made->height()), XY<int>(400, 800));
         // The widget was found by its name, which is what makes this unchecked cast valid.
         auto* preview = static_cast<EditPreviewPanel*>(made);
         EXPECT_EQ(preview->getOrientation(), 0);
         EXPECT_EQ(preview->getSplitValue(), PreviewPanelBase::getDefaultSplitPos());
      }
      // Clears the window away so that the next command starts without it.
      deleteAllWidgets();
   }
}

} // namespace
