/*
 * Runs editing and transport commands against views made for each test and checks the outcome in
 * the views, in the play manager and in a journal of the calls made. A test makes views, names the
 * source, record and play machine through machines(), in that order, and starts a command by its
 * name with run(); a few tests call an action function directly. Play speed, preferences,
 * permissions and journal are shared by the steps of a test. Table cases therefore set their
 * starting state in each pass, and the journal is cleared just before a step whose calls are to be
 * compared.
 */
#include "EditingWorld.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/EditContent.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/editorpanels/Timeline.h"
#include "outside/plugins/DecodeFormat.h"
#include "uif/uifbind/EditingActions.h"
#include "uif/uifbind/EditingCommands.h"

#include "support/FreshProcess.h"
#include "support/JournalMatchers.h"
#include "support/OnExit.h"

#include <gmock/gmock.h>

using namespace ZbTest;
using testing::Contains;
using testing::Not;

namespace {

// A client of a view that is no widget (a command's originating viewer).
class Client : public VobClient
{
public:
   // The view is set at construction, so the client can be handed to run() at once as the origin
   // of a command.
   explicit Client(const Zb::Ptr<Vob>& view) { setVob(view); }
};

} // namespace

class TransportActions : public EditingWorld
{
protected:
   // The actions drive this same manager, so a speed set through it is the speed an action starts
   // from, and a speed left by one case lasts until the next case sets its own.
   UifPlayManager* player = UifPlayManager::instance();
};

TEST_F(TransportActions, SpeedSteppingAndPlaySpeedCommandsSetTheSpeedsOfTheirRules)
{
   // Above 1024 a step goes to the next doubling: 1536 goes to 2048 and 3072 to 4096, where
   // stepping ends. From a standstill, from slow play such as 512 or from play the other way, the
   // first step is 1024 in the wanted direction, so -2048 goes straight to 1024 and does not slow
   // down first.
   const struct
   {
      void (*action)(const Cmd::Context&);
      int from;
      int to;
   } steps[] = {
      {playFasterFwd, 0, 1024},     {playFasterFwd, -2048, 1024}, {playFasterFwd, 512, 1024},    {playFasterFwd, 1024, 2048},
      {playFasterFwd, 1536, 2048},  {playFasterFwd, 3072, 4096},  {playFasterFwd, 4096, 4096},   {playFasterRev, 0, -1024},
      {playFasterRev, 1024, -1024}, {playFasterRev, -512, -1024}, {playFasterRev, -1024, -2048}, {playFasterRev, -4096, -4096},
   };
   for (const auto& s : steps) {
      player->ispeed(s.from);
      s.action(Cmd::Context());
      EXPECT_EQ(player->playSpeed(), s.to) << "from " << s.from;
   }
   // The speed is percent * 1024 / 100 with the fraction dropped towards zero: 10 gives 102.4 and
   // so 102, and -90 gives -921.6 and so -921, where rounding down would give -922. A set speed
   // may exceed the limit of stepping, as 10240 does.
   for (const auto& [percent, speed] :
        std::vector<std::pair<int, int>>{{10, 102}, {-10, -102}, {200, 2048}, {1000, 10240}, {-90, -921}}) {
      // The percentage travels as an unsigned 64-bit number. Widened with its sign first, -10
      // becomes 2^64 - 10, which reads as -10 again once it is taken as signed.
      setPlaySpeed(Cmd::Context(Cmd::eSingleCall, nullptr, uint64_t(int64_t(percent))));
      EXPECT_EQ(player->playSpeed(), speed) << percent << "%";
   }
}

TEST_F(TransportActions, ToggleReverseStopsAnyPlayAndOtherwisePlaysBackwards)
{
   // Play in either direction ends at 0, slow play included; reverse play at -1024 starts only
   // from a standstill.
   for (const auto& [speed, after] : std::vector<std::pair<int, int>>{{1024, 0}, {-512, 0}, {0, -1024}}) {
      player->ispeed(speed);
      togglePlayReverse(Cmd::Context());
      EXPECT_EQ(player->playSpeed(), after) << speed;
   }
   // The speed is set before the journal is cleared, so what the journal holds comes from
   // togglePlay alone. The whole journal is compared, so one more call in it would fail the test.
   player->ispeed(1024);
   Journal::clear();
   togglePlay(Cmd::Context());
   EXPECT_EQ(Journal::lines(), std::vector<std::string>{"UifPlayManager::halt"}) << "halted, not stopped";
}

TEST_F(TransportActions, NudgeCallTypesBracketATransientTimeChange)
{
   Zb::Ptr<Vob> v = view(L"Clip");
   machines(nullptr, nullptr, v);
   // The clip runs at 25 frames a second, so a frame is 0.04 s and a nudge from 5 ends at 5.04.
   const double frame = 1.0 / 25;
   // A single call moves one frame and is final at once. A start call moves the same frame but
   // leaves the change transient, and an end call moves nothing and only closes a transient
   // change. The last row passes a call type that is none of these, which has to leave everything
   // alone.
   const struct
   {
      Cmd::eCallType callType;
      bool transientBefore;
      double moved;
      bool transientAfter;
   } cases[] = {
      {Cmd::eSingleCall, false, frame, false}, {Cmd::eStartCall, false, frame, true},
      {Cmd::eEndCall, true, 0, false},  // commits the time
      {Cmd::eEndCall, false, 0, false}, // nothing to end
      {Cmd::eCallType(3), false, 0, false},
   };
   for (const auto& c : cases) {
      // The case before leaves time and transient state changed, so both are set again, and only
      // then is the journal cleared.
      v->setCurrentTime(5);
      v->setTransientTimeChange(c.transientBefore);
      Journal::clear();
      run("Nudge forward", c.callType);
      EXPECT_NEAR(v->getCurrentTime(), 5 + c.moved, 1e-9) << "call type " << c.callType;
      EXPECT_EQ(v->getTransientTimeChange(), c.transientAfter) << "call type " << c.callType;
      // The comparison works both ways: the trim call at the unmoved time 5 has to be there when
      // an end call meets a transient change, and has to be missing in the other cases.
      EXPECT_EQ(journalHas("Vob::setCurrentTimeTrim(5, false, true)"), c.callType == Cmd::eEndCall && c.transientBefore);
   }
   // An end call moves nothing for the one-frame command, but here it goes back 10 * 0.04 = 0.4 s,
   // to 4.6.
   v->setCurrentTime(5);
   run("nudge10backward", Cmd::eEndCall);
   EXPECT_NEAR(v->getCurrentTime(), 5 - 10 * frame, 1e-9) << "ten frames whatever the call type";
}

TEST_F(TransportActions, AViewWithoutAFrameRateIsNotNudged)
{
   Zb::Ptr<Vob> v = view(L"Clip");
   v->getEdit()->setSourceFrameRate(Zb::FrameRate(77)); // a rate of no ticks
   machines(nullptr, nullptr, v);
   v->setCurrentTime(5);
   run("Nudge forward");
   run("nudge10forward");
   EXPECT_EQ(v->getCurrentTime(), 5);
   // The commands have to give up before they stop play, or the key would interrupt playing
   // without moving anything.
   EXPECT_THAT(Journal::lines(), Not(Contains("UifPlayManager::stopPlay(false)")));
}

TEST_F(TransportActions, MulticamSlipStartsAndEndsOnlyWithCallTypesOneAndTwo)
{
   Zb::Ptr<Vob> v = view(L"Clip");
   machines(nullptr, nullptr, v);
   v->setCurrentTime(5);
   // The single call leaves the time at 5, so the start call after it ends one frame back, at
   // 4.96. The start call has to set both flags, and the end call has to clear both, not just one
   // of them.
   run("SlipMulticamSyncLeft", Cmd::eSingleCall);
   EXPECT_EQ(v->getCurrentTime(), 5);
   run("SlipMulticamSyncLeft", Cmd::eStartCall);
   EXPECT_TRUE(v->getTransientTimeChange() && v->getMulticamSlip());
   EXPECT_NEAR(v->getCurrentTime(), 5 - 1.0 / 25, 1e-9);
   run("SlipMulticamSyncLeft", Cmd::eEndCall);
   EXPECT_FALSE(v->getTransientTimeChange() || v->getMulticamSlip());
}

TEST_F(TransportActions, ACommandFromAnUnfocusedViewerFocusesItFirst)
{
   Zb::Ptr<Vob> a = view(L"A");
   Zb::Ptr<Vob> b = view(L"B");
   machines(nullptr, nullptr, a);
   Client fromB(b);
   Client fromA(a);
   // This runs while A still has the focus, so a count of zero shows that no focus call is made
   // when none is needed. It has to come before the command from B, which moves the focus for the
   // rest of the test.
   run("Mark", Cmd::eSingleCall, &fromA);
   EXPECT_EQ(Journal::count("set_console_focus"), 0u) << "the focused viewer keeps the focus";
   run("Mark", Cmd::eSingleCall, &fromB);
   EXPECT_EQ(Vob::getPlayMachine(), b);
   EXPECT_TRUE(b->getEditModule().isMarked(1)) << "and the command works on it";
   run("Mark");
   EXPECT_EQ(Vob::getPlayMachine(), b) << "no client: the play machine";
}

TEST_F(TransportActions, MarkingInRecordsTheActionWhenAnOutMarkExists)
{
   Zb::Ptr<Vob> v = view(L"Clip");
   machines(nullptr, nullptr, v);
   int actions = 0;
   // The counter is declared before the guard and so outlives it, which the callback needs because
   // it holds the counter by reference.
   auto guard = GlobManager::instance()->addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new LambdaCallback([&](const NotifyMsg&) { ++actions; })),
      GlobManager::uiActionType());
   v->setCurrentTime(1.013); // rounds to the frame at 1.0
   // At 25 frames a second 1.013 s is 25.325 frames, so the mark goes to frame 25.
   run("Mark");
   EXPECT_NEAR(v->getEditModule().getMarkTime(1), 1.0, 1e-9);
   EXPECT_EQ(actions, 0) << "no out mark yet";
   v->setCurrentTime(3);
   run("markOutPlayMachine");
   EXPECT_EQ(actions, 1) << "an in mark exists";
   // The second in mark, at 3, replaces the one at 1.0. It is recorded this time, because the out
   // mark set in between completes the pair.
   run("Mark");
   EXPECT_EQ(actions, 2);
   EXPECT_EQ(v->getEditModule().getMarkTime(1), 3);
}

TEST_F(TransportActions, PreviewStartsItsPrerollBeforeTheCurrentTime)
{
   Zb::Ptr<Vob> v = view(L"Clip");
   machines(nullptr, nullptr, v);
   new EditGlob(v);
   v->setCurrentTime(10);
   run("Preview");
   // The start is 10 - 3 = 7; a preroll counted with the wrong sign would start at 13.
   EXPECT_NEAR(v->getCurrentTime(1), 7.0, 1e-9) << "three seconds of preroll back, not ahead";
}

TEST_F(TransportActions, WithLiveEditingTheConsoleMarkKeysCutToSources)
{
   Zb::Ptr<Vob> source = view(L"Camera 1");
   Zb::Ptr<Vob> other = view(L"Camera 2");
   Zb::Ptr<Vob> record = view(L"Live");
   VobManager::group({source, other});
   machines(source, record, source);
   player->ispeed(1024);
   set_console_active(true);
   // The source number depends on the command alone: the group has just two members, yet "Add cue"
   // still asks for number 3.
   const struct
   {
      const char* command;
      int source;
   } cases[] = {{"Mark", 0}, {"Unmark", 1}, {"Console.Swap", 2}, {"Add cue", 3}, {"ClearAllCueMarkers", 1}};
   for (const auto& c : cases) {
      Journal::clear();
      run(c.command);
      EXPECT_EQ(Journal::lines(), std::vector<std::string>{"UifPlayManager::liveCut(" + std::to_string(c.source) + ")"})
         << c.command;
   }
   EXPECT_FALSE(source->getEditModule().isMarked()) << "no mark changed";
   run("markOutPlayMachine");
   EXPECT_TRUE(source->getEditModule().isMarked(2)) << "the out mark is never a cut";

   // Each row breaks one condition of the live cut while the others hold, so a failure names the
   // condition that is no longer checked. The speed of 2048 is twice normal speed.
   const struct
   {
      const char* what;
      std::function<void()> change;
   } notPossible[] = {
      {"console not in use", [] { set_console_active(false); }},
      {"not at normal speed", [this] { player->ispeed(2048); }},
      {"preference off", [] { prefs().setPreference("Live Editing Enabled", false); }},
      {"record grouped too",
       [&] {
          VobManager::group({record, view(L"x")});
       }},
   };
   for (const auto& n : notPossible) {
      n.change();
      Journal::clear();
      run("Mark");
      EXPECT_EQ(Journal::count("UifPlayManager::liveCut"), 0u) << n.what;
      // All four conditions are restored after each row, whichever one it broke, so that the next
      // row fails for its own reason alone.
      set_console_active(true);
      player->ispeed(1024);
      prefs().removePreference("Live Editing Enabled");
      VobManager::ungroup(record.get());
   }
}

TEST_F(TransportActions, CueChangesAskThePermissionsManagerAndRefusalsChangeNothing)
{
   Zb::Ptr<Vob> v = view(L"Clip");
   machines(v, nullptr, v);
   v->setCurrentTime(2);
   for (const char* command : {"Add cue", "toggleCue", "addCueNoDialogue"}) {
      setPermission("cues", false);
      Journal::clear();
      // Each command runs twice at the same time, first refused and then allowed. The second run
      // shows that the refusal was the only reason for the count of 0.
      run(command);
      EXPECT_EQ(v->getEdit()->content().getNumCuePoints(), 0) << command;
      EXPECT_TRUE(journalHas("TestPermissions::isModificationAllowed(17, 1)")) << command;
      setPermission("cues", true);
      run(command);
      EXPECT_EQ(v->getEdit()->content().getNumCuePoints(), 1) << command;
      // With a cue still at 2 s, toggleCue in the next pass would remove it instead of adding one.
      v->getEdit()->content().deleteAllCues();
   }
   v->getEdit()->content().addCue(2);
   for (const char* command : {"Console.Uncue", "ClearAllCueMarkers"}) {
      setPermission("cues", false);
      run(command);
      EXPECT_EQ(v->getEdit()->content().getNumCuePoints(), 1) << command;
   }
   setPermission("cues", true);
   // The permission is back, so being read-only is now the only obstacle.
   v->setReadOnly(true);
   for (const char* command : {"Console.Uncue", "ClearAllCueMarkers", "addCueNoDialogue"}) {
      run(command);
      EXPECT_EQ(v->getEdit()->content().getNumCuePoints(), 1) << command << " on a read-only view";
   }
   v->setReadOnly(false);
   Journal::clear();
   run("ClearAllCueMarkers");
   EXPECT_EQ(v->getEdit()->content().getNumCuePoints(), 0);
   EXPECT_EQ(Journal::count("EditModifier"), 1u) << "in one undo step";
}

TEST_F(TransportActions, AddingACueWhereOneIsSendsItsModificationAndTogglingRemovesIt)
{
   Zb::Ptr<Vob> v = view(L"Clip");
   machines(nullptr, nullptr, v);
   v->setCurrentTime(2);
   run("Add cue");
   // The id is taken before the second "Add cue", which ties the modification expected below to
   // the cue that is already there.
   const IdStamp cue = v->getEdit()->content().getCuePoint(0).id;
   Journal::clear();
   run("Add cue");
   EXPECT_EQ(v->getEdit()->content().getNumCuePoints(), 1);
   EXPECT_THAT(Journal::lines(),
               Contains(testing::StartsWith(std::string("Edit::addModification(") + v->getCookie().asString().c_str() +
                                            ", 17, 1, " + cue.asString().c_str() + ", 2, 2")));
   run("toggleCue");
   EXPECT_EQ(v->getEdit()->content().getNumCuePoints(), 0);
   run("toggleCue");
   EXPECT_EQ(v->getEdit()->content().getNumCuePoints(), 1);
}

TEST_F(TransportActions, JumpsGoToTheNearestEventOfTheTargetOrItsGroup)
{
   Zb::Ptr<Vob> a = view(L"A");
   Zb::Ptr<Vob> b = view(L"B");
   a->getEdit()->content().addCut(7);   // 2 s ahead of 5
   b->getEdit()->content().addCut(5.5); // 0.5 s ahead of 5
   a->setCurrentTime(5);
   b->setCurrentTime(5);
   machines(nullptr, nullptr, a);
   VobManager::group({a, b});
   run("Jump forward");
   EXPECT_EQ(a->getCurrentTime(), 7) << "without \"multi_source_tab\": its own next event";
   a->setCurrentTime(10);
   // Without channels B has no cut to jump to, and the cut at 7 of its group partner must not be
   // used in its place.
   b->getEdit()->content().removeChans();
   machines(nullptr, nullptr, b);
   run("Jump forward");
   EXPECT_EQ(Journal::count("Vob::setCurrentTimeTrim"), 0u) << "no event: nothing moves";
}

TEST_F(TransportActions, WithMultiSourceTabJumpsGoToTheNearestEventOfAnyGroupMember)
{
   // A value read on first use stays for the life of the process, so a test that ran earlier could
   // have fixed it as unset. A new process reads the value set here.
   inFreshProcess([this] {
      GlobalConfig().setValue("", "multi_source_tab", 1); // read on first use
      Zb::Ptr<Vob> a = view(L"A");
      Zb::Ptr<Vob> b = view(L"B");
      a->getEdit()->content().addCut(7);
      b->getEdit()->content().addCut(5.5);
      VobManager::group({a, b});
      machines(nullptr, nullptr, a);
      a->setCurrentTime(5);
      b->setCurrentTime(5);
      run("Jump forward");
      EXPECT_EQ(a->getCurrentTime(), 5.5) << "0.5 s ahead in B beats 2 s ahead in A";
      // Going back from 10, the cut in A is 3 s away and the one in B 4.5 s, so 7 is the nearer.
      a->setCurrentTime(10);
      b->setCurrentTime(10);
      run("Jump back");
      EXPECT_EQ(a->getCurrentTime(), 7) << "the nearest previous event";
      GlobalConfig().removeValue("", "multi_source_tab");
   });
}

TEST_F(TransportActions, TheZoomToggleAlternatesWholeEditAndTheLastWidthAroundTheCurrentTime)
{
   Zb::Ptr<Vob> v = view(L"Clip", 1, 2, 100);
   machines(nullptr, nullptr, v);
   run("Zoom Toggle");
   EXPECT_EQ(Journal::count("Vob::setViewRegion"), 0u) << "never zoomed out before";
   v->setViewRegion(NumRange(10, 30), true);
   run("Zoom Toggle");
   EXPECT_EQ(v->getViewRegion(), NumRange(0, 100));
   // Only the width of the earlier region is kept, 30 - 10 = 20, and not its place: around 50 this
   // gives 40 to 60, not 10 to 30 again.
   v->setCurrentTime(50);
   run("Zoom Toggle");
   EXPECT_EQ(v->getViewRegion(), NumRange(40, 60)) << "20% of the edit centred on the time";

   Zb::Ptr<Vob> empty = view(L"Empty", 1, 2, 0);
   machines(nullptr, nullptr, empty);
   Journal::clear();
   run("Zoom Toggle");
   EXPECT_EQ(Journal::count("Vob::setViewRegion"), 0u) << "an edit of no extent is left alone";
}

TEST_F(TransportActions, FocusMovesBetweenSourceRecordAndTheLastSource)
{
   Zb::Ptr<Vob> first = view(L"First");
   Zb::Ptr<Vob> source = view(L"Source");
   Zb::Ptr<Vob> record = view(L"Record");
   // First is the source before machines() puts Source in its place, and this is what makes it the
   // last source later on.
   Vob::setSourceMachine(first);
   machines(source, record, record);
   run("Console.Switch");
   EXPECT_EQ(Vob::getPlayMachine(), source);
   run("Console.Switch");
   EXPECT_EQ(Vob::getPlayMachine(), record);
   run("switchToLastSource");
   EXPECT_EQ(Vob::getPlayMachine(), first);
   Vob::setSourceMachine(record);
   Vob::setSourceMachine(source); // the previous source is now the record
   // Focus starts on the source, so a refused switch shows as a focus that has not moved.
   set_console_focus(source.get());
   run("switchToLastSource");
   EXPECT_EQ(Vob::getPlayMachine(), source) << "never to the record machine";
   Vob::setRecordMachine({});
   Journal::clear();
   run("switchToRecord");
   EXPECT_TRUE(journalHas("makeMessage(There is no sequence in the record viewer.)"));
   setInLobby(true);
   Journal::clear();
   run("switchToRecord");
   EXPECT_EQ(Journal::count("makeMessage"), 0u) << "nothing in the lobby";
}

TEST_F(TransportActions, WhileEditingIsNotAllowedNoViewIsEditable)
{
   Zb::Ptr<Vob> record = view(L"Record");
   machines(nullptr, record, record);
   EXPECT_EQ(findEditableView(), record.get());
   setPermission("editing", false);
   EXPECT_EQ(findEditableView(), nullptr);
   // A command that finds no editable view has to stop before it calls one, so no journal line may
   // begin with a call on a view.
   for (const char* command : {"Console.Undo", "Trim In", "DeleteSelection", "activateAllSegments", "Render"}) {
      Journal::clear();
      run(command);
      EXPECT_THAT(Journal::lines(), Not(Contains(testing::StartsWith("Vob::")))) << command;
   }
   // Permission is given again first, so that the read-only state alone accounts for the null
   // result.
   setPermission("editing", true);
   record->setReadOnly(true);
   EXPECT_EQ(findEditableView(), nullptr) << "a read-only record";
}

TEST_F(TransportActions, ProxyLevelStepsThroughThreeLevels)
{
   const ZbTest::OnExit forget([] { prefs().removePreference("Proxy playback level"); });
   // The level goes up by one and from 2 back to 0; a stored level outside this range, such as 5,
   // also leads to 0.
   for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 0}, {5, 0}}) {
      prefs().setPreference("Proxy playback level", from);
      Journal::clear();
      setProxyLevel();
      EXPECT_EQ(prefs().getPreference("Proxy playback level", -1), to) << from;
      // Levels 0 and 2 both leave the height at 0, so the height cannot tell them apart and the
      // stored preference is checked as well.
      EXPECT_EQ(DecodeFormat::getDefault().height, to == 1 ? 0xFFFFFFFFu : 0u) << from;
      // The order counts: the new format has to be the default before the cached files are closed,
      // so that a file opened again gets it, and the quality change is announced last. The text
      // for a level is resource 13445 + to, which is 13447 for level 2.
      EXPECT_THAT(Journal::lines(),
                  CallsInOrder({"DecodeFormat::setDefault", "makeMessage(" + std::string(resourceStr(13448).c_str()) + ", " +
                                   resourceStr(ResId(13445 + to)).c_str() + ")",
                                "PlayFileCache::closeAll", "Zb::CurrentProject::outputQualityChange"}))
         << from;
   }
}
