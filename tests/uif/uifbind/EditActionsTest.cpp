/*
 * Runs editing commands by name and checks what they did through the journal, the edits and the
 * refresh state. A test makes views, hands them to machines as source and record, calls run and
 * then reads the journal lines. Clearing the journal just before a command keeps the lines of the
 * set-up out of the result. The fixture also registers its own maker for the record viewer, which
 * notes the sequence and time the viewer was asked to open with.
 */
#include "EditingWorld.h"
#include "outside/editing/CelEventPair.h"
#include "outside/editing/EditContent.h"
#include "outside/toolkit/GlobManager.h"
#include "uif/uifbind/EditingActions.h"

#include "support/JournalMatchers.h"

#include <gmock/gmock.h>

using namespace ZbTest;
using testing::Contains;
using testing::StartsWith;

class EditActions : public EditingWorld
{
protected:
   void SetUp() override
   {
      EditingWorld::SetUp();
      GlobManager::registerUiComponentType(
         "RecViewer",
         [this](GlobCreationInfo* info) -> Glob* {
            // Called when a command asks for the viewer. It keeps the two settings and returns
            // null, so no widget is made.
            viewerCookie = info->config.read<LightweightString<char>>("COOKIE").c_str();
            viewerTime = info->config.read<LightweightString<char>>("CURRENT_TIME").c_str();
            return nullptr;
         },
         true);
   }

   // Every segment of the record selected.
   static void selectAll(const Zb::Ptr<Vob>& v)
   {
      // Gathers a pair of track and segment for each segment on the video and audio tracks, then
      // selects them in a single call. That call is made even when there are no segments, with an
      // empty list.
      std::vector<std::pair<IdStamp, IdStamp>> all;
      for (const IdStamp& track : v->getEdit()->content().getChanIds(eChanVideoAndAudio, 15))
         for (CelIterator s(v->getEdit(), track); s.valid(); ++s)
            all.emplace_back(track, s.pair().segmentId());
      v->selectSegments(all);
   }

   // Being static, these keep their values from one test to the next, so a test has to clear them
   // before it runs a command that may open the viewer.
   static inline std::string viewerCookie;
   static inline std::string viewerTime;
};

struct RecordMaking
{
   const char* command;
   // The operation expected in the second apply call. It is compared only in rows with currentTime
   // set.
   int op;
   // True for the commands that go on to apply an operation to the new sequence and open the
   // viewer at the source's time. For the others the viewer must get no time at all.
   bool currentTime;
};

// Shown as its command in test listings.
void PrintTo(const RecordMaking& c, std::ostream* out)
{
   *out << c.command;
}

class RecordMakingRows : public EditActions, public testing::WithParamInterface<RecordMaking>
{};

TEST_P(RecordMakingRows, EditingASourceWithNoRecordMakesTheRecordSequence)
{
   const RecordMaking& c = GetParam();
   Zb::Ptr<Vob> source = view(L"Interview", 2, 4);
   EditModule marks = source->getEditModule();
   marks.markAllAt(NumRange(1, 3), false);
   // The time lies inside the marks 1 to 3 but on neither end, so a viewer opened at a mark would
   // not pass for one opened at the current time.
   marks.setCurrentTime(2.5);
   source->setEditModule(marks, true);
   Vob::setCreateEditsOnDemand(true);
   // The null is the missing record. Together with a source and creation on demand, switched on
   // above, it is what lets a command make the sequence.
   machines(source, nullptr, source);
   viewerCookie.clear();
   viewerTime.clear();
   run(c.command);
   EXPECT_TRUE(source->getEdit()->isImported());
   // The new sequence takes the source's name with " (Copy)" added, and the 2 and 4 given to view
   // for the source come back in the call.
   EXPECT_THAT(Journal::lines(), Contains(StartsWith("createEmptyEdit(Interview (Copy), 2, 4, 0, 0, made)")));
   const Cookie made(viewerCookie.c_str());
   ASSERT_FALSE(made.isNull()) << "the record viewer opens on the new sequence";
   EXPECT_EQ(EditManager::openEdit(made)->content().getLogType(), eLogSequence);
   if (c.currentTime) {
      // The first call copies from the source into the new sequence with operation 2. The second
      // has no source and works on the new sequence alone, with 7 for Remove and 4 for Delete. The
      // order matters, since the second needs the copied material.
      EXPECT_THAT(Journal::lines(), CallsInOrder({"Editor::apply(" + std::string(source->getCookie().asString().c_str()) +
                                                     ", " + made.asString().c_str() + ", 2, 0x0)",
                                                  "Editor::apply(none, " + std::string(made.asString().c_str()) + ", " +
                                                     std::to_string(c.op) + ", 0x0)"}));
      // Compared as a number, so the test does not depend on how many decimals the text has.
      EXPECT_EQ(std::stod(viewerTime), 2.5) << "the viewer opens at the source's time";
   } else {
      EXPECT_TRUE(journalHas("Editor::apply(" + std::string(source->getCookie().asString().c_str()) + ", " +
                             made.asString().c_str() + ", 2, 0x0)"))
         << "the marked part copied with operation 2";
      EXPECT_TRUE(viewerTime.empty());
   }
   // The command has to stop once the new sequence is made. Had it gone on to its usual edit, one
   // of these counts would not be zero.
   EXPECT_EQ(Journal::count("insert_edit") + Journal::count("replace_edit") + Journal::count("cut_edit") +
                Journal::count("move_edit"),
             0u)
      << "no further edit";
}

// The last argument names each case after its command. GoogleTest wants such names to be unique
// and made of letters, digits and underscores, so a command with a space in it could not be added
// as it stands.
INSTANTIATE_TEST_SUITE_P(EditActions, RecordMakingRows,
                         testing::Values(RecordMaking{"Insert", 3, false}, RecordMaking{"Replace", 2, false},
                                         RecordMaking{"Remove", 7, true}, RecordMaking{"Delete", 4, true}),
                         [](const testing::TestParamInfo<RecordMaking>& info) { return std::string(info.param.command); });

TEST_F(EditActions, RecordCreationNeedsOnDemandCreationASourceAndNoRecord)
{
   Zb::Ptr<Vob> source = view(L"Source");
   Zb::Ptr<Vob> record = view(L"Record");
   const struct
   {
      const char* what;
      bool onDemand;
      Zb::Ptr<Vob> source;
      Zb::Ptr<Vob> record;
   } cases[] = {{"off", false, source, nullptr}, {"no source", true, nullptr, nullptr}, {"a record", true, source, record}};
   // Each row fails one condition: creation is off, the source is missing, or a record is already
   // there. In each case the call must return false and make nothing.
   for (const auto& c : cases) {
      Vob::setCreateEditsOnDemand(c.onDemand);
      machines(c.source, c.record, c.source ? c.source : c.record);
      EXPECT_FALSE(autoCreateRecEdit(3)) << c.what;
      EXPECT_EQ(Journal::count("createEmptyEdit"), 0u) << c.what;
   }
}

TEST_F(EditActions, RemoveAndDeleteTakeAudioNodesThenSegmentsButDeleteSelectionSegmentsFirst)
{
   Zb::Ptr<Vob> record = view(L"Record");
   machines(nullptr, record, record);
   // The rows spell out which choice wins. With both nodes and segments selected, Remove and
   // Delete take the nodes but DeleteSelection takes the segments. With neither selected, Remove
   // and Delete fall back to an edit, while DeleteSelection looks at the marks: cut_edit with
   // them, removeSegment without.
   const struct
   {
      const char* command;
      bool nodes;
      bool segments;
      bool marks;
      const char* expected;
   } cases[] = {
      {"Remove", true, true, false, "Vob::deleteSelectedAudioNodes"},
      {"Remove", false, true, false, "Vob::deleteSelectedSegments(false, 7)"},
      {"Remove", false, false, false, "move_edit"},
      {"Delete", true, true, false, "Vob::deleteSelectedAudioNodes"},
      {"Delete", false, true, false, "Vob::deleteSelectedSegments(true, 7)"},
      {"Delete", false, false, false, "cut_edit"},
      {"DeleteSelection", true, true, true, "Vob::deleteSelectedSegments(false, 7)"},
      {"DeleteSelection", true, false, true, "Vob::deleteSelectedAudioNodes"},
      {"DeleteSelection", false, false, true, "cut_edit"},
      {"DeleteSelection", false, false, false, "removeSegment"},
   };
   for (const auto& c : cases) {
      // One record serves all the rows, so nodes, segments and marks are each set or cleared every
      // time. Otherwise a selection left from one row would decide the next.
      record->setAudioNodesSelected(c.nodes);
      if (c.segments)
         selectAll(record);
      else
         record->clearSelectedSegments();
      EditModule m = record->getEditModule();
      m.markAllAt(c.marks ? NumRange(1, 2) : NumRange(), false);
      record->setEditModule(m, true);
      Journal::clear();
      run(c.command);
      const std::vector<std::string> lines = Journal::lines();
      // One line means that the command took one path and did not go on to the next choice after
      // the first had matched.
      ASSERT_EQ(lines.size(), 1u) << c.command << " " << c.expected;
      EXPECT_THAT(lines[0], StartsWith(c.expected)) << c.command;
   }
}

TEST_F(EditActions, SegmentStatusChangesWhatDiffersInOneBackedUpStep)
{
   Zb::Ptr<Vob> record = view(L"Record", 1, 0);
   // The cut at 5 splits the track into two segments, at indexes 0 and 1.
   record->getEdit()->content().addCut(5);
   machines(nullptr, record, record);
   const IdStamp track = record->getEdit()->content().getId(0);
   const std::vector<EditContent::Segment> segments = record->getEdit()->content().getSegments(0);
   // The second segment starts inactive and the first active, so the toggle has to change them in
   // opposite directions.
   CelEventPair(record->getEdit(), track, segments[1].id).setActive(false);
   record->selectSegments({{track, segments[0].id}, {track, segments[1].id}});
   // Reads the segments afresh on each call. The vector above is a copy and still shows the state
   // from before the commands.
   auto active = [&](size_t i) { return record->getEdit()->content().getSegments(0)[i].active; };

   run("toggleActivateSelectedSegments");
   EXPECT_FALSE(active(0));
   EXPECT_TRUE(active(1));
   EXPECT_EQ(record->getBackupCount(), 1) << "one backup for the whole change";
   EXPECT_TRUE(journalHas("Vob::setChangeDescription(1, 0, 0, 0)"));

   run("deactivateSelectedSegments");
   EXPECT_FALSE(active(0) || active(1));
   Journal::clear();
   run("deactivateSelectedSegments");
   // The toggle made the first backup and the first deactivation the second. The repeated
   // deactivation must leave the count at 2.
   EXPECT_EQ(record->getBackupCount(), 2) << "nothing to change: no backup";
   EXPECT_EQ(Journal::count("Vob::setChangeDescription"), 0u);

   record->clearSelectedSegments();
   run("activateAllSegments");
   EXPECT_TRUE(active(0) && active(1));
   EXPECT_TRUE(journalHas("Vob::selectSegments(2)")) << "the activated segments become the selection";
   Journal::clear();
   run("activateAllSegments");
   EXPECT_EQ(Journal::count("Vob::selectSegments"), 0u) << "none inactive: selection and edit unchanged";
}

TEST_F(EditActions, MacroBracketsSwitchRefreshAtTheOutermostOnly)
{
   // The test compares with the state it finds here, so it holds whether refresh was on or off to
   // begin with.
   const bool refreshWasOn = refresh_is_on();
   run("MacroStart");
   run("MacroStart");
   EXPECT_FALSE(refresh_is_on());
   run("MacroEnd");
   EXPECT_FALSE(refresh_is_on());
   run("MacroEnd");
   EXPECT_EQ(refresh_is_on(), refreshWasOn);
   // Four commands give only two lines: the inner start and end change the depth between 1 and 2
   // and switch nothing.
   EXPECT_EQ(Journal::lines(),
             (std::vector<std::string>{"EditView::setStillsEnabled(false)", "EditView::setStillsEnabled(true)"}));

   Journal::clear();
   // The depth goes from 0 to -1, and the next start brings it back to 0. Only a step between 0
   // and 1 switches anything, so neither command writes a line or touches the refresh.
   run("MacroEnd");
   EXPECT_EQ(macroDepth(), -1) << "an unbalanced end";
   run("MacroStart");
   EXPECT_EQ(macroDepth(), 0);
   EXPECT_TRUE(Journal::lines().empty()) << "neither switched anything";
   EXPECT_EQ(refresh_is_on(), refreshWasOn);
}

TEST_F(EditActions, FadesGoOnBothSidesOfTheCutOfTheSelectedAudioTrack)
{
   Zb::Ptr<Vob> record = view(L"Record", 1, 2);
   machines(nullptr, record, record);
   record->setCurrentTime(2);
   run("Add UTR audio fades");
   // The length is 5 * 25 * 4 = 500. The backup has to come before the first change and
   // addModification after the last, with the fade types set before the lengths.
   EXPECT_THAT(Journal::lines(),
               CallsInOrder({"EasyBackup", "AudCel::setFadeType(0, 2)", "AudCel::setFadeType(10, 2)",
                             "AudCel::setFadeLength(0, 500)", "AudCel::setFadeLength(10, 500)", "Edit::addModification"}))
      << "5 seconds at 25 frames, in quarter frames";
   record->setSelected(0xFFFF, false);
   // With the other tracks deselected first, track 0 is alone in the selection. The command must
   // then write nothing, not even the EasyBackup line.
   record->setSelected(0, true); // the video track only
   Journal::clear();
   run("Add UTR audio fades");
   EXPECT_TRUE(Journal::lines().empty()) << "no audio track selected";
}
