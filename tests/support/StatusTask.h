#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "outside/utility/iBackgroundTask.h"

#include <atomic>

namespace ZbTest {

// A background task that does nothing but hold a status another thread may change, for
// tests of code that watches the status of the task it runs under.
class StatusTask : public iBackgroundTask
{
public:
   int execute() override { return 0; }
   void waitForCompletion() override {}
   float getProgress() const override { return 0; }
   LightweightString<char> getID() const override { return "StatusTask"; }
   LightweightString<wchar_t> getDescription() const override { return {}; }
   int getImportance() const override { return eNormal; }
   Zb::Ptr<iTaskLog> getLog() const override { return {}; }
   int getLifetime() const override { return 1; }
   bool isAbortable() const override { return true; }
   iBackgroundTaskQueue* getQueue() const override { return nullptr; }
   void setQueue(iBackgroundTaskQueue*) override {}
   int getStatus() const override { return status_; }
   void setStatus(int status) override { status_ = status; }

private:
   std::atomic<int> status_{eRunning};
};

} // namespace ZbTest
