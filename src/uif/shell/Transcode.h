#pragma once

#include "OS/LightweightStringFwd.h"
#include "outside/utility/LoggerHandle.h"
#include "Zb/NotifyMsg.h"

// The command-line transcode: "-transcode <format> -in <file> -out <file>" imports the input
// with the editor's importer and renders every edit it makes with the proxy renderer. The
// first edit goes to the "-out" path, each further one to a path numbered beside it (see
// transcodeOutputPath), so no render overwrites another. Runs on the main thread.
// True when the file imported and every edit rendered; the outcome is kept for the exit
// code (transcodeFailed).
bool transcode();

// Whether the last transcode of the process failed (false before any).
bool transcodeFailed();

// The output path of the edit at index (0 first): path itself for 0, otherwise the number
// index + 1 joined with '_' before the file name's extension ("out.mov" -> "out_2.mov").
LightweightString<wchar_t> transcodeOutputPath(const LightweightString<wchar_t>& path, unsigned index);

// Prints the transcode's progress to standard output as whole percentages.
class LogHandler : public LoggerHandle
{
public:
   static LogHandler& instance();

   // For a progress snapshot prints "%d %%\n" with the fraction times 100, truncated; other
   // messages are ignored. Returns 0.
   int handleTaskProgress(const NotifyMsg& message);

private:
   LogHandler() = default;
};
