#pragma once

#include "OS/ZbExport.h"

// Writes a printf-style line to both of the editor's logs: the log (a time-stamped record
// on standard output, which the program sends to its error log) and the console (standard
// error). The format carries its own line end. Safe from any thread.
UTILITY_API void LogBoth(const char* format, ...) __attribute__((format(printf, 1, 2)));
