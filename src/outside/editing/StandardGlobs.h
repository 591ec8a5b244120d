#pragma once

#include "OS/ZbExport.h"

// The editor's own windows of an open project (journal: each call is recorded).
// The windows every room has, made after a room's windows.
EDITING_API void createStandardGlobs();
// The default tool windows of a new room.
EDITING_API void autoGenerateTools();
