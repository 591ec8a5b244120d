// The effect settings pane with its video tools, and the Audio page's viewer with its mixer.
#include "../rooms/RootCanvasFixture.h"
#include "outside/editorpanels/Tools.h"
#include "outside/editorpanels/Viewers.h"
#include "outside/toolkit/ImageButton.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "project/layouts/FixedEffectPanes.h"

#include "support/GlobalSetting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ZbTest;

namespace {

// These are the keys the preferences are stored under. They must match the pane's own spelling
// exactly, or the tests would set values that the pane does not read.
constexpr const char* kShowTools = "Show video tools";
constexpr const char* kAdvanced = "Behaviour : Advanced video tools";

// Besides the canvas, these tests depend on two preferences and on a choice of tools panel that
// outlives the panes, so both ends of a test reset that state.
class EffectPanesTest : public RootCanvasFixture
{
protected:
   void SetUp() override
   {
      RootCanvasFixture::SetUp();
      // An earlier test in the same process may already have fixed the choice, which would then
      // decide which tools appear here.
      FixedEffectSettingsPanel::forgetVideoToolsChoice();
   }
   void TearDown() override
   {
      // The keys are removed and not set to false, because unset is a case of its own: with no
      // advanced preference the tests expect the same panel as with it on.
      prefs().removePreference(kShowTools);
      prefs().removePreference(kAdvanced);
      FixedEffectSettingsPanel::forgetVideoToolsChoice();
      RootCanvasFixture::TearDown();
   }

   // Flag value 1 makes a video pane, which gets tools while the preference is on; 2 makes an
   // audio pane, which is built without them. The caller owns the result. The default width of 400
   // is relied on by the journal check in the legacy tools test.
   static FixedEffectSettingsPanel* makePane(unsigned flags, int width = 400, int height = 500)
   {
      FixedEffectSettingsPanel::InitArgs args(Vob::getRecordMachine(), IdStamp(), flags);
      args.width = width;
      args.height = height;
      return new FixedEffectSettingsPanel(args);
   }

   // The pane is the effect panel over its tools and the bar, or the effect panel alone.
   static void expectLayout(FixedEffectSettingsPanel* pane)
   {
      FixedEffectSettingsPanel::EffectPanel* effects = pane->getEffectPanel();
      ASSERT_NE(effects, nullptr);
      if (Glob* tools = pane->getVideoTools()) {
         const int t = Splitter::calcThickness();
         EXPECT_EQ(effects->width(), pane->width());
         // The divider's thickness t counts as used space along with the tools. With a pane 500
         // high, the effects get 500 minus the tools' height minus t, and never less than zero.
         EXPECT_EQ(effects->height(), std::max(0, pane->height() - (tools->height() + t)));
         EXPECT_EQ(tools->width(), pane->width());
         // Vertical positions count upwards from the pane's bottom edge, so 0 is the lowest place
         // and the effects end at the pane's full height.
         EXPECT_EQ(tools->ypos(), 0) << "the tools underneath";
         EXPECT_EQ(effects->ypos() + effects->height(), pane->height()) << "the effects against the top";
         EXPECT_TRUE(pane->getSplitter()->isVisible());
      } else {
         EXPECT_EQ(effects->width(), pane->width());
         EXPECT_EQ(effects->height(), pane->height());
         // Without tools the divider may either not exist or be hidden; both are accepted.
         EXPECT_FALSE(pane->getSplitter() && pane->getSplitter()->isVisible());
      }
   }
};

TEST_F(EffectPanesTest, ThePaneShowsItsTracksEffectsWithToolsOnlyForVideoWhileThePreferenceIsOn)
{
   const IdStamp track;
   struct Row
   {
      unsigned flags;
      std::optional<bool> preference;
      bool tools;
   };
   // Only flag 1 with the preference on yields tools. An unset preference counts as off, and flags
   // 2 and 0 get none even when it is on.
   for (const Row& row :
        {Row{1, std::nullopt, false}, Row{1, false, false}, Row{1, true, true}, Row{2, true, false}, Row{0, true, false}}) {
      SCOPED_TRACE(std::to_string(row.flags) + (row.preference ? (*row.preference ? " on" : " off") : " unset"));
      if (row.preference)
         prefs().setPreference(kShowTools, *row.preference);
      else
         prefs().removePreference(kShowTools);
      FixedEffectSettingsPanel::InitArgs args(Vob::getRecordMachine(), track, row.flags);
      args.width = 400;
      args.height = 500;
      // An arbitrary setting put into the pane's arguments, looked for further down in the
      // creation info of the inner effect panel to show that the configuration is passed on.
      args.config.set("Colour", "Amber");
      std::unique_ptr<FixedEffectSettingsPanel> pane(new FixedEffectSettingsPanel(args));
      EXPECT_EQ(pane->idstring(), "FixedEffectSettingsPanel");
      FixedEffectSettingsPanel::EffectPanel* effects = pane->getEffectPanel();
      ASSERT_NE(effects, nullptr);
      EXPECT_EQ(effects->idstring(), "CompoundEffectPanel") << "the base's name";
      EXPECT_EQ(effects->getFlags(), row.flags) << "handed on unchanged";
      EXPECT_EQ(effects->getTrack(), track);
      EXPECT_EQ(effects->getVob(), Vob::getRecordMachine());
      const configb& settings = effects->creationInfo().getConfig();
      // The lookup gives an index that is negative when the name is absent, so it has to be
      // checked before it is used to fetch the value.
      ASSERT_GE(settings.in("Colour"), 0);
      EXPECT_EQ(settings.valueAt(settings.in("Colour")), "Amber") << "the pane's settings";
      EXPECT_EQ(pane->getVideoTools() != nullptr, row.tools);
      expectLayout(pane.get());
   }
}

TEST_F(EffectPanesTest, SizesStopAtZeroWhenThePaneIsLowerThanItsTools)
{
   prefs().setPreference(kShowTools, true);
   std::unique_ptr<FixedEffectSettingsPanel> pane(makePane(1));
   ASSERT_NE(pane->getVideoTools(), nullptr);
   const int tools = pane->getVideoTools()->height();
   // The heights walk across the limit: plenty of room, exactly one pixel left for the effects,
   // exactly none, and then two where the subtraction goes below zero and must be held at zero.
   for (const int height : {500, tools + Splitter::calcThickness() + 1, tools + Splitter::calcThickness(), tools - 5, 0}) {
      SCOPED_TRACE(height);
      pane->resize(300, height);
      expectLayout(pane.get());
      EXPECT_EQ(pane->getVideoTools()->height(), tools) << "the tools keep their height";
   }
}

TEST_F(EffectPanesTest, ClosingTheToolsInOnePaneTakesThemFromEveryPaneAndTurningThemOnGivesThemBack)
{
   prefs().setPreference(kShowTools, true);
   std::unique_ptr<FixedEffectSettingsPanel> video(makePane(1));
   std::unique_ptr<FixedEffectSettingsPanel> other(makePane(1));
   std::unique_ptr<FixedEffectSettingsPanel> audio(makePane(2));
   ASSERT_NE(video->getVideoTools(), nullptr);
   ASSERT_NE(other->getVideoTools(), nullptr);
   EXPECT_EQ(audio->getVideoTools(), nullptr);

   // A removal asked by any other widget is the divider's business.
   EXPECT_EQ(sendMsg(video.get(), audio.get(), VideoScopesPanelBase::removeChildMsg), 0);
   // The default passed in is the opposite of the expected answer, here and in the check after the
   // close button, so a missing preference cannot pass for a stored one.
   EXPECT_TRUE(prefs().getPreference(kShowTools, false));

   // The pane hands out its tools as a plain Glob, while the close button belongs to
   // StandardPanel.
   auto* tools = static_cast<StandardPanel*>(video->getVideoTools());
   ASSERT_NE(tools->getCloseButton(), nullptr);
   tools->getCloseButton()->activate();
   EXPECT_FALSE(prefs().getPreference(kShowTools, true)) << "off for the whole editor";
   // Deferred calls are run before the panes are inspected, so that whatever the change of
   // preference has queued is done by then.
   Glib::runPendingCalls();
   for (FixedEffectSettingsPanel* pane : {video.get(), other.get(), audio.get()}) {
      EXPECT_EQ(pane->getVideoTools(), nullptr);
      expectLayout(pane);
   }

   // Turned on again, every pane that exists makes them, whatever it was made for.
   prefs().setSharedPreference(kShowTools, true);
   Glib::runPendingCalls();
   // The flags thus decide only at construction: the audio pane, built with 2 and no tools, must
   // now have them as well.
   for (FixedEffectSettingsPanel* pane : {video.get(), other.get(), audio.get()}) {
      EXPECT_NE(pane->getVideoTools(), nullptr);
      expectLayout(pane);
   }

   // A pane that has gone hears nothing.
   other.reset();
   // One of the three panes is destroyed by now, so this change must reach the remaining ones
   // without touching the deleted pane.
   prefs().setSharedPreference(kShowTools, false);
   Glib::runPendingCalls();
   EXPECT_EQ(video->getVideoTools(), nullptr);
}

TEST_F(EffectPanesTest, TheLegacyToolsAreChosenOncePerProcess)
{
   // VideoToolsPanel is expected when the legacy setting is 1 or 2, or when the setting is unset
   // and the advanced preference is off. VideoAnalysesPanel comes with both unset, or with the
   // setting at 0 and the preference on.
   struct Row
   {
      const char* legacySetting; // null: unset
      std::optional<bool> advanced;
      const char* made;
   };
   for (const Row& row : {Row{nullptr, std::nullopt, "VideoAnalysesPanel"}, Row{nullptr, false, "VideoToolsPanel"},
                          Row{"1", true, "VideoToolsPanel"}, Row{"1", false, "VideoToolsPanel"},
                          Row{"0", true, "VideoAnalysesPanel"}, Row{"2", false, "VideoToolsPanel"}}) {
      SCOPED_TRACE(std::string(row.legacySetting ? row.legacySetting : "unset") + " " + row.made);
      // Each row needs a fresh decision; otherwise the panel chosen in the first row would be used
      // for all the others.
      FixedEffectSettingsPanel::forgetVideoToolsChoice();
      // Held in an optional so that the setting can be dropped in the middle of the row, before
      // the second pane is made.
      std::optional<ScopedGlobalSetting> legacy;
      if (row.legacySetting)
         legacy.emplace("ShowLegacyScopes", row.legacySetting);
      if (row.advanced)
         prefs().setPreference(kAdvanced, *row.advanced);
      else
         prefs().removePreference(kAdvanced);
      prefs().setPreference(kShowTools, true);
      std::unique_ptr<FixedEffectSettingsPanel> first(makePane(1));
      ASSERT_NE(first->getVideoTools(), nullptr);
      EXPECT_EQ(first->getVideoTools()->idstring(), row.made);
      // Copied before the second pane exists, so the count of one covers the first pane alone. The
      // 400 in the expected entry is makePane's default width.
      const std::vector<std::string> journal = Journal::lines();
      if (std::string(row.made) == "VideoToolsPanel") {
         EXPECT_EQ(std::count(journal.begin(), journal.end(), "VideoToolsPanel::VideoToolsPanel(400)"), 1)
            << "as wide as the pane";
      }

      // Changed afterwards, the preference is not read again.
      prefs().setPreference(kAdvanced, !row.advanced.value_or(true));
      // The advanced preference has just been flipped, with unset treated as on. In the first row
      // it is now off, which would give VideoToolsPanel if the choice were made afresh, yet the
      // second pane must still show VideoAnalysesPanel.
      legacy.reset();
      std::unique_ptr<FixedEffectSettingsPanel> second(makePane(1));
      EXPECT_EQ(second->getVideoTools()->idstring(), row.made);
      // Entries left from this row would otherwise add to the count of constructor calls in the
      // next.
      Journal::clear();
   }
}

// Audio viewer ---------------------------------------------------------------------------------

class AudioViewerTest : public RootCanvasFixture
{
protected:
   void TearDown() override
   {
      // The viewer has to go while the canvas fixture it lives on is still standing.
      viewer_.reset();
      RootCanvasFixture::TearDown();
   }

   // Replaces any viewer from an earlier row; the new one is fully built before the old one is
   // deleted. The returned pointer stays owned by the fixture and is valid until the next call or
   // the end of the test.
   FixedAudioViewer* makeViewer(int width, int height, int minMixer, int maxMixer)
   {
      FixedViewer::InitArgs args(Vob::getRecordMachine(), 0x825C);
      args.width = width;
      args.height = height;
      viewer_.reset(new FixedAudioViewer(args));
      // A position away from the origin makes root coordinates differ from the viewer's own, so
      // mixing up the two would show in the drag tests.
      viewer_->setPos(50, 30);
      viewer_->getMixer()->setWidthRange(minMixer, maxMixer);
      // The size is already in the arguments, but the mixer's range was set after construction, so
      // the layout has to run again with that range.
      viewer_->resize(width, height);
      return viewer_.get();
   }

   // Presses the bar and drags it to root x.
   void dragTo(int x)
   {
      // The press lands on the middle of the bar and the height stays the same throughout, so only
      // the horizontal distance matters. The release carries no pressed buttons, unlike the press
      // and the move.
      Splitter* bar = viewer_->getSplitter();
      const int y = bar->getY() + bar->height() / 2;
      const int from = bar->getX() + bar->width() / 2;
      send(eMouseLeftPress, from, y, 1);
      send(eMouseMove, x, y, 1);
      send(eMouseLeftRelease, x, y, 0);
   }
   // Goes through the toolkit's normal dispatch with root coordinates, so the widget under the
   // pointer is found as for real input.
   static void send(uint32_t type, int x, int y, uint32_t buttons)
   {
      Event event(type);
      event.mouse_.root = XY<int>(x, y);
      event.mouse_.buttons = buttons;
      Glob::dispatch(event);
   }
   // Widths in these tests are written in row heights, the unit of the viewer's limits, so they do
   // not depend on a fixed pixel size.
   static int row() { return UifStd::getRowHeight(); }

   std::unique_ptr<FixedAudioViewer> viewer_;
};

TEST_F(AudioViewerTest, TheMixerSitsAtTheRightBehindABarWithTheUndoButtonsLeftOfIt)
{
   FixedAudioViewer* viewer = makeViewer(1000, 400, 6 * row(), 24 * row());
   EXPECT_EQ(viewer->idstring(), "FixedAudioViewer");
   FixedAudioMixer* mixer = viewer->getMixer();
   Splitter* bar = viewer->getSplitter();
   EXPECT_EQ(mixer->getSetting(), 3);
   EXPECT_EQ(mixer->getVob(), Vob::getRecordMachine());
   EXPECT_EQ(bar->getOrientation(), 1);
   // The checks below run from the right edge inwards: mixer, bar, redo button, undo button, with
   // one widget gap between neighbours and none between the mixer and the edge.
   const Zb::Rectangle<int> area = viewer->getUserArea();
   const int gap = UifStd::getWidgetGap();
   EXPECT_EQ(mixer->width(), 6 * row()) << "a mixer starts at its least width";
   EXPECT_EQ(mixer->xpos() + mixer->width(), area.x1);
   EXPECT_EQ(mixer->height(), area.y1 - area.y0);
   EXPECT_EQ(bar->height(), area.y1 - area.y0);
   EXPECT_EQ(bar->xpos() + bar->width() + gap, mixer->xpos());
   ASSERT_NE(viewer->getRedoButton(), nullptr);
   EXPECT_EQ(viewer->getRedoButton()->xpos() + viewer->getRedoButton()->width() + gap, bar->xpos());
   EXPECT_EQ(viewer->getUndoButton()->xpos() + viewer->getUndoButton()->width() + gap, viewer->getRedoButton()->xpos());
   // The qualified call asks the base class for its picture area on the same object, and the
   // difference is the room taken by the mixer, the bar and one border width.
   EXPECT_EQ(viewer->getAreaForImages().x1, viewer->FixedViewer::getAreaForImages().x1 - mixer->width() - Splitter::calcThickness() - viewer->getBorder().getSize());
   // The least width is the picture's 20 rows plus the mixer's least of 6, so 26 rows here; the
   // height is left open as 0.
   EXPECT_EQ(viewer->calcMinSize(), XY<int>(20 * row() + 6 * row(), 0));
   EXPECT_EQ(FixedAudioViewer::getMinImageWidth(), 20 * row());
}

TEST_F(AudioViewerTest, DraggingTheBarSizesTheMixerWithinItsLimitsAndThePicturesLeastWidth)
{
   const int t = Splitter::calcThickness();
   // The wanted width is the viewer's width minus the offset minus half the bar. In the first row
   // that is 1000 - (1000 - 8 rows - t/2) - t/2, so 8 rows. The mixer's own limits come next and
   // the picture's 20 rows last: in a viewer of 24 rows the mixer's least of 6 is cut to 4, and in
   // one of 18 to 0.
   struct Row
   {
      int viewerWidth;
      int offset; // of the pointer from the viewer's left edge
      int expected;
   };
   const int minMixer = 6 * row(), maxMixer = 12 * row();
   for (const Row& r : {
           Row{1000, 1000 - 8 * row() - t / 2, 8 * row()}, // within the limits: where the pointer is
           Row{1000, 1000 - 30 * row(), maxMixer},         // wider than the greatest
           Row{1000, 1000 - 2 * row(), minMixer},          // narrower than the least
           Row{1000, 5000, minMixer},                      // past the right edge: 0, then the least
           Row{1000, -300, maxMixer},                      // left of the viewer
           Row{24 * row(), 24 * row() - 10, 4 * row()},    // the picture keeps 20 rows
           Row{18 * row(), 18 * row() - 10, 0},            // even at no mixer at all
        }) {
      SCOPED_TRACE(std::to_string(r.viewerWidth) + " at " + std::to_string(r.offset));
      FixedAudioViewer* viewer = makeViewer(r.viewerWidth, 400, minMixer, maxMixer);
      // Offsets in the table are relative to the viewer, while dragTo expects a root position.
      dragTo(viewer->getX() + r.offset);
      EXPECT_EQ(viewer->getMixer()->width(), r.expected);
      EXPECT_EQ(viewer->getMixer()->xpos() + viewer->getMixer()->width(), viewer->getUserArea().x1);
   }
}

TEST_F(AudioViewerTest, OnlyMovesOfTheBarResizeAndTheMixersOwnWidthRedrawsNothing)
{
   FixedAudioViewer* viewer = makeViewer(1000, 400, 6 * row(), 24 * row());
   FixedAudioMixer* mixer = viewer->getMixer();
   const int t = Splitter::calcThickness();
   // Same sum as in the drag table, chosen to give a mixer of 10 rows.
   const int at = viewer->getX() + 1000 - 10 * row() - t / 2;
   // The position sent with these events would give 10 rows, so a reaction to the wrong event type
   // would show as a changed width.
   for (const int type : {Splitter::Event::ePress, Splitter::Event::eRelease, Splitter::Event::eDrag}) {
      viewer->handleSplitter(NotifyMsg(Zb::Ptr<iObject>(new Splitter::Event(type, at, XY<int>()))));
      EXPECT_EQ(mixer->width(), 6 * row()) << type;
   }
   viewer->handleSplitter(NotifyMsg(Zb::Ptr<iObject>(new Splitter::Event(Splitter::Event::eMove, at, XY<int>()))));
   EXPECT_EQ(mixer->width(), 10 * row());
   // Taken after the first move, so the repeated move to the same place must leave the count as it
   // is.
   const unsigned redraws = viewer->redrawCount();
   viewer->handleSplitter(NotifyMsg(Zb::Ptr<iObject>(new Splitter::Event(Splitter::Event::eMove, at, XY<int>()))));
   EXPECT_EQ(viewer->redrawCount(), redraws) << "the same width: no redraw";
   // A default message carries no splitter event, and the handler has to cope with that and keep
   // the current width.
   viewer->handleSplitter(NotifyMsg());
   EXPECT_EQ(mixer->width(), 10 * row()) << "no event at all";
}

TEST_F(AudioViewerTest, ResizingKeepsThePictureTwentyRowsAndTheBarActiveOnlyForAResizableMixer)
{
   struct Row
   {
      int minMixer, maxMixer, viewerWidth, mixerWidth;
      bool active;
   };
   // In a viewer of 23 rows the picture's 20 leave the mixer 3, below its own least of 6; with 10
   // rows nothing is left. The bar's state follows the range and not the current width: equal
   // limits of 8 and 8 switch it off, while a mixer squeezed to 0 keeps it active.
   const int r = row();
   for (const Row& c : {Row{6 * r, 24 * r, 1000, 6 * r, true}, Row{8 * r, 8 * r, 1000, 8 * r, false},
                        Row{6 * r, 24 * r, 23 * r, 3 * r, true}, Row{6 * r, 24 * r, 10 * r, 0, true}}) {
      SCOPED_TRACE(c.viewerWidth);
      FixedAudioViewer* viewer = makeViewer(1000, 400, c.minMixer, c.maxMixer);
      // Puts the mixer at its least width first, so the result depends only on the viewer's new
      // size.
      viewer->getMixer()->resize(c.minMixer, viewer->getMixer()->height());
      viewer->resize(c.viewerWidth, 300);
      EXPECT_EQ(viewer->getMixer()->width(), c.mixerWidth);
      EXPECT_EQ(viewer->getSplitter()->isActive(), c.active);
      EXPECT_EQ(viewer->getMixer()->height(), viewer->getUserArea().y1 - viewer->getUserArea().y0);
   }
}

} // namespace
