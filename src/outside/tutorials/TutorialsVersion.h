#pragma once

#include "OS/ZbExport.h"

#ifndef TUTORIALS_API
#define TUTORIALS_API ZB_EXPORT
#endif

// The build's version string, as every library of the editor reports it.
extern "C" TUTORIALS_API const char* tutorialsDllVersionStr();
