#include "outside/editorpanels/RemoteProjectSpaceMenuItems.h"

#include "outside/utility/Journal.h"

#include <string>

std::vector<MenuItem> RemoteProjectSpaceMenuItems::getMenuItemsForProjects(const std::vector<Cookie>& projects)
{
   std::vector<std::string> cookies;
   for (const Cookie& project : projects)
      cookies.emplace_back(project.asString().c_str());
   Journal::record("RemoteProjectSpaceMenuItems::getMenuItemsForProjects", cookies);
   return {};
}
