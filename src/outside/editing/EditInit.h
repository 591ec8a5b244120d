#pragma once

#include "OS/ZbExport.h"

// Starts the edit engine. Journal stand-in, recorded as "edit_init".
EDITING_API void edit_init();
