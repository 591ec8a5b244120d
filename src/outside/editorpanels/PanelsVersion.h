#pragma once

#include "OS/ZbExport.h"

// The build's version string, as every library of the editor reports it.
extern "C" EDITORPANELS_API const char* panelsDllVersionStr();
