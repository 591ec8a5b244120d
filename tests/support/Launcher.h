#pragma once

#include "outside/toolkit/Glib.h"
#include "outside/utility/Shutdown.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "project/lobby/UILauncher.h"

namespace ZbTest {

// Closes the launcher as the editor's exit does, after the tasks the test left queued have
// run, so the next test starts with no lobby, no launcher widgets and tasks run as queued.
inline void closeLauncher()
{
   UIBackgroundTasksQueue::instance()->runQueuedTasks();
   UIBackgroundTasksQueue::instance()->setManualRun(false);
   UILauncher::instance().shutdown(Shutdown::eNormalExit);
   Glib::runPendingCalls();
}

} // namespace ZbTest
