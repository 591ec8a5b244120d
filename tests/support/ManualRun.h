#pragma once

#include "outside/utility/BackgroundTaskQueueBase.h"

namespace ZbTest {

// Holds a queue in manual run (its tasks run when the test says) for as long as the guard
// lives; then the queue runs its tasks by itself again, however the test ends.
class ManualRun
{
public:
   explicit ManualRun(BackgroundTaskQueueBase* queue) : queue_(queue) { queue_->setManualRun(true); }
   ~ManualRun() { queue_->setManualRun(false); }
   ManualRun(const ManualRun&) = delete;
   ManualRun& operator=(const ManualRun&) = delete;

private:
   BackgroundTaskQueueBase* queue_;
};

} // namespace ZbTest
