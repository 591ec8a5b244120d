#include "project/lobby/UILauncher.h"

#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "project/lobby/FullscreenProjectBrowser.h"

UILauncher& UILauncher::instance()
{
   static UILauncher launcher;
   return launcher;
}

UILauncher::UILauncher() = default;

UILauncher::~UILauncher()
{
   guards_.clear();
}

void UILauncher::start()
{
   Journal::record("UILauncher::start");
   guards_.push_back(prefs().addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
         new MethodCallback<UILauncher, NotifyMsg, int>(this, &UILauncher::handleLayoutStyleChange)),
      "UI : Window Arrangement"));

   // The Sarn plug-in's welcome panel decides when the lobby appears.
   if (GlobManager::canCreate("WelcomePanel")) {
      GlobManager::registerUiComponentType(
         "Lobby", [](GlobCreationInfo* info) { return createProjectBrowser(info); }, true);
      GlobCreationInfo info(0, 0);
      GlobManager::create("WelcomePanel", info);
   }
   else {
      createProjectBrowser();
   }
   registerKeybindableCommands();
}

void UILauncher::saveState()
{
   Journal::record("UILauncher::saveState");
   if (ProjectViewBase* view = projectView_.get())
      view->saveState();
}

void UILauncher::shutdown(Shutdown::eExitType exitType)
{
   Journal::record("UILauncher::shutdown", {std::to_string(int(exitType))});
   guards_.clear();
   if (exitType == Shutdown::eNormalExit) {
      refresh_off();
      if (projectView_.valid())
         projectView_.deleteGlob();
      // In the lobby: every widget goes, and no project stays current.
      lobby_.deleteGlob();
      std::vector<Glob*> widgets;
      canvas_walk_children(glib_rootcanvas(), [&widgets](Canvas* child) {
         if (Glob* glob = canvas_to_glob(child))
            widgets.push_back(glob);
      });
      for (Glob* glob : widgets)
         if (is_good_glob_ptr(glob))
            delete glob;
   }
   projectView_.clear();
   lobby_.clear();
}

Glob* UILauncher::createProjectBrowser()
{
   if (Glob* lobby = lobby_.get())
      return lobby;
   FullscreenProjectBrowser::InitArgs args;
   lobby_.set(GlobManager::create<FullscreenProjectBrowser>(args));
   return lobby_.get();
}

Glob* UILauncher::createProjectBrowser(GlobCreationInfo*)
{
   return instance().createProjectBrowser();
}

void UILauncher::backToLobby(const Cmd::Context&)
{
   if (!ProjectViewBase::isProjectExitAllowed())
      return;
   UILauncher& launcher = instance();
   launcher.projectView_.deleteGlob();
   launcher.createProjectBrowser();
}

int UILauncher::handleLayoutStyleChange(const NotifyMsg&)
{
   // The lobby looks the same in both arrangements; nothing to apply while it shows.
   return 0;
}

void UILauncher::registerKeybindableCommands()
{
   CommandMap::instance()->registerCommand(CommandMapRec(
      "BackToLobby", Cmd::Function(&UILauncher::backToLobby),
      Cmd::Presentation(UIString(12272), UIString(12273), UIString(11935)), eCmdScopeGlobal, MapItem(1, 0, 0)));
}
