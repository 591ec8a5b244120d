#pragma once

#include "OS/ZbExport.h"

class LoggerBase;

// The editor's graphics tests. Journal stand-in: runAllTests is recorded
// ("GPUTests::runAllTests") and writes one line into the log it is given. Any thread.
class MEDIA_API GPUTests
{
public:
   static void runAllTests(LoggerBase& log);
};
