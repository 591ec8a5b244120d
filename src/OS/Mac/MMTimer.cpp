#include "OS/Mac/MMTimer.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"

void MMTimer::wait(unsigned ms)
{
   OS()->threadMgr()->sleep(ms);
}
