#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/LoggerHandle.h"

#include <set>
#include <vector>

// Deletes a project from the project browser: asks the user, refuses while sequences of
// the project are locked or the project is in use elsewhere, deletes the material files no
// other project names, and removes the project from the current project space.
// User-interface thread only.
class PROJECT_API ProjectDestroyer
{
public:
   // Refuses with a message, or asks the user to confirm; an invalid summary does nothing.
   static void queryProjectDeletion(const Zb::ProjectSummary& summary);
   // Whether the project, in the current remote project space (connected), is only a copy
   // here: its server does not have it (never published, or gone from there). Removing such
   // a copy deletes nothing on the server.
   static bool isLocalCopyOnly(const Zb::ProjectSummary& summary);
   // Whether the person may delete the project here (the tile's menu, the Delete key): the
   // permissions manager lets them, or it is only a copy here.
   static bool mayDelete(const Zb::ProjectSummary& summary);
   // The confirmation's answer: a MultiPartMessage of the cookie and the name (UTF-8).
   static int handleWarningResponse(const NotifyMsg& message);
   // Refuses when the project is in use elsewhere, else deletes it and tells the user.
   static void deleteProject(const Cookie& project, const LightweightString<wchar_t>& name);
   // The deletion itself, without checks or messages; false when the project could not be
   // made current (nothing is deleted then).
   static bool kill(const Cookie& project);
   // Removes the project from the current project space, unless it is the lobby.
   static void removeProjectFolders(const Cookie& project);
};

// The cookies of the edits found in the folders of the projects of the projects base
// folder: material another project may still use. The cookie given is not consulted.
class PROJECT_API GlobalLogList
{
public:
   GlobalLogList(const Cookie& project, const LoggerHandle& logger);
   bool contains(const Cookie& cookie) const { return cookies_.count(cookie) != 0; }
   size_t size() const { return cookies_.size(); }

private:
   std::set<Cookie> cookies_;
};

// Deletes the media files of the material the list does not hold, then the shots of all of
// it; returns how many were left alone.
PROJECT_API int kill_material(const std::vector<Cookie>& material, const GlobalLogList& list);
