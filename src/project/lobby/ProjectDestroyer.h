#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/utility/Cookie.h"

// Deletes a project from the project browser: asks the user, refuses while sequences of
// the project are locked or the project is in use elsewhere, deletes the material files no
// other project names, and removes the project from the current project space.
// User-interface thread only.
class PROJECT_API ProjectDestroyer
{
public:
   // Refuses with a message, or asks the user to confirm; an invalid summary does nothing.
   static void queryProjectDeletion(const Zb::ProjectSummary& summary);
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
