#pragma once

#include "platform/CoreFoundation/CFRunLoop.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace ZbTest {

// Runs `work` on the thread of `loop` and waits, with a bound, until it has run. Blocks run
// after the sources that were ready in the same turn of the loop.
inline void runOnLoop(CFRunLoopRef loop, const std::function<void()>& work)
{
   std::atomic<bool> ran{false};
   CFRunLoopPerformBlock(loop, kCFRunLoopDefaultMode, [&] {
      work();
      ran.store(true);
   });
   ASSERT_TRUE(waitFor([&] { return ran.load(); }));
}

} // namespace ZbTest
