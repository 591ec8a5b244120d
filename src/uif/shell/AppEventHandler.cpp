/*
 * Brings the editor up in three steps and registers what runs when it goes down. init shows the
 * monitor panel and queues backgroundStartup, which sets up the engine, devices, project space and
 * managers away from the user-interface thread and reports each stage to the task's log. It then
 * passes control to startUserInterface on the user-interface thread, which starts the launcher,
 * replaces the start-up event handler by the main one and adds the shutdown callbacks. Until
 * uiStarted_ is set there, a close request is only remembered in closeRequested_.
 */
#include "uif/shell/AppEventHandler.h"

#include "OS/iFileManager.h"
#include "OS/iHardwareManager.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/editing/AssetAssociationGroupManager.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditInit.h"
#include "outside/editing/MediaFileToClipMap.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/ReelDbManager.h"
#include "outside/editing/VobManager.h"
#include "outside/editing/iProjectShare.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/ExportTasksQueue.h"
#include "outside/importexport/ImportsDisplayer.h"
#include "outside/importexport/ProxyTasksQueue.h"
#include "outside/media/EffectTemplateManager.h"
#include "outside/media/EngineInit.h"
#include "outside/media/ExternalAuthoringAppManager.h"
#include "outside/media/FxResources.h"
#include "outside/media/MackieMCU.h"
#include "outside/media/MemoryMonitor.h"
#include "outside/media/PlayFileCache.h"
#include "outside/media/Render.h"
#include "outside/media/SyncManager.h"
#include "outside/media/SystemBusyMonitor.h"
#include "outside/media/SystemCache.h"
#include "outside/media/TwinPlayManager.h"
#include "outside/media/UIHWDeviceManager.h"
#include "outside/media/UifPlayManager.h"
#include "outside/media/ZbAudioMixer.h"
#include "outside/media/ZbImage.h"
#include "outside/media/ZbVideoResourceInfo.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/tutorials/TutorialsManager.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/KeybindingManager.h"
#include "outside/utility/Log.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/MethodTask.h"
#include "misc/ResourceStrings.h"
#include "outside/utility/StartEnv.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/SystemUtils.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "panels/FileMsgManager.h"
#include "project/card/BackgroundTasksObserver.h"
#include "project/guide/HintManager.h"
#include "project/rooms/SecondaryDisplay.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/lobby/UILauncher.h"
#include "project/texts/EditorTexts.h"
#include "project/texts/LobbyMenuTexts.h"
#include "uif/shell/AppSettings.h"
#include "uif/shell/AppStartupUtils.h"
#include "uif/shell/ErrorLogs.h"
#include "uif/shell/MainEventHandler.h"
#include "uif/shell/StartupMonitorPanel.h"
#include "uif/shell/Transcode.h"
#include "uif/shell/UiRegistration.h"
#include "uif/shell/VersionCheck.h"

#include <cstdio>
#include <ctime>

namespace {

// Null until startUserInterface stores the launcher. It is a plain pointer that is not deleted
// here, kept outside the class's objects so that the static shutdown callback can reach it.
iUILauncher* theLauncher = nullptr;

// The start-up's steps for its progress: the one before the first stage, each stage
// written with writeStage, and the hardware's start after the last.
constexpr int kStartupSteps = 9;

// Writes the stage's line and moves the progress on to its step.
void writeStage(const Zb::Ptr<iTaskLog>& log, AppStartupUtils::eLaunchCode code)
{
   // Without a log the start-up runs on silently.
   if (!log)
      return;
   // The same text labels the progress and goes to the log. The step is advanced first, so that
   // the 0 counts as the beginning of the new stage, not of the one just finished.
   const LightweightString<wchar_t> text = Zb::WStringFromAscii(AppStartupUtils::asString(code));
   log->nextSubTask();
   log->updateProgress(0, text);
   log->write(text, iTaskLog::eInformation);
}

} // namespace

AppEventHandler::AppEventHandler() = default;

AppEventHandler::~AppEventHandler()
{
   // The toolkit does not own the drop handler: it must not outlive this member.
   if (glib_getFileDragDropHandler() == &fileImportHandler_)
      glib_setFileDragDropHandler(nullptr);
}

iUILauncher* AppEventHandler::launcher()
{
   return theLauncher;
}

void AppEventHandler::keepLauncher(iUILauncher* launcher)
{
   theLauncher = launcher;
}

void AppEventHandler::init()
{
   // The simple handler keeps the monitor panel alive during the start-up; startUserInterface
   // installs the full one when the rest is ready.
   setGlibEventQueueHandler(startupEventHandler);

   // The results are dropped: these calls are made for their effect, ahead of the background task.
   SystemCache::instance();
   ZbImage::Cache::instance();
   ZbImage::Loader::getSupportedImageExtensions();

   MackieMCU::Manager::initAsync();

   // The task holds a plain pointer to this handler, which therefore has to outlive the run of
   // backgroundStartup.
   Zb::Ptr<iBackgroundTask> task(
      new MethodTask<AppEventHandler>(this, &AppEventHandler::backgroundStartup, L"", NotifyMsg()));

   // The panel follows the task through the task's own log, so the task is made first.
   StartupMonitorPanel::InitArgs panelArgs(task->getLog());
   panelArgs.placement = Glob::Centre(0, 0, 2);
   monitorPanel_.set(GlobManager::create<StartupMonitorPanel>(panelArgs), true);

   // Queued only after the panel exists: from here on backgroundStartup may run at any moment, and
   // its first stages would otherwise go unseen.
   UIBackgroundTasksQueue::instance()->queue(task, false);

   ExportTasksQueue::instance();
}

int AppEventHandler::handleEvent(const WindowEvent& event)
{
   // The base class sees every event first, and its result is returned whatever is decided about
   // closing.
   const int r = RootWindowEventHandler::handleEvent(event);
   if (event.type_ != WindowEvent::eCloseRequest)
      return r;
   if (!uiStarted_) {
      // Logged for the first request only; impatient further clicks change nothing.
      if (!closeRequested_)
         Log("Close requested during start-up: the editor exits once it has started\n");
      closeRequested_ = true;
      return r;
   }
   // The start-up is over, so the request is acted on at once.
   handleCloseRequest();
   return r;
}

void AppEventHandler::handleCloseRequest()
{
   Log("Close requested: exiting\n");
   // The cast of a null launcher gives null, so this also works before one is kept. When the lobby
   // shows the full-screen browser, the browser takes over the request and no shutdown message is
   // sent from here.
   if (auto* launcher = dynamic_cast<UILauncher*>(theLauncher); launcher && launcher->inLobby())
      if (auto* browser = dynamic_cast<FullscreenProjectBrowser*>(launcher->getLobbyWidget())) {
         browser->handlePoot();
         return;
      }
   // A project view's close button, and any lobby without the browser: the toolkit shuts
   // down without the project-exit check.
   Glib::sendShutdownRequestMessage();
}

// Returns 2 when no event is waiting, otherwise the result of the dispatch.
int AppEventHandler::startupEventHandler()
{
   Event* event = event_receive();
   if (!event)
      return 2;
   // The event is dispatched before it is freed: the widgets read it during the dispatch.
   const int r = Glob::dispatch(*event);
   event_free(event);
   return r;
}

// Runs as the queued task and returns 1 at its end. The order of the steps matters: plug-in
// modules are loaded before the project space is checked, because that check looks for plug-in
// components, and the switch to the user interface comes last.
int AppEventHandler::backgroundStartup(const NotifyMsg&, const Zb::Ptr<iTaskLog>& log)
{
   if (log)
      log->startSubTasks(kStartupSteps);
   checkVersionOfAllDlls();

   // Without the setting the default 0 applies, and the screen saver is turned off while the
   // editor runs.
   OS()->shell()->setScreensaverActive(config_int(AppSettings::kAllowScreenSaver, 0) != 0);

   Zb::FxResources::Manager::startup(false);
   checkAndFixFloatPrecision();

   BinManager::instance();
   DocumentManager::instance();
   ProjectFilterManager::instance();
   AssetAssociationGroupManager::instance();
   Render::StillsCache::instance();
   VobManager::instance();

   writeStage(log, AppStartupUtils::eLoadingPluginModules);
   // Reset at each start, before the device drivers are initialised, so that a value from an
   // earlier run does not linger.
   prefs().setPreference("AvailableIO", resourceStrW(LobbyMenuTexts::kNoDevice));
   ZbDeviceDriverManager::initialiseDeviceDriverManager(OS()->fileMgr()->getAppPath(), log);
   ExternalAuthoringAppManager::registerExternalApplicationEffects();
   // Repeated after the modules have been loaded, since foreign code may change the thread's
   // floating-point state.
   checkAndFixFloatPrecision();

   // A project space whose plug-in component is missing falls back to the local projects.
   bool spaceAvailable = true;
   // Only shared and remote spaces need a component; any other type counts as available.
   switch (ProjectSpacesManager::getCurrentProjectSpaceType()) {
   case ProjectSpacesManager::eShared:
      spaceAvailable = findPluginResource<iProjectShare>(1000, 0) != nullptr;
      break;
   case ProjectSpacesManager::eRemote:
      spaceAvailable = findPluginResource<iRemoteProjectSpace>(1000, 0) != nullptr;
      break;
   default:
      break;
   }
   // So does a first start, which has no current space yet: the lobby always lists a folder.
   if (!spaceAvailable || ProjectSpacesManager::getCurrentProjectSpace().empty())
      ProjectSpacesManager::createNewLocalProjectSpace(getLocalProjectsDir());

   UIHWDeviceManager::instance();
   ZbVideoResourceInfo::createTestPatternGenerator();
   ZbVideoResourceInfo::setVideoStandard(getLastResolution());
   ZbDeviceDriverManager::restorePrefOutput();

   ZbAudioResource::instance();
   ZbAudioMixer::instance()->setup(1);
   ZbAudioMixer::instance()->start();
   AudioMixerManager::instance();

   ZbVideoResourceInfo::init();
   SyncManager::init();
   Render::VidRenderUtils::init();
   except_init();

   writeStage(log, AppStartupUtils::eInitialisingComms);
   comms_init();

   writeStage(log, AppStartupUtils::eInitialisingDisk);
   removeTempFiles();
   // The folder names are appended without a separator, so the base directory has to end with one.
   if (ProjectSpacesManager::machineIsInNetworkMode()) {
      const LightweightString<wchar_t> base = getProjectsBaseDirectory();
      OS()->fileMgr()->createDirectory(base + L"P0001000");
      OS()->fileMgr()->createDirectory(base + L"G0001000");
   }

   writeStage(log, AppStartupUtils::eInitialisingConsole);
   console_init();

   writeStage(log, AppStartupUtils::eInitialisingPlayEngine);
   play_init();

   writeStage(log, AppStartupUtils::eSettingUpEditManager);
   edit_init();

   UifPlayManager::instance();
   MediaFileToClipMap::instance();
   ProxyTasksQueue::instance();
   PlayFileCache::Shared();
   HintManager::instance();
   // No pointer to the new handler is kept here; the manager is its only holder.
   MackieMCU::Manager::instance()->setHandler(new MackieMCU::StandardHandler);

   writeStage(log, AppStartupUtils::eBuildingEffectsCatalogue);
   EffectTemplateManager::init(log);

   initMediaDrives(log);

   OS()->hardwareMgr()->initialise();
   // The hardware's start writes no stage, so its step is advanced by hand. endSubTasks closes the
   // startSubTasks made at the top.
   if (log) {
      log->nextSubTask();
      log->endSubTasks();
   }

   // Back to the user-interface thread, unless this handler has gone by then.
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> call(
      new MethodCallback<AppEventHandler, NotifyMsg, int>(this, &AppEventHandler::startUserInterface));
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> onUIThread(
      new UIThreadCallback<NotifyMsg>(call, false, EventHandlerExistenceCheck(idStamp())));
   // The last act of the task, because startUserInterface relies on all that was set up above.
   onUIThread->execute(NotifyMsg());
   return 1;
}

// Writes its own stage, so its caller must not write one too: each writeStage moves the progress
// on by a step.
void AppEventHandler::initMediaDrives(const Zb::Ptr<iTaskLog>& log)
{
   writeStage(log, AppStartupUtils::eInitialisingMediaFolders);
   ProjectSpacesManager::mountUserMaterialDrives(LightweightString<wchar_t>());
}

int AppEventHandler::startUserInterface(const NotifyMsg&)
{
   // Redrawing stays off until refresh_on below, so half-built windows are not shown. A return
   // added between the two would leave the screen frozen.
   refresh_off();
   SecondaryDisplay::startup();
   registerUiTypes();
   // The tutorials shipped with the program, for a person who has none yet.
   TutorialsManager::instance().install(TutorialsManager::getInstalledLocation());
   // Checked here as well because floating-point state belongs to a thread, and the earlier checks
   // ran on the task's.
   checkAndFixFloatPrecision();

   // Kept before it is started, so that launcher() already answers for code that runs during the
   // start.
   keepLauncher(&UILauncher::instance());
   theLauncher->start();

   registerGlobalFeatures();
   KeybindingManager::instance();
   GlobManager::setDumpEnable(true);
   VobManager::totalDurationBySelection_ = config_int(AppSettings::kTotalDurationBySelection, 0) != 0;

   refresh_on();

   // Tells the user about a network lobby that is still named in the settings while the machine is
   // not in network mode.
   if (!ProjectSpacesManager::machineIsInNetworkMode() && !ProjectSpacesManager::getCurrentNetworkLobbyName().empty())
      makeMessage(UIString(EditorTexts::kNetworkLobbyHidden));

   SystemBusyMonitor::start(500);
   MemoryMonitor::start();

   FileMsgManager::start();
   ReelDbManager::instance();

   // From here the full handler reads the event queue in place of startupEventHandler.
   setGlibEventQueueHandler(mainEventHandler);
   glib_setFileDragDropHandler(&fileImportHandler_);

   BackgroundTasksObserver::instance();
   TwinPlayManager::instance();
   ImportsDisplayer::instance();

   // The callbacks are static and take only the exit type, so they do not need this handler to
   // exist. An exit before this point runs without them.
   Shutdown::addCallback(shutdownUI, 200);
   Shutdown::addCallback(clearOSCache, 499);
   Shutdown::addCallback(AppEventHandler::saveSettings, 799);
   Shutdown::addCallback(finish, 100000);

   // The panel has stayed up until now to cover the building of the interface.
   monitorPanel_.deleteGlob();

   // Set before the checks below; from now on handleEvent acts on a close request itself. With
   // -transcode the work is done first and a shutdown follows in any case, so a remembered request
   // needs no handling of its own.
   uiStarted_ = true;
   if (StartEnv::programEnv().arg("-transcode")) {
      transcode();
      Glib::sendShutdownRequestMessage();
   } else if (closeRequested_) {
      handleCloseRequest();
   }
   return 0;
}

void AppEventHandler::shutdownUI(Shutdown::eExitType exitType)
{
   // The hardware is stopped before the launcher takes the interface down. The launcher is tested
   // because an exit can come without one.
   OS()->hardwareMgr()->deinitialise();
   if (theLauncher)
      theLauncher->shutdown(exitType);
}

void AppEventHandler::clearOSCache(Shutdown::eExitType)
{
   OS()->mediaServices()->clearCaches();
}

// The "Normal Exit" mark is set before the settings are saved, and only for a normal exit; any
// other leaves the value untouched. The :: is needed because this method hides the free function
// of the same name.
void AppEventHandler::saveSettings(Shutdown::eExitType exitType)
{
   if (exitType == Shutdown::eNormalExit)
      UserConfig().setValue("Configuration", "Normal Exit", true);
   ::saveSettings();
}

void AppEventHandler::finish(Shutdown::eExitType exitType)
{
   LogBoth("\n");
   Log("\n");
   Log(L"\n");
   // An abnormal exit keeps standard output where it is (the error log), so that what
   // follows still lands there.
   if (exitType == Shutdown::eNormalExit) {
      // asctime_r needs room for 26 bytes, which the 64 cover. Its text ends with a newline, so an
      // empty line follows the message.
      const time_t now = time(nullptr);
      struct tm local;
      char text[64] = "";
      if (localtime_r(&now, &local) && asctime_r(&local, text))
         printf("\n<<<< Exiting at : %s\n", text);
   }
   // Flushed for every exit type, so buffered output is not lost if the process ends abruptly
   // afterwards.
   fflush(stdout);
}

// A stored resolution wins. Without one the machine type decides: unset it defaults to "pal" and
// gives format 1, while "PAL" in capitals or "ntsc" gives format 2.
Legacy::PictureSettings getLastResolution()
{
   const LightweightString<char> resolution = UserConfig().getValue("Configuration", "Default resolution", "");
   if (!resolution.empty())
      return Legacy::PictureSettings(resolution);
   // Exactly "pal": any other spelling is the other family.
   const bool pal = config_string(AppSettings::kMachineType, "pal") == "pal";
   return Legacy::PictureSettings(Legacy::OutputFormat::getFormat(pal ? 1 : 2));
}
