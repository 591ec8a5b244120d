#pragma once

#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"

#include "support/Files.h"
#include "support/Text.h"

#include <filesystem>
#include <string>

namespace ZbTest {

// A new project named `name`, current, alone in a local project space of its own (the
// folder `space`/`name` of the test's HOME), with its rooms folder made. Null when it could
// not be made or opened.
inline Cookie openTestProject(const std::string& space, const std::string& name)
{
   const std::string folder = homeFile(space + "/" + name) + "/";
   std::filesystem::create_directories(folder);
   ProjectSpacesManager::setCurrentProjectSpace(wide(folder));
   Zb::ProjectSummary summary;
   summary.name_ = wide(name);
   if (!EditManager::createProject(summary, {}) || EditManager::setCurrentProject(summary.cookie_, 0) != 0)
      return Cookie();
   std::filesystem::create_directories(narrow(getRoomsDir(summary.cookie_)));
   return summary.cookie_;
}

} // namespace ZbTest
