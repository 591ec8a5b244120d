#pragma once

#include <chrono>
#include <thread>

namespace ZbTest {

// Waits until `condition` holds, at most `bound`; true when it held. Tests wait on the
// condition they need rather than sleeping for a guessed time. The bound only ends a wait that
// failed, so it is generous: a machine running many tests side by side can be slow. Between
// checks the thread sleeps, so that waiting tests leave the processor to the work they await.
template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(60))
{
   const auto deadline = std::chrono::steady_clock::now() + bound;
   while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline)
         return condition();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
   }
   return true;
}

} // namespace ZbTest
