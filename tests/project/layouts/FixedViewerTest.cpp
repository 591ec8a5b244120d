// The docked layout's viewers: what their option words give them, their sizes, the metadata
// pane driven by its splitter, drops and drags through the window server, and how they follow
// changes of what they show.
#include "outside/editorpanels/MetadataPanels.h"
#include "outside/editorpanels/Timeline.h"
#include "misc/ResourceStrings.h"
#include "outside/editorpanels/Tools.h"
#include "outside/toolkit/CommandButton.h"
#include "outside/toolkit/DropDownButton.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/ImageButton.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "project/layouts/FixedLayoutComponents.h"
#include "project/layouts/FixedViewer.h"
#include "fakes/FakeRemoteSpace.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "ZbResourcesBase/ZbPluginBase.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/toolkit/Button.h"

#include "project/layouts/ViewerFixture.h"
#include "support/Files.h"
#include "support/JournalMatchers.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>

using namespace ZbTest;

namespace {

// Key of the stored share: the pane's open height as a fraction of the height it may take, kept as
// text. Preferences outlive a single viewer, so the fixture clears this key both before and after
// each test.
constexpr const char* kPanelSize = "Metadata panel size";

// Stops at the first journal line that isCall matches. The journal keeps growing, so a test that
// wants to blame one action clears it just before that action; otherwise an earlier call would
// match as well.
bool journalHas(const std::string& call)
{
   for (const std::string& line : Journal::lines())
      if (JournalDetail::isCall(line, call))
         return true;
   return false;
}

class FixedViewerTest : public ViewerFixture
{
protected:
   // The base fixture comes up first. Removing the key then gives each test the "no preference"
   // state, in which a toggle opens the pane at its full height.
   void SetUp() override
   {
      ViewerFixture::SetUp();
      prefs().removePreference(kPanelSize);
   }
   // Undoes SetUp in reverse: the key goes while the base fixture still stands.
   void TearDown() override
   {
      prefs().removePreference(kPanelSize);
      ViewerFixture::TearDown();
   }

   // A top-level viewer of the view at (x, y), of its natural height for the width.
   static FixedViewer* makeViewer(const Zb::Ptr<Vob>& vob, unsigned options, int x = 20, int y = 20, int width = 640)
   {
      // The view and the option word go in together; the size and placement must be filled in
      // before the viewer is built from the arguments.
      FixedViewer::InitArgs args(vob, options);
      args.width = width;
      // The 300 pixels on top of calcHeight are spare room for the metadata pane. Without them the
      // splitter would have little or no range, and the splitter and toggle tests need one.
      args.height = FixedViewer::calcHeight((unsigned short)width, options) + 300;
      args.placement = Glob::BottomLeft(x, y);
      return new FixedViewer(args);
   }
   // Wraps a splitter event the way handleSplitter receives it: no text, the event as the data. In
   // these tests type 1 is the press, 3 a move while held and 2 the release; moved is the distance
   // travelled, by which a click is told from a drag.
   static NotifyMsg splitterEvent(int type, int position, const XY<int>& moved)
   {
      return NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(new Splitter::Event(type, position, moved)));
   }
   // The splitter's least and greatest positions (root y) for a viewer: base and top.
   static std::pair<int, int> splitterRange(FixedViewer* viewer)
   {
      // Root y grows upwards. The base is three gaps above the ruler's upper edge; the top is one
      // tile height below the upper edge of the user area. A dragged pane starts another three
      // gaps above the base, so its height is position - base - 3 * gap.
      const int gap = UifStd::getWidgetGap();
      const int base = viewer->getRuler()->getY() + viewer->getRuler()->height() + 3 * gap;
      const int tile = ImageSizeUtils::calcTileSize(1, true, !ImageSizeUtils::compactTiles()).y;
      return {base, viewer->getY() + viewer->getUserArea().y1 - tile};
   }
};

// Builds a viewer for each option word and checks which controls exist. The word 0x825C has undo
// and redo without join and preview, and 0x485D has a pane without any of those buttons, so the
// three groups are shown to be independent.
TEST_F(FixedViewerTest, TheOptionWordPicksTheControls)
{
   struct Row
   {
      unsigned options;
      bool undoRedo, joinPreview, pane;
   };
   // One view serves all five viewers; each is deleted at the end of its round, before the next is
   // built on the same view.
   const Zb::Ptr<Vob> vob = makeView(eLogClip);
   for (const Row& row : {Row{0x1D25D, true, true, true}, Row{0x485D, false, false, true}, Row{0x2C5D, false, false, false},
                          Row{0x1825C, true, true, false}, Row{0x825C, true, false, false}}) {
      SCOPED_TRACE(std::to_string(row.options));
      FixedViewer* viewer = makeViewer(vob, row.options);
      EXPECT_EQ(viewer->getUndoButton() != nullptr, row.undoRedo);
      EXPECT_EQ(viewer->getRedoButton() != nullptr, row.undoRedo);
      EXPECT_EQ(viewer->getJoinButton() != nullptr, row.joinPreview);
      EXPECT_EQ(viewer->getPreviewButton() != nullptr, row.joinPreview);
      EXPECT_EQ(viewer->getSplitter() != nullptr, row.pane);
      EXPECT_EQ(viewer->getMetadataPane() != nullptr, row.pane);
      if (row.joinPreview) {
         EXPECT_FALSE(viewer->getJoinButton()->isVisible()) << "join and preview start hidden";
      }
      if (row.pane) {
         EXPECT_FALSE(viewer->isMetadataPanelOpen()) << "the pane starts folded";
      }
      delete viewer;
   }

   // The preview panel's viewer is the base viewer's size; the extras widen the minimum.
   const StandardPanel::Border border = StandardPanel::getDefaultBorder();
   EXPECT_EQ(FixedViewer::calcMinimumSize(0x2C5D, border), Viewer::calcMinimumSize(0x2C5D, 0, border));
   // Here the base viewer is measured with option word 0, so the whole difference comes from the
   // extras: three row heights across and three gaps up. The same three gaps turn up in
   // calcHeight.
   const XY<int> all = FixedViewer::calcMinimumSize(0x1D25D, border);
   EXPECT_EQ(all.x, Viewer::calcMinimumSize(0, 0, border).x + 3 * UifStd::getRowHeight());
   EXPECT_EQ(all.y, Viewer::calcMinimumSize(0, 0, border).y + 3 * UifStd::getWidgetGap());
}

TEST_F(FixedViewerTest, TheVoiceOverDropDownSitsAfterTheRulerAndTakesTheFocus)
{
   // The other four option words of the table above give no voice-over button, so callers must
   // expect null from the getter.
   for (unsigned options : {0x485Du, 0x2C5Du, 0x1825Cu, 0x825Cu}) {
      FixedViewer* viewer = makeViewer(makeView(eLogClip), options);
      EXPECT_EQ(viewer->getVoiceOverButton(), nullptr) << options;
      delete viewer;
   }

   const Zb::Ptr<Vob> vob = makeView(eLogClip);
   FixedViewer* viewer = makeViewer(vob, 0x1D25D);
   auto* button = viewer->getVoiceOverButton();
   ASSERT_NE(button, nullptr);
   // The one gap is used on both sides of the button: from the ruler's right edge to the button,
   // and at least as much from the button to undo.
   const int gap = UifStd::getWidgetGap();
   TimecodeRuler* ruler = viewer->getRuler();
   EXPECT_EQ(button->xpos(), ruler->xpos() + ruler->width() + gap) << "one gap right of the ruler";
   EXPECT_EQ(button->ypos(), ruler->ypos());
   EXPECT_LE(button->xpos() + button->width() + gap, viewer->getUndoButton()->xpos()) << "clear of the undo button";
   EXPECT_EQ(button->width(), UifStd::getRowHeight());
   EXPECT_EQ(narrow(button->contextString(0, 0)), narrow(resourceStrW(13532)));
   EXPECT_TRUE(button->isActive());

   // Pressing it makes the viewer's view the play machine and drops the recorder down.
   VobManager::setPlayMachine(nullptr, true);
   // The play machine was emptied just above, so finding the view there afterwards can only come
   // from this press.
   button->press();
   EXPECT_EQ(Vob::getPlayMachine().get(), vob.get());
   ASSERT_NE(button->getDropDown(), nullptr);
   EXPECT_EQ(button->getDropDown()->getVob().get(), vob.get());
   EXPECT_EQ(button->getDropDown()->getX() + button->getDropDown()->width(), button->getX() + button->width())
      << "right edges aligned";
   // The button is a toggle: a second press closes the recorder, and getDropDown gives null again.
   button->press();
   EXPECT_EQ(button->getDropDown(), nullptr);

   // A view that becomes read-only makes the drop-down inactive.
   vob->setReadOnly(true);
   // The button is looked at only after a modification has gone to the view's clients, which is
   // how the viewer learns of a change of rights.
   vob->addModification(VobModification(VobModification::eRedrawNeeded));
   EXPECT_FALSE(button->isActive());
   delete viewer;
}

// The ruler's middle timecode is the view's current time: a move of the time, from a key or
// a command anywhere, draws the ruler again; setting the time it already has does not.
TEST_F(FixedViewerTest, TheRulerIsDrawnAgainWhenTheViewsTimeMoves)
{
   const Zb::Ptr<Vob> vob = makeView(eLogClip);
   FixedViewer* viewer = makeViewer(vob, 0x1D25D);
   TimecodeRuler* ruler = viewer->getRuler();
   ASSERT_NE(ruler, nullptr);
   // Drains the calls queued while the viewer was built, so that their redraws are not counted for
   // the first row.
   Glib::runPendingCalls();
   // Each row holds a plain function pointer, which works because the lambdas capture nothing. The
   // rows run in order on one view, so each starts from the time the one before it left.
   struct
   {
      const char* how;
      void (*move)(Vob&);
      bool drawn;
   } const rows[] = {
      {"set", [](Vob& v) { v.setCurrentTime(v.getCurrentTime() + 0.04); }, true},
      {"trimmed", [](Vob& v) { v.setCurrentTimeTrim(v.getCurrentTime() + 0.04, false, true); }, true},
      {"nudged", [](Vob& v) { v.setCurrentTimeTrimDelta(-0.04, false, true); }, true},
      {"unchanged", [](Vob& v) { v.setCurrentTime(v.getCurrentTime()); }, false},
   };
   for (const auto& row : rows) {
      // The count is compared with its value before the move rather than with a fixed number,
      // since a move may cause more than one redraw. Pending calls must run before the second
      // reading, as a redraw may still be queued.
      const unsigned before = ruler->redrawCount();
      row.move(*vob);
      Glib::runPendingCalls();
      EXPECT_EQ(ruler->redrawCount() > before, row.drawn) << row.how;
   }
   delete viewer;
}

TEST_F(FixedViewerTest, TheToolkitsCreatorAlwaysGivesEveryFeature)
{
   GlobCreationInfo info(640, 600);
   // 11357 is 0x2C5D in decimal, a word that gives neither pane nor undo. The creator replaces it
   // with 0x1D25D and writes that back to the configuration as 119389, so the caller's info is
   // changed too.
   info.config.set("DisplayOptions", "11357");
   Glob* made = FixedViewer::create(&info);
   auto* viewer = dynamic_cast<FixedViewer*>(made);
   ASSERT_NE(viewer, nullptr);
   EXPECT_EQ(viewer->getDisplayOptions(), 0x1D25Du);
   EXPECT_EQ(info.config.read<LightweightString<char>>("DisplayOptions"), "119389");
   EXPECT_EQ(std::string(viewer->idstring().c_str()), "FixedViewer");
   delete made;
}

TEST_F(FixedViewerTest, SizesKeepSixteenByNineAndNeverWrap)
{
   const int gap = UifStd::getWidgetGap();
   // Includes widths that are no multiple of 16, so rounding to whole pixels comes into play.
   for (unsigned short width : {320, 641, 1000, 1920}) {
      SCOPED_TRACE(width);
      EXPECT_EQ(FixedViewer::calcHeight(width, 0x1D25D), FixedViewer::calcHeight(width, 0x2C5D) + 3 * gap);
      for (unsigned options : {0x1D25Du, 0x2C5Du}) {
         // At 16:9 one pixel of height is worth 16 / 9, about 1.8 pixels of width. A height
         // rounded by one can therefore bring back a width almost two off, hence the tolerance of
         // 2.
         const unsigned short height = FixedViewer::calcHeight(width, options);
         EXPECT_NEAR(FixedViewer::calcWidth(height, options), width, 2) << "calcWidth inverts calcHeight";
      }
   }
   // 16-bit sizes stop at the ends instead of wrapping.
   EXPECT_EQ(FixedViewer::calcWidth(0, 0x1D25D), FixedViewer::calcWidth(1, 0x1D25D)) << "a tiny height gives no picture";
   EXPECT_GT(FixedViewer::calcHeight(0, 0x1D25D), 0);
   EXPECT_LT(FixedViewer::calcHeight(0, 0x1D25D), 200) << "a width below the borders gives no picture, not a huge one";
   // At 16:9 a height of 65535 would ask for a width of about 116500, which does not fit in 16
   // bits; the result stays at the greatest value.
   EXPECT_EQ(FixedViewer::calcWidth(65535, 0x1D25D), 65535);
   // The other way round there is room: a width of 65535 needs a picture only about 36900 high, so
   // the height must still grow here and not be cut off.
   EXPECT_GT(FixedViewer::calcHeight(65535, 0x1D25D), FixedViewer::calcHeight(60000, 0x1D25D));

   // A viewer narrower than its splitter's margins gets a splitter of width 0.
   const Zb::Ptr<Vob> vob = makeView(eLogClip);
   // 20 pixels wide, less than the margins alone. Widths and heights derived by subtraction must
   // stop at 0 rather than go negative.
   FixedViewer* viewer = makeViewer(vob, 0x485D, 10, 10, 20);
   EXPECT_EQ(viewer->calcSplitterWidth(), 0);
   EXPECT_EQ(viewer->getSplitter()->width(), 0);
   EXPECT_GE(viewer->getMetadataPane()->height(), 0);
}

TEST_F(FixedViewerTest, TheSplitterOpensFoldsAndRemembersThePane)
{
   const Zb::Ptr<Vob> vob = makeView(eLogClip);
   FixedViewer* viewer = makeViewer(vob, 0x485D);
   const int gap = UifStd::getWidgetGap();
   const auto [base, top] = splitterRange(viewer);
   // Precondition for the rest: the range must exceed the least card height plus the three gaps,
   // or no position could leave the pane open.
   ASSERT_GT(top - base, int(ViewerMetadataPanel::calcMinFileCardHeight()) + 3 * gap);

   // A press only makes the viewer's view the play machine.
   viewer->handleSplitter(splitterEvent(1, base + 200, XY<int>(0, 0)));
   EXPECT_EQ(Vob::getPlayMachine().get(), vob.get());
   // The press came with a position 200 above the base, yet nothing opened: the position counts
   // only from the first move on.
   EXPECT_FALSE(viewer->isMetadataPanelOpen());

   struct Row
   {
      const char* what;
      int position;
      int height;
   };
   // Exactly three gaps above the base still gives 0, a position 100 above gives 100 - 3 * gap,
   // and one beyond the top is held at the top. The pane is visible only with a height above 0,
   // and the splitter's size flag is 1 exactly while it is folded.
   for (const Row& row : {Row{"within 3 gaps of the base", base + 3 * gap, 0}, Row{"above it", base + 100, 100 - 3 * gap},
                          Row{"above the top", top + 500, top - base - 3 * gap}}) {
      SCOPED_TRACE(row.what);
      viewer->handleSplitter(splitterEvent(3, row.position, XY<int>(0, row.position - base)));
      EXPECT_EQ(viewer->getMetadataPane()->height(), row.height);
      EXPECT_EQ(viewer->getMetadataPane()->isVisible(), row.height != 0);
      EXPECT_EQ(viewer->getSplitter()->getSizeFlag(), row.height != 0 ? 0 : 1);
   }

   // Let go below the least height: folded, the preference untouched.
   const int low = base + 3 * gap + ViewerMetadataPanel::calcMinFileCardHeight() / 2;
   // The move comes first, as in a real drag, and shows the pane at half the least height; only
   // the release decides that this is too low and folds it. The movement of 80 keeps the release
   // from counting as a click.
   viewer->handleSplitter(splitterEvent(3, low, XY<int>(0, 80)));
   viewer->handleSplitter(splitterEvent(2, low, XY<int>(0, 80)));
   EXPECT_FALSE(viewer->isMetadataPanelOpen());
   EXPECT_FALSE(prefs().hasPreference(kPanelSize));

   // Let go high enough: the share is kept.
   const int high = base + 3 * gap + (top - base) / 2;
   // This position makes the pane (top - base) / 2 high, so the stored share comes out near 0.5.
   viewer->handleSplitter(splitterEvent(3, high, XY<int>(0, 80)));
   viewer->handleSplitter(splitterEvent(2, high, XY<int>(0, 80)));
   EXPECT_TRUE(viewer->isMetadataPanelOpen());
   ASSERT_TRUE(prefs().hasPreference(kPanelSize));
   // Read back from the text, as the viewer itself must do, so the later comparison uses the share
   // with whatever precision was stored.
   const double share = std::stod(prefs().getPreference(kPanelSize, "").c_str());
   EXPECT_NEAR(share, double(viewer->getMetadataPane()->height()) / (top - base), 0.01);

   // A click (less than a gap of movement) folds the open pane, and opens it at the share.
   viewer->handleSplitter(splitterEvent(2, high, XY<int>(1, 1)));
   EXPECT_FALSE(viewer->isMetadataPanelOpen());
   // The position passed with a click does not matter: the pane opens at the stored share of top -
   // base, cut to whole pixels, although the event says base.
   viewer->handleSplitter(splitterEvent(2, base, XY<int>(0, 2)));
   EXPECT_EQ(viewer->getMetadataPane()->height(), int(share * (top - base)));
}

TEST_F(FixedViewerTest, ToggleOpensAtTheSharedHeightAndSwitchesTabs)
{
   const Zb::Ptr<Vob> vob = makeView(eLogClip);
   FixedViewer* viewer = makeViewer(vob, 0x485D);
   const int gap = UifStd::getWidgetGap();
   const int tile = ImageSizeUtils::calcTileSize(1, true, !ImageSizeUtils::compactTiles()).y;
   // The same distance as top - base in splitterRange. A toggle may use all of it, whereas a drag
   // to the top ends three gaps lower because the height is counted from three gaps above the
   // base.
   const int free = viewer->getY() + viewer->getUserArea().y1 - (viewer->getRuler()->getY() + viewer->getRuler()->height() + tile + 3 * gap);
   const std::vector<UIString> tabs = LogMetadataPanel::pageTitles();
   ASSERT_GE(tabs.size(), 2u);

   // Steps through the three cases in order: folded, so it opens; open on another tab, so it only
   // switches; open on the same tab, so it closes.
   viewer->toggleMetadataPanel(tabs[0]);
   EXPECT_EQ(viewer->getMetadataPane()->height(), free) << "no preference: all the free height";
   viewer->toggleMetadataPanel(tabs[1]);
   EXPECT_TRUE(viewer->isMetadataPanelOpen()) << "another tab switches without closing";
   EXPECT_EQ(narrow(viewer->getMetadataPane()->getMetadataPanel()->getCurrentTabName()), narrow(tabs[1].getString()));
   viewer->toggleMetadataPanel(tabs[1]);
   EXPECT_FALSE(viewer->isMetadataPanelOpen()) << "the same tab closes it";

   // 0.5 gives half the free height. Text that is no number and a number above 1 both fall back to
   // the full height, so a damaged preference can't produce a pane larger than the viewer.
   for (const char* stored : {"0.5", "nonsense", "7"}) {
      SCOPED_TRACE(stored);
      prefs().setPreference(kPanelSize, stored);
      viewer->toggleMetadataPanel(tabs[0]);
      EXPECT_EQ(viewer->getMetadataPane()->height(), std::string(stored) == "0.5" ? free / 2 : free)
         << "a share that is no number in 0..1 counts as all";
      // Folding between the rows matters: toggling the same tab on an open pane would close it
      // instead of reading the next stored share.
      viewer->hideMetadataPanel();
      EXPECT_FALSE(viewer->isMetadataPanelOpen());
   }

   // A viewer without a pane ignores the requests.
   FixedViewer* plain = makeViewer(vob, 0x2C5D);
   // Option word 0x2C5D gives no splitter and no pane, so both calls must cope with null pointers.
   plain->toggleMetadataPanel(tabs[0]);
   plain->hideMetadataPanel();
   EXPECT_FALSE(plain->isMetadataPanelOpen());
}

TEST_F(FixedViewerTest, DroppedTilesShowInSourceViewersAndTheRecordMachineKeepsItsView)
{
   const Zb::Ptr<Vob> record = makeView(eLogSequence);
   Vob::setRecordMachine(record);
   const Zb::Ptr<Vob> shown = makeView(eLogClip);
   Vob::setSourceMachine(shown);
   // The viewers are 640 wide, so the first ends at x = 660 and the second starts at 800. They
   // don't overlap, and a drop on one centre can't land on the other.
   FixedViewer* source = makeViewer(shown, 0x485D, 20, 20);
   FixedViewer* other = makeViewer(makeView(eLogClip), 0x485D, 800, 20);
   ASSERT_FALSE(source->isRecordViewer());

   // A tile of the record sequence carried onto the source viewer.
   TileSource tiles(record);
   carry(tiles, XY<int>(10, 880), centreOf(source));
   EXPECT_NE(source->getVob(), record.get()) << "a new view of the sequence, not the record machine's";
   EXPECT_EQ(source->getAssetID(), record->getCookie());
   EXPECT_EQ(Vob::getRecordMachine(), record);
   // No viewer became a client of the record view, which confirms that the drop made a separate
   // view of the same sequence.
   EXPECT_EQ(record->findClientTyped<FixedViewer>(), nullptr);
   EXPECT_EQ(DragDropManager::currentItem(), nullptr);

   // Dragging the other viewer's picture onto the source viewer carries its clip over.
   const Cookie otherClip = other->getAssetID();
   // Unlike the tile of the record sequence, a tile from an ordinary viewer hands over its view,
   // so afterwards both viewers share one.
   dragAndDrop(centreOf(other), centreOf(source));
   EXPECT_EQ(source->getAssetID(), otherClip);
   EXPECT_EQ(source->getVob(), other->getVob()) << "the view itself moves over";

   // A viewer refuses its own tile.
   Journal::clear();
   const Cookie before = source->getAssetID();
   // Twenty pixels sideways is still inside the same viewer, so source and target are one.
   dragAndDrop(centreOf(source), XY<int>(centreOf(source).x + 20, centreOf(source).y));
   EXPECT_EQ(source->getAssetID(), before);
   // An equal asset alone would prove nothing, since accepting its own tile would leave the same
   // clip. The missing setEdit call shows the drop was refused.
   EXPECT_FALSE(journalHas("Player::setEdit"));
}

TEST_F(FixedViewerTest, TheRecordViewerTakesSequencesButNeverTheClipboard)
{
   const Zb::Ptr<Vob> record = makeView(eLogSequence);
   Vob::setRecordMachine(record);
   FixedViewer* viewer = makeViewer(record, 0x1D25D);
   ASSERT_TRUE(viewer->isRecordViewer());

   const Zb::Ptr<Vob> sequence = makeView(eLogSequence);
   TileSource sequences(sequence);
   carry(sequences, XY<int>(10, 880), centreOf(viewer));
   EXPECT_EQ(viewer->getAssetID(), sequence->getCookie());
   // The opposite of a source viewer: the view stays the record machine and only its edit is
   // exchanged, so whatever holds that view follows along.
   EXPECT_EQ(viewer->getVob(), record.get()) << "the record machine shows it";

   const Cookie clipboard = get_clipboard_cookie(true);
   ASSERT_FALSE(clipboard.isNull());
   const Zb::Ptr<Vob> clipboardView = VobManager::createVob(clipboard, Vob::makeUniqueID());
   ASSERT_TRUE(clipboardView);
   clipboardView->getEdit()->setLogType(eLogSequence); // the clipboard is a sequence
   TileView tile(TileView::InitArgs(clipboardView, XY<int>(48, 27), 0));
   // The clipboard was made a sequence above, so its type is not the ground for refusal. accept
   // still returns true: the drop counts as handled, though the shown asset does not change.
   EXPECT_FALSE(viewer->canAccept(&tile, iDragDropDestination::eDropRelease));
   EXPECT_TRUE(viewer->accept(&tile, iDragDropDestination::eDropRelease)) << "taken and ignored";
   EXPECT_EQ(viewer->getAssetID(), sequence->getCookie());

   // A read-only record viewer refuses what is not a sequence.
   record->setReadOnly(true);
   TileView clip(TileView::InitArgs(makeView(eLogClip), XY<int>(48, 27), 0));
   EXPECT_FALSE(viewer->canAccept(&clip, iDragDropDestination::eDropRelease));
   EXPECT_FALSE(viewer->accept(nullptr, iDragDropDestination::eDropRelease)) << "no item, no widget: nothing";
}

// The fake remote space module's drag-and-drop exporter, loaded for one test.
class RecordDragOutTest : public FixedViewerTest
{
protected:
   // Only a test that loaded the exporter has a script. It is reset before the manager closes
   // down, because the script lives in the plug-in module and must not be touched once that may be
   // gone.
   void TearDown() override
   {
      if (script_) {
         script_->reset();
         ZbDeviceDriverManager::theDeviceDriverManager()->closedown();
      }
      FixedViewerTest::TearDown();
   }
   // Puts a copy of the fake module into a folder named after the running test, lets the manager
   // load it from there, then asks that very module for its script. The reference is good until
   // TearDown.
   FakeRemoteSpaceScript& loadExporter()
   {
      const std::filesystem::path folder =
         homeFile("viewer-plugins/" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
      std::filesystem::create_directories(folder);
      std::filesystem::copy_file(FAKE_REMOTE_SPACE, folder / "FakeSpace.zbd", std::filesystem::copy_options::overwrite_existing);
      ZbDeviceDriverManager::initialiseDeviceDriverManager(wide(folder.string()), {});
      // RTLD_NOLOAD gives a handle only if the module is already loaded. This proves that the
      // manager loaded it and reaches the same instance, whose script the exporter reads.
      void* module = dlopen((folder / "FakeSpace.zbd").c_str(), RTLD_NOW | RTLD_NOLOAD);
      EXPECT_NE(module, nullptr);
      script_ = reinterpret_cast<FakeRemoteSpaceScriptFunction>(dlsym(module, "fakeRemoteSpaceScript"))();
      // Drops just the reference taken by dlopen above; the manager's own keeps the module, and so
      // the script, in memory.
      dlclose(module);
      script_->reset();
      return *script_;
   }
   FakeRemoteSpaceScript* script_ = nullptr;
};

TEST_F(RecordDragOutTest, TheRecordSequenceIsDraggedOutOnlyThroughAnExporterThatAllowsIt)
{
   const Zb::Ptr<Vob> record = makeView(eLogSequence);
   Vob::setRecordMachine(record);
   FixedViewer* viewer = makeViewer(record, 0x1D25D);
   const XY<int> from = centreOf(viewer);
   const XY<int> away(from.x + 30, from.y);

   // No exporter: nothing is dragged.
   dragAndDrop(from, away);
   EXPECT_EQ(WindowServer::draggingSession(), nullptr);
   EXPECT_EQ(DragDropManager::currentItem(), nullptr) << "the record viewer drags no tile";

   // Loaded only now, so that the first drag ran without any exporter.
   FakeRemoteSpaceScript& script = loadExporter();
   const std::string file = homeFile("out.mov");
   script.dragFiles = {wide(file).c_str()};
   // The exporter does not call this sequence draggable.
   dragAndDrop(from, away);
   EXPECT_EQ(WindowServer::draggingSession(), nullptr);
   EXPECT_TRUE(script.logsDragged.empty());

   script.draggableLogs.insert(record->getCookie().asString().c_str());
   // Press and move are sent singly instead of through dragAndDrop, because the session has to be
   // examined while the button is still down.
   mouse(NSEventTypeLeftMouseDown, from);
   mouse(NSEventTypeLeftMouseDragged, away);
   NSDraggingSession* session = WindowServer::draggingSession();
   ASSERT_NE(session, nullptr);
   ASSERT_EQ(session->items().size(), 1u);
   // The item is a file URL, so the path is looked for inside it rather than compared whole.
   EXPECT_NE(session->items()[0]->item().absoluteString().find(file), std::string::npos)
      << session->items()[0]->item().absoluteString();
   EXPECT_EQ(script.logsDragged, std::vector<std::string>{record->getCookie().asString().c_str()});
   // Ends the session away from the viewer before the button comes up, so no drag is left open.
   WindowServer::endDragOutside(NSPoint{3000, 500});
   mouse(NSEventTypeLeftMouseUp, away);
}

TEST_F(FixedViewerTest, TheJoinButtonsAppearWithUnjoinedCutsAndFoldThePane)
{
   const Zb::Ptr<Vob> record = makeView(eLogSequence);
   Vob::setRecordMachine(record);
   FixedViewer* viewer = makeViewer(record, 0x1D25D);
   // The pane is opened first so that its folding can be seen when the join buttons appear.
   viewer->toggleMetadataPanel(LogMetadataPanel::pageTitles()[0]);
   ASSERT_TRUE(viewer->isMetadataPanelOpen());

   record->setAnyUnjoinedCuts(true);
   // Setting the flag is followed by a modification, and the viewer looks at the cuts again when
   // it is told of one. The same pair is used below to hide the buttons.
   record->addModification(VobModification(0));
   EXPECT_TRUE(viewer->getJoinButton()->isVisible());
   EXPECT_TRUE(viewer->getPreviewButton()->isVisible());
   EXPECT_FALSE(viewer->isMetadataPanelOpen());
   EXPECT_EQ(std::string(viewer->getJoinButton()->getCommand().c_str()), "Join/Unjoin");
   EXPECT_EQ(std::string(viewer->getPreviewButton()->getCommand().c_str()), "Preview");

   Journal::clear();
   viewer->getJoinButton()->activate();
   EXPECT_TRUE(journalHas("Vob::toggleSelectAll")) << "the join button toggles the viewer's own view";

   record->setAnyUnjoinedCuts(false);
   record->addModification(VobModification(0));
   EXPECT_FALSE(viewer->getJoinButton()->isVisible());

   // A change that exchanges the edit sets the undo and redo buttons by the view's rights.
   record->setReadOnly(true);
   record->addModification(VobModification(VobModification::eRedrawNeeded));
   EXPECT_FALSE(viewer->getUndoButton()->isActive());
   EXPECT_FALSE(viewer->getRedoButton()->isActive());
}

TEST_F(FixedViewerTest, RemovingTheShownEditGivesTheViewerAFreshView)
{
   const Zb::Ptr<Vob> record = makeView(eLogSequence);
   Vob::setRecordMachine(record);
   const Zb::Ptr<Vob> source = makeView(eLogClip);
   Vob::setSourceMachine(source);
   FixedViewer* sourceViewer = makeViewer(source, 0x485D, 20, 20);
   FixedViewer* recordViewer = makeViewer(record, 0x1D25D, 800, 20);

   // Sends what the edit manager sends when an edit is altered: the edit, a set holding
   // modification 10, which stands for removal in this test, and an empty view modification.
   const auto removed = [](const Zb::Ptr<Vob>& vob) {
      EditManager::issueNotification(
         NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(new EditManager::Modification(
                                                 vob->getEdit(), EditModifications{EditModification(10)}, VobModification()))),
         EditManager::editAlteredMsgType_);
   };
   removed(source);
   // The test still holds the old view, so its address can't be reused and differing pointers do
   // mean a different view.
   ASSERT_NE(sourceViewer->getVob(), source.get());
   EXPECT_EQ(Vob::getSourceMachine().get(), sourceViewer->getVob()) << "the new view is the source machine";
   const EditPtr placeholder = sourceViewer->getEdit();
   ASSERT_TRUE(placeholder);
   // With no clip left, the source viewer gets a hidden edit to show. It still has a view and an
   // edit, so code that reads them needs no null case, but the context menu stays away.
   EXPECT_TRUE(placeholder->isHidden());
   Journal::clear();
   mouse(NSEventTypeRightMouseDown, centreOf(sourceViewer));
   EXPECT_FALSE(journalHas("Viewer::menu")) << "no menu on the placeholder clip";

   removed(record);
   EXPECT_NE(recordViewer->getVob(), record.get());
   EXPECT_EQ(Vob::getRecordMachine().get(), recordViewer->getVob()) << "the initial sequence is the new record machine";
   // No clearing of the journal is needed: the check above has just shown that it holds no menu
   // call.
   mouse(NSEventTypeRightMouseDown, centreOf(recordViewer));
   EXPECT_TRUE(journalHas("Viewer::menu"));
}

namespace {

// A signed-in user, listed with the plug-in manager while the object lives.
class SignedInUser : public ZbPluginBase
{
   // Both a permissions manager and a plug-in component, so the manager can find it among the
   // components of a plug-in and ask it for the current user.
   class Permissions : public LocalPermissionsManager, public ZbResourceTypeBase
   {
   public:
      Permissions() : LocalPermissionsManager("SignedIn"), ZbResourceTypeBase("SignedIn", 0x4e474953, 1000) {}
      User getCurrentUser() override
      {
         User user;
         user.userName_ = L"jane";
         return user;
      }
   };

public:
   SignedInUser() : ZbPluginBase(1, "", "Signed in")
   {
      // The component is in the list and the plug-in marked as loaded before it is registered, so
      // the manager meets it complete.
      components_.push_back(new Permissions);
      loaded_ = true;
      ZbDeviceDriverManager::theDeviceDriverManager()->addBuiltIn(this);
   }
   // The manager holds a bare pointer to this object, which would dangle after the test if it were
   // not taken out here.
   ~SignedInUser() override { ZbDeviceDriverManager::theDeviceDriverManager()->removeBuiltIn(this); }
};

} // namespace

// A signed-in user's viewer with a close button: the lock sits one widget gap to the left of
// the close button, says what it does rather than what the close button does, and a click
// locks and unlocks the viewer, the button showing which.
TEST_F(FixedViewerTest, TheLockSitsBesideTheCloseButtonWithItsOwnTooltipAndShowsItsState)
{
   // Must exist before the viewer is built, as the viewer has its lock button only for a signed-in
   // user.
   const SignedInUser jane;
   FixedViewer* viewer = makeViewer(makeView(eLogClip), 0x485D);
   ASSERT_NE(viewer->getLockButton(), nullptr) << "a lock for a signed-in user";
   // The callback is null: the test needs the close button's place and tooltip and never presses
   // it.
   viewer->addCloseWidget(Zb::Ptr<iCallbackBase<int, NotifyMsg>>());
   auto* lock = dynamic_cast<Button*>(viewer->getLockButton());
   Button* close = viewer->getCloseButton();
   ASSERT_NE(lock, nullptr);
   ASSERT_NE(close, nullptr);
   EXPECT_EQ(lock->getX() + lock->width() + UifStd::getWidgetGap(), close->getX()) << "one widget gap to its left";
   // Together with the next check this says that the two buttons overlap in height, without
   // demanding equal heights or equal edges.
   EXPECT_LT(lock->getY(), close->getY() + close->height());
   EXPECT_GT(lock->getY() + lock->height(), close->getY()) << "on the close button's row";
   const std::string closeTip = narrow(close->contextString(1, 1));
   const std::string lockTip = narrow(lock->contextString(1, 1));
   EXPECT_FALSE(lockTip.empty());
   EXPECT_NE(lockTip, closeTip) << "the lock's own tooltip";

   const NSPoint on{double(lock->getX() + lock->width() / 2), double(lock->getY() + lock->height() / 2)};
   // A full press and release in the window at the lock's centre, then one turn of the event loop
   // so that the queued reaction has run before the state is checked.
   const auto click = [&] {
      WindowServer::mouse(NSEventTypeLeftMouseDown, window_, on);
      WindowServer::mouse(NSEventTypeLeftMouseUp, window_, on);
      Glib::runTurn();
   };
   click();
   EXPECT_TRUE(viewer->isLocked());
   EXPECT_EQ(lock->getState(), 1) << "drawn pressed";
   EXPECT_EQ(narrow(lock->getLabel().getString()), "Locked");
   // Label and tooltip go different ways: the label names the present state, the tooltip the
   // coming action. Both must change with each click.
   EXPECT_NE(narrow(lock->contextString(1, 1)), lockTip) << "the tooltip says the next click unlocks";
   click();
   EXPECT_FALSE(viewer->isLocked());
   EXPECT_EQ(lock->getState(), 0);
   EXPECT_EQ(narrow(lock->getLabel().getString()), "Lock");
   // Deleted here, while the signed-in user still exists; at the end of the scope the user goes
   // away.
   delete viewer;
}

} // namespace
