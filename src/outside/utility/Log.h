#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <cstddef>

// The editor's general log: each call is one time-stamped record on standard output (which
// the program sends to its error log), through the OS layer's log. The text carries its own
// line end; a text of line ends alone is written as the blank lines it is. Safe from any thread.

// printf-style.
UTILITY_API void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// wprintf-style.
UTILITY_API void Log(const wchar_t* format, ...);

// The text as it is (no formatting).
UTILITY_API void LogStringW(const LightweightString<wchar_t>& text);
UTILITY_API void LogStringW(const wchar_t* text);

// A name from outside as a log line quotes it: at most `most` characters ("..." marks a cut),
// each control character (C0, DEL and C1) escaped as %XX, so that the line stays one line and
// no escape sequence reaches a terminal.
UTILITY_API LightweightString<char> logName(const LightweightString<wchar_t>& name, size_t most = 200);
// The same for a UTF-8 name.
UTILITY_API LightweightString<char> logName(const char* name, size_t most = 200);
