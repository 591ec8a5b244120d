// The widgets of a viewer's metadata pane: the bar above it, the clipping pane with its
// metadata panel, and the fold button.
#include "OS/iRegion.h"
#include "outside/editorpanels/MetadataPanels.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/UifStd.h"
#include "project/layouts/FixedLayoutComponents.h"

#include "support/RecordingRenderer.h"
#include "support/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ZbTest::RecordingRenderer;

// A callback that keeps what it was given.
class Recorder : public iCallbackBase<int, NotifyMsg>
{
public:
   int execute(const NotifyMsg& message) override
   {
      messages.push_back(message);
      return 0;
   }
   std::vector<NotifyMsg> messages;
};

// Splitter events as the owner hears them.
struct Heard
{
   int type, position, dx, dy;
   bool operator==(const Heard&) const = default;
};

// Keeps the fields of each splitter event as plain numbers, so that a test can compare a whole
// sequence with one equality. Messages that carry no Splitter::Event add nothing to the list.
class SplitterRecorder : public iCallbackBase<int, NotifyMsg>
{
public:
   int execute(const NotifyMsg& message) override
   {
      if (const auto event = message.getData<Splitter::Event>())
         heard.push_back({event->type_, event->position_, event->displacement_.x, event->displacement_.y});
      return 0;
   }
   std::vector<Heard> heard;
};

// A viewer stand-in that names who asked for its context text, and where.
class AskedPanel : public StandardPanel
{
public:
   explicit AskedPanel(const InitArgs& args) : StandardPanel(args) {}
   LightweightString<wchar_t> contextString(int x, int y, CanvasClient* client) const override
   {
      // The cast tests the client that the caller passes, so the text shows whether the splitter
      // named itself as the one asking.
      const std::string who = dynamic_cast<ViewerSplitter*>(client) ? "splitter" : "other";
      // The answer reads like "splitter 54,82": who asked, a space, then the point as this panel
      // received it.
      return LightweightString<wchar_t>(std::wstring(who.begin(), who.end()).c_str()) +
             LightweightString<wchar_t>((L" " + std::to_wstring(x) + L"," + std::to_wstring(y)).c_str());
   }
};

// A renderer that also keeps the clips it was given (empty rectangle: no clip).
class ClipRecorder : public RecordingRenderer
{
public:
   void setClipRegion(Zb::Ptr<iRegion> region) override
   {
      // A null region lifts the clip. It is kept as an empty rectangle, so that the list has an
      // entry for each call.
      clips.push_back(region ? region->getBounds() : Zb::Rectangle<int>());
      // Both lists grow together: entry i is the number of rectangles drawn before clip i was set.
      // The difference between entries 0 and 1 is thus what was drawn under the first clip.
      rectsBeforeClip.push_back(rects.size());
   }
   std::vector<Zb::Rectangle<int>> clips;
   std::vector<size_t> rectsBeforeClip;
};

class ViewerPaneTest : public ZbTest::ToolkitFixture
{
protected:
   // A pane on a panel, filled as a viewer fills it, with `owner` told of folds.
   ViewerMetadataPanel* makePane(int width, int height, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& owner)
   {
      // The host is 40 larger than the pane each way and the pane sits at (20, 20), which leaves a
      // margin of 20 on every side. A 300 by 120 pane gets a 340 by 160 host.
      host_ = new StandardPanel(StandardPanel::InitArgs(width + 40, height + 40));
      const ViewerMetadataPanel::InitArgs args(LogMetadataPanel::InitArgs(width, height, 180, Zb::Ptr<Vob>(), 7), owner);
      auto* pane = host_->createChild<ViewerMetadataPanel>(args, Glob::BottomLeft(20, 20));
      // The view is null here and in the arguments above, so the tests concern layout, messages
      // and drawing alone. The 12 is what getMetadataMode gives back.
      pane->createContents(Zb::Ptr<Vob>(), 12);
      return pane;
   }
   StandardPanel* host_ = nullptr;
};

TEST_F(ViewerPaneTest, TheMetadataPanelKeepsThePaneWidthAndAtLeastTheMinimumHeightTopAligned)
{
   const int min = ViewerMetadataPanel::calcMinFileCardHeight();
   EXPECT_EQ(min, 4 * UifStd::getRowHeight() + TabbedDialogue::minHeight());
   ViewerMetadataPanel* pane = makePane(300, min, Zb::Ptr<iCallbackBase<int, NotifyMsg>>());
   LogMetadataPanel* panel = pane->getMetadataPanel();
   ASSERT_NE(panel, nullptr);
   EXPECT_EQ(panel->getPanelFlags(), 176);
   EXPECT_EQ(panel->getMetadataMode(), 12);
   struct Row
   {
      int width, height, expectedHeight;
   };
   // Heights 0 and min - 1 must both be raised to min, min itself stays, and min + 57 passes
   // through. The widths vary too, to show that the panel follows the pane's width.
   for (const Row& row : {Row{300, 0, min}, Row{260, min - 1, min}, Row{300, min, min}, Row{320, min + 57, min + 57}}) {
      SCOPED_TRACE(row.height);
      pane->resize(row.width, row.height);
      EXPECT_EQ(panel->width(), row.width);
      EXPECT_EQ(panel->height(), row.expectedHeight);
      // Positions count upwards from the parent's bottom edge. In a pane of height 0 the panel's
      // ypos is therefore -min: the surplus hangs below the pane while the tops stay in line.
      EXPECT_EQ(panel->ypos() + panel->height(), pane->height()) << "its top at the pane's top";
      // The tabs stay along the panel's top edge, after the fold button's square.
      EXPECT_EQ(panel->getTabs().front()->ypos() + panel->getTabs().front()->height(), panel->height());
      EXPECT_EQ(panel->getTabs().front()->xpos(), UifStd::getRowHeight());
   }
}

TEST_F(ViewerPaneTest, FoldingReleasesTheButtonAndTellsTheOwnerOnce)
{
   Zb::Ptr<Recorder> owner(new Recorder);
   ViewerMetadataPanel* pane = makePane(300, 120, owner);
   MinimiseButton* button = pane->getMinimiseButton();
   ASSERT_NE(button, nullptr);
   EXPECT_EQ(button->width(), UifStd::getRowHeight());
   EXPECT_EQ(button->parent(), pane->getMetadataPanel());
   EXPECT_EQ(button->ypos() + button->height(), pane->getMetadataPanel()->height()) << "on the tab row";

   button->activate();
   EXPECT_EQ(button->getState(), 0);
   ASSERT_EQ(owner->messages.size(), 1u);
   EXPECT_FALSE(owner->messages.front().getRep()) << "the empty message";

   // The activation has already released the button, so it is pressed again first; otherwise the
   // release by handleFlipSize would not show. The handler called directly must do what a click
   // does.
   button->setState(1);
   pane->handleFlipSize(NotifyMsg());
   EXPECT_EQ(button->getState(), 0);
   EXPECT_EQ(owner->messages.size(), 2u);

   // A pane that has gone tells nobody.
   delete host_;
   EXPECT_EQ(owner->messages.size(), 2u);
}

TEST_F(ViewerPaneTest, TheFoldButtonBlendsItsBaseColourByPointerAndActivityWhileReleased)
{
   const NormalisedRGB base(0.9f, 0.2f, 0.1f);
   const NormalisedRGB shade = UifStd::getColourScheme().window(3);
   // Stands for a face that was left alone: the pressed row expects exactly this colour back.
   const NormalisedRGB untouched(0.5f, 0.5f, 0.5f);
   struct Row
   {
      const char* name;
      int state;
      bool active, inside;
      std::optional<double> weight; // none: the face keeps its colour
   };
   // Only the pointer over an active button gives the base colour three quarters; the other
   // released rows give it half. The pressed row has the same pointer and activity as the first,
   // so the state alone makes the difference.
   const Row rows[] = {
      {"hovered, active", 0, true, true, 0.75},
      {"left, active", 0, true, false, 0.5},
      {"hovered, inactive", 0, false, true, 0.5},
      {"left, inactive", 0, false, false, 0.5},
      {"pressed", 1, true, true, std::nullopt},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      auto button = std::make_unique<MinimiseButton>(MinimiseButton::InitArgs(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(), false, 20, 20));
      button->setBaseColour(base);
      // The face is set before the state, the activity and the pointer, so that a recolouring by
      // those later calls is not overwritten.
      button->setFaceColour(untouched);
      button->setState(row.state);
      button->setActive(row.active);
      button->handleMouseContainment(row.inside);
      EXPECT_EQ(button->isMouseContained(), row.inside) << "the base's containment is kept";
      EXPECT_EQ(button->getFaceColour(), row.weight ? Palette::mixed(base, shade, *row.weight) : untouched);
   }
   // The weight is the share of the first colour: red is 0.75 * 1 + 0.25 * 0 = 0.75, blue is 0.75
   // * 0 + 0.25 * 1 = 0.25, and alpha stays 1.
   const NormalisedRGB half = Palette::mixed(NormalisedRGB(1, 0, 0, 1), NormalisedRGB(0, 0, 1, 1), 0.75);
   EXPECT_EQ(half, NormalisedRGB(0.75f, 0, 0.25f, 1));
}

TEST_F(ViewerPaneTest, AViewerSplitterShowsItsGrooveUnlessAStandingBarHasThePointer)
{
   const Palette palette = UifStd::getColourScheme();
   const NormalisedRGB light = Palette::scaled(palette.window(3), 1.35);
   const NormalisedRGB dark = Palette::scaled(palette.window(3), 0.7);
   const int indent = UifStd::getIndentWidth();
   struct Row
   {
      int orientation;
      bool pointer, groove;
   };
   // The rows are the four pairs of orientation (0 lying, 1 standing) and pointer.
   for (const Row& row : {Row{0, false, true}, Row{0, true, true}, Row{1, false, true}, Row{1, true, false}}) {
      SCOPED_TRACE(std::to_string(row.orientation) + (row.pointer ? " with pointer" : " without pointer"));
      auto bar = std::make_unique<ViewerSplitter>(Splitter::InitArgs(row.orientation, 200, Zb::Ptr<iCallbackBase<int, NotifyMsg>>()));
      if (row.orientation == 1)
         bar->resize(40, 200); // wide enough for a groove across its middle
      bar->handleMouseContainment(row.pointer);
      Zb::Ptr<RecordingRenderer> renderer(new RecordingRenderer);
      bar->paint(renderer, bar->height());
      int lights = 0, darks = 0, gradients = 0;
      for (const RectDescription& r : renderer->rects) {
         // The gradient is tested first, so that the face's rectangle is not taken for a line of
         // the groove; those lines are told apart by colour only.
         if (r.isGradient && r.colour == palette.window(3) && r.gradientColour == palette.window(4))
            ++gradients;
         else if (r.colour == light) {
            ++lights;
            // y = 0 for a lying bar; half the height less the indent for a standing one.
            const int y = row.orientation == 1 ? bar->height() / 2 - indent : 0;
            // The recorded y is measured against the surface height, here the bar's own. A
            // standing bar of height 200 with indent i has y = 100 - i, so the light line spans
            // 100 to 100 + i.
            EXPECT_EQ(r.bounds.y1, bar->height() - y);
            EXPECT_EQ(r.bounds.y1 - r.bounds.y0, indent);
            EXPECT_EQ(r.bounds.x1 - r.bounds.x0, bar->width());
         } else if (r.colour == dark)
            ++darks;
      }
      EXPECT_EQ(gradients, row.orientation == 0 ? 1 : 0) << "a lying bar's face is the two-colour rectangle";
      EXPECT_EQ(lights, row.groove ? 1 : 0);
      EXPECT_EQ(darks, row.groove ? 1 : 0);
   }
}

TEST_F(ViewerPaneTest, ASplitterTellsItsOwnerOfPressDragAndReleaseWhereverThePointerGoes)
{
   Zb::Ptr<SplitterRecorder> owner(new SplitterRecorder);
   auto* viewer = new StandardPanel(StandardPanel::InitArgs(400, 300));
   viewer->setPos(100, 100);
   auto* bar = viewer->createChild<ViewerSplitter>(Splitter::InitArgs(0, 300, owner), Glob::BottomLeft(50, 80));
   ASSERT_EQ(bar->height(), Splitter::calcThickness());
   const int x = bar->getX() + 10, y = bar->getY() + 1;
   // Events carry root coordinates and name no target, so it is the toolkit's dispatch that must
   // bring the bar the moves made outside it.
   auto send = [](uint32_t type, int rx, int ry, uint32_t buttons) {
      Event event(type);
      event.mouse_.root = XY<int>(rx, ry);
      event.mouse_.buttons = buttons;
      Glob::dispatch(event);
   };
   send(eMouseLeftPress, x, y, 1);
   send(eMouseMove, x + 3, y + 60, 1);   // far above the bar, over the viewer
   send(eMouseLeftRelease, x + 3, y + 90, 0);
   send(eMouseMove, x, y, 0);            // no longer held: nothing
   // Each entry is type, position, dx, dy: 1 is the press, 3 a drag and 2 the release. The
   // displacement counts from the press and not from the event before, so the release at y + 90
   // gives 90, not 30.
   const std::vector<Heard> expected = {{1, y, 0, 0}, {3, y + 60, 3, 60}, {2, y + 90, 3, 90}};
   EXPECT_EQ(owner->heard, expected);
   // The release must give up the grab, or the bar would go on receiving the pointer's events.
   EXPECT_FALSE(bar->hasMouseGrab());

   // The bar has no tool-tip of its own: the viewer answers for it, at the same point.
   auto* asked = new AskedPanel(StandardPanel::InitArgs(400, 300));
   auto* askedBar = asked->createChild<ViewerSplitter>(Splitter::InitArgs(0, 300, owner), Glob::BottomLeft(50, 80));
   // The bar adds its own position to the point: 50 + 4 = 54 and 80 + 2 = 82.
   EXPECT_EQ(askedBar->contextString(4, 2), L"splitter 54,82");
}

TEST_F(ViewerPaneTest, APaneDrawsItsChildrenOnlyInsideItself)
{
   // A height of 30 is below the panel's least height, so the panel sticks out of the pane.
   // Without that surplus, which the next assertion confirms, the clip would have nothing to cut
   // off.
   ViewerMetadataPanel* pane = makePane(300, 30, Zb::Ptr<iCallbackBase<int, NotifyMsg>>());
   ASSERT_GT(pane->getMetadataPanel()->height(), pane->height());
   Zb::Ptr<ClipRecorder> renderer(new ClipRecorder);
   const int surface = host_->height();
   host_->paint(renderer, surface);
   ASSERT_EQ(renderer->clips.size(), 2u) << "set for the pane's children, then lifted";
   EXPECT_EQ(renderer->clips[0], pane->surfaceRect(surface));
   EXPECT_EQ(renderer->clips[1], Zb::Rectangle<int>());
   EXPECT_GT(renderer->rectsBeforeClip[1], renderer->rectsBeforeClip[0]) << "the children drew under the clip";
}

} // namespace
