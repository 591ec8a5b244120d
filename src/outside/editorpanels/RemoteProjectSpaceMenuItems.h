#pragma once

#include "OS/ZbExport.h"
#include "edit/iMediaFileRepository.h"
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
//
// getMenuItemsForAssets makes the entries the repository browser offers for the assets
// chosen in it: one per action parameter of each of the repository's custom commands for
// them, named by its command, chosen only while the action is active, pressing it with the
// chosen assets (a WrappedData of the vector) when chosen. The repository must outlive the
// entries. Each call is recorded with the commands' names.
class EDITORPANELS_API RemoteProjectSpaceMenuItems
{
public:
   static std::vector<MenuItem> getMenuItemsForProjects(const std::vector<Cookie>& projects);
   static std::vector<MenuItem> getMenuItemsForActions(const iRemoteProjectSpace::Actions& actions);
   static std::vector<MenuItem> getMenuItemsForAssets(iMediaFileRepository& repository,
                                                      const std::vector<iMediaFileRepository::RemoteAsset>& assets);
};
