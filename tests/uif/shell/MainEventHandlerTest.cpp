/*
 * Checks one turn of the main event loop: the jobs that fall due by time, and the way an event
 * takes through its handlers. The timer tests hand made-up millisecond counts to
 * TimedOperations::run, so they need no real waiting. The event tests call processEvent or
 * mainEventHandler, where a key meets the high filters, the low filters, the focused widget and
 * last the key bindings, until one gives an answer other than 0. Results are read from the
 * Journal, which records calls by name, and from counters in the helper classes. Journal,
 * transport state and configuration are shared by the whole program, so the fixture resets what
 * the tests rely on.
 */
#include "uif/shell/MainEventHandler.h"

#include "outside/media/PollServer.h"
#include "outside/media/TransitStatus.h"
#include "outside/media/ZbVideoResourceInfo.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/FilterStack.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/RootWindowEventHandler.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "outside/utility/KeybindingManager.h"
#include "misc/ResourceStrings.h"
#include "project/lobby/iUILauncher.h"
#include "uif/shell/AppEventHandler.h"

#include "support/OnExit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in as the launcher the layout save calls, so a test can count saves without a real lobby.
// The fixture owns it and hands out only a pointer.
class CountingLauncher : public iUILauncher
{
public:
   void start() override {}
   void saveState() override { ++saves; }
   void shutdown(Shutdown::eExitType) override {}
   int saves = 0;
};

// Takes every event it is shown (of the types in its mask) with a fixed answer.
class TakingFilter : public EventHandler
{
public:
   // Constructing the filter is enough to put it on the stack of the given priority. The mask
   // travels as the pointer-sized data of the stack entry; left at 0, it still lets the key
   // presses of these tests through.
   TakingFilter(int priority, int answer, uintptr_t mask = 0) : answer_(answer)
   {
      getEventInterceptStack(priority).push(this, reinterpret_cast<void*>(mask));
   }
   // An answer of 0 lets the event go on to the next handler. Any other answer used here stops it
   // and comes back as the result of processEvent.
   int intercept(Event& event) override
   {
      seen.push_back(event.type_);
      // Copied during the call because the flag is cleared again before processEvent returns, too
      // late for a test to look.
      sawInterceptedFlag = event.intercepted_;
      return answer_;
   }
   std::vector<uint32_t> seen;
   bool sawInterceptedFlag = false;

private:
   int answer_;
};

// A widget that holds the keyboard focus and answers every event with `answer`.
class AnsweringWidget : public Glob
{
public:
   // Claiming the focus at once makes key events arrive here without a click first.
   explicit AnsweringWidget(int answer) : Glob(100, 100), answer_(answer) { claimKbdFocus(); }
   int handleEvent(Event&) override
   {
      ++handled;
      return answer_;
   }
   int handled = 0;

private:
   int answer_;
};

// Gives the names alone, in the order of the calls, for tests that care about sequence.
// Journal::lines, used for the backup order, carries the arguments too.
std::vector<std::string> journalCalls()
{
   std::vector<std::string> calls;
   for (const Journal::Entry& entry : Journal::entries())
      calls.push_back(entry.call);
   return calls;
}

Event keyEvent(uint32_t type, uint32_t key)
{
   Event event(type);
   event.keyboard_.key = key;
   return event;
}

class MainLoopTest : public ::testing::Test
{
protected:
   // Puts the shared state back to idle: transport not live, board at 0 degrees and so under the
   // limit. The journal is cleared last, so that nothing logged by these steps is counted by a
   // test.
   void SetUp() override
   {
      Glib::resetForTesting();
      TransitStatus::manager()->setState(0);
      TransitStatus::manager()->setSecondState(0);
      ZbVideoResourceInfo::setVideoBoardTemperature(0);
      AppEventHandler::keepLauncher(&launcher_);
      Journal::clear();
   }
   void TearDown() override
   {
      // The launcher is a member of the fixture, so the kept pointer has to go before the fixture
      // does.
      AppEventHandler::keepLauncher(nullptr);
      event_queue_clear();
      // The timers' settings some tests change.
      for (const char* key : {"edit_backup_time", "edit_backup_debug", "MaxBoardTemperature"})
         GlobalConfig().removeValue("", key);
   }

   // One backup calls BinManager::saveAll once, so this single call is counted for the whole
   // sequence of saves.
   static unsigned backups() { return Journal::count("BinManager::saveAll"); }
   static unsigned temperatureReads() { return Journal::count("ZbVideoResourceInfo::getVideoBoardTemperature"); }

   // Presses (or releases) the left button the way the root window reports it.
   static void setLeftButton(bool down)
   {
      RootWindowEventHandler window;
      MouseEvent event;
      event.type_ = down ? MouseEvent::eLeftDown : MouseEvent::eLeftUp;
      event.buttons_ = down ? MouseEvent::eLeftButton : 0;
      window.handleEvent(event);
      event_queue_clear();
   }

   CountingLauncher launcher_;
};

using TimedOperationsTest = MainLoopTest;

// The first turn only starts the interval. With the default of 3 s and a first turn at 10000,
// 12999 is 2999 ms later and too early, while 13000 is due.
TEST_F(TimedOperationsTest, EditBackupWaitsForTheIntervalFromTheFirstTurnAndSavesInOrder)
{
   TimedOperations ops;
   ops.run(nullptr, 10000);
   ops.run(nullptr, 12999);
   EXPECT_EQ(backups(), 0u) << "3 s have not passed since the first turn";

   // Clearing here makes the later counts start from this backup, which is why 15999 still expects
   // 1 and 16000 expects 2.
   Journal::clear();
   ops.run(nullptr, 13000);
   const std::vector<std::string> expected = {"EditManager::flushChanges(false)", "BinManager::saveAll",
                                              "RackManager::saveAll", "DocumentManager::saveAll",
                                              "AssetAssociationGroupManager::flushChanges"};
   std::vector<std::string> saves;
   // Other jobs may log in the same turn, so only the saving calls are kept before the order is
   // compared.
   for (const std::string& line : Journal::lines())
      if (line.find("::saveAll") != std::string::npos || line.find("flushChanges") != std::string::npos)
         saves.push_back(line);
   EXPECT_EQ(saves, expected);

   ops.run(nullptr, 15999);
   EXPECT_EQ(backups(), 1u) << "the interval counts from the last backup";
   ops.run(nullptr, 16000);
   EXPECT_EQ(backups(), 2u);
}

// With an interval of 0 even the first turn backs up, unlike with the default: five turns from
// 1000 to 1004 give five backups.
TEST_F(TimedOperationsTest, ZeroBackupTimeBacksUpOnEveryTurnWithoutAHeldButton)
{
   GlobalConfig().setValue("", "edit_backup_time", 0);
   TimedOperations ops;
   for (uint32_t now = 1000; now < 1005; ++now)
      ops.run(nullptr, now);
   EXPECT_EQ(backups(), 5u);

   setLeftButton(true);
   ops.run(nullptr, 1005);
   EXPECT_EQ(backups(), 5u) << "no backup while a button is held";
}

TEST_F(TimedOperationsTest, AHeldButtonStopsBackupAndLayoutSaveButNotTheTemperatureCheck)
{
   TimedOperations ops;
   ops.run(nullptr, 1000);
   setLeftButton(true);
   // The turns fall at 1000, 101000 and so on up to 1901000. A check needs more than 300000 ms
   // since the last one, so 601000 is not enough after 301000. The reads come at 301000, 701000,
   // 1101000, 1501000 and 1901000, which makes five.
   for (uint32_t now = 1000; now <= 2000000; now += 100000)
      ops.run(nullptr, now);
   EXPECT_EQ(backups(), 0u);
   EXPECT_EQ(launcher_.saves, 0);
   EXPECT_EQ(temperatureReads(), 5u) << "the temperature is checked every 300 s even during a drag";

   setLeftButton(false);
   // The jobs held back are due at once on the first turn after the release, and each runs once,
   // not once for every interval missed.
   ops.run(nullptr, 2000001);
   EXPECT_EQ(backups(), 1u);
   EXPECT_EQ(launcher_.saves, 1);
}

// The second state matters only while the first one is 1; with the first at 0, all three jobs run
// whatever the second says.
TEST_F(TimedOperationsTest, TransportStatesDecideWhichJobsRun)
{
   struct Case
   {
      int state;
      int secondState;
      bool backup;
      bool layoutSave;
      bool temperature;
   };
   const Case cases[] = {
      {0, 0, true, true, true},
      {1, 0, false, false, false}, // live, and the second query does not allow timed jobs
      {1, 2, false, false, false},
      {1, 1, true, false, true},   // live but allowed: no layout save while live
      {0, 1, true, true, true},
   };
   for (const Case& c : cases) {
      TransitStatus::manager()->setState(c.state);
      TransitStatus::manager()->setSecondState(c.secondState);
      launcher_.saves = 0;
      // A new object for each row keeps the times of one row out of the next. The turn at 1 starts
      // the backup interval, and 400000 is then past the backup, layout and temperature periods
      // together.
      TimedOperations ops;
      ops.run(nullptr, 1);
      Journal::clear();
      ops.run(nullptr, 400000);
      EXPECT_EQ(backups() == 1, c.backup) << c.state << "/" << c.secondState;
      EXPECT_EQ(launcher_.saves == 1, c.layoutSave) << c.state << "/" << c.secondState;
      EXPECT_EQ(temperatureReads() == 1, c.temperature) << c.state << "/" << c.secondState;
   }
}

TEST_F(TimedOperationsTest, LayoutIsSavedAfterMoreThanFiveSecondsWithoutMouseActivity)
{
   TimedOperations ops;
   ops.run(nullptr, 100000);
   EXPECT_EQ(launcher_.saves, 1) << "no mouse event yet: the activity time is the program's start";

   Event move(eMouseMove);
   // The event is noted before the save is considered. Otherwise this turn, 100000 ms after the
   // last save, would save again.
   ops.run(&move, 200000);
   EXPECT_EQ(launcher_.saves, 1) << "a mouse event is activity";
   ops.run(nullptr, 205000);
   EXPECT_EQ(launcher_.saves, 1) << "5,000 ms is not more than 5,000 ms";
   ops.run(nullptr, 205001);
   EXPECT_EQ(launcher_.saves, 2);
   ops.run(nullptr, 210001);
   EXPECT_EQ(launcher_.saves, 2) << "the save itself counts as activity";
   ops.run(nullptr, 210002);
   EXPECT_EQ(launcher_.saves, 3);
}

// Calls the save directly, without timers, so only the refusal rules decide. Each row sets all
// three values, so none is inherited from the row before, and the last row leaves backup level and
// poll mode at 0.
TEST_F(MainLoopTest, LayoutSaveIsRefusedWhileTheEditorIsBusy)
{
   struct Case
   {
      const char* what;
      int backupLevel;
      int pollMode;
      int transport;
      bool saved;
   };
   const Case cases[] = {
      {"idle", 0, 0, 0, true},
      {"negative widget backup level", -1, 0, 0, false},
      {"modal poll", 0, 3, 0, false},
      {"other poll mode", 0, 2, 0, true},
      {"live transport", 0, 0, 1, false},
   };
   for (const Case& c : cases) {
      set_glob_backup_level(c.backupLevel);
      poll_set_mode(c.pollMode);
      TransitStatus::manager()->setState(c.transport);
      launcher_.saves = 0;
      saveCurrentLayout();
      EXPECT_EQ(launcher_.saves == 1, c.saved) << c.what;
   }
}

TEST_F(TimedOperationsTest, TemperatureAboveTheLimitWarnsAtMostEveryFiveMinutes)
{
   // The first string is the title of the warning and the second its text, in which $NUM$ is
   // replaced by the measured temperature.
   addResourceString(12971, L"Hot");
   addResourceString(12692, L"Board at $NUM$ C");
   TimedOperations ops;

   ZbVideoResourceInfo::setVideoBoardTemperature(70);
   ops.run(nullptr, 300000);
   EXPECT_EQ(temperatureReads(), 0u) << "300,000 ms since the start is not yet more than the period";
   ops.run(nullptr, 300001);
   EXPECT_EQ(temperatureReads(), 1u);
   EXPECT_EQ(Journal::count("makeMessage"), 0u) << "the limit itself is accepted";

   // The last read was at 300001, so 600001 is exactly one period later and too early; 600002 is
   // the first turn that reads again.
   ZbVideoResourceInfo::setVideoBoardTemperature(71);
   ops.run(nullptr, 600001);
   EXPECT_EQ(temperatureReads(), 1u);
   ops.run(nullptr, 600002);
   EXPECT_EQ(temperatureReads(), 2u);
   ASSERT_EQ(Journal::count("makeMessage"), 1u);
   for (const Journal::Entry& entry : Journal::entries()) {
      if (entry.call == "makeMessage") {
         EXPECT_EQ(entry.args, (std::vector<std::string>{"Hot", "Board at 71 C"}));
      }
   }
}

TEST_F(TimedOperationsTest, ConfiguredLimitsAreReadWhenTheTimersAreMade)
{
   // Both values must be set before the TimedOperations object is made. The backup time is in
   // seconds: 10 makes the backup due at 11000 after a first turn at 1000.
   GlobalConfig().setValue("", "MaxBoardTemperature", 40);
   GlobalConfig().setValue("", "edit_backup_time", 10);
   TimedOperations ops;
   ZbVideoResourceInfo::setVideoBoardTemperature(41);
   ops.run(nullptr, 1000);
   ops.run(nullptr, 10999);
   EXPECT_EQ(backups(), 0u);
   ops.run(nullptr, 11000);
   EXPECT_EQ(backups(), 1u);
   ops.run(nullptr, 400000);
   EXPECT_EQ(Journal::count("makeMessage"), 1u);
}

// From 1000 to 8999 is 7999 ms, which prints as 7: the part of a second is cut off, not rounded up
// to 8.
TEST_F(TimedOperationsTest, BackupDebugPrintsTheWholeSecondsSinceTheLastBackup)
{
   GlobalConfig().setValue("", "edit_backup_debug", 1);
   TimedOperations ops;
   ops.run(nullptr, 1000);
   testing::internal::CaptureStdout();
   ops.run(nullptr, 8999);
   const std::string out = testing::internal::GetCapturedStdout();
   EXPECT_NE(out.find("Doing edit backup, 7 secs since last one\n"), std::string::npos) << out;
}

TEST_F(TimedOperationsTest, CountsThatWrapAroundStillMeasureTheElapsedTime)
{
   const uint32_t start = 0xFFFFF000u;
   TimedOperations ops;
   ops.run(nullptr, start);
   ops.run(nullptr, start + 2999u); // past the wrap of the 32-bit count
   EXPECT_EQ(backups(), 0u);
   ops.run(nullptr, start + 3000u);
   EXPECT_EQ(backups(), 1u);
}

TEST_F(MainLoopTest, TheRootCanvasTickIsATimedTurnOnly)
{
   TakingFilter high(eInterceptStackHigh, 0);
   Event tick(eTimeTick);
   tick.canvas_ = glib_rootcanvas();
   EXPECT_TRUE(checkEtimeDrivenOps(&tick));

   Event otherTick(eTimeTick);
   EXPECT_FALSE(checkEtimeDrivenOps(&otherTick)) << "only the root canvas's tick";
   EXPECT_FALSE(checkEtimeDrivenOps(nullptr));

   // Sent through the queue, the tick is used up by the turn, which returns 1 although no filter
   // or widget answered.
   event_send(tick, false);
   EXPECT_EQ(mainEventHandler(), 1);
   EXPECT_TRUE(high.seen.empty()) << "the tick is not passed on";
   EXPECT_EQ(event_queue_size(), 0u);
}

TEST_F(MainLoopTest, EachTurnBeatsPollsAndRunsTheConsoleBeforeTheEvent)
{
   Journal::clear();
   EXPECT_EQ(mainEventHandler(), 0) << "an empty turn";
   std::vector<std::string> calls = journalCalls();
   // Further calls may follow in a turn, so only the leading ones are compared; the size check
   // guards the indexing.
   ASSERT_GE(calls.size(), 2u);
   EXPECT_EQ(calls[0], "SystemBusyMonitor::heartbeat");
   EXPECT_EQ(calls[1], "console_poll");

   PollServer::startUifPollServer();
   // Drops whatever starting the poll server logged, so that the first entry belongs to the turn.
   Journal::clear();
   mainEventHandler();
   calls = journalCalls();
   ASSERT_GE(calls.size(), 3u);
   EXPECT_EQ(calls[0], "SystemBusyMonitor::heartbeat");
   EXPECT_EQ(calls[1], "PollServer::triggerPollNotification");
   EXPECT_EQ(calls[2], "console_poll");
   PollServer::stopUifPollServer();
}

TEST_F(MainLoopTest, NoEventIsNotProcessed)
{
   EXPECT_EQ(processEvent(nullptr), 0);
}

TEST_F(MainLoopTest, HighStackSeesEventsFirstAndATakenEventGoesNoFurther)
{
   // The low filter is made first on purpose: the stack's priority decides who sees the event
   // first, not the order of registration.
   TakingFilter low(eInterceptStackLow, 0);
   TakingFilter high(eInterceptStackHigh, 7);
   AnsweringWidget widget(5);
   Event key = keyEvent(eKeyPress, 'a');
   EXPECT_EQ(processEvent(&key), 7);
   EXPECT_EQ(high.seen.size(), 1u);
   EXPECT_TRUE(high.sawInterceptedFlag) << "filters see the interception flag set";
   EXPECT_TRUE(low.seen.empty());
   EXPECT_EQ(widget.handled, 0);
   EXPECT_FALSE(key.intercepted_) << "the flag is cleared afterwards";
}

TEST_F(MainLoopTest, KeyTakenByALowFilterNeverReachesWidgetsOrKeyBindings)
{
   // The command stays registered after this test, so its counter is static and remains valid for
   // as long as the command can run.
   static int runs = 0;
   CommandMap::instance()->registerCommand(
      CommandMapRec("CountLowFilterRuns", Cmd::Function([](const Cmd::Context&) { ++runs; })));
   KeybindingManager::instance()->bindKey(ComplexKeyboardEvent(0, 'q'), "CountLowFilterRuns");
   // Puts the default bindings back however the test is left, since the binding manager is shared
   // with other tests.
   const ZbTest::OnExit defaultKeys([] { KeybindingManager::instance()->resetToDefault(); });

   // The high filter answers 0 and passes the key on, so it reaches the low filter, whose 4 ends
   // its way.
   TakingFilter high(eInterceptStackHigh, 0);
   TakingFilter low(eInterceptStackLow, 4);
   AnsweringWidget widget(0);
   Event key = keyEvent(eKeyPress, 'q');
   EXPECT_EQ(processEvent(&key), 4);
   EXPECT_EQ(high.seen.size(), 1u);
   EXPECT_EQ(low.seen.size(), 1u);
   EXPECT_EQ(widget.handled, 0);
   EXPECT_EQ(runs, 0);
   EXPECT_FALSE(key.intercepted_);
}

TEST_F(MainLoopTest, KeysNoWidgetTookGoToTheKeyBindings)
{
   static int runs = 0;
   CommandMap::instance()->registerCommand(
      CommandMapRec("CountBindingRuns", Cmd::Function([](const Cmd::Context&) { ++runs; })));
   KeybindingManager::instance()->bindKey(ComplexKeyboardEvent(0, 'k'), "CountBindingRuns");
   const ZbTest::OnExit defaultKeys([] { KeybindingManager::instance()->resetToDefault(); });

   struct Case
   {
      uint32_t type;
      uint32_t key;
      int widgetAnswer;
      int result;
      // A running total over the rows, not a count for each: the first row raises it to 1 and no
      // later row may change it, so the order of the rows matters.
      int runsAfter;
   };
   const Case cases[] = {
      {eKeyPress, 'k', 0, 1, 1},    // a press runs the bound command
      {eKeyRelease, 'k', 0, 1, 1},  // a release is the command's key but runs nothing
      {eKeyText, 'k', 0, 1, 1},
      {eKeyPress, 0x8000002A, 0, 0, 1}, // an unbound key (keypad *) is not handled
      {eKeyPress, 'k', 6, 6, 1},    // the widget's answer wins; no binding is tried
      {eMouseMove, 'k', 0, 0, 1},   // a non-key event nobody took
   };
   for (const Case& c : cases) {
      AnsweringWidget widget(c.widgetAnswer);
      Event event = keyEvent(c.type, c.key);
      EXPECT_EQ(processEvent(&event), c.result) << std::hex << c.type << " " << c.key;
      EXPECT_EQ(runs, c.runsAfter) << std::hex << c.type << " " << c.key;
   }
}

TEST_F(MainLoopTest, MouseReleaseUpdatesTheCursor)
{
   // The count may not start at 0, so the test compares with the value found here.
   const unsigned before = Glib::mouseCursorUpdateCount();
   Event move(eMouseMove);
   processEvent(&move);
   EXPECT_EQ(Glib::mouseCursorUpdateCount(), before);
   Event up(eMouseLeftRelease);
   processEvent(&up);
   EXPECT_EQ(Glib::mouseCursorUpdateCount(), before + 1);
}

TEST_F(MainLoopTest, TheTurnHandsOnTheFilterAnswerAndConsumesTheEvent)
{
   TakingFilter high(eInterceptStackHigh, 9);
   event_send(keyEvent(eKeyPress, 'x'), false);
   EXPECT_EQ(mainEventHandler(), 9);
   EXPECT_EQ(event_queue_size(), 0u);
   // The answer 0 shows that the key was taken off the queue: the filter is still in place and
   // would have answered 9 again.
   EXPECT_EQ(mainEventHandler(), 0) << "an empty queue";
}

} // namespace
