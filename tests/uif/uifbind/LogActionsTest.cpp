/*
 * Runs the editing commands by name and checks what they leave behind: journal lines, edit state,
 * preferences, open panels and files on disk. Tests on the fixture make views, hand them to
 * machines() as source, record and focus, which also clears the journal, then call run() and look
 * at the result. Closing a dialogue or panel is queued work, so the helpers at the top have to run
 * before such a result is checked. Tests that count registered commands use a fresh process,
 * because the command map lasts as long as the process. The last test makes edits in one run and
 * reads them back in the next.
 */
#include "EditingWorld.h"
#include "OS/iHeap.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CelEventPair.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditContent.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/YesNoDialogue.h"
#include "outside/utility/KeybindingManager.h"
#include "uif/shell/automation/WidgetElementFactory.h"
#include "uif/uifbind/EditingActions.h"
#include "uif/uifbind/NudgePanel.h"
#include "project/layouts/FixedLayoutProjectView.h"

#include "support/Files.h"
#include "support/FreshProcess.h"
#include "support/JournalMatchers.h"
#include "support/OnExit.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

using namespace ZbTest;
using testing::Contains;
using testing::Not;
using testing::StartsWith;

namespace {

// Runs the queued user-interface calls, and those they queue in turn.
void runQueuedCalls()
{
   // A call queued during one pass may have to wait for the next, so several passes follow such a
   // chain. The fixed number also ends the loop if a call keeps queueing itself.
   for (int i = 0; i < 4; ++i)
      Glib::runPendingCalls();
}

// Empties the event queue as the main loop would, then runs the calls that the handlers queued.
// Use it after pressing a button through automation.
void dispatchQueuedEvents()
{
   // Events posted by a handler are taken in the same loop, which ends when event_receive gives
   // null.
   while (Event* event = event_receive()) {
      Glob::dispatch(event);
      // The event is freed only after dispatch, since the handlers still read it.
      event_free(event);
   }
   runQueuedCalls();
}

// The trailing slash lets callers append a file name directly. HOME has to be set, as a
// std::string cannot be built from a null pointer.
std::string pictures()
{
   return std::string(getenv("HOME")) + "/Pictures/";
}

} // namespace

// Adds nothing to the set-up and tear-down; it gives these tests a suite name and is the base of
// the parameterised rows below.
class LogActions : public EditingWorld
{};

// Registers the track commands under four channel limits and looks each name up. The families stop
// at 8 video and 16 audio sets, so limits of 9 and 17 give the same commands as 8 and 16.
TEST(TrackCommandFamilies, FollowTheChannelCountsOfTheEditType)
{
   const struct
   {
      int video;
      int audio;
      int videoSets; // V and FX commands made
      int audioSets;
   } cases[] = {{0, 0, 0, 0}, {1, 2, 1, 2}, {8, 16, 8, 16}, {9, 17, 8, 16}};
   for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.video) + "/" + std::to_string(c.audio));
      // The checks for absent names need a command map that nothing has filled yet; commands
      // registered earlier in the process would still be found.
      inFreshProcess([&] {
         // The limits come before the registration, which decides from them how many commands to
         // make.
         Vob::setMaxNumChans(eChanVideo, c.video);
         Vob::setMaxNumChans(eChanAudio, c.audio);
         registerTrackCommands();
         CommandMap* map = CommandMap::instance();
         // Runs to 9, one past the cap, so that V9 is seen to be absent even when nine video
         // channels are allowed.
         for (int i = 1; i <= 9; ++i) {
            const std::string n = std::to_string(i);
            for (const char* name : {"Toggle V", "Enable only V", "Enable all except V", "Toggle FX"})
               EXPECT_EQ(map->exists((name + n).c_str()), i <= c.videoSets) << name << n;
         }
         for (int i = 1; i <= 17; ++i) {
            const std::string n = std::to_string(i);
            for (const char* name : {"Toggle A", "Enable only A", "Enable all except A", "Toggle Mute A", "Toggle Solo A"})
               EXPECT_EQ(map->exists((name + n).c_str()), i <= c.audioSets) << name << n;
         }
         // With fewer than two video sets the key must stay unbound rather than pass to another
         // command, so the row with one video channel expects an empty name.
         EXPECT_EQ(std::string(KeybindingManager::instance()->findCommandBoundToKey(0, '2', 0).c_str()),
                   c.videoSets >= 2 ? "Toggle V2" : "")
            << "the digit 2 belongs to Toggle V2 only";
         CommandMapRec rec;
         // Only the rows with 16 audio sets get in here; with two audio channels there is no
         // Toggle A8.
         if (map->findCommand("Toggle A8", rec)) {
            // The audio digits carry on after the two video ones: with A1 on 3, as checked below,
            // A7 falls on 9 and A8 on 0.
            EXPECT_EQ(rec.defaultKeys_[0].key_.key_, uint32_t('0'));
            EXPECT_EQ(rec.presentation_.group_.getResId(), 13991);
            map->findCommand("Toggle A9", rec);
            EXPECT_EQ(rec.defaultKeys_[0].flag_, 1) << "no key from the ninth";
            map->findCommand("Toggle Mute A1", rec);
            EXPECT_EQ(rec.function_.data_, 0u) << "mute takes the 0-based index";
            EXPECT_EQ(rec.presentation_.group_.getResId(), 10054);
            map->findCommand("Toggle A1", rec);
            EXPECT_EQ(rec.function_.data_, 1u) << "a toggle the 1-based number";
            EXPECT_EQ(rec.defaultKeys_[0].key_.key_, uint32_t('3'));
         }
      });
   }
}

TEST(PlaySpeedAndLiveCutFamilies, AreNamedFromTheResourceTextAndTheMulticamPreference)
{
   inFreshProcess([] {
      // The text has to be there before the commands are registered, because their names are built
      // from it.
      addResourceString(11665, L"Play speed");
      prefs().setPreference("Behaviour : Multicam", false);
      registerPlaySpeedCommands();
      registerLiveCutCommands();
      std::vector<CommandMapRec> all;
      std::vector<std::string> names;
      // The index checks below rely on getCommands giving the speeds in a fixed order.
      for (const CommandMapRec& rec : CommandMap::instance()->getCommands()) {
         const std::string name = rec.name_.c_str();
         // rfind with position 0 compares only the start of the name, so a name that has the text
         // further on is not taken.
         if (name.rfind("Play speed", 0) == 0 || name.rfind("Live cut", 0) == 0) {
            all.push_back(rec);
            names.push_back(name);
         }
      }
      ASSERT_EQ(names.size(), 36u) << "no live-cut command with multicam off";
      EXPECT_EQ(names[0], "Play speed (10%)");
      EXPECT_EQ(names[3], "Play speed (-200%)");
      EXPECT_EQ(names[35], "Play speed (-1000%)");
      // The cast reads the stored data as signed, so that the reverse speed compares as -200.
      EXPECT_EQ(int64_t(all[3].function_.data_), -200);
      prefs().removePreference("Behaviour : Multicam");
   });
}

// One row: the state of the edit and the permission before the command, and what should be seen
// after it.
struct LogMaking
{
   const char* row;
   const char* command;
   eLogType viewType;
   // Marks from 1 to 3 when set.
   bool marked;
   // Cues are placed at 1, 2 and so on, so a single cue bounds no range and two bound one.
   int cues;
   bool allowed;
   const char* expected; // "" for nothing made
};

// Shown as its row's name in test listings.
void PrintTo(const LogMaking& c, std::ostream* out)
{
   *out << c.row;
}

// WithParamInterface adds the row to a fixture that already derives from testing::Test, which
// TEST_P needs.
class LogMakingRows : public LogActions, public testing::WithParamInterface<LogMaking>
{};

TEST_P(LogMakingRows, MakingALogNeedsASuitableTypePermissionAndMarksOrCues)
{
   const LogMaking& c = GetParam();
   Zb::Ptr<Vob> v = view(L"Take");
   v->getEdit()->content().setLogType(c.viewType);
   if (c.marked) {
      // The marks are set on a local module and reach the view only when it is handed back with
      // setEditModule.
      EditModule m = v->getEditModule();
      m.markAllAt(NumRange(1, 3), false);
      v->setEditModule(m, true);
   }
   for (int i = 0; i < c.cues; ++i)
      v->getEdit()->content().addCue(1 + i);
   // The answer is set before the command runs; the tear-down removes it again, so it does not
   // leak into the next row.
   setPermission("create", c.allowed);
   machines(v, v, v);
   run(c.command);
   const bool dialogue = findGlob("YesNoDialogue") != nullptr;
   // The expected text picks the check: the dialogue by its name, otherwise a call in the journal,
   // and an empty text means that neither a copy nor a dialogue came.
   if (std::string(c.expected) == "YesNoDialogue")
      EXPECT_TRUE(dialogue);
   else if (*c.expected)
      EXPECT_TRUE(journalHas(std::string(c.expected) + "(" + v->getCookie().asString().c_str() + ", " +
                             (std::string(c.command) == "makeSync" ? "4" : "16") + ", " +
                             (std::string(c.command) == "makeSync" ? " (sync " : " (subclip ")) ||
                  Journal::count(c.expected) == 1);
   else
      EXPECT_TRUE(Journal::count("edcopy_general_copy_range") == 0 && !dialogue);
}

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
   LogActions, LogMakingRows,
   testing::Values(LogMaking{"SubclipOfAMarkedClip", "makeSubClip", eLogClip, true, 0, true, "edcopy_general_copy_range"},
                   LogMaking{"NoSubclipOfASequence", "makeSubClip", eLogSequence, true, 0, true, ""},
                   LogMaking{"NoSubclipWithoutPermission", "makeSubClip", eLogClip, true, 0, false, ""},
                   LogMaking{"NoSubclipOfOneCueUnmarked", "makeSubClip", eLogClip, false, 1, true, ""},
                   LogMaking{"SubclipsFromCuesAsked", "makeSubClip", eLogClip, false, 2, true, "YesNoDialogue"},
                   LogMaking{"SyncOfAMarkedSequence", "makeSync", eLogSequence, true, 0, true, "edcopy_general_copy_range"},
                   LogMaking{"NoSyncOfAClip", "makeSync", eLogClip, true, 0, true, ""},
                   LogMaking{"SyncNeedsNoPermission", "makeSync", eLogSequence, true, 0, false, "edcopy_general_copy_range"}),
   [](const testing::TestParamInfo<LogMaking>& info) { return std::string(info.param.row); });

// Goes through both ways of making subclips on one clip: first from marks, twice, to see that the
// import is recorded once, then from cues by pressing Yes in the dialogue.
TEST_F(LogActions, TheFirstSubclipFlagsItsClipImportedAndConfirmingTheDialogueMakesSubclipsFromCues)
{
   Zb::Ptr<Vob> clip = view(L"Take");
   EditModule m = clip->getEditModule();
   m.markAllAt(NumRange(1, 3), false);
   clip->setEditModule(m, true);
   machines(clip, nullptr, clip);
   int actions = 0;
   // The guard is kept for the whole test. It is declared after the counter and therefore
   // destroyed before it, and the lambda refers to that counter.
   auto guard = GlobManager::instance()->addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new LambdaCallback([&](const NotifyMsg&) { ++actions; })),
      GlobManager::uiActionType());
   run("makeSubClip");
   EXPECT_TRUE(clip->getEdit()->isImported());
   EXPECT_EQ(actions, 1);
   EXPECT_THAT(Journal::lines(), Contains(StartsWith("revealLogInBinView(")));
   // The clip is flagged as imported by now, so this run must leave the counter at 1.
   run("makeSubClip");
   EXPECT_EQ(actions, 1) << "a second subclip records nothing";

   // A new module without marks replaces the marked one; with marks still set the command would
   // copy the marked range and never ask about the cues.
   clip->setEditModule(EditModule(clip->getEdit()), true);
   // Three cues bound two spans, 1 to 4 and 4 to 6, hence the two subclips expected at the end.
   for (double t : {1.0, 4.0, 6.0})
      clip->getEdit()->content().addCue(t);
   run("makeSubClip");
   auto* dialogue = dynamic_cast<YesNoDialogue*>(findGlob("YesNoDialogue"));
   ASSERT_NE(dialogue, nullptr);
   EXPECT_EQ(narrow(dialogue->getText().getString()), "Make subclips from the cue points?");
   // Drops the lines of the two marked subclips, so that what follows comes from the dialogue
   // alone.
   Journal::clear();
   // The wrapper has to stay in a named pointer, because the cast below gives a raw pointer into
   // it.
   const Zb::Ptr<iUIAutomation::iWidget> yes = WidgetWrapperFactory::instance()->makeWrapper(dialogue->yesButton());
   dynamic_cast<iUIAutomation::iInvoke*>(yes.get())->invoke();
   // The press takes effect through the queues; until they are emptied the dialogue is still open.
   dispatchQueuedEvents();
   EXPECT_EQ(findGlob("YesNoDialogue"), nullptr) << "the dialogue closes";
   EXPECT_THAT(Journal::lines(),
               CallsInOrder({"makeLogsUsingCuePoints(16, " + std::string(clip->getCookie().asString().c_str()) + ")",
                             "revealLogsInBinView"}));
   const std::vector<std::string> lines = Journal::lines();
   const auto reveal =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("revealLogsInBinView", 0) == 0; });
   ASSERT_NE(reveal, lines.end());
   // The name of the call contains no capital E, so the letters counted come from its arguments,
   // one for each subclip.
   EXPECT_EQ(std::count(reveal->begin(), reveal->end(), 'E'), 2) << "two subclips from three cues: " << *reveal;
}

// Refuses creation, runs both commands and then shows from the journal that the permissions
// manager was never asked.
TEST_F(LogActions, SequenceCopiesAndCopiedSectionsAreMadeWithoutAskingThePermissionsManager)
{
   Zb::Ptr<Vob> v = view(L"Cut");
   machines(nullptr, v, v);
   // Nothing here holds the viewer; the tear-down deletes the widgets on the root canvas. The
   // section copy is expected to reach it as popOutCopy.
   new EditGlob(v);
   setPermission("create", false);
   Journal::clear();
   run("MakeSequenceCopy");
   EXPECT_THAT(Journal::lines(), Contains(StartsWith("revealLogInBinView")));
   run("copyMarkedSection");
   EXPECT_THAT(Journal::lines(), Contains(StartsWith("EditGlob::popOutCopy(2, false, true)")));
   // Unmarked material was popped out a moment ago; once flagged as original the same command asks
   // for marks instead.
   v->getEdit()->content().setOriginalMaterial(1);
   run("copyMarkedSection");
   EXPECT_TRUE(journalHas("makeMessage(Set marks first.)")) << "original material without marks";
   // The journal has not been cleared since before the first command, so this covers all three
   // runs.
   EXPECT_THAT(Journal::lines(), Not(Contains(StartsWith("TestPermissions::canCreate")))) << "neither asks";
}

TEST_F(LogActions, TheMemoryReportShowsEachReclaimableBeforeAndAfterItGaveMemoryBack)
{
   // Reports its usage: "full" until it is purged, "empty" afterwards.
   class Cache : public iReclaimable
   {
   public:
      // Only notes that it was called, which changes the next usage line from full to empty.
      void purge() override { purged = true; }
      void limitUsage() override {}
      void reportUsage() override { std::printf("cache %s\n", purged ? "empty" : "full"); }
      bool purged = false;
   };
   Cache cache;
   // The heap is given the address of a local object, so it must be deregistered before this test
   // returns.
   OS()->heap()->registerReclaimable(&cache);
   // The cache reports with printf, so its lines can be placed among those of the report only by
   // capturing standard output.
   testing::internal::CaptureStdout();
   run("DumpReclaimables");
   // Pushes buffered text out before the capture is read; otherwise the last lines could be
   // missing.
   std::fflush(stdout);
   const std::string out = testing::internal::GetCapturedStdout();
   // Done ahead of the assertions, since a failing ASSERT returns at once and would leave the heap
   // pointing at a dead object.
   OS()->heap()->deRegisterReclaimable(&cache);
   const std::vector<std::string> order = {"Memory Report before", "cache full", "Memory Report after", "cache empty",
                                           "-----------------------------------\n"};
   size_t at = 0;
   for (const std::string& part : order) {
      // Each search starts where the last part was found, so the parts must come in this order: a
      // purge that ran before the first report would fail here.
      at = out.find(part, at);
      ASSERT_NE(at, std::string::npos) << part << " in order in: " << out;
   }
   EXPECT_TRUE(journalHas("makeMessage(The memory report is in the log.)"));
}

TEST_F(LogActions, NewSequenceChannelCountsAboveTwoFiftyFiveStayAtTwoFiftyFive)
{
   // Runs on every way out of the test, so a failure does not leave the preference to later tests.
   const ZbTest::OnExit forget([] { prefs().removePreference("New edit video channels"); });
   // Pairs of the count asked for and the count made: 300 comes down to 255 and -1 up to 0.
   for (const auto& [asked, made] : std::vector<std::pair<int, int>>{{2, 2}, {255, 255}, {300, 255}, {-1, 0}}) {
      prefs().setPreference("New edit video channels", asked);
      Journal::clear();
      run("NewSequenceCurrentSettings");
      // The count is matched together with the arguments after it; for 300 the text sought begins
      // with ", 255, 2,". That keeps the video count from being confused with another number in
      // the line.
      EXPECT_THAT(Journal::lines(), Contains(testing::HasSubstr(", " + std::to_string(made) + ", 2, 1800, 0,"))) << asked;
   }
}

TEST_F(LogActions, TheClipboardTakesTheMarksOrTheRestOfTheSegmentAndPastesStopPlay)
{
   Zb::Ptr<Vob> v = view(L"Cut");
   // Splits the ten-second edit into segments of 0 to 4 and 4 to 10.
   v->getEdit()->content().addCut(4);
   machines(nullptr, v, v);
   // Time 6 lies in the second segment. No marks are set, so the cut below takes 6 to 10, which is
   // 4 seconds.
   v->setCurrentTime(6);
   run("CopyToClipboard");
   EXPECT_THAT(Journal::lines(), Contains(StartsWith("Editor::apply(" + std::string(v->getCookie().asString().c_str()) + ", " +
                                                     get_clipboard_cookie(false).asString().c_str() + ", 3, 0x4)")));
   Journal::clear();
   run("CutToClipboard");
   EXPECT_TRUE(journalHas("Vob::performEdit(none, 6, 10, 4, 0x847, true)")) << "from the time to the segment's end";

   Zb::Ptr<Vob> clipboard(new Vob(EditManager::openEdit(get_clipboard_cookie(false))));
   // The focus is given as a raw pointer, so this view has to live at least until the focus moves
   // back to v.
   set_console_focus(clipboard.get());
   Journal::clear();
   run("CopyToClipboard");
   EXPECT_EQ(Journal::count("Editor::apply"), 0u) << "the clipboard is not copied onto itself";

   set_console_focus(v.get());
   // Set playing so that the paste has something to stop; the stop has to come before the edit is
   // applied.
   v->setPlaying(true);
   Journal::clear();
   run("InsertClipboard");
   EXPECT_THAT(Journal::lines(), CallsInOrder({"UifPlayManager::stopPlay(false)", "Editor::apply", "Vob::setChangeDescription"}));
}

TEST_F(LogActions, MuteAndSoloFollowTheFirstChannelOfAGroup)
{
   Zb::Ptr<Vob> v = view(L"Mix", 1, 3);
   // Gives the channel numbers of the audio tracks, which groupChans takes, whereas the mute and
   // solo calls below use audio indices from 0.
   const std::vector<int32_t> audio = v->getEdit()->content().getChans(eChanAudio, 15);
   v->getEdit()->content().groupChans({audio[0], audio[1]}); // a stereo pair
   machines(nullptr, nullptr, v);
   EditContent& mix = v->getEdit()->content();
   // Both channels start in solo, so the checks can show that muting takes the whole pair out of
   // it.
   mix.setSolo(0, true);
   mix.setSolo(1, true);
   run("Toggle Mute A1");
   EXPECT_TRUE(mix.getMute(0) && mix.getMute(1)) << "the whole pair";
   EXPECT_FALSE(mix.getSolo(0) || mix.getSolo(1)) << "and out of solo";
   EXPECT_FALSE(mix.getMute(2));
   run("Toggle Mute A1");
   EXPECT_FALSE(mix.getMute(0) || mix.getMute(1));
   // The command counts from 1 and the edit from 0, so A3 is index 2, the channel outside the
   // pair.
   run("Toggle Solo A3");
   EXPECT_TRUE(mix.getSolo(2));
   EXPECT_FALSE(mix.getSolo(0));
}

// Channels number the video tracks first: with two of each, V1 and V2 are 0 and 1, A1 and A2 are 2
// and 3.
TEST_F(LogActions, TrackTogglesOutsideTheTracksDoNothing)
{
   Zb::Ptr<Vob> v = view(L"Cut", 2, 2);
   machines(nullptr, nullptr, v);
   const struct
   {
      const char* command;
      int channel;
      // The tracks of a new view are selected, so the first toggle turns V2 off and the second
      // turns it on again.
      bool selectedAfter;
   } cases[] = {{"Toggle V2", 1, false}, {"Toggle V2", 1, true}, {"Toggle A1", 2, false}};
   for (const auto& c : cases) {
      run(c.command);
      EXPECT_EQ(v->getSelected(c.channel), c.selectedAfter) << c.command;
   }
   Journal::clear();
   run("Toggle V3");
   // Called directly, because the registered toggles count from 1 and none of them carries track
   // 0.
   toggleVideoTrack(Cmd::Context(Cmd::eSingleCall, nullptr, 0));
   EXPECT_EQ(Journal::count("Vob::setSelected"), 0u) << "no third track, no track 0";
   run("Enable only A2");
   EXPECT_EQ(v->firstSelectedChannel(eChanAny, 15), 3);
   run("Enable all except A2");
   EXPECT_FALSE(v->getSelected(3));
   EXPECT_TRUE(v->getSelected(0) && v->getSelected(2));
   run("EnableNoTracks");
   run("ToggleSelectAll");
   // 0x8000 is what firstSelectedChannel gives when no channel is selected, so any other value
   // means that some are.
   EXPECT_NE(v->firstSelectedChannel(eChanAny, 15), 0x8000) << "none selected: all";
   run("ToggleSelectAll");
   EXPECT_EQ(v->firstSelectedChannel(eChanAny, 15), 0x8000) << "some selected: none";
}

// Opens the panel with a command, types into it through automation and follows the time of the
// view. The rows build on each other, as neither the time nor the stored size is reset between
// them.
TEST_F(LogActions, TheNudgePanelAsksForFramesThroughUIAutomation)
{
   // The panel stores the size it was given.
   const ZbTest::OnExit forget([] { prefs().removePreference("Nudge : Size"); });
   Zb::Ptr<Vob> v = view(L"Clip");
   machines(nullptr, nullptr, v);
   // Starts away from zero, leaving room to nudge backwards.
   v->setCurrentTime(5);
   run("QueryNudgeForwards");
   ASSERT_NE(NudgePanel::openPanel(), nullptr);
   run("QueryNudgeBackwards");
   EXPECT_EQ(NudgePanel::openPanel(), nullptr) << "the key again closes it";

   // At 25 frames a second, 12 frames are 0.48 s: the rows go from 5 to 5.48, back to 5, and to
   // 5.48 again. The last two entries give no usable number, so time and stored size stay as they
   // were.
   const struct
   {
      const char* command;
      const char* typed;
      double time;
      int offered;
   } cases[] = {
      {"QueryNudgeForwards", "12", 5 + 12 / 25.0, 12},
      {"QueryNudgeBackwards", "12", 5, 12},
      {"QueryNudgeForwards", "1x2", 5 + 12 / 25.0, 12},          // only digits are taken
      {"QueryNudgeBackwards", "99999999999", 5 + 12 / 25.0, 12}, // beyond 32 bits: only closes
      {"QueryNudgeBackwards", "", 5 + 12 / 25.0, 12},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.command) + " " + c.typed);
      run(c.command);
      NudgePanel* panel = NudgePanel::openPanel();
      ASSERT_NE(panel, nullptr);
      const Zb::Ptr<iUIAutomation::iWidget> box = WidgetWrapperFactory::instance()->makeWrapper(panel->textBox());
      ASSERT_EQ(box->getRole(), iUIAutomation::eEditableText);
      auto* value = dynamic_cast<iUIAutomation::iValue*>(box.get());
      // The box offers the last size used. Before the first row nothing is stored, the preference
      // reads 0, and the box must be empty instead of showing 0.
      EXPECT_EQ(narrow(value->getValue()),
                prefs().getPreference("Nudge : Size", 0) ? std::to_string(prefs().getPreference("Nudge : Size", 0)) : "");
      value->setValue(wide(c.typed)); // types the text and Return
      // The panel closes in a queued call, so it is looked for only after these have run.
      runQueuedCalls();
      EXPECT_EQ(NudgePanel::openPanel(), nullptr) << "the panel closes";
      EXPECT_NEAR(v->getCurrentTime(), c.time, 1e-9);
      EXPECT_EQ(prefs().getPreference("Nudge : Size", 0), c.offered);
   }
   run("QueryNudgeForwards");
   WidgetWrapperFactory::instance()->makeWrapper(NudgePanel::openPanel()->textBox());
   const Zb::Ptr<iUIAutomation::iWidget> button =
      WidgetWrapperFactory::instance()->makeWrapper(NudgePanel::openPanel()->doItButton());
   // Nothing is typed this time, so the button acts on the offered 12 frames and moves the time
   // from 5.48 to 5.96.
   dynamic_cast<iUIAutomation::iInvoke*>(button.get())->invoke();
   dispatchQueuedEvents();
   EXPECT_EQ(NudgePanel::openPanel(), nullptr) << "the button does it too";
   EXPECT_NEAR(v->getCurrentTime(), 5 + 24 / 25.0, 1e-9) << "the offered 12 frames";
}

TEST_F(LogActions, SaveCurrentFrameWritesAPngNamedAfterTheEdit)
{
   // Slash, tab, colon and question mark each become an underscore, while dots and spaces stay.
   // Thus ../up turns into the plain file name .._up.png and remains inside the folder. Names that
   // are empty or only one or two dots give no file.
   const struct
   {
      const wchar_t* name;
      const char* file; // "" for none written
   } cases[] = {
      {L"Scene 1", "Scene 1.png"},
      {L"a/b", "a_b.png"},
      {L"../up", ".._up.png"},
      {L"tab\there", "tab_here.png"},
      {L"Q: why?", "Q_ why_.png"},
      {L"..", ""},
      {L".", ""},
      {L"", ""},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      // Emptied for every row, so the listing below holds only what this row wrote.
      std::filesystem::remove_all(pictures());
      std::filesystem::create_directories(pictures());
      Zb::Ptr<Vob> v = view(c.name);
      machines(nullptr, v, v);
      run("SaveCurrentFrame");
      std::vector<std::string> files;
      for (const auto& entry : std::filesystem::directory_iterator(pictures()))
         files.push_back(entry.path().filename().string());
      if (*c.file) {
         EXPECT_EQ(files, std::vector<std::string>{c.file});
         // Loading the file back shows that it holds a readable image and not just the right name.
         Zb::Ptr<iHostImage> image = OS()->imageManager()->loadImage(wide(pictures() + c.file));
         ASSERT_TRUE(image) << "a real picture";
         EXPECT_EQ(image->getSize().x, 64);
      } else {
         EXPECT_TRUE(files.empty());
         // A name that gives no file is passed over quietly and must not be reported as a failed
         // write.
         EXPECT_EQ(Journal::count("Warn::fileWriteFailure"), 0u);
      }
   }
}

TEST_F(LogActions, AFrameThatCannotBeWrittenIsReported)
{
   std::filesystem::remove_all(pictures());
   std::filesystem::create_directories(pictures());
   std::filesystem::create_directories(pictures() + "Busy.png"); // a folder in the way
   Zb::Ptr<Vob> v = view(L"Busy");
   machines(nullptr, v, v);
   run("SaveFocusImage");
   // The warning is matched with its full path, which shows that the failure concerns the file
   // named after this edit.
   EXPECT_THAT(Journal::lines(), Contains(StartsWith("Warn::fileWriteFailure(" + pictures() + "Busy.png")));
}

TEST_F(LogActions, TheFocusedEditIsWrittenAndOpenedOnlyWhenThereIsOne)
{
   // No machine or focus has been set yet, so the command can only answer with its message.
   run("ED2 for focus");
   EXPECT_TRUE(journalHas("makeMessage(No focus)"));
   Zb::Ptr<Vob> v = view(L"Cut");
   machines(nullptr, nullptr, v);
   // The file is named after the cookie of the edit, not after its name.
   const std::string path = std::string(getenv("HOME")) + "/Documents/" + v->getCookie().asString().c_str() + ".ed2";
   run("ED2 for focus");
   EXPECT_TRUE(std::filesystem::exists(path));
   std::filesystem::remove(path);
   std::filesystem::create_directories(path); // cannot be written now
   Journal::clear();
   run("ED2 for focus");
   EXPECT_THAT(Journal::lines(), Contains(StartsWith("Warn::fileWriteFailure")));
}

namespace {

// The edit files of a folder, by name.
std::set<std::string> editFiles(const std::string& folder)
{
   // Names are kept without the extension, since they serve as cookie texts when the edits are
   // opened. A set makes two listings easy to compare.
   std::set<std::string> files;
   for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".edit")
         files.insert(entry.path().stem().string());
   return files;
}

// What the next run of the program is to find of an edit made in this one.
struct MadeEdit
{
   // The key to the manifest; it has to match the text given to step() exactly.
   const char* what;
   eLogType kind;
   int32_t video;
   int32_t audio;
};

// The track counts follow from how each edit is made: 3 and 6 come from the preferences, 2 and 4
// from the interview, 1 and 2 from the cut.
const MadeEdit kMadeEdits[] = {
   {"initial sequence", eLogSequence, 1, 4},
   {"new sequence of several tracks", eLogSequence, 3, 6},
   {"record sequence with a segment", eLogSequence, 2, 4},
   {"subclip", eLogSubclip, 2, 4},
   {"sync log", eLogType(4), 1, 2},
   {"sequence from a clip", eLogSequence, 2, 4},
};

} // namespace

// Every kind of edit the program makes is, in the next run of the program, what it was made
// as: its kind, name and tracks come back from its file, and the project's initial sequence is
// found again rather than made anew.
TEST_F(LogActions, EveryKindOfEditMadeReadsBackAsMadeInTheNextRun)
{
   const LightweightString<wchar_t> before = Zb::CurrentProject::getFolder();
   // The project folder outlasts this test, so the earlier one is put back on every way out.
   const OnExit restore([&] { (void)Zb::CurrentProject::setFolder(before); });
   const OnExit forget([] {
      prefs().removePreference("New edit video channels");
      prefs().removePreference("New edit audio channels");
   });
   // The first function makes the edits and returns their folder; the second gets only that text.
   // Whatever else the check needs has to be read from the folder.
   madeHereCheckedFresh(
      [&] {
         const std::string folder = std::string(getenv("HOME")) + "/Edits of every kind/";
         // Starts empty, so that edits left by an earlier run are neither counted nor found as the
         // initial sequence.
         std::filesystem::remove_all(folder);
         std::filesystem::create_directories(folder);
         EXPECT_TRUE(Zb::CurrentProject::setFolder(wide(folder)));
         // Each step makes one edit; its file is the one that was not there before.
         std::string manifest;
         // Compares the folder before and after the action. Exactly one new file is required,
         // because with none or several it would be unclear which edit to record; such a step is
         // left out of the manifest, and the check then misses it.
         const auto step = [&](const char* what, const std::function<void()>& make) {
            const std::set<std::string> had = editFiles(folder);
            make();
            std::vector<std::string> added;
            for (const std::string& file : editFiles(folder))
               if (!had.count(file))
                  added.push_back(file);
            EXPECT_EQ(added.size(), 1u) << what;
            if (added.size() != 1)
               return;
            const EditPtr made = EditManager::openEdit(Cookie(added[0].c_str()));
            EXPECT_TRUE(made) << what;
            if (made)
               manifest += std::string(what) + "\t" + added[0] + "\t" + narrow(made->getName()) + "\n";
         };
         step("initial sequence", [] { FixedLayoutProjectView::getInitialSequence(); });
         // These two are made outside any step, so files they already have belong to the starting
         // set of the next step and are not taken for its result.
         Zb::Ptr<Vob> interview = view(L"Interview", 2, 4);
         Zb::Ptr<Vob> cut = view(L"Cut", 1, 2);
         // makeSync works on a sequence and not on a clip.
         cut->getEdit()->setLogType(eLogSequence);
         for (const Zb::Ptr<Vob>& v : {interview, cut}) {
            EditModule m = v->getEditModule();
            m.markAllAt(NumRange(1, 3), false);
            v->setEditModule(m, true);
         }
         setPermission("create", true);
         step("new sequence of several tracks", [] {
            prefs().setPreference("New edit video channels", 3);
            prefs().setPreference("New edit audio channels", 6);
            run("NewSequenceCurrentSettings");
         });
         step("record sequence with a segment", [&] {
            // There is no record machine, so Insert has to create the edit it records into. The
            // setting is turned off again to keep the later steps from making an extra edit.
            Vob::setCreateEditsOnDemand(true);
            machines(interview, nullptr, interview);
            run("Insert");
            Vob::setCreateEditsOnDemand(false);
         });
         step("subclip", [&] {
            machines(interview, nullptr, interview);
            run("makeSubClip");
         });
         step("sync log", [&] {
            machines(nullptr, cut, cut);
            run("makeSync");
         });
         step("sequence from a clip", [&] {
            machines(nullptr, interview, interview);
            new EditGlob(interview);
            run("MakeSequenceCopy");
         });
         // The manifest does not end in .edit, so editFiles passes over it.
         writeFile(folder + "made.txt", manifest);
         return folder;
      },
      [](const std::string& folder) {
         ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(folder)));
         std::map<std::string, std::pair<std::string, std::string>> made; // what: cookie, name as made
         std::istringstream lines(readFile(folder + "made.txt"));
         for (std::string line; std::getline(lines, line);) {
            const size_t a = line.find('\t');
            const size_t b = line.find('\t', a + 1);
            // Before the first tab stands the key, between the tabs the cookie, after them the
            // name. The initial sequence has an empty name: its second tab ends the line, and
            // substr at the very end of a string is allowed and gives an empty text.
            made[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), line.substr(b + 1)};
         }
         for (const MadeEdit& m : kMadeEdits) {
            SCOPED_TRACE(m.what);
            // Checked first, because operator[] below would quietly add an empty entry for a
            // missing key.
            ASSERT_TRUE(made.count(m.what));
            const EditPtr edit = EditManager::openEdit(Cookie(made[m.what].first.c_str()));
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->getLogType(), m.kind);
            EXPECT_EQ(narrow(edit->getName()), made[m.what].second);
            EXPECT_EQ(edit->getNumVideoTracks(), m.video);
            EXPECT_EQ(edit->getNumAudioTracks(), m.audio);
         }
         EXPECT_EQ(made["record sequence with a segment"].second, "Interview (Copy)");
         EXPECT_THAT(made["subclip"].second, StartsWith("Interview (subclip "));
         EXPECT_THAT(made["sync log"].second, StartsWith("Cut (sync "));
         EXPECT_EQ(made["sequence from a clip"].second, "Interview");
         EXPECT_THAT(made["new sequence of several tracks"].second, StartsWith("Untitled "));
         EXPECT_EQ(made["initial sequence"].second, "");
         // The project's sequences are sequences still: the initial one is found, not made again.
         const std::set<std::string> had = editFiles(folder);
         // Called again in the new run, this must find the existing sequence by what its file
         // says; a new one would show as an extra file in the comparison below.
         const EditPtr initial = FixedLayoutProjectView::getInitialSequence();
         ASSERT_TRUE(initial);
         EXPECT_EQ(editFiles(folder), had) << "no new sequence is made";
      });
}
