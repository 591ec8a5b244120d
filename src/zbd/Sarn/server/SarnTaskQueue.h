#pragma once

#include "outside/utility/BackgroundTaskQueueBase.h"

namespace ZbSarn {

// "Sarn Tasks": the queue on which the plug-in's server work runs, one task at a time, at
// thread priority 3; shut down by the task framework at its priority 201.
class TaskQueue : public BackgroundTaskQueueBase
{
public:
   TaskQueue() : BackgroundTaskQueueBase(L"Sarn Tasks") {}
   int getThreadPriority() const override { return 3; }
};

} // namespace ZbSarn
