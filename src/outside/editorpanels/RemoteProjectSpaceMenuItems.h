#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/toolkit/MenuData.h"
#include "outside/utility/Cookie.h"

#include <vector>

// The menu entries a remote project space adds for its projects, stood in for: no remote
// space adds any here; each call is recorded with the projects' cookies.
//
// getMenuItemsForActions makes the entries of a space's actions: for each category, in the
// order categories first appear, a group header with the category's text, then one entry
// per action of it: its name, chosen only while the action is active, running the action's
// execute when chosen. Each call is recorded with the actions' names.
class EDITORPANELS_API RemoteProjectSpaceMenuItems
{
public:
   static std::vector<MenuItem> getMenuItemsForProjects(const std::vector<Cookie>& projects);
   static std::vector<MenuItem> getMenuItemsForActions(const iRemoteProjectSpace::Actions& actions);
};
