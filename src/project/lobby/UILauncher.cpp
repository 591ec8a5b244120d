/*
 * Moves the program between the lobby and an open project. start applies the arrangement's
 * preferences, adds listeners and shows the lobby; a choice made there reaches
 * handleProjectSelection, which goes straight to switchToProject or first through an upgrade task
 * whose notice leads there. closeProject undoes this, and backToLobby then builds the lobby again.
 * The handles to the lobby, the view and the dialogs are the shared state: an empty lobby_ is what
 * lets createProjectBrowser build one, also when a change of project space calls for it. shutdown
 * drops the space, preference and repository listeners before it tears anything down.
 */
#include "project/lobby/UILauncher.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "edit/iMediaFileRepository.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/VobManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/media/TransitStatus.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/toolkit/Logger.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "project/layouts/FixedLayoutProjectView.h"
#include "project/lobby/AddRepositoryServerPanel.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/lobby/ProjectUpgradeTask.h"
#include "project/rooms/FloatingLayoutProjectView.h"
#include "project/texts/LobbyTexts.h"

namespace {

// "lp": the lobby always offers local projects and asks for no server space.
int localProjectsOnly()
{
   static const int lp = config_int("lp", 0);
   return lp;
}

// 30 days of 86,400 seconds make 2,592,000 seconds, and each second has 10,000,000 units.
const int64_t kThirtyDays = 25'920'000'000'000; // in 100-nanosecond units

LightweightString<wchar_t> replace(LightweightString<wchar_t> text, const wchar_t* placeholder,
                                   const LightweightString<wchar_t>& value)
{
   text.substitute(placeholder, LightweightString<wchar_t>::npos, value.c_str(), value.size());
   return text;
}

iMediaFileRepository* repositoryOf(iRemoteProjectSpace* space)
{
   return dynamic_cast<iMediaFileRepository*>(space);
}

// The name the space's repository is known by; empty for a component that describes no
// repository, which therefore has no server space yet.
LightweightString<wchar_t> repositoryName(iRemoteProjectSpace* space)
{
   const iMediaFileRepository* repository = repositoryOf(space);
   return repository ? repository->getDescription().name_ : LightweightString<wchar_t>();
}

// The label of the first-server dialog's way to the local projects.
const ResId kLocalProjectsText = LobbyTexts::kLocalProjects;

// The first-server dialog: the repository server dialog, fixed in place. Without a server
// the local projects stay in reach: its "Local projects" button, and Escape, lead there.
class InitialAddRepositoryServerPanel : public AddRepositoryServerPanel
{
public:
   InitialAddRepositoryServerPanel(const InitArgs& args, const WidgetCallback& local) : AddRepositoryServerPanel(args)
   {
      setMovable(false);
      getDoItButton()->setLabel(UIString(LobbyTexts::kAddServer));
      const UIString label(kLocalProjectsText);
      const int border = getBorder().getSize();
      Button* button = createChild<Button>(
         GlobCreationInfo(UifStd::calcTextWidth(label.getString()) + 4 * UifStd::getWidgetGap(), UifStd::getRowHeight()),
         Glob::BottomLeft(border, border), label);
      button->setIdString("LocalProjects");
      button->setCallback(local);
      // Cancelling activates the button, so Escape and a click run the same callback,
      // useLocalProjects.
      DialogueRules::setCancellable(this, [button] { button->activate(); });
   }
};

} // namespace

UILauncher& UILauncher::instance()
{
   static UILauncher launcher;
   return launcher;
}

UILauncher::UILauncher() = default;

UILauncher::~UILauncher()
{
   repositoryListener_ = nullptr;
   guards_.clear();
}

void UILauncher::start()
{
   Journal::record("UILauncher::start");
   // Runs before the preference listener below is added, so what it sets here does not come back
   // through handleLayoutStyleChange.
   setupUIBehaviour();
   guards_.push_back(
      ProjectSpacesManager::instance()->addListener(makeUIThreadCallback(this, &UILauncher::handleProjectSpaceChange, true),
                                                    NotifyMsgTypeDictionary::instance().generalType()));
   guards_.push_back(prefs().addListener(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<UILauncher, NotifyMsg, int>(
                                            this, &UILauncher::handleLayoutStyleChange)),
                                         "UI : Window Arrangement"));

   // The server plug-in's welcome panel decides when the lobby appears.
   if (GlobManager::canCreate("WelcomePanel")) {
      GlobManager::registerUiComponentType(
         "Lobby", [](GlobCreationInfo* info) { return createProjectBrowser(info); }, true);
      GlobCreationInfo info(0, 0);
      GlobManager::create("WelcomePanel", info);
   } else {
      createProjectBrowser();
   }
   registerKeybindableCommands();
}

// Runs at start and again after each change of the arrangement, so a value set by hand for a
// preference written here lasts only until then.
void UILauncher::setupUIBehaviour()
{
   EditorPreferences& p = prefs();
   // -1 is the default handed in, so it means that no arrangement is stored yet. Only then are the
   // local projects looked at: a listed one used 29 days ago selects floating, while one used 31
   // days ago, or an empty list, gives fixed.
   if (p.getPreference("UI : Window Arrangement", -1) == -1) {
      const int64_t now = int64_t(OS()->fileMgr()->timeNow());
      bool recent = false;
      const ProjectList list(getProjectsBaseDirectory(), ProjectList::eLastUsed, 17);
      for (const Zb::ProjectSummary& summary : list.getProjects())
         recent = recent || summary.lastUsed_ > now - kThirtyDays;
      UifStd::instance()->setWindowArrangement(recent ? UifStd::eFloating : UifStd::eFixed);
   }
   const bool floating = UifStd::instance()->getWindowArrangement() == UifStd::eFloating;
   // Only the fixed arrangement writes these five; a later change to floating leaves them as they
   // are.
   if (!floating) {
      p.setPreference("Stripview : Unjoin", 32);
      p.setPreference("Stripview : Slide black", 0x2000020);
      p.setPreference("DragDropASAP", true);
      p.setPreference("Gallery : Link tiles", true);
      p.setPreference("Search : Bins in racks", false);
   }
   for (const char* key : {"Behaviour : Cue Panel", "Behaviour : Audio Mixer", "Behaviour : Recording",
                           "Behaviour : Sizable tracks", "Behaviour : Clip sound"})
      p.setPreference(key, floating);
   for (const char* key : {"Behaviour : Timeline ppms", "Behaviour : Easy Audio Mute", "Behaviour : TrimView all tracks"})
      p.setPreference(key, !floating);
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
   // The listeners go first. Disconnecting or closing the project below may raise notices, and
   // handleProjectSpaceChange could answer one by building a new lobby in the middle of the
   // teardown.
   guards_.clear();
   repositoryListener_ = nullptr;
   if (exitType == Shutdown::eNormalExit) {
      refresh_off();
      if (iMediaFileRepository* repository =
             repositoryOf(RepositorySyncer::getResourceForRemoteProjectSpace(getProjectsBaseDirectory()));
          repository && repository->isConnected())
         repository->disconnect();
      if (projectView_.valid()) {
         closeProject(true);
      } else {
         lobby_.clear();
         deleteAllGlobs(true, nullptr);
         EditManager::setCurrentProject(Cookie(), 0);
      }
   }
   lobby_.clear();
   projectView_.clear();
   upgradePanel_.clear();
   firstServerDialog_.clear();
   localProjectsChosen_ = false;
}

iRemoteProjectSpace* UILauncher::findRemoteProjectResource()
{
   std::vector<iRemoteProjectSpace*> spaces;
   findPluginResources<iRemoteProjectSpace>(spaces, 1000);
   return spaces.empty() ? nullptr : spaces.front();
}

// Ends in one of three ways: the lobby that already exists, the first-server dialog with a null
// return, or a new browser. The first test also keeps nested calls from building a second lobby,
// since a change of project space made in here can call this method again through
// handleProjectSpaceChange.
Glob* UILauncher::createProjectBrowser()
{
   if (Glob* lobby = lobby_.get())
      return lobby;
   iRemoteProjectSpace* remote = findRemoteProjectResource();
   iMediaFileRepository* repository = repositoryOf(remote);
   // Any one of three things keeps local projects on offer and the server list unread: no plug-in,
   // a nonzero "lp", or the local projects chosen in the dialog.
   const bool serversOnly = remote && localProjectsOnly() == 0 && !localProjectsChosen_;
   const std::vector<ServerSpace> serverSpaces =
      serversOnly ? RepositorySyncer::getServerSpaces(repositoryName(remote)) : std::vector<ServerSpace>();
   // Without a tab of the local projects, the local space is nobody's tab: the lobby opens
   // at the first server space, whose tab it selects, so the tab shown and the projects
   // under it are one space's.
   if (!serverSpaces.empty() && ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eLocal) {
      const LightweightString<wchar_t> guest = RepositorySyncer::getLocalProjectsLocation(
         repositoryName(remote), serverSpaces.front().serverID_, ProjectSpacesManager::getRepoGuestUser());
      if (!guest.empty()) {
         ProjectSpacesManager::setCurrentProjectSpace(guest);
         // The change of space may have built the lobby already.
         if (Glob* lobby = lobby_.get())
            return lobby;
      }
   }
   // The dialog appears only when servers are required and none is defined. If it cannot be
   // created the handle stays invalid and the code goes on to the browser, so the person is not
   // left without a window.
   if (serversOnly && serverSpaces.empty()) {
      AddRepositoryServerPanel::InitArgs args(
         remote, WidgetCallback(makeUIThreadCallback(this, &UILauncher::addServerSpace, false), {}), ServerSpace());
      args.placement = Glob::Centre(0, 0, 2);
      firstServerDialog_.set(new InitialAddRepositoryServerPanel(
         args, WidgetCallback(makeUIThreadCallback(this, &UILauncher::useLocalProjects, false), {})));
      if (firstServerDialog_.valid())
         return nullptr;
   }
   firstServerDialog_.deleteGlob();
   FullscreenProjectBrowser::InitArgs args(makeUIThreadCallback(this, &UILauncher::handleProjectSelection, true));
   lobby_.set(GlobManager::create<FullscreenProjectBrowser>(args));
   // Assigning replaces the guard of the lobby before, so one listener remains. It is not dropped
   // when a project opens, which lets handleRepositoryEvent report a lost server there too.
   if (repository)
      repositoryListener_ = repository->addListener(makeUIThreadCallback(this, &UILauncher::handleRepositoryEvent, false));
   GlobManager::instance()->recordAction(36, WidgetPosition());
   return lobby_.get();
}

Glob* UILauncher::createProjectBrowser(GlobCreationInfo*)
{
   return instance().createProjectBrowser();
}

// Another format needs the upgrade in either direction, a revision only when it is older. With
// format 5, revision 3 as current, format 5 revision 2 and format 6 revision 0 are upgraded, while
// format 5 revision 4 opens as it is.
bool UILauncher::needsUpgrade(const projdb::Version& project, const projdb::Version& current)
{
   return project.format() != current.format() || project.revision() < current.revision();
}

int UILauncher::handleProjectSelection(const NotifyMsg& message)
{
   const Zb::Ptr<ProjectSelection> selection = message.getData<ProjectSelection>();
   if (!selection)
      return 0;
   Glib::UpdateDeferrer deferrer(nullptr);
   const Cookie& cookie = selection->summary_.cookie_;
   const projdb::Version version = cookie.kind() == Cookie::eOldProject ? projdb::Version() : projdb::getVersion(cookie);
   if (needsUpgrade(version, projdb::getCurrentVersion()))
      upgradeProject(selection, version);
   else
      switchToProject(selection);
   return 0;
}

// The lobby stays but is made inactive, so no second project can be chosen while this one is
// converted. handleProjectUpgraded then opens the project, or it or handleUpgradeLog makes the
// lobby active again.
void UILauncher::upgradeProject(const Zb::Ptr<ProjectSelection>& selection, const projdb::Version& version)
{
   if (Glob* lobby = lobby_.get())
      lobby->setActive(false);
   Zb::Ptr<ProjectUpgradeTask> task(
      new ProjectUpgradeTask(selection, makeUIThreadCallback(this, &UILauncher::handleProjectUpgraded, false)));
   Logger::InitArgs args(version.valid() ? 5 : 0, 20 * UifStd::getRowHeight(), 100);
   args.log = task->getLog();
   args.title = resourceStrW(LobbyTexts::kUpgradingProject);
   args.placement = Glob::Centre(0, 0, 2);
   upgradePanel_.set(GlobManager::create<Logger>(args));
   // A conversion that cannot make its project sends no notice; its error line ends the wait.
   upgradeLogListener_ =
      task->getLog()->addListener(makeUIThreadCallback(this, &UILauncher::handleUpgradeLog, false), iTaskLog::eAllNotices);
   if (version.valid()) {
      LoggerHandle log(task->getLog());
      // Escaped first and tagged second; the other way round the colour tags would be escaped too
      // and show as text.
      const LightweightString<wchar_t> name =
         HTMLUtils::addColourTags(HTMLUtils::escape(selection->summary_.name_), "subheading", -1, -1);
      log.write(HTMLUtils::addParagraphTags(replace(resourceStrW(LobbyTexts::kUpgradingName), L"$NAME$", name), -1, -1),
                iTaskLog::eInformation);
      LightweightString<wchar_t> versions =
         replace(resourceStrW(LobbyTexts::kUpgradeVersions), L"$VERSION1$", fromUTF8(version.asString()));
      log.write(replace(versions, L"$VERSION2$", fromUTF8(projdb::getCurrentVersion().asString())), iTaskLog::eHarmlessOutcome);
   }
   // Queued last, so that the panel and the error listener are in place before the task can run.
   UIBackgroundTasksQueue::instance()->queue(Zb::Ptr<iBackgroundTask>(task), false);
}

// Waits for the first error only. Dropping the guard also marks the wait as over: a notice still
// on its way finds it null and changes nothing. The log panel is left open so that the error can
// be read.
int UILauncher::handleUpgradeLog(const NotifyMsg& message)
{
   const Zb::Ptr<LoggerBase::Item> line = message.getData<LoggerBase::Item>();
   if (!line || line->outputType != iTaskLog::eError || !upgradeLogListener_)
      return 0;
   upgradeLogListener_.reset();
   if (Glob* lobby = lobby_.get())
      lobby->setActive(true);
   return 0;
}

int UILauncher::handleProjectUpgraded(const NotifyMsg& message)
{
   // The upgrade has reported its end, so an error line arriving late must not make the lobby
   // active while the project opens.
   upgradeLogListener_.reset();
   const Zb::Ptr<ProjectSelection> selection = message.getData<ProjectSelection>();
   if (!selection) {
      // A failed upgrade opens nothing: its log stays in view and the browser is usable.
      if (Glob* lobby = lobby_.get())
         lobby->setActive(true);
      return 0;
   }
   upgradePanel_.deleteGlob();
   switchToProject(selection);
   return 0;
}

// The current project is set before any view exists, because setCurrentProject also creates a
// missing rooms folder, which the new view's rooms need. The lobby and the old globs go next, then
// the open vobs, and only then is the view built.
void UILauncher::switchToProject(const Zb::Ptr<ProjectSelection>& selection)
{
   setCurrentProject(selection->summary_.cookie_);
   lobby_.deleteGlob();
   deleteAllGlobs(false, nullptr);
   // No view of the project before is shown or found again by its name here.
   VobManager::closeAllVobs();
   // Dumping stays off while the view is half built, and must be on again before the saveState at
   // the end, which could not write otherwise.
   GlobManager::setDumpEnable(false);
   if (UifStd::instance()->getWindowArrangement() == UifStd::eFixed) {
      FixedLayoutProjectView::InitArgs args;
      projectView_.set(GlobManager::create<FixedLayoutProjectView>(args));
   } else {
      FloatingLayoutProjectView::InitArgs args(selection);
      projectView_.set(GlobManager::create<FloatingLayoutProjectView>(args));
   }
   GlobManager::instance()->recordAction(35, WidgetPosition());
   GlobManager::setDumpEnable(true);
   // What the view could not write while dumping was off (a new room) is written now.
   if (ProjectViewBase* view = projectView_.get())
      view->saveState();
}

void UILauncher::setCurrentProject(const Cookie& project)
{
   if (project.compare(EditManager::getCurrentProjectID()) == 0)
      return;
   EditManager::flushChanges(false);
   const int result = EditManager::setCurrentProject(project, 0);
   if (result == 2050 && !EditManager::inLobby())
      makeMessage(UIString(LobbyTexts::kProjectTitle), UIString(LobbyTexts::kProjectOpenElsewhere));
   if (EditManager::inLobby())
      return;
   iFileManager* files = OS()->fileMgr();
   // createDirectory receives each path without its last character, so both paths must end in a
   // separator: "P/Rooms/" becomes "P/Rooms".
   for (const LightweightString<wchar_t>& folder : {getRoomsDir(project), getProjectGroupsDirectory(Cookie(), {})})
      if (!files->fileExists(folder))
         files->createDirectory(folder.substr(0, folder.size() - 1));
   writeProjectStatsToErrorLog();
}

void UILauncher::writeProjectStatsToErrorLog()
{
   Log("----- Entered project '%s' (%d logs) -----\n",
       toUTF8(EditManager::getProjectName(EditManager::getCurrentProjectID())).c_str(), 0);
}

// The order matters. The defaults are saved while the view still exists, and the view goes before
// the project changes, since its destructor may still take a thumbnail and leave the room. The
// lobby is not shown from here: backToLobby does that itself, and after a disconnection the change
// of space does.
void UILauncher::closeProject(bool flag)
{
   TransitStatus::manager()->setState(0);
   ProjectViewBase::saveDefaultsForNewProjects();
   projectView_.deleteGlob();
   deleteAllGlobs(flag, nullptr);
   makeMessage(UIString(LobbyTexts::kLeavingProject));
   setCurrentProject(EditManager::lobbyCookie());
}

void UILauncher::backToLobby(const Cmd::Context&)
{
   if (!ProjectViewBase::isProjectExitAllowed())
      return;
   instance().backToLobby();
}

void UILauncher::backToLobby()
{
   Glib::UpdateDeferrer deferrer(nullptr);
   closeProject(false);
   createProjectBrowser();
}

int UILauncher::handleProjectSpaceChange(const NotifyMsg& message)
{
   switch (ProjectSpacesManager::eventOf(message)) {
   case ProjectSpacesManager::eCurrentSpaceChanged:
      // This is how the lobby appears after addServerSpace and after a disconnection: both set a
      // new space and rely on this branch to build it.
      if (!lobby_.valid() && ProjectSpacesManager::isRemoteProjectSpace({})) {
         createProjectBrowser();
         GlobManager::instance()->recordAction(22, WidgetPosition());
      }
      break;
   case ProjectSpacesManager::eServerSpacesChanged:
      // With no server left, the lobby of a removed one must not stay. createProjectBrowser then
      // shows the first-server dialog, or the local projects where they are on offer.
      if (iRemoteProjectSpace* remote = findRemoteProjectResource();
          remote && RepositorySyncer::getServerSpaces(repositoryName(remote)).empty()) {
         lobby_.deleteGlob();
         deleteAllGlobs(false, nullptr);
         createProjectBrowser();
      }
      break;
   case ProjectSpacesManager::eDisconnected:
      if (projectView_.valid()) {
         Glib::UpdateDeferrer deferrer(nullptr);
         TransitStatus::manager()->setState(0);
         closeProject(false);
         LightweightString<wchar_t> current = ProjectSpacesManager::getCurrentProjectSpace();
         const wchar_t separator[2] = {OS()->fileMgr()->getPathSeparator(), 0};
         // The last folder of the space is swapped for the guest user's: "S/user/" loses its
         // separator, getPath gives "S/", and with a guest named "guest" the result is "S/guest/".
         if (!current.empty() && current[current.size() - 1] == separator[0])
            current = current.substr(0, current.size() - 1);
         ProjectSpacesManager::setCurrentProjectSpace(getPath(current) + ProjectSpacesManager::getRepoGuestUser() + separator);
         makeMessage(UIString(LobbyTexts::kDisconnectedByServer));
      }
      break;
   default:
      break;
   }
   return 0;
}

// Other message types are ignored, as is a notice while the current space has no repository. The
// message is shown in the lobby and in a project alike; the status line is refreshed only when
// lobby_ holds a browser.
int UILauncher::handleRepositoryEvent(const NotifyMsg& message)
{
   // Message types 128 (connection lost) and 129 (the server answers again) carry no payload
   // and their numbers as names. The session is kept through a loss: the repository tries
   // again on its own, so the person is told when it is lost and when it is back.
   const LightweightString<char> name = message.getMessageName();
   const bool lost = name == LightweightString<char>("128");
   if (!lost && name != LightweightString<char>("129"))
      return 0;
   iMediaFileRepository* repository =
      repositoryOf(RepositorySyncer::getResourceForRemoteProjectSpace(ProjectSpacesManager::getCurrentProjectSpace()));
   if (!repository)
      return 0;
   const LightweightString<wchar_t> host =
      HTMLUtils::addColourTags(HTMLUtils::escape(repository->getDescription().connection_.host), "subheading", -1, -1);
   if (lost) {
      makeMessage(UIString(replace(resourceStrW(LobbyTexts::kServerUnreachable), L"$SERVER$", host) + L" " +
                           resourceStrW(LobbyTexts::kWorkingOffline)));
   } else {
      makeMessage(UIString(replace(resourceStrW(LobbyTexts::kServerBack), L"$SERVER$", host)));
      // A session begun offline is signed in now.
      ProjectChooserBase::serverAnswersAgain(ProjectSpacesManager::getCurrentProjectSpace());
   }
   // The lobby's status line says whether it works offline.
   if (auto* browser = dynamic_cast<FullscreenProjectBrowser*>(lobby_.get()))
      browser->createWidgetsForProjectSpace(1);
   return 0;
}

// An empty serverID_ in the returned space means it was not created, and refusal then goes into
// the report. On success the lobby is not built here: setting the guest's space raises the change
// that handleProjectSpaceChange answers, and createProjectBrowser then removes the dialog.
int UILauncher::addServerSpace(const NotifyMsg& message)
{
   const Zb::Ptr<ServerSpace> space = message.getData<ServerSpace>();
   if (!space)
      return 0;
   iRemoteProjectSpace* remote = findRemoteProjectResource();
   int refusal = 0;
   const ServerSpace created = RepositorySyncer::createServerSpace(remote, *space, &refusal);
   if (!created.serverID_.empty()) {
      const wchar_t separator[2] = {OS()->fileMgr()->getPathSeparator(), 0};
      const LightweightString<wchar_t> guest = created.folder_ + ProjectSpacesManager::getRepoGuestUser() + separator;
      ProjectSpacesManager::registerNewLobby(guest);
      ProjectSpacesManager::setCurrentProjectSpace(guest);
   } else {
      AddRepositoryServerPanel::reportNotAdded(remote, *space, refusal);
   }
   return 0;
}

// The flag must be set before createProjectBrowser runs: without it serversOnly would still hold
// and, with no server defined, the dialog would come straight back. shutdown clears it again.
int UILauncher::useLocalProjects(const NotifyMsg&)
{
   // For this run the lobby shows local projects, as "lp" would have it.
   localProjectsChosen_ = true;
   Glib::UpdateDeferrer deferrer(nullptr);
   firstServerDialog_.deleteGlob();
   if (ProjectSpacesManager::getCurrentProjectSpaceType() != ProjectSpacesManager::eLocal)
      ProjectSpacesManager::switchFromNetworkToLocal();
   createProjectBrowser();
   return 0;
}

// Only preferences change here. An open view keeps its kind, and the new arrangement takes effect
// in the next switchToProject.
int UILauncher::handleLayoutStyleChange(const NotifyMsg&)
{
   setupUIBehaviour();
   return 0;
}

void UILauncher::registerKeybindableCommands()
{
   CommandMap::instance()->registerCommand(
      CommandMapRec("BackToLobby", Cmd::Function(&UILauncher::backToLobby),
                    Cmd::Presentation(UIString(LobbyTexts::kBackToLobby), UIString(LobbyTexts::kBackToLobbyHint),
                                      UIString(LobbyTexts::kProjects)),
                    eCmdScopeGlobal, MapItem(1, 0, 0)));
   FixedLayoutProjectView::registerKeybindableCommands();
   FloatingLayoutProjectView::registerKeybindableCommands();
}
