#pragma once

#include <chrono>
#include <thread>

namespace ZbTest {

// Waits until `condition` holds, at most `bound`; true when it held. Tests wait on the
// condition they need rather than sleeping for a guessed time.
template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(10))
{
   const auto deadline = std::chrono::steady_clock::now() + bound;
   while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline)
         return condition();
      std::this_thread::yield();
   }
   return true;
}

} // namespace ZbTest
