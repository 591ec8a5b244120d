/*
 * Keeps callers of getStatus waiting on an atomic flag that another thread clears through
 * terminate.
 */
#include "OS/Mac/IOCompletionPort.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "OS/iWaitable.h"

iIOCompletionPort::Status IOCompletionPort::getStatus() const
{
   while (running_.load())
      OS()->threadMgr()->sleep(1000);
   Status status;
   status.result = Zb::eWaitFailed;
   status.value = 0;
   return status;
}

void IOCompletionPort::terminate() const
{
   // A waiter notices when its current sleep ends. Nothing sets the flag again, so later getStatus
   // calls return at once.
   running_.store(false);
}

bool IOCompletionPort::attach(Zb::Ptr<iFile>)
{
   return false;
}
