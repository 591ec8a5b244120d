#pragma once

#include "OS/ZbExport.h"

// The editor's hang watchdog. Long operations on the user-interface thread put it on life
// support for their duration (journalled: "SystemWatchdog::beginLifeSupport" and
// "SystemWatchdog::endLifeSupport").
class UTILITY_API SystemWatchdog
{
public:
   static void beginLifeSupport();
   static void endLifeSupport();
};
