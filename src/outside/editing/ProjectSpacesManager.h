#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "Zb/Notifier.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/utility/Cookie.h"

#include <vector>

class iRemoteProjectSpace;

// The project spaces of the editor: the folder that holds the current projects, what kind
// of space it is, and the network (shared-project) state of the machine. Held in memory for
// the process. Safe from any thread. The operations that change something are recorded in
// the journal ("ProjectSpacesManager::init" ...); the queries are not.
//
// The one manager (instance()) is a notifier: each notice's message type is an eEventType,
// issued on the thread that made the change, after the change.
//
// Folders: remote spaces lie in getRepositoriesRoot() ("Repositories" of the user data
// folder: one folder per repository, then per server, then per user), shared spaces
// (network lobbies) in the network projects root, local spaces anywhere else.
class EDITING_API ProjectSpacesManager : public GenericNotifier<NotifyMsg>
{
public:
   enum eEventType
   {
      eCurrentSpaceChanged = 100,
      eRepositoriesChanged = 101,
      eServerSpacesChanged = 102,
      eLocalProjectRemoved = 104,
      eDisconnected = 105, // the current space was disconnected from its repository
      eRoomNameChanged = 106,
      eLobbiesChanged = 107
   };

   enum eProjectSpaceType
   {
      eLocal = 0,      // a folder of this machine
      eShared = 1,     // a network lobby shared with other machines
      eRemote = 2,     // kept on a media-repository server
      eFromFolder = -1 // the kind of the folder's place (see above)
   };

   static ProjectSpacesManager* instance();

   // Starts the project spaces once per process (later calls are only recorded).
   static void init();

   static eProjectSpaceType getCurrentProjectSpaceType();
   // The current space's folder; empty until one is set.
   static LightweightString<wchar_t> getCurrentProjectSpace();
   // Makes folder, a space of the given type, the current project space (and the projects
   // base folder). Recorded with the folder and the type. False, with nothing changed, for
   // an empty folder. Another folder than before issues eCurrentSpaceChanged.
   static bool setCurrentProjectSpace(const LightweightString<wchar_t>& folder, eProjectSpaceType type = eFromFolder);
   // Back to no current space, as at process start (for tests of a first start).
   static void forgetCurrentProjectSpace();
   // Tells listeners the current space lost its repository (eDisconnected).
   static void issueDisconnectionNotification();
   // Reads the current project space's projects into the lobby again.
   static void refreshCurrentLobby();
   // Deletes the project's folder from the space's folder (refused, with a log line, for an
   // empty space) and tells listeners a project left a space (eLocalProjectRemoved, the
   // message named by the project's cookie text; removedProjectOf gives its summary as read
   // before the folder went).
   static void removeProjectFromLobby(const LightweightString<wchar_t>& space, const Cookie& project);
   // Removes from the space's folder what interrupted creations and deletions of projects
   // left (see ProjectFolders.h); nothing a user made.
   static void removeUnfinishedProjects(const LightweightString<wchar_t>& space);

   // Remote spaces. path empty: the current space.
   static LightweightString<wchar_t> getRepositoriesRoot();
   static bool isRemoteProjectSpace(const LightweightString<wchar_t>& path);
   // The plug-in component that keeps the space's projects; null for a local or shared
   // space, or while no repository framework answers (see setRemoteSpaceFinders).
   static iRemoteProjectSpace* getResourceForRemoteProjectSpace(const LightweightString<wchar_t>& path);
   static iRemoteProjectSpace* findRemoteProjectSpaceResource(const LightweightString<wchar_t>& repositoryName);
   // The repository framework, which knows each component's repository, answers the two
   // look-ups above (a library above this one installs them when it loads).
   using FolderFinder = iRemoteProjectSpace* (*)(const LightweightString<wchar_t>& folder);
   using NameFinder = iRemoteProjectSpace* (*)(const LightweightString<wchar_t>& name);
   static void setRemoteSpaceFinders(FolderFinder byFolder, NameFinder byName);
   // The folder name of the user who has not signed in to a server space.
   static LightweightString<wchar_t> getRepoGuestUser();

   // Local spaces: makes folder (one level) and makes it the current, local space.
   static bool createNewLocalProjectSpace(const LightweightString<wchar_t>& folder);
   static bool changeLocalProjectSpace(const LightweightString<wchar_t>& folder);
   static bool switchFromNetworkToLocal();

   // Shared spaces: lobbies are the folders of the network projects root. Lobby names
   // are one folder name each; others are refused.
   static LightweightString<wchar_t> getNetworkProjectsRoot();
   static void setNetworkProjectsRoot(const LightweightString<wchar_t>& root);
   static std::vector<LightweightString<wchar_t>> getAvailableNetworkLobbies();
   static LightweightString<wchar_t> getNetworkLobbyFullPath(const LightweightString<wchar_t>& lobby, bool withSeparator);
   static bool setCurrentNetworkLobby(const LightweightString<wchar_t>& lobby);
   static bool createNewLobby(const LightweightString<wchar_t>& lobby);
   // lobby: a name, or the full path of a lobby of the network projects root.
   static bool deleteLobby(const LightweightString<wchar_t>& lobby);
   // Makes folder (when missing) a lobby of its own, outside the network root.
   static bool registerNewLobby(const LightweightString<wchar_t>& folder);
   static LightweightString<wchar_t> getNetLoginLockFileName(const LightweightString<wchar_t>& lobbyFolder);

   // Whether the machine works with shared network projects; false until set.
   static bool machineIsInNetworkMode();
   static void setNetworkMode(bool on);
   // Logs this machine out of the network. Recorded only.
   static void netLogout();

   // The network lobby this machine last joined; empty when none.
   static LightweightString<wchar_t> getCurrentNetworkLobbyName();
   static void setCurrentNetworkLobbyName(const LightweightString<wchar_t>& name);

   // Mounts the media folders of user (empty: the current user). Recorded with the user.
   static void mountUserMaterialDrives(const LightweightString<wchar_t>& user);

   // The current room of the open project: its display name and its file (empty: no room
   // entered). setRoomName with notify tells listeners (eRoomNameChanged).
   static LightweightString<wchar_t> getRoomName();
   static void setRoomName(const LightweightString<wchar_t>& name, bool notify);
   static LightweightString<wchar_t> getRoomFileName();
   static void setRoomFileName(const LightweightString<wchar_t>& path);

   // Tells listeners of a change made elsewhere (the repository framework's 101 and 102).
   static void issueEvent(eEventType event);
   // The event a notice of this manager carries (its payload); 0 for any other message.
   static int eventOf(const NotifyMsg& message);
   // The removed project of an eLocalProjectRemoved notice; an invalid summary otherwise.
   static Zb::ProjectSummary removedProjectOf(const NotifyMsg& message);

private:
   ProjectSpacesManager() = default;
};
