/*
 * Runs threadFn on a std::thread, with a lock around starting and joining and atomic flags for its
 * state.
 */
#include "outside/utility/BasicThread.h"

BasicThread::BasicThread(const LightweightString<char>& name, int priority) : name_(name), priority_(priority)
{
}

BasicThread::~BasicThread()
{
   endThread();
}

bool BasicThread::startThread()
{
   std::lock_guard<std::mutex> hold(lock_);
   if (thread_.joinable()) {
      if (running_)
         return false;
      // A finished thread stays joinable, and assigning over it would terminate the program.
      thread_.join();
   }
   ending_ = false;
   // Set before the thread exists; set afterwards, it could overwrite the false of a quick
   // threadFn.
   running_ = true;
   thread_ = std::thread([this] {
      threadFn();
      running_ = false;
   });
   return true;
}

void BasicThread::endThread()
{
   std::lock_guard<std::mutex> hold(lock_);
   ending_ = true;
   if (thread_.joinable())
      thread_.join();
}
