#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace ZbBench {

// A second thread that waits, doing nothing, for as long as the object lives. libstdc++'s
// shared_ptr counts without atomic operations while a process has only one thread, which no
// run of the program does: a baseline that shares ownership keeps one alive.
class ParkedThread
{
public:
   ParkedThread()
      : thread_([this] {
           std::unique_lock<std::mutex> lock(mutex_);
           wake_.wait(lock, [this] { return done_; });
        })
   {
   }
   ~ParkedThread()
   {
      {
         const std::lock_guard<std::mutex> lock(mutex_);
         done_ = true;
      }
      wake_.notify_one();
      thread_.join();
   }
   ParkedThread(const ParkedThread&) = delete;
   ParkedThread& operator=(const ParkedThread&) = delete;

private:
   std::mutex mutex_;
   std::condition_variable wake_;
   bool done_ = false;
   std::thread thread_;
};

} // namespace ZbBench
