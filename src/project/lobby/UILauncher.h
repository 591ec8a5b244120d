#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/Projdb.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/utility/Cookie.h"
#include "project/lobby/iUILauncher.h"
#include "project/views/ProjectSelection.h"
#include "project/views/ProjectViewBase.h"

#include <vector>

class iRemoteProjectSpace;

namespace Cmd {
struct Context;
}

// The process-wide launcher: shows the lobby (the project browser, the dialog that defines
// a first server space, or the welcome panel that creates the lobby), opens the chosen
// project (upgrading it first when its database differs) in the view of the window
// arrangement, and goes back to the lobby. User-interface thread; every notice reaches it
// there through a UIThreadCallback.
class PROJECT_API UILauncher : public iUILauncher
{
public:
   // Built on the first call (thread-safe), destroyed at process exit.
   static UILauncher& instance();

   // iUILauncher
   void start() override;
   void saveState() override;
   void shutdown(Shutdown::eExitType exitType) override;

   // Shows the lobby unless it is already shown; returns the project browser, or null when
   // the first-server dialog was shown instead.
   Glob* createProjectBrowser();
   // Creator of the component type "Lobby": the argument is not used.
   static Glob* createProjectBrowser(GlobCreationInfo* info);

   Glob* getLobbyWidget() const { return lobby_.get(); }
   ProjectViewBase* getProjectView() const { return projectView_.get(); }
   Glob* getUpgradePanel() const { return upgradePanel_.get(); }
   bool inLobby() const { return !projectView_.valid(); }

   // The function of the command "BackToLobby": nothing while the exit check refuses.
   static void backToLobby(const Cmd::Context& context);
   void backToLobby();
   void closeProject(bool flag);

   void switchToProject(const Zb::Ptr<ProjectSelection>& selection);
   void upgradeProject(const Zb::Ptr<ProjectSelection>& selection, const projdb::Version& version);
   void setCurrentProject(const Cookie& project);
   void writeProjectStatsToErrorLog();
   // Applies the behaviour preferences of the window arrangement (choosing one first when
   // none was chosen: floating when a local project was used in the last 30 days).
   void setupUIBehaviour();

   static iRemoteProjectSpace* findRemoteProjectResource();

   // Whether a project of this version must be upgraded before it opens.
   static bool needsUpgrade(const projdb::Version& project, const projdb::Version& current);

   int handleProjectSpaceChange(const NotifyMsg& message);
   int handleLayoutStyleChange(const NotifyMsg& message);
   int handleProjectSelection(const NotifyMsg& message);
   int handleRepositoryEvent(const NotifyMsg& message);
   int handleProjectUpgraded(const NotifyMsg& message);
   // A line of the running upgrade's log: an error line gives the lobby back.
   int handleUpgradeLog(const NotifyMsg& message);
   int addServerSpace(const NotifyMsg& message);
   // The first-server dialog's way out: the lobby of the local projects, for this run.
   int useLocalProjects(const NotifyMsg& message);
   Glob* getFirstServerDialog() const { return firstServerDialog_.get(); }

   UILauncher(const UILauncher&) = delete;
   UILauncher& operator=(const UILauncher&) = delete;

private:
   UILauncher();
   ~UILauncher();

   void registerKeybindableCommands();

   GlobHandle<ProjectViewBase> projectView_;
   GlobHandle<Glob> lobby_;
   GlobHandle<Glob> upgradePanel_;
   // Owning: the first-server dialog, while it shows.
   GlobHandle<Glob> firstServerDialog_;
   bool localProjectsChosen_ = false;
   Zb::Ptr<Zb::Guard> upgradeLogListener_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   Zb::Ptr<Zb::Guard> repositoryListener_;
};
