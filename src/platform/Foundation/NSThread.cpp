#include "platform/Foundation/NSThread.h"

#include <unistd.h>

bool NSThread::isMainThread()
{
   // The kernel gives the first thread of a process the process's own id.
   return gettid() == getpid();
}
