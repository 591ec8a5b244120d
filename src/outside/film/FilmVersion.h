#pragma once

#include "OS/ZbExport.h"

#ifndef FILM_API
#define FILM_API ZB_EXPORT
#endif

// The build's version string, as every library of the editor reports it.
extern "C" FILM_API const char* filmDllVersionStr();
