#pragma once

#include "OS/ZbExport.h"

// The build's version string; the program compares it with its own at start-up.
extern "C" PROJECT_API const char* projectDllVersionStr();
