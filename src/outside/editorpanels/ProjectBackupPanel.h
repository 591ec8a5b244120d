#pragma once

#include "OS/ZbExport.h"

// The editor's project backup panel, stood in for: opening it is recorded in the journal.
class EDITORPANELS_API ProjectBackupPanel
{
public:
   // Opens the panel for the open project (recorded).
   static void make();
};
