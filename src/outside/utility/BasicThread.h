#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <atomic>
#include <mutex>
#include <thread>

// A thread of its own that runs threadFn once. A subclass's threadFn checks isEnding()
// between steps of work; endThread asks it to end and waits for it. The thread may be
// started again after it ended. start and end come from one owner thread at a time.
class UTILITY_API BasicThread
{
public:
   // The name and priority are recorded for the logs; the platform's default priority is used.
   BasicThread(const LightweightString<char>& name, int priority);
   // A subclass must end the thread in its own destructor (its threadFn is gone here).
   virtual ~BasicThread();
   BasicThread(const BasicThread&) = delete;
   BasicThread& operator=(const BasicThread&) = delete;

   // Starts threadFn on a new thread; false when it is running already.
   bool startThread();
   // Asks threadFn to end and waits until it has; nothing when it is not running.
   void endThread();
   bool isRunning() const { return running_; }
   const LightweightString<char>& getName() const { return name_; }
   int getPriority() const { return priority_; }

protected:
   // Whether endThread was asked for since the thread started.
   bool isEnding() const { return ending_; }
   virtual void threadFn() = 0;

private:
   LightweightString<char> name_;
   int priority_;
   std::mutex lock_; // guards thread_
   std::thread thread_;
   std::atomic<bool> ending_{false};
   std::atomic<bool> running_{false};
};
