/*
 * Takes the process from its raw arguments to an exit code, with the editor's whole life in
 * between. wmain drives the sequence: a failure before the framework is up returns at once, while
 * a later one is stored in result so that the common shutdown at the end still runs.
 * startWindowManager, run through protectedExecute, fills the window record from the preferences
 * and stays inside glib_init until the editor ends. The "-server" and "-transcode" switches change
 * two things on this path: the debug window preference and the window's start flag.
 */
#include "uif/shell/AppMain.h"

#include "OS/iFileManager.h"
#include "OS/iHeap.h"
#include "OS/iOperatingSystem.h"
#include "OS/iProcessManager.h"
#include "OS/iShell.h"
#include "OS/iSystemInfo.h"
#include "OS/iThreadManager.h"
#include "OS/iUtils.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/ComInitialisor.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Framework.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Log.h"
#include "outside/utility/Shutdown.h"
#include "outside/utility/StartEnv.h"
#include "outside/utility/StringConversion.h"
#include "uif/shell/AppEventHandler.h"
#include "uif/shell/AppSettings.h"
#include "uif/shell/ErrorLogs.h"
#include "uif/shell/PersistableXY.h"
#include "uif/shell/StartupWallpaper.h"
#include "uif/shell/Transcode.h"
#include "uif/shell/automation/UIAutomation.h"
#include "uif/shell/UiRegistration.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const wchar_t kUsage[] = L"-server -transcode <format> -in <filename> -out <filename>";
const wchar_t kIdentifier[] = L"Mirvex!";

const char kTitleBarPref[] = "Cobaltrine window titlebar";
const char kMaximisedPref[] = "Cobaltrine window maximised";
const char kPositionPref[] = "Cobaltrine window XY";
const char kSizePref[] = "Cobaltrine window WH";
const char kDebugWindowPref[] = "Show debug window";

bool serverOrTranscode()
{
   const StartEnv& env = StartEnv::programEnv();
   return env.arg("-transcode") || env.arg("-server");
}

LightweightString<char> displayVariable()
{
   // getenv gives null when the variable is unset; the empty text stands in, so the terminal
   // message can be joined without a test.
   const char* display = std::getenv("DISPLAY");
   return display ? display : "";
}

bool showGraphicsWarning()
{
   return config_bool(AppSettings::kShowGraphicsWarning, true);
}

} // namespace

int convertArguments(int argc, char** argv, wchar_t* converted[kMaxArguments])
{
   const int count = argc < kMaxArguments ? argc : kMaxArguments;
   for (int i = 0; i < count; ++i) {
      const WString argument = OS()->utils()->fromUTF8(argv[i], -1);
      // One extra character leaves room for the terminating NUL: "-in" has 3 characters, so 4 *
      // sizeof(wchar_t) bytes are allocated and copied.
      const size_t bytes = (size_t(argument.size()) + 1) * sizeof(wchar_t);
      auto* block = static_cast<wchar_t*>(OS()->heap()->alloc(bytes));
      std::memcpy(block, argument.c_str(), bytes);
      converted[i] = block;
   }
   // A negative argc skips the loop and would come back as a negative count, hence the 0.
   return count < 0 ? 0 : count;
}

int wmain(int argc, wchar_t** argv)
{
   iFileManager* files = OS()->fileMgr();
   // Held in a local of wmain, the guard lasts until the function returns, so it still covers the
   // framework's shutdown.
   const Zb::Ptr<iObject> guard =
      OS()->processMgr()->createMultiInstanceProcessGuard(toUTF8(files->getAppDescription()).c_str());
   if (!guard) {
      std::fprintf(stderr, "%s: another instance is running; this one ends\n",
                   toUTF8(files->getAppDescription()).c_str());
      return eAppExitAlreadyRunning;
   }

   // Comes after the guard, so a second instance leaves before it touches the logs, and before the
   // command line is parsed, so a usage error is logged after the redirection.
   if (!redirectStdoutToErrorLog())
      return eAppExitNoLogFolder;

   StartEnv env(argc, argv, nullptr);
   // A bad command line is logged and the editor starts anyway.
   env.exitOnUsageError_ = false;
   const WString usageError = env.usage(kUsage, 0, 7, kIdentifier);
   if (!usageError.empty())
      LogStringW(usageError);

   if (env.arg("-help")) {
      LogStringW(env.usageMsg());
      return eAppExitOk;
   }

   env.arg("-z");

   if (serverOrTranscode())
      prefs().setPreference(kDebugWindowPref, false);

   herc_init(Zb::Ptr<iStatusWindow::iEventHandler>(new StatusWindowEventHandler));

   int result = eAppExitOk;
   if (!canStart()) {
      result = eAppExitGraphicsDeclined;
   } else {
      logSystemInfo();
      ProjectSpacesManager::init();
      if (!doEDXCompatibilityCheck()) {
         result = eAppExitLogFormatRefused;
      } else {
         // Blocks for as long as the editor runs. Any result other than eExecOK is reported as a
         // missing window, and transcodeFailed is asked only after a run that ended normally.
         if (protectedExecute(startWindowManager, &env) != iThread::eExecOK) {
            result = eAppExitNoWindow;
            tellTerminal(toUTF8(files->getAppDescription()) + ": its window could not be shown (DISPLAY=\"" +
                         displayVariable() + "\"); the reason is in " + toUTF8(getErrorLogPathname()) + "\n");
         } else if (transcodeFailed()) {
            result = eAppExitTranscodeFailed;
         }
      }
   }

   // The framework came up, so it is taken down whatever stopped the start.
   if (ProjectSpacesManager::machineIsInNetworkMode())
      ProjectSpacesManager::netLogout();
   // Comes after the network logout, which therefore still has the framework running beneath it.
   herc_shutdown();
   return result;
}

bool canStart()
{
   // Tested here as well as in canStartWith, so that with the warning switched off the graphics
   // driver is not even queried.
   if (!showGraphicsWarning())
      return true;
   return canStartWith(OS()->systemInfo()->getGraphicsDriverVendor());
}

bool canStartWith(const WString& graphicsVendor)
{
   if (!showGraphicsWarning())
      return true;
   // The match is a case-sensitive prefix: "Intel Corporation" leads to the question, while
   // "intel" or the four-letter "Inte" lets the start go on without one.
   if (graphicsVendor.size() < 5 || std::wcsncmp(graphicsVendor.c_str(), L"Intel", 5) != 0)
      return true;
   const WString description = OS()->fileMgr()->getAppDescription();
   const WString text = description +
                        L" will not run optimally using the integrated intel graphics hardware.  Please consider "
                        L"switching to the discrete nvidia or AMD graphics.\n\nWould you like to continue anyway?";
   return OS()->shell()->messageBox(description, text, iShell::eNoYes, iShell::eIconExclamation) == iShell::eResultYes;
}

void fillRootWindowArgs(iRootWindow::InitArgs& args)
{
   args.eventHandler = Zb::Ptr<iEventHandler>(new AppEventHandler);

   EditorPreferences& preferences = prefs();
   const int titleBar = preferences.getPreference(kTitleBarPref, 1);
   const bool maximised = preferences.getPreference(kMaximisedPref, true);
   const PersistableXY<int> position(preferences.getPreference(kPositionPref, L""));
   const PersistableXY<int> size(preferences.getPreference(kSizePref, L""));
   // Position and size count only as a pair. If either is unset, both become 0,0 and the maximised
   // preference is ignored, even when it is true.
   if (!position.isSet() || !size.isSet()) {
      args.size = XY<int>(0, 0);
      args.position = XY<int>(0, 0);
      args.maximised = false;
   } else {
      args.size = XY<int>(size.x, size.y);
      args.position = XY<int>(position.x, position.y);
      args.maximised = maximised;
   }
   args.titleBar = titleBar != 0;

   args.title = OS()->fileMgr()->getAppDescription();
   args.startFlag = !serverOrTranscode();
   args.automation = Zb::Ptr<iObject>(new UIAutomation);
}

iThread::eExecRC startWindowManager(void*)
{
   Log("Starting window manager\n");
   setPreferredThreadContextForSplat();
   Zb::ComInitialisor::create(1);

   iRootWindow::InitArgs args;
   fillRootWindowArgs(args);

   registerUIThemeParams();
   glib_setRootTextureChangeEnabled(false);

   // Returns only when the toolkit's loop has ended, or with a negative value when the window
   // could not be made; in that case the shut-down callbacks are skipped.
   if (glib_init(args, Zb::Ptr<iWallpaperProvider>(new StartupWallpaper)) < 0)
      return iThread::eExecFailed;

   Shutdown::executeCallbacks(Shutdown::eNormalExit);
   return iThread::eExecOK;
}

void askEditorToExit()
{
   Event event(eMessageEvent);
   event.message_ = "exit_cobaltrine";
   // The message is addressed to the root canvas, so the request does not depend on which widget
   // or panel is open.
   event.canvas_ = glib_rootcanvas();
   event_send(event, false);
}

void StatusWindowEventHandler::onClose() const
{
   askEditorToExit();
   OS()->threadMgr()->sleep(100000);
}
