#pragma once

#include "OS/LightweightString.h"
#include "outside/utility/BackgroundTaskBase.h"

#include "support/WaitFor.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <utility>

namespace ZbTest {

// A background task as a test scripts it: its names, lifetime and importance, whether it
// may be aborted, and its work. With no work given it succeeds at once. A held task waits in
// run, after its start hook, until the test lets it go (or, when held until stopped, until
// someone stops it), so that a test keeps a queue's worker busy for as long as it needs.
// Set everything before the task is queued; started() and ended() may be read from any
// thread.
class ScriptedTask : public BackgroundTaskBase
{
public:
   // Called on the thread that runs the task; the work's result is run's (non-zero: success).
   using Hook = std::function<void(ScriptedTask&)>;
   using Work = std::function<int(ScriptedTask&)>;

   explicit ScriptedTask(std::string id = "ScriptedTask", LightweightString<wchar_t> description = {}, int lifetime = 1,
                         int importance = eNormal)
      : BackgroundTaskBase(lifetime, importance), id_(std::move(id)), description_(std::move(description))
   {
   }

   LightweightString<char> getID() const override { return id_.c_str(); }
   LightweightString<wchar_t> getDescription() const override { return description_; }
   bool isAbortable() const override { return abortable_; }

   void setAbortable(bool abortable) { abortable_ = abortable; }
   void whenStarted(Hook hook) { startHook_ = std::move(hook); }
   void setWork(Work work) { work_ = std::move(work); }

   void hold() { held_ = true; }
   void holdUntilStopped()
   {
      endsOnStop_ = true;
      held_ = true;
   }
   void letGo() { held_ = false; }

   bool started() const { return started_; }
   bool ended() const { return ended_; }

protected:
   int run() override
   {
      if (startHook_)
         startHook_(*this);
      started_ = true;
      // Bounded, so that a test that fails before letting go does not hang its program.
      waitFor([this] { return !held_ || (endsOnStop_ && getStatus() == eStopped); }, std::chrono::seconds(60));
      const int result = work_ ? work_(*this) : 1;
      ended_ = true;
      return result;
   }

private:
   std::string id_;
   LightweightString<wchar_t> description_;
   bool abortable_ = true;
   Hook startHook_;
   Work work_;
   std::atomic<bool> held_{false};
   std::atomic<bool> endsOnStop_{false};
   std::atomic<bool> started_{false};
   std::atomic<bool> ended_{false};
};

} // namespace ZbTest
