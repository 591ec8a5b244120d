/*
 * Keeps the current project space with its type, the room and lobby names and the network root in
 * one locked State, and tells listeners about changes. Local folders and network lobbies become
 * current through setCurrentProjectSpace, which works out the type if asked, stores the folder,
 * redirects the projects base directory and then issues the event. The rest creates, lists and
 * deletes lobbies below the network root, removes projects, and finds the component behind a
 * remote space by way of registered finders.
 */
#include "outside/editing/ProjectSpacesManager.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/PathsLite.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingFiles.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <filesystem>
#include <mutex>
#include <string>

namespace {

// One lock covers all the fields. It is not recursive, so code that holds it must not call the
// getters below, issue an event or call a finder: each may come back for the same lock on the same
// thread and wait forever.
struct State
{
   std::mutex lock;
   LightweightString<wchar_t> folder;
   ProjectSpacesManager::eProjectSpaceType type = ProjectSpacesManager::eLocal;
   bool networkMode = false;
   LightweightString<wchar_t> lobbyName;
   LightweightString<wchar_t> roomName;
   LightweightString<wchar_t> roomFile;
   LightweightString<wchar_t> networkRoot;
   // Both finders stay null until setRemoteSpaceFinders is called; the lookups then answer null.
   ProjectSpacesManager::FolderFinder byFolder = nullptr;
   ProjectSpacesManager::NameFinder byName = nullptr;
};

State& state()
{
   // Never destroyed: code that runs at exit may still ask.
   static State* const instance = new State;
   return *instance;
}

std::string utf8(const LightweightString<wchar_t>& text)
{
   return toUTF8(text).c_str();
}

wchar_t separator()
{
   return OS()->fileMgr()->getPathSeparator();
}

using EditingFiles::withSeparator;

LightweightString<wchar_t> withoutSeparator(const LightweightString<wchar_t>& folder)
{
   // Takes off one trailing separator at most: "D:\Space\" gives "D:\Space". The empty test must
   // come first, as size() - 1 has no valid index in an empty text.
   return !folder.empty() && folder[folder.size() - 1] == separator() ? folder.substr(0, folder.size() - 1) : folder;
}

bool startsWith(const LightweightString<wchar_t>& text, const LightweightString<wchar_t>& prefix)
{
   // An empty prefix matches nothing. Otherwise a network root that was never set would make every
   // folder count as shared.
   return !prefix.empty() && text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// One folder name: not empty, not "." or "..", no separator or control character.
bool isOneFolderName(const LightweightString<wchar_t>& name)
{
   if (name.empty() || name == L"." || name == L"..")
      return false;
   // Both slashes are refused whichever one the platform uses. 0x20 is the space itself, so "Room
   // 1" passes, while a name with a tab (0x09) fails.
   for (size_t i = 0; i < name.size(); ++i)
      if (name[i] == L'/' || name[i] == L'\\' || name[i] < 0x20)
         return false;
   return true;
}

ProjectSpacesManager::eProjectSpaceType kindOfFolder(const LightweightString<wchar_t>& folder)
{
   // The repositories root is tested first, so a folder below both roots is remote. The added
   // separator lets the root itself match, and since the root ends in one too, a neighbour such as
   // "Repositories2" does not.
   if (startsWith(withSeparator(folder), ProjectSpacesManager::getRepositoriesRoot()))
      return ProjectSpacesManager::eRemote;
   const LightweightString<wchar_t> root = ProjectSpacesManager::getNetworkProjectsRoot();
   if (startsWith(withSeparator(folder), root))
      return ProjectSpacesManager::eShared;
   return ProjectSpacesManager::eLocal;
}

} // namespace

void ProjectSpacesManager::init()
{
   Journal::record("ProjectSpacesManager::init");
}

ProjectSpacesManager::eProjectSpaceType ProjectSpacesManager::getCurrentProjectSpaceType()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().type;
}

LightweightString<wchar_t> ProjectSpacesManager::getCurrentProjectSpace()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().folder;
}

ProjectSpacesManager* ProjectSpacesManager::instance()
{
   // Never deleted, like State, so events can still be issued while the process exits.
   static ProjectSpacesManager* const manager = new ProjectSpacesManager;
   return manager;
}

namespace {

// The payload of a notice: listeners of every type learn which event it is.
class SpaceEvent : public iObject
{
public:
   // Only eLocalProjectRemoved comes with a project; the other events carry a default summary. The
   // members are const because the listeners of one notice share the same object.
   explicit SpaceEvent(int event, const Zb::ProjectSummary& project = Zb::ProjectSummary()) : event_(event), project_(project) {}
   const int event_;
   const Zb::ProjectSummary project_;
};

} // namespace

LightweightString<wchar_t> ProjectSpacesManager::getRoomName()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().roomName;
}

void ProjectSpacesManager::setRoomName(const LightweightString<wchar_t>& name, bool notify)
{
   {
      std::lock_guard<std::mutex> guard(state().lock);
      state().roomName = name;
   }
   // Issued after the block above has released the lock, so a listener may call getRoomName.
   // Setting the same name again still notifies.
   if (notify)
      issueEvent(eRoomNameChanged);
}

LightweightString<wchar_t> ProjectSpacesManager::getRoomFileName()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().roomFile;
}

void ProjectSpacesManager::setRoomFileName(const LightweightString<wchar_t>& path)
{
   std::lock_guard<std::mutex> guard(state().lock);
   state().roomFile = path;
}

void ProjectSpacesManager::issueEvent(eEventType event)
{
   // The event goes out twice: as the type of the notification and inside the payload, where
   // eventOf reads it.
   instance()->issueNotification(NotifyMsg(Zb::Ptr<iObject>(new SpaceEvent(event))), event);
}

Zb::ProjectSummary ProjectSpacesManager::removedProjectOf(const NotifyMsg& message)
{
   const Zb::Ptr<SpaceEvent> event = message.getData<SpaceEvent>();
   // Any other event, or a message without this payload, gives a default summary, so callers
   // should check its cookie before using it.
   return event && event->event_ == eLocalProjectRemoved ? event->project_ : Zb::ProjectSummary();
}

int ProjectSpacesManager::eventOf(const NotifyMsg& message)
{
   const Zb::Ptr<SpaceEvent> event = message.getData<SpaceEvent>();
   // 0 tells the caller that the message holds no SpaceEvent.
   return event ? event->event_ : 0;
}

bool ProjectSpacesManager::setCurrentProjectSpace(const LightweightString<wchar_t>& folder, eProjectSpaceType type)
{
   // eFromFolder is a request and is never stored: the folder's place decides the type here. This
   // runs before the lock is taken because kindOfFolder takes it to read the network root.
   if (type == eFromFolder)
      type = folder.empty() ? eLocal : kindOfFolder(folder);
   Journal::record("ProjectSpacesManager::setCurrentProjectSpace", {utf8(folder), std::to_string(int(type))});
   if (folder.empty())
      return false;
   bool changed;
   {
      std::lock_guard<std::mutex> guard(state().lock);
      // Compared before it is overwritten, and as text: "D:\A" after "D:\A\" counts as a change.
      // Setting the same folder again still updates the type and the base directory, but issues no
      // event.
      changed = state().folder != folder;
      state().folder = folder;
      state().type = type;
   }
   // The current space's folder is where projects and their log-format record live.
   setProjectsBaseDirectory(folder);
   // Comes last, so a listener that asks for the space or builds a project path already gets the
   // new folder.
   if (changed)
      issueEvent(eCurrentSpaceChanged);
   return true;
}

void ProjectSpacesManager::forgetCurrentProjectSpace()
{
   // Issues no event and leaves the projects base directory as it was; only the folder and type
   // kept here are reset.
   std::lock_guard<std::mutex> guard(state().lock);
   state().folder = LightweightString<wchar_t>();
   state().type = eLocal;
}

void ProjectSpacesManager::issueDisconnectionNotification()
{
   Journal::record("ProjectSpacesManager::issueDisconnectionNotification");
   issueEvent(eDisconnected);
}

void ProjectSpacesManager::removeProjectFromLobby(const LightweightString<wchar_t>& space, const Cookie& project)
{
   Journal::record("ProjectSpacesManager::removeProjectFromLobby", {utf8(space), project.asString().c_str()});
   // Only a project's own folder: the cookie's text is letters and digits, never a path.
   if (project.kind() != Cookie::eProject && project.kind() != Cookie::eOldProject)
      return;
   const LightweightString<wchar_t> folder =
      ProjectFolders::spaceFolder(space, ("project " + std::string(project.asString().c_str()) + " not deleted").c_str());
   // Without a folder for the space, nothing is deleted and no event is issued.
   if (folder.empty())
      return;
   // Read while the folder is there: listeners learn whose project went.
   Zb::ProjectSummary summary = EditManager::getProjectSummary(project, space);
   // Set here so that listeners get the right cookie whatever the summary held.
   summary.cookie_ = project;
   // Taken before the deletion, because the same lookup afterwards may give the other folder's
   // name. Comparing the two shows whether another folder has moved up.
   const LightweightString<wchar_t> name = ProjectFolders::folderName(folder, project);
   ProjectFolders::deleteProjectFolder(folder, name);
   // A folder whose name reads as the same cookie was not listed beside this one; from now on
   // it is the project the lobby lists. Said, so it is never taken for the deleted one unseen.
   const LightweightString<wchar_t> twin = ProjectFolders::folderName(folder, project);
   std::error_code failed;
   // A different name alone proves nothing, as the lookup can give a name that has no folder;
   // hence the directory test. With the error code passed in, a failing test counts as no
   // directory instead of throwing.
   if (twin != name && std::filesystem::is_directory(utf8(folder + twin), failed))
      Log("Projects: %s deleted; %s reads as the same project and is listed in its place\n", utf8(folder + name).c_str(),
          utf8(folder + twin).c_str());
   // The message is the cookie's text; the payload holds the summary read before the deletion,
   // which removedProjectOf hands out.
   instance()->issueNotification(NotifyMsg(project.asString(), Zb::Ptr<iObject>(new SpaceEvent(eLocalProjectRemoved, summary))),
                                 eLocalProjectRemoved);
}

void ProjectSpacesManager::removeUnfinishedProjects(const LightweightString<wchar_t>& space)
{
   ProjectFolders::removeUnfinished(withSeparator(space));
}

LightweightString<wchar_t> ProjectSpacesManager::getRepositoriesRoot()
{
   // The name is appended directly, so this relies on getUserDataPath() ending in a separator. The
   // one added at the end is what the prefix test in kindOfFolder needs.
   return withSeparator(Zb::PathsLite::getUserDataPath() + L"Repositories");
}

bool ProjectSpacesManager::isRemoteProjectSpace(const LightweightString<wchar_t>& path)
{
   // Goes by where the folder lies, not by the stored type: a space set as eRemote outside the
   // repositories root is not remote here.
   return kindOfFolder(path.empty() ? getCurrentProjectSpace() : path) == eRemote;
}

iRemoteProjectSpace* ProjectSpacesManager::getResourceForRemoteProjectSpace(const LightweightString<wchar_t>& path)
{
   const LightweightString<wchar_t> folder = path.empty() ? getCurrentProjectSpace() : path;
   FolderFinder finder;
   {
      std::lock_guard<std::mutex> guard(state().lock);
      // Only the pointer is read under the lock. The finder runs after its release, so it may call
      // back into this class.
      finder = state().byFolder;
   }
   return finder && kindOfFolder(folder) == eRemote ? finder(folder) : nullptr;
}

iRemoteProjectSpace* ProjectSpacesManager::findRemoteProjectSpaceResource(const LightweightString<wchar_t>& name)
{
   NameFinder finder;
   {
      std::lock_guard<std::mutex> guard(state().lock);
      finder = state().byName;
   }
   // The name goes to the finder as given; unlike the lookup by folder, there is no test of the
   // kind first.
   return finder ? finder(name) : nullptr;
}

void ProjectSpacesManager::setRemoteSpaceFinders(FolderFinder byFolder, NameFinder byName)
{
   std::lock_guard<std::mutex> guard(state().lock);
   // Both change under one lock, so they are replaced as a pair. Passing null switches that lookup
   // off.
   state().byFolder = byFolder;
   state().byName = byName;
}

LightweightString<wchar_t> ProjectSpacesManager::getRepoGuestUser()
{
   return L"Guest";
}

bool ProjectSpacesManager::createNewLocalProjectSpace(const LightweightString<wchar_t>& folder)
{
   iFileManager* files = OS()->fileMgr();
   // A folder that already exists is accepted and simply becomes current; only a missing one is
   // created, under its name without the trailing separator.
   if (folder.empty() || (!files->fileExists(folder) && !files->createDirectory(withoutSeparator(folder))))
      return false;
   return setCurrentProjectSpace(withSeparator(folder), eLocal);
}

bool ProjectSpacesManager::changeLocalProjectSpace(const LightweightString<wchar_t>& folder)
{
   // Creates nothing: if the folder is missing, the current space stays as it is.
   return OS()->fileMgr()->fileExists(folder) && setCurrentProjectSpace(withSeparator(folder), eLocal);
}

bool ProjectSpacesManager::switchFromNetworkToLocal()
{
   // Cleared before the space changes, so listeners to eCurrentSpaceChanged already find network
   // mode off.
   setNetworkMode(false);
   return setCurrentProjectSpace(getLocalProjectsDir(), eLocal);
}

LightweightString<wchar_t> ProjectSpacesManager::getNetworkProjectsRoot()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().networkRoot;
}

void ProjectSpacesManager::setNetworkProjectsRoot(const LightweightString<wchar_t>& root)
{
   {
      std::lock_guard<std::mutex> guard(state().lock);
      // Kept with its trailing separator, because lobby paths are formed as root + name and
      // kindOfFolder compares whole folder names.
      state().networkRoot = withSeparator(root);
   }
   issueEvent(eLobbiesChanged);
}

std::vector<LightweightString<wchar_t>> ProjectSpacesManager::getAvailableNetworkLobbies()
{
   std::vector<LightweightString<wchar_t>> lobbies;
   const LightweightString<wchar_t> root = getNetworkProjectsRoot();
   // Without this return, an empty root would turn the pattern below into a bare "*", which names
   // no lobby folder.
   if (root.empty())
      return lobbies;
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(root + L"*", items, false, true);
   for (const iFileManager::DirectoryItem& item : items)
      lobbies.push_back(item.name);
   return lobbies;
}

LightweightString<wchar_t> ProjectSpacesManager::getNetworkLobbyFullPath(const LightweightString<wchar_t>& lobby,
                                                                         bool withTrailingSeparator)
{
   const LightweightString<wchar_t> root = getNetworkProjectsRoot();
   // Opening, creating and deleting a lobby all get their path here, so this test keeps them
   // directly below the root. With the root "N:\Net\", "Main" gives "N:\Net\Main", while ".." and
   // "a\b" give empty text.
   if (root.empty() || !isOneFolderName(lobby))
      return {};
   return withTrailingSeparator ? withSeparator(root + lobby) : root + lobby;
}

bool ProjectSpacesManager::setCurrentNetworkLobby(const LightweightString<wchar_t>& lobby)
{
   const LightweightString<wchar_t> folder = getNetworkLobbyFullPath(lobby, true);
   if (folder.empty() || !OS()->fileMgr()->fileExists(folder))
      return false;
   // Set before the space, so a listener to the space change reads the name that belongs to the
   // new folder. A lobby that does not exist has returned by now and changes neither.
   setCurrentNetworkLobbyName(lobby);
   return setCurrentProjectSpace(folder, eShared);
}

bool ProjectSpacesManager::createNewLobby(const LightweightString<wchar_t>& lobby)
{
   // A lobby is one folder of the network projects root: a name never reaches outside it.
   for (uint32_t i = 0; i < lobby.size(); ++i)
      if (lobby[i] == L'/' || lobby[i] == L'\\')
         return false;
   if (lobby.empty() || lobby == LightweightString<wchar_t>(L".") || lobby == LightweightString<wchar_t>(L".."))
      return false;
   const LightweightString<wchar_t> folder = getNetworkLobbyFullPath(lobby, false);
   if (folder.empty() || !OS()->fileMgr()->createDirectory(folder))
      return false;
   // Announces only that the set of lobbies has changed; the new one does not become current.
   issueEvent(eLobbiesChanged);
   return true;
}

bool ProjectSpacesManager::deleteLobby(const LightweightString<wchar_t>& lobby)
{
   // A lobby's name, or its full path in the network projects root.
   LightweightString<wchar_t> name = lobby;
   const LightweightString<wchar_t> root = getNetworkProjectsRoot();
   // With the root "N:\Net\", the path "N:\Net\Main\" is cut to "Main\" and then to "Main". A
   // deeper path keeps a separator inside, and the root itself is not cut at all, so
   // getNetworkLobbyFullPath refuses both.
   if (!root.empty() && lobby.size() > root.size() && startsWith(lobby, root)) {
      name = lobby.substr(root.size());
      if (!name.empty() && (name[name.size() - 1] == L'/' || name[name.size() - 1] == L'\\'))
         name = name.substr(0, name.size() - 1);
   }
   const LightweightString<wchar_t> folder = getNetworkLobbyFullPath(name, false);
   // Only an empty lobby goes: projects are never deleted with it.
   if (folder.empty() || !OS()->fileMgr()->deleteFile(folder))
      return false;
   issueEvent(eLobbiesChanged);
   return true;
}

bool ProjectSpacesManager::registerNewLobby(const LightweightString<wchar_t>& folder)
{
   // Takes a full path, not a lobby name, and does not require it to lie below the network root.
   // No event is issued.
   return !folder.empty() && EditingFiles::makeFolders(folder);
}

LightweightString<wchar_t> ProjectSpacesManager::getNetLoginLockFileName(const LightweightString<wchar_t>& lobbyFolder)
{
   return withSeparator(lobbyFolder) + L".login.lock";
}

bool ProjectSpacesManager::machineIsInNetworkMode()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().networkMode;
}

void ProjectSpacesManager::setNetworkMode(bool on)
{
   std::lock_guard<std::mutex> guard(state().lock);
   // Changes the flag only; the current space stays. switchFromNetworkToLocal does both.
   state().networkMode = on;
}

void ProjectSpacesManager::netLogout()
{
   Journal::record("ProjectSpacesManager::netLogout");
}

LightweightString<wchar_t> ProjectSpacesManager::getCurrentNetworkLobbyName()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().lobbyName;
}

void ProjectSpacesManager::setCurrentNetworkLobbyName(const LightweightString<wchar_t>& name)
{
   std::lock_guard<std::mutex> guard(state().lock);
   // Stored as given, with no check and no event; setCurrentNetworkLobby is the one that makes
   // sure the folder exists first.
   state().lobbyName = name;
}

void ProjectSpacesManager::mountUserMaterialDrives(const LightweightString<wchar_t>& user)
{
   Journal::record("ProjectSpacesManager::mountUserMaterialDrives", {utf8(user)});
}

void ProjectSpacesManager::refreshCurrentLobby()
{
   Journal::record("ProjectSpacesManager::refreshCurrentLobby");
}
