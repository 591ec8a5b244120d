#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/GlobHandle.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "project/lobby/ProjectViewBase.h"
#include "project/lobby/iUILauncher.h"

#include <vector>

namespace Cmd {
struct Context;
}

// The process-wide launcher: shows the lobby (the project browser, or the welcome panel
// that creates it) and will switch between the lobby and an open project. Main thread.
class PROJECT_API UILauncher : public iUILauncher
{
public:
   // Built on the first call (thread-safe), destroyed at process exit.
   static UILauncher& instance();

   // iUILauncher
   void start() override;
   void saveState() override;
   void shutdown(Shutdown::eExitType exitType) override;

   // Shows the lobby unless it is already shown; returns the project browser.
   Glob* createProjectBrowser();
   // Creator of the component type "Lobby": the argument is not used.
   static Glob* createProjectBrowser(GlobCreationInfo* info);

   // The project browser while the lobby shows, else null.
   Glob* getLobbyWidget() const { return lobby_.get(); }
   bool inLobby() const { return !projectView_.valid(); }

   // The function of the command "BackToLobby": nothing while the exit check refuses.
   static void backToLobby(const Cmd::Context& context);

   UILauncher(const UILauncher&) = delete;
   UILauncher& operator=(const UILauncher&) = delete;

private:
   UILauncher();
   ~UILauncher();

   int handleLayoutStyleChange(const NotifyMsg& message);
   void registerKeybindableCommands();

   GlobHandle<ProjectViewBase> projectView_;
   GlobHandle<Glob> lobby_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};
