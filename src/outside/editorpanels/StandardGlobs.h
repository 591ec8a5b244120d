#pragma once

#include "OS/ZbExport.h"

// The editor's own windows of an open project (each call is recorded in the journal).
// The windows every room has, made after a room's windows: those of the UI component types
// "ZbLogo" and "ScreenConsole", each made by type name when no widget of that type or
// identifier is there (a creator may decline, as the console's does unless the preference
// selects it).
EDITORPANELS_API void createStandardGlobs();
// The default windows of a new room: the standard windows above.
EDITORPANELS_API void autoGenerateTools();
