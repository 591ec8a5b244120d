#pragma once

#include "OS/ZbExport.h"

// The project's search filters. Journal stand-in: made once, recorded once ("ProjectFilterManager::instance").
class EDITING_API ProjectFilterManager
{
public:
   static ProjectFilterManager* instance();

   ProjectFilterManager(const ProjectFilterManager&) = delete;
   ProjectFilterManager& operator=(const ProjectFilterManager&) = delete;

private:
   ProjectFilterManager() = default;
};
