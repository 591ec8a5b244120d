#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ZbTest {

// A named pipe where a file is expected. Code that opens it to read without waiting goes on
// at once; code that blocks in the open would block for ever. So that such a fault fails its
// test instead of hanging it, the pipe is opened from its writing end once `bound` has passed
// (and again while the guard lives), which lets a blocked open return; `released()` then tells
// the test that something was stuck.
class StuckPipe
{
public:
   explicit StuckPipe(const std::string& path, std::chrono::milliseconds bound = std::chrono::seconds(20))
      : path_(path), made_(::mkfifo(path.c_str(), 0600) == 0)
   {
      watcher_ = std::thread([this, bound] {
         std::unique_lock<std::mutex> hold(lock_);
         if (done_.wait_for(hold, bound, [this] { return ending_; }))
            return;
         while (!ending_) {
            // Succeeds only while a reader is waiting in its open.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
               released_ = true;
               ::close(fd);
            }
            done_.wait_for(hold, std::chrono::milliseconds(50), [this] { return ending_; });
         }
      });
   }
   ~StuckPipe()
   {
      {
         std::lock_guard<std::mutex> hold(lock_);
         ending_ = true;
      }
      done_.notify_all();
      watcher_.join();
   }
   StuckPipe(const StuckPipe&) = delete;
   StuckPipe& operator=(const StuckPipe&) = delete;

   bool made() const { return made_; }
   // Whether an open of the pipe was stuck and had to be let go.
   bool released() const { return released_; }
   const std::string& path() const { return path_; }

private:
   std::string path_;
   bool made_;
   std::atomic<bool> released_{false};
   std::mutex lock_;
   std::condition_variable done_;
   bool ending_ = false;
   std::thread watcher_;
};

} // namespace ZbTest
