#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/MenuData.h"
#include "outside/utility/Cookie.h"

#include <vector>

// The menu entries a remote project space adds for its projects, stood in for: no remote
// space adds any here; each call is recorded with the projects' cookies.
class EDITORPANELS_API RemoteProjectSpaceMenuItems
{
public:
   static std::vector<MenuItem> getMenuItemsForProjects(const std::vector<Cookie>& projects);
};
