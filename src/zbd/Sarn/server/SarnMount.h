#pragma once

#include <atomic>

namespace ZbSarn {

// The connection's mount thread, on which media spaces are mounted in the background. It
// has no work yet: the media spaces come with their own code.
class MountThread
{
public:
   bool isRunning() const { return running_; }
   void start() { running_ = true; }
   // Ends the thread; nothing is mounted afterwards.
   void stop() { running_ = false; }

private:
   std::atomic<bool> running_{false};
};

} // namespace ZbSarn
