#pragma once

#include "OS/LightweightString.h"
#include "OS/iThread.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <pthread.h>

// A platform thread running one entry function. The object may be used by the entry
// function until it returns; releasing the last reference joins the thread (or, when the
// thread itself releases it, detaches it).
class Thread : public iThread
{
public:
   // Starts the thread at once. When the platform refuses, the object is made all the same
   // and its entry function never runs.
   explicit Thread(const iThread::InitArgs& args);
   ~Thread() override;
   Thread(const Thread&) = delete;
   Thread& operator=(const Thread&) = delete;

   uint32_t getID() const override;
   int getPriority() const override;
   bool setPriority(ePriority priority) override;
   bool setAffinity(unsigned int mask) override;
   void resume() override;
   void suspend() override;
   // Waits at most `milliseconds` (kWaitForever: without limit); true once the thread has
   // ended. Not to be called by two threads at once.
   bool waitForCompletion(unsigned int milliseconds) const override;

   // Smallest stack a thread gets when a size is asked for.
   static constexpr uint32_t kMinimumStackSize = 1024 * 1024;
   // Longest name the platform takes, in bytes without the terminating NUL.
   static constexpr size_t kMaxNameLength = 15;

private:
   // The end of the entry function, told by the thread; shared, as the object may be gone
   // by then.
   struct Completion
   {
      std::mutex lock;
      std::condition_variable ended;
      bool done = false;
   };

   static void* start(void* self);

   mutable pthread_t handle_{};
   mutable bool running_ = false; // handle_ names a thread not yet joined or detached
   EntryFunction function_;
   uint64_t userData_;
   void* argument_;
   uint32_t id_;
   LightweightString<char> name_;
   std::shared_ptr<Completion> completion_ = std::make_shared<Completion>();
};
