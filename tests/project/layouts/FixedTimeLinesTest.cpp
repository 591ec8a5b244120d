// The timelines and metadata panes of the docked pages.
#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "project/layouts/FixedTimeLines.h"

#include "support/JournalMatchers.h"
#include "support/TestProject.h"
#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

// Preference key for showing track sync. Having no value and having false are different states, so
// the fixture removes the key instead of setting it.
constexpr const char* kTrackSync = "Behaviour : Track sync";

// Searches the journal from its start and stops at the first match. Calls made earlier in a test
// count as well, so a check that something did not happen needs Journal::clear() first.
bool journalHas(const std::string& call)
{
   for (const std::string& line : Journal::lines())
      if (ZbTest::JournalDetail::isCall(line, call))
         return true;
   return false;
}

// Opens a project under the running test's name, so that tests do not share edits, and returns to
// the lobby project at the end.
class FixedTimeLinesTest : public ZbTest::ToolkitFixture
{
protected:
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      ASSERT_FALSE(ZbTest::openTestProject("layouts-timelines", name).isNull());
      prefs().removePreference(kTrackSync);
   }
   void TearDown() override
   {
      prefs().removePreference(kTrackSync);
      ToolkitFixture::TearDown();
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   }
   // A view of a new edit of that log type, known by `id`.
   static Zb::Ptr<Vob> makeView(eLogType type, const char* id)
   {
      EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRateNone, Cookie());
      EXPECT_TRUE(made);
      made->setLogType(type);
      return VobManager::createVob(made->getCookie(), id);
   }
};

// Runs through the three states of the preference. The two results differ by 0x80 alone, and an
// unset preference gives the same flags as true.
TEST_F(FixedTimeLinesTest, TheDisplayOptionsShowTrackSyncUnlessThePreferenceSaysNo)
{
   struct Row
   {
      std::optional<bool> preference;
      unsigned flags;
   };
   for (const Row& row : {Row{std::nullopt, 0x381}, Row{false, 0x301}, Row{true, 0x381}}) {
      SCOPED_TRACE(row.preference ? (*row.preference ? "true" : "false") : "unset");
      if (row.preference)
         prefs().setPreference(kTrackSync, *row.preference);
      else
         prefs().removePreference(kTrackSync);
      EXPECT_EQ(FixedTimeLine::getFlags(), row.flags);

      // The creator's record carries getFlags() whatever it held before.
      GlobCreationInfo info(600, 200);
      // Planted so that the check below can tell a value written by create() from one that was
      // merely left alone.
      info.config.set("DisplayOptions", "5");
      std::unique_ptr<Glob> made(FixedTimeLine::create(&info));
      auto* timeline = dynamic_cast<FixedTimeLine*>(made.get());
      ASSERT_NE(timeline, nullptr);
      // The flags are stored as decimal text: 0x381 is written as "897" and 0x301 as "769".
      EXPECT_EQ(info.config.read<LightweightString<char>>("DisplayOptions"), std::to_string(row.flags).c_str());
      EXPECT_EQ(timeline->getDisplayOptions(), row.flags);
   }
}

TEST_F(FixedTimeLinesTest, AFixedTimeLineIsDockedWithItsSettingsButtonOnTheRulerRow)
{
   // Made without a view, which is enough for the border and the settings button.
   std::unique_ptr<FixedTimeLine> timeline(new FixedTimeLine(FixedTimeLine::InitArgs(EditGlob::InitArgs(nullptr, XY<int>(0, 0)))));
   EXPECT_EQ(timeline->idstring(), "FixedTimeLine");
   EXPECT_FALSE(timeline->isResizable());
   const StandardPanel::Border border = timeline->getBorder();
   // Bit 4 stands for the title. It is off here, while the size of the border is still the default
   // one.
   EXPECT_EQ(border.flags_ & 4, 0) << "no title";
   EXPECT_EQ(border.getSize(), StandardPanel::getDefaultBorder().getSize());
   Button* settings = timeline->getSettingsButton();
   ASSERT_NE(settings, nullptr);
   EXPECT_EQ(settings->xpos(), border.getVisibleSize() + UifStd::getWidgetGap());
   EXPECT_EQ(settings->ypos(), border.getSize());
   EXPECT_EQ(settings->height(), UifStd::getRowHeight() + 2 * UifStd::getIndentWidth());

   // The user area is the face less the border on every side.
   timeline->resize(300, 100);
   // With a border size of 3 a face of 300 by 100 leaves the corners (3, 3) and (297, 97).
   timeline->setBorder(StandardPanel::Border(1, 3, 7));
   EXPECT_EQ(timeline->getUserArea(), Zb::Rectangle<int>(3, 3, 297, 97));
}

// Builds the three variants from the same base arguments, so that a difference in the strip
// settings can come only from the class.
TEST_F(FixedTimeLinesTest, EachPageVariantFixesItsStripSettings)
{
   const Zb::Ptr<Vob> view = makeView(eLogSequence, "record");
   EditGlob::InitArgs base(view.get(), XY<int>(0, 0));
   base.width = 640;
   base.height = 180;
   struct Expected
   {
      const char* idstring;
      int32_t a;
      uint8_t flags;
      int32_t b;
      bool audioLevels, advanced;
   };
   // Takes the common base by reference, so one function serves the three classes. The size is
   // checked as well, to show that a variant passes on the width and height it was given.
   auto check = [](const StripView& t, const Expected& e) {
      SCOPED_TRACE(e.idstring);
      EXPECT_EQ(t.idstring(), e.idstring);
      EXPECT_EQ(t.getStripValueA(), e.a);
      EXPECT_EQ(t.getStripFlags(), e.flags);
      EXPECT_EQ(t.getStripValueB(), e.b);
      EXPECT_EQ(t.areAudioLevelsEditable(), e.audioLevels);
      EXPECT_EQ(t.isAdvanced(), e.advanced);
      EXPECT_EQ(t.getStripRowHeight(), UifStd::getRowHeight()) << "unchanged";
      EXPECT_EQ(t.getInheritedPanelValue(), 0) << "unchanged";
      EXPECT_EQ(t.width(), 640);
      EXPECT_EQ(t.height(), 180);
   };
   const FixedEditTimeLine edit{FixedTimeLine::InitArgs(base)};
   check(edit, {"FixedEditTimeLine", 0, 0x00, 0, false, false});
   const FixedVFXTimeLine vfx{FixedVFXTimeLine::InitArgs(base)};
   check(vfx, {"FixedVFXTimeLine", 0, 0x04, 0, false, false});
   // The audio variant is the one that sets strip values A and B and turns on editable levels and
   // the advanced state; the VFX one differs from the edit timeline in its flags alone.
   const FixedAudioTimeLine audio{FixedAudioTimeLine::InitArgs(base)};
   check(audio, {"FixedAudioTimeLine", 20, 0x0A, 6, true, true});
   EXPECT_EQ(audio.getVob(), view.get());
}

TEST_F(FixedTimeLinesTest, AFileCardTimeLineIsMadeOnlyForAnExistingViewAndNeverShowsTrackSync)
{
   // Set to true on purpose: the flags of 0x301 further down then show that this timeline ignores
   // the preference.
   prefs().setPreference(kTrackSync, true);
   // The two ways to have no view: the empty id leaves VOBID out of the config, and "nobody" names
   // a view that was never made. Both give null, so a caller has to check the result.
   for (const char* id : {"", "nobody"}) {
      GlobCreationInfo info(400, 120);
      if (*id)
         info.config.set("VOBID", id);
      EXPECT_EQ(FileCardTimeLine::create(&info), nullptr) << "VOBID '" << id << "'";
   }
   const Zb::Ptr<Vob> sequence = makeView(eLogSequence, "card-sequence");
   GlobCreationInfo info(400, 120);
   info.config.set("VOBID", "card-sequence");
   info.typeName = "FileCardTimeLine";
   std::unique_ptr<Glob> made(FileCardTimeLine::create(&info));
   auto* timeline = dynamic_cast<FileCardTimeLine*>(made.get());
   ASSERT_NE(timeline, nullptr);
   EXPECT_EQ(timeline->getVob(), sequence.get());
   EXPECT_EQ(timeline->getDisplayOptions(), 0x301u);
   EXPECT_EQ(timeline->creationInfo().typeName, "FileCardTimeLine");
   EXPECT_EQ(timeline->creationInfo().config.read<LightweightString<char>>("VOBID"), "card-sequence");
   EXPECT_EQ(timeline->width(), 400);
   EXPECT_EQ(timeline->height(), 120);
   EXPECT_EQ(timeline->getStripValueA(), 54);
   EXPECT_EQ(timeline->getStripValueB(), 0) << "a sequence";
   EXPECT_EQ(timeline->getInheritedPanelValue(), 1);
   EXPECT_EQ(timeline->getMinSize().x, 0);
   EXPECT_EQ(timeline->getAutoMinimiseState(), 0);
   EXPECT_EQ(timeline->getBorder().getSize(), 0);
   ASSERT_NE(timeline->getSettingsButton(), nullptr);
   EXPECT_EQ(timeline->getSettingsButton()->xpos(), 0);
   EXPECT_EQ(timeline->getSettingsButton()->ypos(), 0);

   // A retyped edit sets strip value B again only with flag 0x20, before the strip view hears it.
   sequence->getEdit()->setLogType(eLogClip);
   // The edit is a clip by now, but 0x10 does not make the timeline look again and the value for a
   // sequence stays. With 0x20 it reads the type anew and goes from 0 to 4.
   timeline->handleModifications(EditModifications(), VobModification(0x10));
   EXPECT_EQ(timeline->getStripValueB(), 0);
   timeline->handleModifications(EditModifications(), VobModification(0x20));
   EXPECT_EQ(timeline->getStripValueB(), 4);
   EXPECT_TRUE(journalHas("StripView::handleModifications")) << "the strip view heard it";
   EXPECT_EQ(timeline->getAutoMinimiseStateForCurrentEdit(), 2) << "a shot";

   const Zb::Ptr<Vob> shot = makeView(eLogClip, "card-shot");
   GlobCreationInfo shotInfo(300, 90);
   shotInfo.config.set("VOBID", "card-shot");
   std::unique_ptr<Glob> shotMade(FileCardTimeLine::create(&shotInfo));
   auto* shotTimeline = dynamic_cast<FileCardTimeLine*>(shotMade.get());
   ASSERT_NE(shotTimeline, nullptr);
   // A view that is a shot from the start gets its 4 while being made, with no modification
   // needed.
   EXPECT_EQ(shotTimeline->getStripValueB(), 4);
   EXPECT_EQ(shotTimeline->getAutoMinimiseState(), 2);
}

TEST_F(FixedTimeLinesTest, AFileCardTimeLinesMenuOffersItsAppearanceUntilItGoes)
{
   const Zb::Ptr<Vob> view = makeView(eLogSequence, "menu-view");
   GlobCreationInfo info(400, 120);
   info.config.set("VOBID", "menu-view");
   // Kept as a bare pointer because the test deletes the timeline itself, between choosing from
   // the menu and running the queued call.
   auto* timeline = dynamic_cast<FileCardTimeLine*>(FileCardTimeLine::create(&info));
   ASSERT_NE(timeline, nullptr);
   MenuGlob* menu = timeline->openMenu();
   ASSERT_NE(menu, nullptr);
   EXPECT_EQ(menu->getTitle().getString(), resourceStrW(13923));
   ASSERT_EQ(menu->getItems().size(), 1u);
   EXPECT_EQ(menu->getItems()[0].getText().getString(), ellipsisResourceStrW(11320));
   EXPECT_TRUE(menu->getItems()[0].isEnabled());

   menu->choose(0, -1);
   // The choice is queued and not run inside choose(), so the test pumps until the call turns up
   // in the journal.
   EXPECT_TRUE(ZbTest::pumpUntil([] { return journalHas("StripView::showAppearancePanel"); }));

   // Chosen again after the timeline has gone: the queued call is dropped.
   menu = timeline->openMenu();
   // The first choice has already left this call in the journal, and without clearing it the check
   // at the end would find the old line.
   Journal::clear();
   menu->choose(0, -1);
   // The order matters: the call is queued while the timeline lives and runs after it has gone, so
   // it must notice this and not touch the deleted object.
   delete timeline;
   Glib::runPendingCalls();
   EXPECT_FALSE(journalHas("StripView::showAppearancePanel"));
}

// Tests the lower limit both when a pane is made and when it is resized. With rows of 20 the limit
// is 200, so a request for 50 by 40 gives 200 by 200.
TEST_F(FixedTimeLinesTest, TheMetadataPanesCannotBeMadeSmallerThanTenRowsEachWay)
{
   const int ten = 10 * UifStd::getRowHeight();
   FixedLogMetadataPanel log{LogMetadataPanel::InitArgs(50, 40, 0, Zb::Ptr<Vob>(), 0)};
   FixedDocumentMetadataPanel document{DocumentMetadataPanel::InitArgs(50, 40, Cookie())};
   // Resized through Glob pointers, as a parent would do it, so the limit has to hold in the call
   // made on the base class.
   for (Glob* pane : std::initializer_list<Glob*>{&log, &document}) {
      SCOPED_TRACE(pane->idstring().c_str());
      EXPECT_EQ(pane->width(), ten);
      EXPECT_EQ(pane->height(), ten);
      pane->resize(1, 1);
      EXPECT_EQ(pane->width(), ten);
      EXPECT_EQ(pane->height(), ten);
      // Above the limit the size asked for is kept, which shows a minimum and not a fixed size.
      pane->resize(ten + 5, ten + 9);
      EXPECT_EQ(pane->height(), ten + 9);
   }
   EXPECT_EQ(log.idstring(), "FixedLogMetadataPanel");
   EXPECT_EQ(document.idstring(), "FixedDocumentMetadataPanel");
}

} // namespace
