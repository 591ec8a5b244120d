/*
 * Drives the editor's start-up and shut-down through AppEventHandler and checks them mainly by the
 * Journal, where calls are recorded as text and compared with CallsInOrder. The start-up is
 * cranked by hand in three phases: init() queues a background task, the task queue runs it when
 * told and a user-interface call is posted, and Glib runs that call, which starts the launcher and
 * switches to the main event loop. These phases share process-wide state, namely the task queue,
 * Glib, the Journal, the settings and the kept launcher, so the fixture resets much of it around a
 * test. The shut-down tests call the exit steps directly or through Shutdown::executeCallbacks.
 */
#include "uif/shell/AppEventHandler.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/VobManager.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Framework.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "outside/utility/LoggerBase.h"
#include "misc/ResourceStrings.h"
#include "outside/utility/StartEnv.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/Log.h"
#include "outside/utility/TaskLog.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "misc/PathsLite.h"
#include "OS/iHardwareManager.h"
#include "platform/AppKit/NSWorkspaceNotificationCenter.h"
#include "platform/Foundation/NSProcessInfo.h"
#include "project/lobby/UILauncher.h"
#include "support/Files.h"
#include "support/FreshProcess.h"
#include "support/JournalMatchers.h"
#include "support/OnExit.h"
#include "support/Text.h"
#include "uif/shell/AppStartupUtils.h"
#include "uif/shell/MainEventHandler.h"
#include "uif/shell/StartupMonitorPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using ZbTest::CallsInOrder;
using ZbTest::narrow;
using ZbTest::readFile;

namespace {

// Joins the user data folder, the application's description and "/Preferences/" with no separator
// between the first two, so the path is right only if the folder location ends in one.
std::string settingsFile(const char* name)
{
   return narrow(OS()->shell()->getFolderLocation(iShell::eUserData) + OS()->fileMgr()->getAppDescription() +
                 L"/Preferences/") +
          name;
}

// Looks for the panel among the children of the root canvas. The dynamic_cast yields null for
// other kinds of glob and for a null glob alike, and found is not set back, so the order of the
// children does not matter.
bool monitorPanelShown()
{
   bool found = false;
   canvas_walk_children(glib_rootcanvas(), [&found](Canvas* canvas) {
      if (dynamic_cast<StartupMonitorPanel*>(canvas_to_glob(canvas)))
         found = true;
   });
   return found;
}

// Holds one handler per test and keeps the three start-up phases apart, so that a test can look at
// the state between them or drop the handler before the next phase.
class StartupTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      // Comes before the handler is made, so that the handler starts from a fresh Glib.
      Glib::resetForTesting();
      // With manual running on, a queued task waits for runQueuedTasks(); without it, a test could
      // not look at the queue between init() and the task.
      UIBackgroundTasksQueue::instance()->setManualRun(true);
      UIBackgroundTasksQueue::instance()->clear(); // a start-up task an earlier test left queued
      handler_ = Zb::Ptr<AppEventHandler>(new AppEventHandler);
      Journal::clear();
   }
   void TearDown() override
   {
      // The kept launcher is static state of AppEventHandler and would outlive the test. handler_
      // itself still exists here and is released with the fixture, after this function.
      AppEventHandler::keepLauncher(nullptr);
      // A start-up task left waiting would run in the next test.
      UIBackgroundTasksQueue::instance()->clear();
      // Manual running ends after the queue is emptied, so no leftover task is there to be picked
      // up when it does.
      UIBackgroundTasksQueue::instance()->setManualRun(false);
      // The monitor panel and the lobby go as at the editor's exit.
      UILauncher::instance().shutdown(Shutdown::eNormalExit);
      Glib::resetForTesting();
   }

   // The start-up up to the queued task.
   void init() { handler_->init(); }

   // Runs the background task on this thread; the user-interface call it posts waits.
   void runBackgroundTask() { ASSERT_EQ(UIBackgroundTasksQueue::instance()->runQueuedTasks(), 1u); }

   // Runs the user-interface calls posted so far (startUserInterface).
   static void runUserInterfaceCalls() { Glib::runPendingCalls(); }

   // A failed ASSERT in runBackgroundTask() leaves that helper alone, not this function, so the
   // user-interface calls still run and a second failure may follow from the first.
   void startAll()
   {
      init();
      runBackgroundTask();
      runUserInterfaceCalls();
   }

   // Tests assign an empty pointer to it to let the handler go early, or a new handler to start
   // over.
   Zb::Ptr<AppEventHandler> handler_;
};

// The start-up makes the engine's services, each journalled when it is made, once per process:
// the tests that look for them in the journal run in a fresh run of the test program.
TEST_F(StartupTest, InitShowsTheMonitorAndQueuesTheStartupTask)
{
   ZbTest::inFreshProcess([this] {
      // Stops after the first phase: the checks below see the state while the background task is
      // still waiting.
      init();
      EXPECT_THAT(Journal::lines(), CallsInOrder({"SystemCache::instance", "ZbImage::Cache::instance",
                                                  "ZbImage::Loader::getSupportedImageExtensions",
                                                  "MackieMCU::Manager::initAsync", "ExportTasksQueue::instance"}));
      // Until the user interface runs, the event queue is served by the start-up handler; the
      // launcher test below checks the change to mainEventHandler.
      EXPECT_EQ(getGlibEventQueueHandler(), &AppEventHandler::startupEventHandler);
      EXPECT_TRUE(monitorPanelShown());
      EXPECT_EQ(UIBackgroundTasksQueue::instance()->getQueuedTasks().size(), 1u);
      EXPECT_EQ(Journal::count("BinManager::instance"), 0u) << "the slow part waits for the queue";
   });
}

TEST_F(StartupTest, BackgroundTaskStartsTheEngineInOrderAndLogsItsStages)
{
   ZbTest::inFreshProcess([this] {
      init();
      // Taken while the task is still in the queue and held here, because the lines are read after
      // the task has run.
      const Zb::Ptr<iTaskLog> log = UIBackgroundTasksQueue::instance()->getQueuedTasks().at(0)->getLog();
      // Drops the entries made by init(), so that the list below can be matched by the task's own
      // calls alone.
      Journal::clear();
      runBackgroundTask();

      // The list is a selection, as other calls may come between its entries:
      // HintManager::instance, for one, is expected by the step-by-step test below and not named
      // here. checkAndFixFloatPrecision stands in it twice, so one call must come before
      // BinManager and another after the external applications' effects are registered.
      EXPECT_THAT(Journal::lines(), CallsInOrder({
                                         "Zb::FxResources::Manager::startup(false)",
                                         "checkAndFixFloatPrecision",
                                         "BinManager::instance",
                                         "DocumentManager::instance",
                                         "ProjectFilterManager::instance",
                                         "AssetAssociationGroupManager::instance",
                                         "Render::StillsCache::instance",
                                         "VobManager::instance",
                                         "ExternalAuthoringAppManager::registerExternalApplicationEffects",
                                         "checkAndFixFloatPrecision",
                                         "UIHWDeviceManager::instance",
                                         "ZbVideoResourceInfo::createTestPatternGenerator",
                                         "Legacy::OutputFormat::getFormat(1)",
                                         "ZbVideoResourceInfo::setVideoStandard(format 1)",
                                         "ZbDeviceDriverManager::restorePrefOutput",
                                         "ZbAudioResource::instance",
                                         "ZbAudioMixer::instance",
                                         "ZbAudioMixer::setup(1)",
                                         "ZbAudioMixer::start",
                                         "AudioMixerManager::instance",
                                         "ZbVideoResourceInfo::init",
                                         "SyncManager::init",
                                         "Render::VidRenderUtils::init",
                                         "except_init",
                                         "comms_init",
                                         "console_init",
                                         "play_init",
                                         "edit_init",
                                         "UifPlayManager::instance",
                                         "MediaFileToClipMap::instance",
                                         "ProxyTasksQueue::instance",
                                         "PlayFileCache::Shared",
                                         "MackieMCU::Manager::instance",
                                         "MackieMCU::Manager::setHandler(MackieMCU::StandardHandler)",
                                         "EffectTemplateManager::init(log)",
                                         "ProjectSpacesManager::mountUserMaterialDrives()",
                                      }));

      std::vector<std::string> lines;
      // The cast to a reference throws std::bad_cast if the log is not a TaskLog, so a different
      // log type fails the test instead of giving an empty list.
      for (const TaskLog::Item& item : dynamic_cast<TaskLog&>(*log).getItems())
         lines.push_back(narrow(item.text));
      const std::vector<std::string> stages = {"Loading plugin modules..",    "Initialising comms subsystem..",
                                               "Initialising disk subsystem..", "Initialising console..",
                                               "Initialising play engine..",    "Setting up edit manager..",
                                               "Building effects catalogue..",  "Initialising media folders.."};
      EXPECT_THAT(lines, CallsInOrder(stages));
      EXPECT_EQ(narrow(prefs().getPreference("AvailableIO", L"")), narrow(resourceStrW(13088)));
      EXPECT_EQ(Journal::count("UILauncher::start"), 0u) << "the user interface starts on its own thread's turn";
   });
}

// The monitor's gauge moves on with every stage and is full when the task is done.
TEST_F(StartupTest, StartupProgressAdvancesWithTheStagesToTheEnd)
{
   init();
   const Zb::Ptr<iTaskLog> log = UIBackgroundTasksQueue::instance()->getQueuedTasks().at(0)->getLog();
   // Listens to the task's log and keeps two series: the lines with the progress at that moment,
   // and the fractions sent in progress reports.
   struct Seen
   {
      std::vector<std::pair<std::string, double>> atStage; // line, progress when written
      std::vector<double> reported;
      Zb::Ptr<iTaskLog> log;
      // A notice can carry a log line or a progress snapshot, so both types are tried. The
      // progress has to be read here, during the notice; read after the run it would be 1.0 for
      // every line.
      int note(const NotifyMsg& message)
      {
         if (const auto item = message.getData<LoggerBase::Item>())
            atStage.emplace_back(narrow(item->text), log->getProgress());
         if (const auto snapshot = message.getData<ProgressReportClient::ProgressSnapshot>())
            reported.push_back(snapshot->fraction);
         return 0;
      }
   } seen;
   seen.log = log;
   // The callback keeps a plain pointer to seen. The guard is declared after seen and locals go in
   // reverse order, so the guard is destroyed while seen still exists.
   const Zb::Ptr<Zb::Guard> guard = log->addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Seen, NotifyMsg, int>(&seen, &Seen::note)),
      iTaskLog::eAllNotices);
   runBackgroundTask();

   // Picks the stage lines out of the log by their closing "..". For "Loading plugin modules..",
   // 24 characters long, the comparison starts at position 22 and covers the last two. The size
   // test comes first because size() - 2 would wrap round for a shorter line and compare() would
   // throw.
   std::vector<std::pair<std::string, double>> stages;
   for (const auto& line : seen.atStage)
      if (line.first.size() > 2 && line.first.compare(line.first.size() - 2, 2, "..") == 0)
         stages.push_back(line);
   // Has to be an ASSERT: front() and back() below are undefined on an empty vector.
   ASSERT_EQ(stages.size(), 8u);
   EXPECT_GT(stages.front().second, 0.0) << stages.front().first;
   // Strictly greater, so two stages that share one progress value fail, as does a gauge that goes
   // back.
   for (size_t i = 1; i < stages.size(); ++i)
      EXPECT_GT(stages[i].second, stages[i - 1].second) << stages[i].first;
   // The last stage line is written before its own work is done, so the gauge must not be full
   // yet.
   EXPECT_LT(stages.back().second, 1.0);
   ASSERT_FALSE(seen.reported.empty());
   EXPECT_DOUBLE_EQ(seen.reported.back(), 1.0) << "full once the task is done";
   // The log's own value is checked as well as the last report, since a listener could be told 1.0
   // while the log stays short of it.
   EXPECT_DOUBLE_EQ(log->getProgress(), 1.0);
}

namespace {

// Journals each line of the start-up task's log as "stage(<line>)", after what the steps
// before the line did that the journal shows no call for: the library versions checked (the
// comms stream says so), the screen saver forbidden, the temporary files removed and the
// hardware manager started.
class StageRecorder
{
public:
   StageRecorder(const Zb::Ptr<iTaskLog>& log, std::string commsFile, std::string tempFile)
      : commsFile_(std::move(commsFile)), tempFile_(std::move(tempFile))
   {
      // The listener holds the address of this object, so a recorder must stay where it was built
      // while the log can still send notices; a copy would not be the one listening.
      guard_ = log->addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<StageRecorder, NotifyMsg, int>(this, &StageRecorder::line)),
         iTaskLog::eAllNotices);
   }

   // Looks for changes before it records the line, so a change lands ahead of the stage that
   // follows it. When "Initialising console.." arrives and the temporary file is gone, the journal
   // gets "temporary files removed" and then "stage(Initialising console..)".
   int line(const NotifyMsg& message)
   {
      if (const auto item = message.getData<LoggerBase::Item>()) {
         noteChanges();
         Journal::record("stage", {narrow(item->text)});
      }
      return 0;
   }

   // Compares four observable states with what was seen before. Changes found in the same call are
   // journalled in the order of these checks, whatever order they happened in, so a new check
   // belongs at the place where the expected list has it.
   void noteChanges()
   {
      // The file is read while the writer still has it open, so the line is found once it has been
      // flushed, not merely written. The "1:" is the stage number that goes before the text in the
      // comms stream.
      note(versionsChecked_, "library versions checked",
           readFile(commsFile_).find("1:Checking library versions..") != std::string::npos);
      note(screenSaverForbidden_, "screen saver forbidden",
           (NSProcessInfo::processInfo()->activeActivityOptions() & NSProcessInfo::NSActivityIdleDisplaySleepDisabled) != 0);
      // A file that cannot be opened counts as removed, so it has to exist before the first check;
      // otherwise the removal would be noted at once.
      note(tempFilesRemoved_, "temporary files removed", !std::ifstream(tempFile_).good());
      note(hardwareStarted_, "hardware manager started", NSWorkspaceNotificationCenter::sharedCenter()->isWatchingMountTable());
   }

private:
   // Records the first change from false to true and then stays quiet: seen is a latch, so a state
   // that goes off and on again gives one entry.
   static void note(bool& seen, const char* what, bool now)
   {
      if (!seen && now)
         Journal::record(what);
      seen = seen || now;
   }

   std::string commsFile_, tempFile_;
   bool versionsChecked_ = false, screenSaverForbidden_ = false, tempFilesRemoved_ = false, hardwareStarted_ = false;
   // Declared last and therefore destroyed first, while the strings and flags that line() uses are
   // still there.
   Zb::Ptr<Zb::Guard> guard_;
};

} // namespace

TEST_F(StartupTest, BackgroundTaskTakesEveryStepInItsPlace)
{
   ZbTest::inFreshProcess([this] {
      const std::string userData = narrow(Zb::PathsLite::getUserDataPath());
      const std::string comms = userData + "startup-comms.txt", temp = userData + "startup.tmp";
      // The folder may not exist yet; create_directories is content if it does.
      std::filesystem::create_directories(userData);
      // The unnamed stream closes at the end of this statement, so the file is complete on disk
      // before the start-up looks for it.
      std::ofstream(temp) << "left over";
      FILE* stream = std::fopen(comms.c_str(), "w");
      ASSERT_NE(stream, nullptr);
      // Set before init(), so that stages reported from the first phase on reach the file too.
      AppStartupUtils::commsFileHandle = stream;
      init();
      StageRecorder recorder(UIBackgroundTasksQueue::instance()->getQueuedTasks().at(0)->getLog(), comms, temp);
      // Takes in whatever is already true after init(). Those entries are wiped by the clear()
      // below and the latches stay set, so a step done too early is missing from the journal and
      // fails the test.
      recorder.noteChanges();
      Journal::clear();
      runBackgroundTask();
      // The hardware manager is expected after the last stage line. No further line would trigger
      // a look, so this call is what records it.
      recorder.noteChanges();
      // The global handle is dropped before the stream is closed, so nothing can be written to a
      // closed stream.
      AppStartupUtils::commsFileHandle = nullptr;
      std::fclose(stream);

      // Mixes three sources in one sequence: calls journalled by the services, stage lines from
      // the log and changes found by the recorder. That is how a step without a journal entry of
      // its own gets a place between two stages.
      EXPECT_THAT(Journal::lines(),
                  CallsInOrder({
                     "library versions checked",
                     "screen saver forbidden",
                     "stage(Loading plugin modules..)",
                     "ZbDeviceDriverManager::initialiseDeviceDriverManager(" + narrow(OS()->fileMgr()->getAppPath()) + ")",
                     "ZbDeviceDriverManager::restorePrefOutput",
                     "stage(Initialising comms subsystem..)",
                     "comms_init",
                     "stage(Initialising disk subsystem..)",
                     "temporary files removed",
                     "stage(Initialising console..)",
                     "console_init",
                     "stage(Initialising play engine..)",
                     "stage(Setting up edit manager..)",
                     "edit_init",
                     "HintManager::instance",
                     "stage(Building effects catalogue..)",
                     "stage(Initialising media folders..)",
                     "ProjectSpacesManager::mountUserMaterialDrives()",
                     "hardware manager started",
                  }));
      // The task started the hardware manager, and the fixture's TearDown does not stop it.
      OS()->hardwareMgr()->deinitialise();
   });
}

TEST_F(StartupTest, MissingPluginOfTheProjectSpaceFallsBackToTheLocalProjects)
{
   struct Case
   {
      ProjectSpacesManager::eProjectSpaceType type;
      bool fallsBack;
   };
   const Case cases[] = {
      {ProjectSpacesManager::eLocal, false},
      {ProjectSpacesManager::eShared, true}, // no module provides a project share here
      {ProjectSpacesManager::eRemote, true}, // nor a remote project space
   };
   // A folder other than the default, so that a fallback shows: the local case must keep
   // "Elsewhere/", while the other two must end at getLocalProjectsDir().
   const LightweightString<wchar_t> space = getLocalProjectsDir() + L"Elsewhere/";
   for (const Case& c : cases) {
      ProjectSpacesManager::setCurrentProjectSpace(space, c.type);
      // Calls the body of the background task directly, with an empty message and a log of its
      // own, so neither init() nor the queue takes part. The space is set again for each case
      // because the previous one may have changed it.
      handler_->backgroundStartup(NotifyMsg(), Zb::Ptr<iTaskLog>(new TaskLog));
      if (c.fallsBack) {
         EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), getLocalProjectsDir()) << int(c.type);
         EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpaceType(), ProjectSpacesManager::eLocal);
      } else {
         EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), space) << int(c.type);
      }
   }
}

TEST_F(StartupTest, FirstStartMakesTheLocalProjectsFolderTheCurrentSpace)
{
   // A first start has no current space: the lobby would list no folder and write nowhere.
   ProjectSpacesManager::forgetCurrentProjectSpace();
   handler_->backgroundStartup(NotifyMsg(), Zb::Ptr<iTaskLog>(new TaskLog));
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), getLocalProjectsDir());
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpaceType(), ProjectSpacesManager::eLocal);
   EXPECT_TRUE(OS()->fileMgr()->fileExists(getLocalProjectsDir())) << "the lobby writes its project list there";
}

TEST_F(StartupTest, NetworkModeMakesTheSharedFoldersAtEveryStart)
{
   ProjectSpacesManager::setNetworkMode(true);
   // Runs when the scope is left, by whatever path, so network mode does not leak into later
   // tests.
   const ZbTest::OnExit networkModeOff([] { ProjectSpacesManager::setNetworkMode(false); });
   const LightweightString<wchar_t> base = getProjectsBaseDirectory();
   OS()->fileMgr()->createDirectory(base);
   // The second pass meets the folders made by the first and must get through with them in place.
   for (int start = 0; start < 2; ++start) {
      handler_->backgroundStartup(NotifyMsg(), Zb::Ptr<iTaskLog>(new TaskLog));
      EXPECT_TRUE(OS()->fileMgr()->fileExists(base + L"P0001000")) << start;
      EXPECT_TRUE(OS()->fileMgr()->fileExists(base + L"G0001000")) << start;
   }
}

TEST(LastResolution, UserResolutionElseTheExactMachineType)
{
   struct Case
   {
      const char* resolution; // "Default resolution", or null
      const char* machineType; // "machine_type", or null
      const char* standard;
   };
   // The user's resolution wins over the machine type, as the last row shows. Without one, "pal"
   // or no machine type gives format 1 and any other text here gives format 2; "PAL" is such a
   // text, as case counts.
   const Case cases[] = {
      {nullptr, nullptr, "format 1"},
      {nullptr, "pal", "format 1"},
      {nullptr, "PAL", "format 2"}, // the comparison is exact
      {nullptr, "ntsc", "format 2"},
      {"1920x1080/25i", "pal", "1920x1080/25i"},
   };
   for (const Case& c : cases) {
      // Both settings live in process-wide stores, so a null has to remove the value; skipping it
      // would leave the previous row's value in force.
      if (c.resolution)
         UserConfig().setValue("Configuration", "Default resolution", c.resolution);
      else
         UserConfig().removeValue("Configuration", "Default resolution");
      if (c.machineType)
         GlobalConfig().setValue("", "machine_type", c.machineType);
      else
         GlobalConfig().removeValue("", "machine_type");
      EXPECT_EQ(std::string(getLastResolution().asString().c_str()), c.standard)
         << (c.resolution ? c.resolution : "-") << " " << (c.machineType ? c.machineType : "-");
   }
}

// In a fresh run of the test program, as the journal holds the services made on the way.
TEST_F(StartupTest, UserInterfaceStartsTheLauncherThenSwitchesToTheMainLoop)
{
   ZbTest::inFreshProcess([this] {
      // Set before the user interface starts; the check of totalDurationBySelection_ below shows
      // that the start-up has carried it over to VobManager.
      GlobalConfig().setValue("", "vob_total_duration_by_selection", 1);
      init();
      runBackgroundTask();
      EXPECT_TRUE(monitorPanelShown());
      // From here the journal holds the last phase alone, so nothing done by the background task
      // can satisfy the list.
      Journal::clear();
      runUserInterfaceCalls();

      EXPECT_THAT(Journal::lines(),
                  CallsInOrder({"SecondaryDisplay::startup", "ProjectCard::registerTypes", "StartupWizard::registerUITypes",
                                "checkAndFixFloatPrecision", "UILauncher::start", "SecondaryDisplay::registerCommands",
                                "SystemBusyMonitor::start(500)", "MemoryMonitor::start", "ReelDbManager::instance",
                                "BackgroundTasksObserver::instance", "TwinPlayManager::instance",
                                "ImportsDisplayer::instance"}));
      EXPECT_EQ(getGlibEventQueueHandler(), &mainEventHandler);
      EXPECT_NE(glib_getFileDragDropHandler(), nullptr);
      EXPECT_FALSE(monitorPanelShown()) << "the monitor goes once the user interface runs";
      EXPECT_TRUE(refresh_is_on());
      EXPECT_TRUE(GlobManager::isDumpEnabled());
      EXPECT_TRUE(VobManager::totalDurationBySelection_);
      // The cast turns the launcher into its interface type, so both sides are compared as the
      // same kind of pointer.
      EXPECT_EQ(AppEventHandler::launcher(), static_cast<iUILauncher*>(&UILauncher::instance()));
      EXPECT_EQ(Journal::count("makeMessage"), 0u);

      // Lets the handler go while the process lives on, to see that its destruction takes the drop
      // handler away.
      handler_ = Zb::Ptr<AppEventHandler>();
      EXPECT_EQ(glib_getFileDragDropHandler(), nullptr) << "the drop handler goes with its owner";
   });
}

TEST_F(StartupTest, LeftoverNetworkLobbyIsReportedOnceAfterTheLauncherStarts)
{
   // Network mode off with a lobby name still set is the combination that brings up the message.
   ProjectSpacesManager::setNetworkMode(false);
   ProjectSpacesManager::setCurrentNetworkLobbyName(L"Studio B");
   // Gives the message text a known value, so the journal entry can be matched word for word.
   addResourceString(12052, L"Not in network mode");
   startAll();
   EXPECT_EQ(Journal::count("makeMessage"), 1u);
   EXPECT_THAT(Journal::lines(), CallsInOrder({"UILauncher::start", "makeMessage(Not in network mode)"}));
}

TEST_F(StartupTest, NoLobbyMessageInNetworkMode)
{
   ProjectSpacesManager::setNetworkMode(true);
   const ZbTest::OnExit networkModeOff([] { ProjectSpacesManager::setNetworkMode(false); });
   // The same leftover name as in the test before; the mode alone makes the difference.
   ProjectSpacesManager::setCurrentNetworkLobbyName(L"Studio B");
   startAll();
   EXPECT_EQ(Journal::count("makeMessage"), 0u);
}

TEST_F(StartupTest, HandlerGoneBeforeItsCallRunsNeverStartsTheUserInterface)
{
   init();
   runBackgroundTask();
   // The user-interface call is already posted at this point, so its turn comes after its handler
   // has gone. It must neither start the launcher nor change the event queue handler.
   handler_ = Zb::Ptr<AppEventHandler>();
   runUserInterfaceCalls();
   EXPECT_EQ(Journal::count("UILauncher::start"), 0u);
   EXPECT_EQ(getGlibEventQueueHandler(), &AppEventHandler::startupEventHandler);
}

TEST_F(StartupTest, TranscodeRunsAfterTheLobbyAndAsksTheLoopToEnd)
{
   // Writable arrays, because argv takes plain wchar_t pointers and a string literal is const. The
   // count given to StartEnv is 3 and leaves out the closing null.
   wchar_t program[] = L"fable";
   wchar_t transcode[] = L"-transcode";
   wchar_t format[] = L"mov";
   wchar_t* argv[] = {program, transcode, format, nullptr};
   // Made before the start-up and kept to the end of the test, as this is where the "-transcode"
   // switch comes from.
   StartEnv env(3, argv, nullptr);
   // Without "-in" and "-out" the transcode asks for the help exit, which a test survives.
   const ExitHook previous = setExitHook([](eExitReason reason, const LightweightString<char>&) {
      // Records the reason as a number, hence "exit(1)" below, and returns. A real exit would end
      // the test program here; this way the start-up goes on and the request to end the loop can
      // be checked.
      Journal::record("exit", {std::to_string(int(reason))});
   });
   // Puts the earlier hook back even if a check fails; previous is captured by value, so the
   // lambda does not depend on the local.
   const ZbTest::OnExit hookBack([previous] { setExitHook(previous); });
   startAll();

   EXPECT_THAT(Journal::lines(), CallsInOrder({"UILauncher::start", "exit(1)"})) << "the lobby exists first";
   EXPECT_TRUE(Glib::shutdownRequested());
}

TEST_F(StartupTest, NoTranscodeNoShutdownRequest)
{
   startAll();
   EXPECT_FALSE(Glib::shutdownRequested());
}

// The window's close button, the quit item and Command+Q all arrive as a close request.
TEST_F(StartupTest, CloseRequestEndsTheEditorOnceTheUserInterfaceRuns)
{
   // The same request at two moments: with the user interface running it takes effect at once, and
   // during the start-up it has to be kept until the user interface has had its turn.
   const struct
   {
      const char* when;
      bool beforeStart;
   } cases[] = {{"in the lobby", false}, {"during the start-up", true}};
   for (const auto& c : cases) {
      SCOPED_TRACE(c.when);
      // The first case ends with a shutdown request raised, which would fail the EXPECT_FALSE of
      // the second.
      Glib::resetForTesting();
      handler_ = Zb::Ptr<AppEventHandler>(new AppEventHandler);
      WindowEvent close;
      close.type_ = WindowEvent::eCloseRequest;
      init();
      if (c.beforeStart) {
         // Sent between init() and the background task. The request must survive both remaining
         // phases and show after the last one.
         handler_->handleEvent(close);
         runBackgroundTask();
         EXPECT_FALSE(Glib::shutdownRequested()) << "the start-up is not cut short";
         runUserInterfaceCalls();
      } else {
         runBackgroundTask();
         runUserInterfaceCalls();
         EXPECT_FALSE(Glib::shutdownRequested());
         handler_->handleEvent(close);
      }
      EXPECT_TRUE(Glib::shutdownRequested());
      // Ends the launcher this case started, so the next case starts its own from the beginning.
      UILauncher::instance().shutdown(Shutdown::eNormalExit);
   }
}

TEST_F(StartupTest, OtherWindowEventsDoNotEndTheEditor)
{
   startAll();
   for (const int type : {WindowEvent::eMoved, WindowEvent::eResized, WindowEvent::eActivated,
                          WindowEvent::eDeactivated, WindowEvent::eRealised}) {
      WindowEvent event;
      event.type_ = type;
      // Checked after every event, so the failure message names the type that first raised the
      // request.
      handler_->handleEvent(event);
      EXPECT_FALSE(Glib::shutdownRequested()) << type;
   }
}

TEST_F(StartupTest, StartupHandlerDispatchesOneEventAtATime)
{
   class Answering : public Glob
   {
   public:
      // Key events go to the widget with the keyboard focus, so it claims the focus as soon as it
      // is made.
      Answering() : Glob(10, 10) { claimKbdFocus(); }
      int handleEvent(Event& event) override
      {
         seenKey = event.keyboard_.key; // read during the dispatch
         // An arbitrary answer that differs from the 2 of an empty queue, so the value handed back
         // by the start-up handler can be traced to this widget.
         return 5;
      }
      uint32_t seenKey = 0;
   } widget;

   EXPECT_EQ(AppEventHandler::startupEventHandler(), 2) << "an empty queue";
   Event key(eKeyPress);
   key.keyboard_.key = 'w';
   // Two events go in and one call is made below: one is dispatched and one must be left, which
   // the queue size of 1 confirms.
   event_send(key, false);
   event_send(key, false);
   EXPECT_EQ(AppEventHandler::startupEventHandler(), 5);
   EXPECT_EQ(widget.seenKey, uint32_t('w'));
   EXPECT_EQ(event_queue_size(), 1u);
}

// Shut-down ---------------------------------------------------------------------------------

class CountingLauncher : public iUILauncher
{
public:
   void start() override {}
   void saveState() override {}
   // Keeps the types as numbers in order of arrival, so one comparison covers both how often and
   // with what the launcher was shut down.
   void shutdown(Shutdown::eExitType type) override { shutdownTypes.push_back(int(type)); }
   std::vector<int> shutdownTypes;
};

// The shut-down is for good: it runs in a fresh run of the test program.
TEST(AppShutdown, CallbacksRunInPriorityOrderAfterTheLoop)
{
   ZbTest::inFreshProcess([] {
      // There is no fixture here, so the set-up and the three start-up phases are written out.
      Glib::resetForTesting();
      UIBackgroundTasksQueue::instance()->setManualRun(true);
      Zb::Ptr<AppEventHandler> handler(new AppEventHandler);
      handler->init();
      UIBackgroundTasksQueue::instance()->runQueuedTasks();
      Glib::runPendingCalls();

      // Markers between the program's callbacks show where each ran and what it saw.
      Shutdown::addCallback([](Shutdown::eExitType) { Journal::record("mark", {"199"}); }, 199);
      // Lower numbers run first. Marks 199 and 201 enclose the launcher's shutdown.
      Shutdown::addCallback([](Shutdown::eExitType) { Journal::record("mark", {"201"}); }, 201);
      // Reads the setting ahead of the step that records a normal exit. Together with the mark at
      // 800 it brackets that step: "unset" here and "true" there mean it ran between the two.
      Shutdown::addCallback(
         [](Shutdown::eExitType) {
            Journal::record("mark", {"798", UserConfig().getValue("Configuration", "Normal Exit", "unset").c_str()});
         },
         798);
      Shutdown::addCallback(
         [](Shutdown::eExitType) {
            Journal::record("mark", {"800", UserConfig().getValue("Configuration", "Normal Exit", "unset").c_str()});
         },
         800);
      // Clears the start-up's entries after the callbacks are in place, so the list below holds
      // the shut-down alone.
      Journal::clear();
      testing::internal::CaptureStdout();
      // Gives the output a known last record, against which the blank line before "Exiting at" can
      // be checked.
      Log("last record\n");
      // 0 is the number of the normal exit, as the {1, 0} in the launcher test below shows, and it
      // comes back in "UILauncher::shutdown(0)".
      Shutdown::executeCallbacks(0);
      const std::string out = testing::internal::GetCapturedStdout();

      EXPECT_THAT(Journal::lines(),
                  CallsInOrder({"mark(199)", "UILauncher::shutdown(0)", "mark(201)", "mark(798, unset)", "mark(800, true)"}));
      const size_t exiting = out.find("\n<<<< Exiting at : ");
      ASSERT_NE(exiting, std::string::npos) << out;
      // The line ends written at the end finish open lines: no empty time-stamped records,
      // and one blank line, not four, between the last record and the last line.
      EXPECT_EQ(out.find(": \n"), std::string::npos) << out;
      EXPECT_NE(out.find("last record\n\n<<<< Exiting at : "), std::string::npos) << out;
      EXPECT_EQ(out.back(), '\n');
      EXPECT_NE(readFile(settingsFile("UserSettings.txt")).find("Normal Exit"), std::string::npos)
         << "the user settings were persisted";
   });
}

TEST(AppShutdown, AbnormalExitKeepsNormalExitAndStandardOutput)
{
   // Starts from false, so a save that wrongly recorded a normal exit would show. The markers
   // below prove that both settings files are written on an abnormal exit as well.
   UserConfig().setValue("Configuration", "Normal Exit", false);
   UserConfig().setValue("Configuration", "UserMarker", "u1");
   GlobalConfig().setValue("", "GlobalMarker", "g1");
   AppEventHandler::saveSettings(Shutdown::eAbnormalExit);
   // The default is true on purpose: a value that had gone missing would fail like a changed one.
   EXPECT_FALSE(UserConfig().getValue("Configuration", "Normal Exit", true));
   EXPECT_NE(readFile(settingsFile("UserSettings.txt")).find("UserMarker"), std::string::npos);
   EXPECT_NE(readFile(settingsFile("GlobalSettings.txt")).find("GlobalMarker"), std::string::npos);

   testing::internal::CaptureStdout();
   AppEventHandler::finish(Shutdown::eAbnormalExit);
   printf("still here\n");
   fflush(stdout);
   const std::string out = testing::internal::GetCapturedStdout();
   EXPECT_EQ(out.find("Exiting at"), std::string::npos);
   EXPECT_NE(out.find("still here"), std::string::npos) << "standard output is not taken away";
   // CONOUT$ names the console on Windows. Elsewhere, opening it for writing would simply make a
   // file of that name, which is what this looks for.
   EXPECT_FALSE(OS()->fileMgr()->fileExists(L"CONOUT$"));
}

TEST(AppShutdown, NormalExitRecordsItselfBeforePersisting)
{
   AppEventHandler::saveSettings(Shutdown::eNormalExit);
   // The default is false, so a missing value fails here.
   EXPECT_TRUE(UserConfig().getValue("Configuration", "Normal Exit", false));
   EXPECT_NE(readFile(settingsFile("UserSettings.txt")).find("Normal Exit"), std::string::npos);
}

TEST(AppShutdown, UserInterfaceShutdownHandsTheExitTypeToTheLauncher)
{
   CountingLauncher launcher;
   AppEventHandler::keepLauncher(&launcher);
   AppEventHandler::shutdownUI(Shutdown::eAbnormalExit);
   AppEventHandler::shutdownUI(Shutdown::eNormalExit);
   // The launcher is a local object; the pointer kept in AppEventHandler has to go before it does.
   AppEventHandler::keepLauncher(nullptr);
   // The abnormal exit has the number 1 and the normal exit 0, in the order of the two calls.
   EXPECT_EQ(launcher.shutdownTypes, (std::vector<int>{1, 0}));
   AppEventHandler::clearOSCache(Shutdown::eNormalExit); // empties the texture cache; nothing to see
}

// The stage numbers have gaps, and a number without a stage, negative ones included, gives an
// empty text and not a null pointer.
TEST(AppStartupUtils, StagesHaveTheirTextsAndGoToTheCommsStream)
{
   EXPECT_STREQ(AppStartupUtils::asString(0), "Loading..");
   EXPECT_STREQ(AppStartupUtils::asString(1), "Checking library versions..");
   EXPECT_STREQ(AppStartupUtils::asString(17), "Complete");
   EXPECT_STREQ(AppStartupUtils::asString(4), "") << "no stage 4";
   EXPECT_STREQ(AppStartupUtils::asString(18), "");
   EXPECT_STREQ(AppStartupUtils::asString(-1), "");

   // tmpfile() opens for reading and writing and the file vanishes when closed, so nothing is left
   // to remove.
   FILE* stream = tmpfile();
   ASSERT_NE(stream, nullptr);
   AppStartupUtils::commsFileHandle = stream;
   testing::internal::CaptureStdout();
   AppStartupUtils::reportInitProgress(AppStartupUtils::eInitialisingComms);
   const std::string logged = testing::internal::GetCapturedStdout();
   AppStartupUtils::commsFileHandle = nullptr;
   // A stream open for both needs a repositioning call between writing and reading; this one also
   // goes back to the first line.
   rewind(stream);
   char line[128] = "";
   ASSERT_NE(fgets(line, sizeof line, stream), nullptr);
   fclose(stream);
   // The stream gets the stage number, a colon, the text and a line end, here 3 for
   // eInitialisingComms.
   EXPECT_STREQ(line, "3:Initialising comms subsystem..\n");
   EXPECT_NE(logged.find("Initialising comms subsystem..\n"), std::string::npos);
}

} // namespace
