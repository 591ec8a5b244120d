/*
 * Gathers the projects and servers a project browser can show, moves the user between project
 * spaces, and creates or restores projects. getProjectSpaces fills the lists that the other
 * methods read, such as projects_ for unique names and for finding an archive's project. Signing
 * in runs through switchToRepositoryProjects, which records the user in a cache shared by all
 * choosers; a remote space's projects are listed only when its folder is in that cache. Restoring
 * starts in chooseArchive and may pass through a warning, whose answer comes back to
 * handleMessageEvent and starts restoreFromArchive a second time with a new cookie.
 */
#include "project/lobby/ProjectChooserBase.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iThreadManager.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/AudioMixFiles.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/CookieJar.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iProjectShare.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/DiskManager.h"
#include "outside/importexport/MediaDrive.h"
#include "outside/importexport/UnArchiver.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/toolkit/FileBrowserBase.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/toolkit/Logger.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/FileData.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/TaskLog.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "project/lobby/ProjectRestoreTasks.h"
#include "project/lobby/RepositoryAvailabilityCheckTask.h"
#include "project/rooms/RoomManager.h"
#include "project/texts/LobbyTexts.h"

#include <algorithm>
#include <cwctype>
#include <set>

namespace {

const char kSortKey[] = "Project Browser : Sort";

// Gives null for a null space and for a space that is not a media file repository, so callers that
// go on to use the result test it first. The const_cast lets methods that hold a const space ask
// for its description.
iMediaFileRepository* repositoryOf(const iRemoteProjectSpace* space)
{
   return dynamic_cast<iMediaFileRepository*>(const_cast<iRemoteProjectSpace*>(space));
}

// Falls back to a default description, so callers can read the name or server ID without testing
// the space first.
iMediaFileRepository::Description describe(const iRemoteProjectSpace* space)
{
   const iMediaFileRepository* repository = repositoryOf(space);
   return repository ? repository->getDescription() : iMediaFileRepository::Description();
}

// An empty text never matches, but an empty prefix matches any other text. The caller that looks
// for a server space's folder therefore tests its prefix for emptiness itself.
bool startsWith(const LightweightString<wchar_t>& text, const LightweightString<wchar_t>& prefix)
{
   return !text.empty() && text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Compares character by character with towlower, which follows the current C locale. Spellings of
// different length never match: "Straße" has 6 characters and "STRASSE" has 7.
bool equalIgnoringCase(const LightweightString<wchar_t>& a, const LightweightString<wchar_t>& b)
{
   if (a.size() != b.size())
      return false;
   for (size_t i = 0; i < a.size(); ++i)
      if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i])))
         return false;
   return true;
}

// Works on its own copy of the text. The value goes in exactly as given, so a caller that builds
// HTML has to escape it beforehand.
LightweightString<wchar_t> replace(LightweightString<wchar_t> text, const wchar_t* placeholder,
                                   const LightweightString<wchar_t>& value)
{
   text.substitute(placeholder, LightweightString<wchar_t>::npos, value.c_str(), value.size());
   return text;
}

int messageFor(int result, size_t addresses)
{
   switch (result) {
   case iMediaFileRepository::eLogInRefused:
      return LobbyTexts::kSignInRefused;
   case iMediaFileRepository::eLogInMaxUsers:
      return LobbyTexts::kSignInServerFull;
   case iMediaFileRepository::eLogInNotEnabled:
      return LobbyTexts::kSignInNotEnabled;
   case iMediaFileRepository::eLogInIncompatibleServer:
      return LobbyTexts::kSignInIncompatible;
   case iMediaFileRepository::eLogInUnreachable:
      // With two or more addresses the text says that none could be reached; with one or none it
      // speaks of the server. suggestWorkOffline splits the cases in the same way.
      return addresses >= 2 ? LobbyTexts::kNoAddressReachable : LobbyTexts::kServerUnreachable;
   case iMediaFileRepository::eLogInAlreadySignedIn:
      return LobbyTexts::kSignInAlreadySignedIn;
   case iMediaFileRepository::eLogInWrongServer:
      return LobbyTexts::kSignInOtherServer;
   case iMediaFileRepository::eLogInTimedOut:
      return LobbyTexts::kSignInTimedOut;
   case iMediaFileRepository::eLogInUntrustedServer:
      return LobbyTexts::kCertificateRefused;
   default:
      return LobbyTexts::kSignInFailed;
   }
}

} // namespace

// One cache for the whole process, so a sign-in made through one chooser is known to the next. The
// vector is created on first use and never deleted, which keeps it usable while other static
// objects are being destroyed.
std::vector<Zb::Ptr<ProjectChooserBase::Authentication>>& ProjectChooserBase::authenticationCache()
{
   static auto* const cache = new std::vector<Zb::Ptr<Authentication>>;
   return *cache;
}

ProjectChooserBase::ProjectChooserBase(const InitArgs& args) : StandardPanel(args)
{
   getProjectSpaces();
   // The callback is made for the user interface thread, since a space change leads to sign-outs
   // and messages. The returned guard is kept in guards_ until the destructor.
   guards_.push_back(ProjectSpacesManager::instance()->addListener(
      makeUIThreadCallback(this, &ProjectChooserBase::handleProjectSpaceChange, true),
      NotifyMsgTypeDictionary::instance().generalType()));
}

ProjectChooserBase::~ProjectChooserBase()
{
   // The listener registrations are given up before the other members are destroyed.
   guards_.clear();
}

void ProjectChooserBase::getProjectSpaces()
{
   projects_.clear();
   repositories_ = RepositorySyncer::getRepositories();
   std::vector<iRemoteProjectSpace*> spaces;
   findPluginResources<iRemoteProjectSpace>(spaces, 1000);
   for (iRemoteProjectSpace* space : spaces) {
      const LightweightString<wchar_t> name = describe(space).name_;
      bool known = false;
      // Spaces found through plugins are added to the stored repositories by name. One already in
      // the list is not added again, and one without a name is left out.
      for (const RepositorySyncer::Repository& repository : repositories_)
         known = known || repository.name_ == name;
      if (!known && !name.empty()) {
         RepositorySyncer::Repository repository;
         repository.name_ = name;
         repository.location_ = RepositorySyncer::getRepositoryLocation(name);
         repositories_.push_back(repository);
      }
   }
   // A remote space whose user is not in the cache leaves projects_ empty. Spaces of the other
   // types are listed without that test.
   if (ProjectSpacesManager::getCurrentProjectSpaceType() != ProjectSpacesManager::eRemote ||
       isProjectSpaceAuthenticated(getProjectsBaseDirectory())) {
      // What creations and deletions cut short left behind goes before the space is shown.
      ProjectSpacesManager::removeUnfinishedProjects(getProjectsBaseDirectory());
      ProjectList list(getProjectsBaseDirectory(), getSortMethod(), 32);
      // The cookies are collected before takeProjects hands the projects over, because the filter
      // below needs the full set to find twins.
      std::set<Cookie> listed;
      for (const Zb::ProjectSummary& summary : list.getProjects())
         listed.insert(summary.cookie_);
      projects_ = list.takeProjects();
      // An old-kind project whose new-kind twin is listed is shown once, as the twin.
      projects_.erase(std::remove_if(projects_.begin(), projects_.end(),
                                     [&listed](const Zb::ProjectSummary& summary) {
                                        const char kind = summary.cookie_.kind();
                                        if (kind == Cookie::eOldProject)
                                           return listed.count(convertCookie(summary.cookie_, Cookie::eProject, 255)) != 0;
                                        // Entries that are neither old-kind nor new-kind projects
                                        // are dropped from the list.
                                        return kind != Cookie::eProject;
                                     }),
                      projects_.end());
   }
   networkLobbies_.clear();
   // Without a project share plugin the list of network lobbies stays empty.
   if (findPluginResource<iProjectShare>(1000, 0))
      networkLobbies_ = ProjectSpacesManager::getAvailableNetworkLobbies();
}

// A folder that belongs to no remote space needs no sign-in and counts as authenticated. Otherwise
// the cache has to hold exactly this path, character for character; an entry marked offline counts
// too, so its local projects can be shown.
bool ProjectChooserBase::isProjectSpaceAuthenticated(const LightweightString<wchar_t>& folder) const
{
   if (!RepositorySyncer::getResourceForRemoteProjectSpace(folder))
      return true;
   return findCached(folder) != nullptr;
}

// Tells only whether the current space is of the remote type; it is true for a user who has signed
// in already as well.
bool ProjectChooserBase::isAuthenticationRequired() const
{
   return ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eRemote;
}

ProjectList::eSortMethod ProjectChooserBase::getSortMethod() const
{
   return ProjectList::clampSortMethod(prefs().getPreference(kSortKey, 1));
}

void ProjectChooserBase::setSortMethod(ProjectList::eSortMethod method)
{
   prefs().setPreference(kSortKey, int(method));
}

// The last used project is kept per project space, so the answer belongs to the space that is
// current at the time of the call. storeSuggestedProject writes under the same rule.
Cookie ProjectChooserBase::getSuggestedProject() const
{
   return EditManager::getLastUsedProject(ProjectSpacesManager::getCurrentProjectSpace());
}

void ProjectChooserBase::storeSuggestedProject(const Cookie& project)
{
   EditManager::setLastUsedProject(ProjectSpacesManager::getCurrentProjectSpace(), project);
}

iRemoteProjectSpace* ProjectChooserBase::findRemoteProjectSpaceResource(const LightweightString<wchar_t>& name) const
{
   return RepositorySyncer::findRemoteProjectSpaceResource(name);
}

// Searches the repositories read by the last getProjectSpaces, so a server added since then is not
// found.
iRemoteProjectSpace*
ProjectChooserBase::findRemoteProjectSpaceResourceFromServerID(const LightweightString<wchar_t>& serverID) const
{
   for (const RepositorySyncer::Repository& repository : repositories_)
      for (const ServerSpace& space : repository.serverSpaces_)
         if (space.serverID_ == serverID) {
            if (iRemoteProjectSpace* found = RepositorySyncer::findRemoteProjectSpaceResource(repository.name_))
               return found;
            // Leaves the inner loop alone: when this repository has no resource, the search goes
            // on with the next one that lists the same server.
            break;
         }
   return nullptr;
}

// Does nothing when the lobby's folder is already the current space. A refused switch is reported
// as a failure to write the lobby's login lock file.
void ProjectChooserBase::switchToSharedProjects(const LightweightString<wchar_t>& lobby)
{
   if (ProjectSpacesManager::getCurrentProjectSpace() == ProjectSpacesManager::getNetworkLobbyFullPath(lobby, true))
      return;
   if (!ProjectSpacesManager::setCurrentNetworkLobby(lobby))
      Warn::fileWriteFailure(
         ProjectSpacesManager::getNetLoginLockFileName(ProjectSpacesManager::getNetworkProjectsRoot() + lobby), nullptr);
}

// Signing in ---------------------------------------------------------------------------

bool ProjectChooserBase::switchToRepositoryProjects(const LightweightString<wchar_t>& serverID, const Credentials& credentials)
{
   // A server ID that is not found gives a null space, for which the other overload returns false
   // without changing the current space.
   return switchToRepositoryProjects(findRemoteProjectSpaceResourceFromServerID(serverID), serverID, credentials);
}

// Switches to a server's projects, signing in where that is needed. Once the space is known to be
// a repository, the way out is through finish, so the current space changes even when the sign-in
// fails. The result is true only when this call signed in and updated the local project space; a
// mere switch, to offline projects or to a session that is already open, gives false.
bool ProjectChooserBase::switchToRepositoryProjects(iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID,
                                                    const Credentials& credentials)
{
   iMediaFileRepository* repository = repositoryOf(space);
   if (!repository)
      return false;
   const iMediaFileRepository::Description description = repository->getDescription();
   const LightweightString<wchar_t> name = description.name_;
   Zb::Ptr<Authentication> authentication(new Authentication);
   authentication->credentials_ = credentials;
   // The guest user's folder is the target until something better is known, so a failed attempt
   // with a typed name ends there and not in that user's folder.
   authentication->projectsPath_ =
      RepositorySyncer::getLocalProjectsLocation(name, serverID, ProjectSpacesManager::getRepoGuestUser());

   // No name given means a return to a server without typing anything. The first cached entry
   // whose folder lies below the server space's location is taken: for a location "/p/srv/" that
   // could be "/p/srv/anna/". It is copied, so later changes to the path do not alter the cached
   // entry.
   if (credentials.getUserName().empty()) {
      const LightweightString<wchar_t> location = RepositorySyncer::getServerSpaceLocation(name, serverID);
      for (const Zb::Ptr<Authentication>& cached : authenticationCache())
         if (!location.empty() && startsWith(cached->projectsPath_, location)) {
            *authentication = *cached;
            break;
         }
   }

   bool result = false;
   // Captures by reference, so it uses the path and the result as they stand when it is called,
   // including the user's own folder set after a successful sign-in.
   const auto finish = [&authentication, &result] {
      ProjectSpacesManager::setCurrentProjectSpace(authentication->projectsPath_);
      return result;
   };

   // A user working offline stays so: the server is not contacted, and the offline_ flag has to be
   // cleared by serverAnswersAgain before a switch tries to connect again.
   if (authentication->offline_) {
      if (repository->isConnected())
         repository->disconnect();
      return finish();
   }
   const LightweightString<wchar_t> userName = authentication->credentials_.getUserName();
   // With no typed name and no cached entry there is nobody to sign in, so the guest folder is
   // opened without contacting the server.
   if (userName.empty())
      return finish();
   // The same user is already connected to the same server, so the session is kept and not opened
   // a second time.
   if (description.serverID_ == serverID && description.connection_.credentials.getUserName() == userName &&
       repository->isConnected())
      return finish();

   const ServerSpace serverSpace = RepositorySyncer::getServerSpaceDetails(name, serverID);
   const ServerSpace::Address address = preferredServerAddress(space, serverSpace);
   // Starts as unreachable, so that an empty address, which means that no server answered, takes
   // the same path below as a failed connection.
   int connected = iMediaFileRepository::eLogInUnreachable;
   if (!address.host_.empty()) {
      // The port goes with the host: a server on a port of its own is reached where it was
      // found, not at the default port.
      iHTTPServer::ConnectionRequest request;
      request.host = address.host_;
      request.port = address.port_;
      connected = repository->connect(request, LoggerHandle(Zb::Ptr<iTaskLog>(new TaskLog)));
   }
   if (connected == iMediaFileRepository::eLogInUnreachable || connected == iMediaFileRepository::eLogInTimedOut) {
      // There are three ways on when the server does not answer. A user in the cache goes offline
      // at once, a user remembered for this server is offered offline work, and anyone else gets
      // the error message.
      if (Authentication* cached = findCached(authentication->projectsPath_)) {
         cached->offline_ = true;
         awaitServer(*cached);
      } else {
         bool known = false;
         // A user whose password was not kept is known by name alone.
         for (const ServerSpace::User& user : RepositorySyncer::getServerSpaceDetails(name, serverID).users_)
            known = known || user.credentials_ == authentication->credentials_ ||
                    (user.credentials_.getPassword().empty() &&
                     user.credentials_.getUserName() == authentication->credentials_.getUserName());
         // The offer is answered later through workOffline, which switches to the user's folder.
         // This call goes on to open the folder it already has.
         if (known)
            suggestWorkOffline(name, serverID, authentication->credentials_);
         else
            handleServerResponse(space, connected, serverID, *authentication);
      }
      return finish();
   }
   if (connected != iMediaFileRepository::eLogInSuccess) {
      handleServerResponse(space, connected, serverID, *authentication);
      return finish();
   }
   if (repository->getDescription().serverID_ != serverSpace.serverID_) {
      // Connected to another server than the space's: no session is kept with it.
      handleServerResponse(space, iMediaFileRepository::eLogInWrongServer, serverID, *authentication);
      repository->disconnect();
      return finish();
   }

   // Zero means success here; another value is passed on as the reason shown to the user. The
   // connection is then closed, as it has no signed-in user.
   const int signedIn = repository->signIn(authentication->credentials_);
   if (signedIn != 0) {
      handleServerResponse(space, signedIn, serverID, *authentication);
      repository->disconnect();
      return finish();
   }
   const LightweightString<wchar_t> signedInServerID = repository->getDescription().serverID_;
   const Credentials& typed = authentication->credentials_;
   // The user name is stored in either case, the password only where the user's setting for this
   // server allows it. The name alone is what lets the unreachable-server case above recognise the
   // user later and offer offline work.
   RepositorySyncer::saveUserDetails(name, signedInServerID,
                                     shouldPersistPasswords(space, signedInServerID)
                                        ? typed
                                        : Credentials(typed.getUserName(), LightweightString<wchar_t>()));
   // The space can name the local folder once its project space has been updated, and that path
   // replaces the earlier one. This has to come before the entry is cached, since the cache is
   // searched by path.
   result = RepositorySyncer::updateProjectSpace(space, false, LoggerHandle());
   if (result)
      authentication->projectsPath_ = RepositorySyncer::getLocalProjectsLocation(space);
   cacheAuthentication(authentication);
   storeLastUser(space, authentication->credentials_);
   return finish();
}

LightweightString<wchar_t> ProjectChooserBase::getPreferredServerAddress(iRemoteProjectSpace* space,
                                                                         const ServerSpace& serverSpace)
{
   return preferredServerAddress(space, serverSpace).host_;
}

ServerSpace::Address ProjectChooserBase::preferredServerAddress(iRemoteProjectSpace* space,
                                                                const ServerSpace& serverSpace)
{
   // With a single address there is nothing to choose, so it is returned without being probed;
   // with none the result is empty. Two or more are probed in the background at the same time.
   if (serverSpace.addresses_.size() < 2)
      return serverSpace.addresses_.empty() ? ServerSpace::Address() : serverSpace.addresses_.front();
   std::vector<Zb::Ptr<RepositoryAvailabilityCheckTask>> probes;
   for (const ServerSpace::Address& address : serverSpace.addresses_) {
      iHTTPServer::ConnectionRequest request;
      request.host = address.host_;
      request.port = address.port_;
      Zb::Ptr<RepositoryAvailabilityCheckTask> probe(new RepositoryAvailabilityCheckTask(repositoryOf(space), request));
      UIBackgroundTasksQueue::instance()->queue(Zb::Ptr<iBackgroundTask>(probe), false);
      probes.push_back(probe);
   }
   // Blocks the calling thread for at most 100 passes, with one sleep before each probe is looked
   // at: three addresses mean up to 300 sleeps. The first probe found with the right server ID
   // wins, and a tie within a pass goes to the address listed earlier.
   for (int pass = 0; pass < 100; ++pass) {
      bool allEnded = true;
      for (const Zb::Ptr<RepositoryAvailabilityCheckTask>& probe : probes) {
         OS()->threadMgr()->sleep(probeInterval_);
         // A probe that has not run yet counts as running, not as an empty answer.
         if (!probe->hasEnded()) {
            allEnded = false;
            continue;
         }
         // An answer from a different server is passed over, since an address may by now belong to
         // another machine.
         if (probe->getAnswer().serverID_ == serverSpace.serverID_) {
            // The host and port are taken from the probe's answer, not from the stored address
            // that started it.
            ServerSpace::Address found;
            found.host_ = probe->getAnswer().connection_.host;
            found.port_ = uint16_t(probe->getAnswer().connection_.port);
            return found;
         }
      }
      if (allEnded)
         break;
   }
   // An empty address means that no probe found the server in time, or that all of them ended
   // without a match. The sign-in treats it as unreachable.
   return {};
}

// Returns HTML for the server's first stored address. The host is escaped before the colour tags
// go around it; the other way round the tags themselves would be escaped. Callers insert the
// result without escaping it again.
LightweightString<wchar_t> ProjectChooserBase::serverHost(const iMediaFileRepository::Description& description,
                                                          const LightweightString<wchar_t>& serverID) const
{
   const ServerSpace serverSpace = RepositorySyncer::getServerSpaceDetails(description.name_, serverID);
   const LightweightString<wchar_t> host =
      serverSpace.addresses_.empty() ? LightweightString<wchar_t>() : serverSpace.addresses_.front().host_;
   return HTMLUtils::addColourTags(HTMLUtils::escape(host), "subheading", -1, -1);
}

// Shows the reason for a failed sign-in in the repository's name; a result of zero shows nothing.
// The address count goes into the choice of text, because an unreachable server is worded
// differently when several addresses were tried.
void ProjectChooserBase::handleServerResponse(const iRemoteProjectSpace* space, int result,
                                              const LightweightString<wchar_t>& serverID, const Authentication& authentication)
{
   if (result == 0)
      return;
   const iMediaFileRepository::Description description = describe(space);
   const ServerSpace serverSpace = RepositorySyncer::getServerSpaceDetails(description.name_, serverID);
   LightweightString<wchar_t> text = resourceStrW(messageFor(result, serverSpace.addresses_.size()));
   text = replace(text, L"$SERVER$", serverHost(description, serverID));
   // The user name is typed text and is escaped here, unlike the server text, which is HTML
   // already.
   text = replace(text, L"$USER$", HTMLUtils::escape(authentication.credentials_.getUserName()));
   makeMessage(UIString(description.name_), UIString(HTMLUtils::convertToHTML(text, 2)));
}

void ProjectChooserBase::suggestWorkOffline(const LightweightString<wchar_t>& repositoryName,
                                            const LightweightString<wchar_t>& serverID, const Credentials& credentials)
{
   iMediaFileRepository::Description description;
   description.name_ = repositoryName;
   const ServerSpace serverSpace = RepositorySyncer::getServerSpaceDetails(repositoryName, serverID);
   LightweightString<wchar_t> text =
      resourceStrW(serverSpace.addresses_.size() <= 1 ? LobbyTexts::kServerUnreachable : LobbyTexts::kNoAddressReachable);
   text = replace(text, L"$SERVER$", serverHost(description, serverID)) + L"  " + resourceStrW(LobbyTexts::kWorkOffline);
   // The entry is prepared now but enters the cache only in workOffline, so cancelling leaves no
   // trace of it. Its path is the named user's own folder, where the projects copied earlier lie.
   Zb::Ptr<Authentication> offline(new Authentication);
   offline->credentials_ = credentials;
   offline->offline_ = true;
   offline->projectsPath_ = RepositorySyncer::getLocalProjectsLocation(repositoryName, serverID, credentials.getUserName());

   // Carries the prepared entry to workOffline. The button's own message knows nothing of it, so
   // execute ignores that message and sends a new one with the entry as its data.
   class WorkOffline : public iCallbackBase<int, NotifyMsg>
   {
   public:
      WorkOffline(ProjectChooserBase* chooser, const Zb::Ptr<Authentication>& authentication)
         : callback_(makeUIThreadCallback(chooser, &ProjectChooserBase::workOffline, true)), authentication_(authentication)
      {
      }
      int execute(const NotifyMsg&) override { return callback_->execute(NotifyMsg(Zb::Ptr<iObject>(authentication_))); }

   private:
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback_;
      Zb::Ptr<Authentication> authentication_;
   };
   make_warn(
      UIString(repositoryName), UIString(text),
      {{UIString(ToolkitTexts::kOk), WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new WorkOffline(this, offline)), {})},
       {UIString(ToolkitTexts::kCancel), WidgetCallback()}});
}

// Runs when the user accepts offline work; a message without an entry is ignored. The entry is
// cached before the switch, so that the folder already counts as authenticated when it becomes the
// current space.
int ProjectChooserBase::workOffline(const NotifyMsg& message)
{
   const Zb::Ptr<Authentication> authentication = message.getData<Authentication>();
   if (!authentication)
      return 0;
   cacheAuthentication(authentication);
   awaitServer(*authentication);
   ProjectSpacesManager::setCurrentProjectSpace(authentication->projectsPath_);
   return 0;
}

// Gives the repository what it needs to return to the server: all stored addresses, the server ID
// and the user's credentials. Nothing happens when the folder belongs to no repository or names no
// server.
void ProjectChooserBase::awaitServer(const Authentication& offline)
{
   const LightweightString<wchar_t> folder = offline.projectsPath_;
   iMediaFileRepository* repository = repositoryOf(RepositorySyncer::getResourceForRemoteProjectSpace(folder));
   const LightweightString<wchar_t> serverID = RepositorySyncer::getServerIDFromProjectSpace(folder);
   if (!repository || serverID.empty())
      return;
   std::vector<iHTTPServer::ConnectionRequest> addresses;
   for (const ServerSpace::Address& address :
        RepositorySyncer::getServerSpaceDetails(RepositorySyncer::getRepositoryNameFromProjectSpace(folder), serverID).addresses_) {
      iHTTPServer::ConnectionRequest request;
      request.host = address.host_;
      request.port = address.port_;
      addresses.push_back(request);
   }
   repository->workOffline(addresses, serverID, offline.credentials_);
}

// Clears the offline mark, so that the next switch to this folder contacts the server again. A
// folder that is not in the cache is left alone.
void ProjectChooserBase::serverAnswersAgain(const LightweightString<wchar_t>& folder)
{
   if (Authentication* cached = findCached(folder))
      cached->offline_ = false;
}

// Ends the session of the current space and moves the user away from it. From a server's space the
// way leads to the guest folder beside the user's own, from another space to the local projects
// folder.
void ProjectChooserBase::signOut()
{
   LightweightString<wchar_t> target = getLocalProjectsDir();
   const LightweightString<wchar_t> base = getProjectsBaseDirectory();
   iRemoteProjectSpace* space = RepositorySyncer::getResourceForRemoteProjectSpace(base);
   if (iMediaFileRepository* repository = repositoryOf(space)) {
      // Also while the server cannot be reached: the session kept for its return (the
      // password is held only while signed in) ends.
      if (repository->isConnected() || !repository->getDescription().connection_.credentials.getPassword().empty())
         repository->disconnect();
      // Stored passwords go with the session, while the remembered name under the "User" key is
      // not touched here.
      forgetPasswords(space, RepositorySyncer::getServerIDFromProjectSpace(base));
      LightweightString<wchar_t> current = ProjectSpacesManager::getCurrentProjectSpace();
      const wchar_t separator = OS()->fileMgr()->getPathSeparator();
      // The trailing separator is cut so that getPath takes off the user's folder: "/p/srv/anna/"
      // becomes "/p/srv/anna", whose path is "/p/srv/", and the guest user's name is added to
      // that.
      if (!current.empty() && current[current.size() - 1] == separator)
         current = current.substr(0, current.size() - 1);
      const wchar_t separatorText[2] = {separator, 0};
      target = getPath(current) + ProjectSpacesManager::getRepoGuestUser() + separatorText;
   }
   auto& cache = authenticationCache();
   // The entry is removed before the space changes, so the folder no longer counts as
   // authenticated. Erasing makes the iterator invalid, hence the break; cacheAuthentication keeps
   // at most one entry per path, so there is no second one to find.
   for (auto it = cache.begin(); it != cache.end(); ++it)
      if ((*it)->projectsPath_ == base) {
         cache.erase(it);
         break;
      }
   ProjectSpacesManager::setCurrentProjectSpace(target);
}

// Remembered users ----------------------------------------------------------------------

LightweightString<char> ProjectChooserBase::makePrefKey(const iRemoteProjectSpace* space,
                                                        const LightweightString<wchar_t>& serverID,
                                                        const LightweightString<char>& name) const
{
   // Builds keys such as "Studio:42:User" from the repository's name, the server ID and the given
   // name. The methods that store and read the last user have to pass the same three parts, or
   // they miss each other's entries.
   return toUTF8(describe(space).name_ + L":" + serverID + L":") + name;
}

// Remembers the user for the next sign-in at this server. Where passwords are not to be kept,
// empty texts are written over both entries, so values stored under an earlier setting do not
// remain.
void ProjectChooserBase::storeLastUser(const iRemoteProjectSpace* space, const Credentials& credentials)
{
   const LightweightString<wchar_t> serverID = describe(space).serverID_;
   const bool persist = shouldPersistPasswords(space, serverID);
   if (persist)
      prefs().setPreference(makePrefKey(space, serverID, "User"), credentials.getUserName());
   else
      prefs().setPreference(makePrefKey(space, serverID, "User"), LightweightString<char>());
   RepositorySyncer::setStoredText(makePrefKey(space, serverID, "Pswd"),
                                   persist ? RepositorySyncer::obscure(toUTF8(credentials.getPassword()))
                                           : LightweightString<char>());
}

// Either part of the result may be empty. An empty stored password is returned as it is and not
// sent through deObscure.
Credentials ProjectChooserBase::getLastUser(const iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID)
{
   const LightweightString<wchar_t> user =
      prefs().getPreference(makePrefKey(space, serverID, "User"), LightweightString<wchar_t>());
   const LightweightString<char> stored = RepositorySyncer::getStoredText(makePrefKey(space, serverID, "Pswd"));
   const LightweightString<wchar_t> password =
      stored.empty() ? LightweightString<wchar_t>() : fromUTF8(RepositorySyncer::deObscure(stored));
   return Credentials(user, password);
}

// The default is false, so nothing is kept for a server until the setting has been switched on for
// it.
bool ProjectChooserBase::shouldPersistPasswords(const iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID)
{
   return prefs().getPreference(makePrefKey(space, serverID, "Persist"), false);
}

void ProjectChooserBase::setShouldPersistPasswords(const iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID,
                                                   bool persist)
{
   prefs().setPreference(makePrefKey(space, serverID, "Persist"), persist);
   // Switching the setting off also removes what was stored while it was on.
   if (!persist)
      forgetPasswords(space, serverID);
}

// Passwords lie in two places: the last user's under the "Pswd" key, and those saved with the
// server's users through RepositorySyncer. Both have to be cleared.
void ProjectChooserBase::forgetPasswords(const iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID)
{
   RepositorySyncer::setStoredText(makePrefKey(space, serverID, "Pswd"), LightweightString<char>());
   RepositorySyncer::forgetPasswords(describe(space).name_, serverID);
}

int ProjectChooserBase::handleProjectSpaceChange(const NotifyMsg& message)
{
   // When the server ends the session the user is signed out first, which also changes the space,
   // and told afterwards. Other events go to the overload without a message.
   if (ProjectSpacesManager::eventOf(message) == ProjectSpacesManager::eDisconnected) {
      signOut();
      makeMessage(UIString(LobbyTexts::kDisconnectedByServer));
   } else {
      handleProjectSpaceChange();
   }
   return 0;
}

// Making projects ---------------------------------------------------------------------

bool ProjectChooserBase::createProject(Zb::ProjectSummary& summary)
{
   // A failure is reported from here, so a caller that only needs to stop can just return.
   if (!EditManager::createProject(summary, {})) {
      const UIString text(
         replace(resourceStrW(LobbyTexts::kProjectNotMade), L"$FOLDER$", ProjectSpacesManager::getCurrentProjectSpace()));
      // The upgrade task creates on its queue's thread: the message goes to the user's.
      class Message : public iExecutableAction
      {
      public:
         explicit Message(const UIString& text) : text_(text) {}
         void execute() override { makeMessage(text_); }

      private:
         UIString text_;
      };
      if (isUIThread())
         makeMessage(text);
      else
         defer(Zb::Ptr<iExecutableAction>(new Message(text)));
      return false;
   }
   // Missing templates are no error.
   iFileManager* files = OS()->fileMgr();
   // The mix templates are copied after the project has been made, as the target names are derived
   // from its cookie.
   const LightweightString<wchar_t> mixes = getAudioMixDirectory();
   files->copyFile(mixes + L"DefaultForShots.tmx", Aud::IO::getProjectDefaultMixConfigFilenameForShots(summary.cookie_), false,
                   {});
   files->copyFile(mixes + L"DefaultForEdits.tmx", Aud::IO::getProjectDefaultMixConfigFilenameForEdits(summary.cookie_), false,
                   {});
   return true;
}

bool ProjectChooserBase::createNewProject(Zb::ProjectSummary& summary)
{
   if (!createProject(summary))
      return false;
   // Stored only after success, so the suggested project never names one whose creation has just
   // failed.
   storeSuggestedProject(summary.cookie_);
   return true;
}

bool ProjectChooserBase::createNewProject(const Cookie& project, const LightweightString<wchar_t>& name)
{
   Zb::ProjectSummary summary{Cookie()};
   summary.cookie_ = project;
   summary.name_ = name;
   return createNewProject(summary);
}

// Takes off one trailing separator before the folder is made, so "/p/new/" and "/p/new" are the
// same request.
bool ProjectChooserBase::createDirectory(const LightweightString<wchar_t>& path)
{
   const wchar_t separator = OS()->fileMgr()->getPathSeparator();
   const bool trailing = !path.empty() && path[path.size() - 1] == separator;
   return OS()->fileMgr()->createDirectory(trailing ? path.substr(0, path.size() - 1) : path);
}

// Finds a name that no listed project has, ignoring case. With "Film" and "film #2" listed, "Film"
// matches the first, "Film #2" then matches the second, and "Film #3" is returned. The search
// starts again after each change because an earlier project may carry the new candidate, and it
// ends because the counter rises each time while the list is finite.
LightweightString<wchar_t> ProjectChooserBase::makeUniqueName(const LightweightString<wchar_t>& name) const
{
   LightweightString<wchar_t> candidate = name;
   int counter = 1;
   for (size_t i = 0; i < projects_.size(); ++i)
      if (equalIgnoringCase(projects_[i].name_, candidate)) {
         ++counter;
         candidate = name + L" #" + Zb::WStringFromInteger(int64_t(counter));
         // The loop's increment wraps this largest value round to 0, which is well defined for an
         // unsigned type.
         i = size_t(-1); // from the first project again
      }
   return candidate;
}

// Keeps one entry per folder, the newest: an older one with the same path is replaced. The loop
// stops after the erase, which makes its iterator invalid.
void ProjectChooserBase::cacheAuthentication(const Zb::Ptr<Authentication>& authentication)
{
   auto& cache = authenticationCache();
   for (auto it = cache.begin(); it != cache.end(); ++it)
      if ((*it)->projectsPath_ == authentication->projectsPath_) {
         cache.erase(it);
         break;
      }
   cache.push_back(authentication);
}

// The returned pointer belongs to the cache entry and must not be kept past a change of the cache,
// as replacing or erasing the entry may delete the object.
ProjectChooserBase::Authentication* ProjectChooserBase::findCached(const LightweightString<wchar_t>& folder)
{
   for (const Zb::Ptr<Authentication>& cached : authenticationCache())
      if (cached->projectsPath_ == folder)
         return cached.get();
   return nullptr;
}

// Restoring an archive -----------------------------------------------------------------

namespace {

// Queues the restore of an archive that needs no answer from the user.
class ProjectRestoreAction : public iExecutableAction
{
public:
   // Holds a counted pointer to the archive record, which therefore outlives the
   // restoreFromArchive call that created it.
   explicit ProjectRestoreAction(const Zb::Ptr<ImportFileInfoRep>& archive) : archive_(archive) {}
   void execute() override
   {
      UIBackgroundTasksQueue::instance()->queue(Zb::Ptr<iBackgroundTask>(new ProjectRestoreTask(archive_)), false);
   }

private:
   Zb::Ptr<ImportFileInfoRep> archive_;
};

// The already-exists warning's first button.
class SendMessage : public iCallbackBase<int, NotifyMsg>
{
public:
   // The warning may still be open when its chooser is gone. The chooser's stamp is taken while it
   // surely exists, and execute asks for it before using the plain pointer.
   SendMessage(ProjectChooserBase* chooser, const char* message)
      : chooser_(chooser), check_(chooser->idStamp()), message_(message)
   {
   }
   int execute(const NotifyMsg&) override { return check_.exists() ? chooser_->handleMessageEvent(message_) : 0; }

private:
   ProjectChooserBase* chooser_;
   EventHandlerExistenceCheck check_;
   LightweightString<char> message_;
};

} // namespace

void ProjectChooserBase::chooseArchive(const LightweightString<wchar_t>& archive)
{
   // A picked archive log file stands for the archive folder that holds it.
   iFileManager* files = OS()->fileMgr();
   const bool isFile = files->fileExists(archive) && !(files->getInfo(archive).flags & iFileManager::eFolderFlag);
   // The path is copied into the member before the browser it may have come from is deleted, and
   // the restore then reads it from there.
   archivePath_ = isFile ? getPath(archive) : archive;
   archiveBrowser_.deleteGlob();
   restoreFromArchive(Cookie());
}

// Handles the archive browser's selection and the warning's first button, returning 1 for these
// and 0 for other messages. A selection that arrives when the browser is gone also gives 0.
int ProjectChooserBase::handleMessageEvent(const LightweightString<char>& message)
{
   if (message == LightweightString<char>(FileBrowserBase::fileBrowserSelectedMsg)) {
      auto* browser = dynamic_cast<FileBrowserBase*>(archiveBrowser_.get());
      if (!browser)
         return 0;
      chooseArchive(browser->getSelectedFileW());
      return 1;
   }
   if (message != LightweightString<char>("RestoreOverrideMsg"))
      return 0;
   restoreWarning_.deleteGlob();
   // A new cookie makes this a second project beside the existing one. As the request is no longer
   // null, the check for an existing project does not raise the warning again.
   restoreFromArchive(newCookie(Cookie::eProject, 0));
   return 1;
}

// Restores the archive at archivePath_. A null cookie asks for the project under its archived
// identity and leads to a warning if that project is already listed; another cookie names the new
// project to restore into.
void ProjectChooserBase::restoreFromArchive(const Cookie& requestedCookie)
{
   Cookie requested = requestedCookie;
   LightweightString<wchar_t> folder = archivePath_;
   const wchar_t separator = OS()->fileMgr()->getPathSeparator();
   // Without the trailing separator getPath gives the folder that holds the archive, which is what
   // is remembered for next time: for "/backup/A1/" that is the path of "/backup".
   if (!folder.empty() && folder[folder.size() - 1] == separator)
      folder = folder.substr(0, folder.size() - 1);
   prefs().setPreference("New Project : Last archive path", getPath(folder));
   const UnArchiver::Details details = UnArchiver::getArchiveDetails(archivePath_);
   // The restore ends without a message when the archive yields no valid cookie, or when it holds
   // an old-kind project with no video standard.
   if (details.cookie.isNull() || details.cookie.kind() == Cookie::eInvalid ||
       (details.cookie.kind() == Cookie::eOldProject && details.videoStandard == 0))
      return;
   // Both sides are converted to the new kind before they are compared, so an old-kind archive is
   // recognised when its project is listed as a new-kind one, and the other way round.
   const Cookie archived = convertCookie(details.cookie, Cookie::eProject, 255);
   bool listed = false;
   for (const Zb::ProjectSummary& project : projects_)
      listed = listed || convertCookie(project.cookie_, Cookie::eProject, 255) == archived;
   if (listed && requested.isNull()) {
      const LightweightString<wchar_t> text =
         replace(resourceStrW(LobbyTexts::kRestoreExistingProject), L"$PROJCOOKIE$", details.cookie.asWString());
      restoreWarning_.set(
         make_warn(UIString(LobbyTexts::kProjectTitle), UIString(text),
                   {{UIString(ToolkitTexts::kOk, 3),
                     WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new SendMessage(this, "RestoreOverrideMsg")), {})},
                    {UIString(ToolkitTexts::kCancel, 3), WidgetCallback()}}));
      return;
   }
   if (requested.isNull())
      requested = details.cookie;

   // The record names the project restored into, so the restore never writes into the
   // archived project when it is restored as a new one.
   Zb::Ptr<ImportFileInfoRep> archive(new ImportFileInfoRep(archivePath_, 0, requested, 0, {}));
   Zb::ProjectSummary summary{Cookie()};
   summary.cookie_ = requested;
   summary.name_ = fromUTF8(details.name);
   const wchar_t separatorText[2] = {separator, 0};
   // The custom field definitions come from the archive's "misc" folder. They are loaded before
   // the project is created, so the summary it is made from already has them.
   summary.assetMetadata_ =
      LogAttribute::load(archivePath_ + separatorText + L"misc" + separatorText + L"CustomAssetMetadata.json");
   summary.markerMetadata_ =
      LogAttribute::load(archivePath_ + separatorText + L"misc" + separatorText + L"CustomMarkerMetadata.json");
   if (!createNewProject(summary)) {
      Warn::folderCreationFailure(getProjectsBaseDirectory() + requested.asWString(), nullptr);
      return;
   }
   const Zb::Ptr<iDiskDrive> drive = DiskManager::getDriveForTask("import", true);
   // Both the drive and its media record are needed. A missing drive leaves media null, so the one
   // test below covers both.
   const Zb::Ptr<MediaDrive> media = drive ? DiskManager::getDriveWithUniqueId(drive->getID()) : Zb::Ptr<MediaDrive>();
   if (!media || !media->prepareForMedia()) {
      make_warn(UIString(), UIString(LobbyTexts::kNoMediaLocation), {{UIString(ToolkitTexts::kOkAnswer), WidgetCallback()}});
      return;
   }
   // Set before either kind of task is made, since both work from this record.
   archive->setDestDrive(drive);

   // An old-kind project takes a way of its own, with a different task and a log window. The
   // browser's follow-up comes in handleLegacyProjectRestored when the task reports back, not
   // here.
   if (details.cookie.kind() == Cookie::eOldProject) {
      setActive(false);
      Zb::Ptr<LegacyProjectRestoreTask> task(new LegacyProjectRestoreTask(
         archive, summary, makeUIThreadCallback(this, &ProjectChooserBase::handleLegacyProjectRestored, false)));
      Logger::InitArgs args(0, 20 * UifStd::getRowHeight(), 0);
      args.flags = 356;
      // The log belongs to the task and is shown before the task is queued, so the window is there
      // from its first entry.
      args.log = task->getLog();
      args.title = resourceStrW(LobbyTexts::kRestoringTheProject);
      args.placement = Glob::Centre(0, 0, 2);
      restoreLog_.set(GlobManager::create<Logger>(args));
      UIBackgroundTasksQueue::instance()->queue(Zb::Ptr<iBackgroundTask>(task), false);
      return;
   }
   // The project's edit comes with the restore task, off this thread and within the unpack's
   // bounds.
   iFileManager* files = OS()->fileMgr();
   const LightweightString<wchar_t> archiveFolder = archivePath_ + separatorText;
   const LightweightString<wchar_t> counter = archiveFolder + L"Rooms" + separatorText + RoomManager::getRoomCountFileName();
   // The room count file is taken over only in the floating window arrangement, and only if the
   // archive has one.
   if (UifStd::instance()->getWindowArrangement() == UifStd::eFloating && files->fileExists(counter)) {
      const LightweightString<wchar_t> rooms = getRoomsDir(requested);
      // The rooms path ends with a separator, as the file name is added to it directly below; it
      // is cut off for creating the folder.
      files->createDirectory(rooms.substr(0, rooms.size() - 1));
      // Read as the stored settings file it is: a regular file within its bound (the reader
      // logs why it refuses one).
      const Zb::Ptr<iMemHolder> count = loadStoredFile(counter, StoredFile::eSetting);
      // When the file cannot be read, nothing is written and the restore goes on without it.
      if (count)
         saveFile(rooms + RoomManager::getRoomCountFileName(), count->getBuffer(), count->getUsed());
   }
   // The order counts: the project is prepared and announced first, and the task that unpacks into
   // it is handed to defer last.
   prepareToRestoreProject(requested);
   handleProjectRestoration(requested);
   defer(Zb::Ptr<iExecutableAction>(new ProjectRestoreAction(archive)));
}

// Closes the log window in either case. A message without a summary names no restored project, so
// nothing more follows.
int ProjectChooserBase::handleLegacyProjectRestored(const NotifyMsg& message)
{
   restoreLog_.deleteGlob();
   if (const Zb::Ptr<Zb::ProjectSummary> summary = message.getData<Zb::ProjectSummary>())
      handleProjectRestoration(summary->cookie_);
   return 0;
}
