#pragma once

// Threads as the platform names them. The main thread is the process's first thread, the
// one that runs main().
class NSThread
{
public:
   static bool isMainThread();
};
