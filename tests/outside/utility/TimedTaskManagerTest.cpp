/*
 * Checks that the manager hands out one task object per name, also when several threads ask for
 * the same name at once, and that sections recorded from all of them count on that one task.
 */
#include "outside/utility/TimedTaskManager.h"

#include "misc/TaskRecorder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(TimedTaskManager, GivesOneTaskPerName)
{
   Zb::Ptr<TimedTaskBase> task = TimedTaskManager::getTimedTask("Decoding");

   ASSERT_TRUE(task);
   EXPECT_STREQ(task->getName().c_str(), "Decoding");
   EXPECT_EQ(TimedTaskManager::getTimedTask("Decoding").get(), task.get());
   EXPECT_NE(TimedTaskManager::getTimedTask("Encoding").get(), task.get());
}

TEST(TimedTaskManager, ThreadsAskingAtOnceGetTheSameTask)
{
   std::vector<TimedTaskBase*> seen(8);
   std::vector<std::thread> threads;
   for (size_t i = 0; i < seen.size(); ++i)
      threads.emplace_back([&seen, i] {
         // Each thread records one "step" section, so the eight threads give the count 8 checked
         // below.
         TaskRecorder timing(TimedTaskManager::getTimedTask("Shared"), "step");
         seen[i] = TimedTaskManager::getTimedTask("Shared").get();
      });
   // The joins come before seen is read. Each thread writes only its own element, so no lock is
   // needed.
   for (std::thread& thread : threads)
      thread.join();

   for (TimedTaskBase* task : seen)
      EXPECT_EQ(task, seen[0]);
   EXPECT_EQ(TimedTaskManager::getTimedTask("Shared")->getSectionCount("step"), 8u);
}
