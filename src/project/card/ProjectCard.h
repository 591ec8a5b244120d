#pragma once

#include "OS/ZbExport.h"

// The tabbed settings card of a project.
class PROJECT_API ProjectCard
{
public:
   // Start-up hook of the program's type registration; returns true.
   static bool registerTypes();
};
