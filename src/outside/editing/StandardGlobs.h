#pragma once

#include "OS/ZbExport.h"

// The editor's own windows of a room, stood in for (recorded).
// The windows every room has (after a room's windows are made).
EDITING_API void createStandardGlobs();
// The default tool windows of a new room.
EDITING_API void autoGenerateTools();
