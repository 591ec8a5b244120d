#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

// The project spaces of the editor: the folder that holds the current projects, what kind
// of space it is, and the network (shared-project) state of the machine. Held in memory for
// the process. Safe from any thread. The operations that change something are recorded in
// the journal ("ProjectSpacesManager::init" ...); the queries are not.
class EDITING_API ProjectSpacesManager
{
public:
   enum eProjectSpaceType
   {
      eLocal = 0,  // a folder of this machine
      eShared = 1, // a network lobby shared with other machines
      eRemote = 2  // kept on a media-repository server
   };

   // Starts the project spaces once per process (later calls are only recorded).
   static void init();

   static eProjectSpaceType getCurrentProjectSpaceType();
   // The current space's folder; empty until one is set.
   static LightweightString<wchar_t> getCurrentProjectSpace();
   // Makes folder, a space of the given type, the current project space. Recorded with the
   // folder and the type. False, with nothing changed, for an empty folder.
   static bool setCurrentProjectSpace(const LightweightString<wchar_t>& folder, eProjectSpaceType type = eLocal);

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
};
