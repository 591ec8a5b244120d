#include "outside/toolkit/Glib.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "project/card/BackgroundTasksObserver.h"

#include <gtest/gtest.h>

namespace {

class NoTask : public BackgroundTaskBase
{
public:
   NoTask() : BackgroundTaskBase(1, eNormal) {}
   LightweightString<char> getID() const override { return {}; }
   LightweightString<wchar_t> getDescription() const override { return L"nothing"; }
   bool isAbortable() const override { return true; }

protected:
   int run() override { return 1; }
};

} // namespace

TEST(BackgroundTasksObserver, HearsTheProjectQueuesOnTheUserInterfaceThread)
{
   BackgroundTasksObserver* observer = BackgroundTasksObserver::instance();
   EXPECT_EQ(observer, BackgroundTasksObserver::instance());

   BackgroundTaskQueueBase user(L"user", iBackgroundTaskQueue::eUserQueue);
   BackgroundTaskQueueBase internal(L"internal", iBackgroundTaskQueue::eInternalQueue);
   user.setManualRun(true);
   internal.setManualRun(true);
   user.queue(Zb::Ptr<iBackgroundTask>(new NoTask), false);
   internal.queue(Zb::Ptr<iBackgroundTask>(new NoTask), false);
   user.runQueuedTasks();
   internal.runQueuedTasks();

   EXPECT_EQ(observer->noticesHeard(), 0u) << "notices wait for the user-interface thread";
   Glib::runPendingCalls();
   EXPECT_EQ(observer->noticesHeard(), 2u) << "creation and completion of the user queue's task only";
}
