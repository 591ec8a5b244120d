/*
 * Checks that a recorder opens a named section on its task when constructed and closes it when its
 * scope ends, and that the task adds up closed sections by name across threads. CountingTask sits
 * between the two to count the calls.
 */
#include "misc/TaskRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Counts the calls TaskRecorder makes.
class CountingTask : public TimedTaskBase
{
public:
   CountingTask() : TimedTaskBase("Decode") {}
   // Passes the call on to the base, because the test also reads the section count and time that
   // the base keeps.
   void beginSection(const char* name) override
   {
      ++begun;
      lastName = name;
      TimedTaskBase::beginSection(name);
   }
   void endSection() override
   {
      ++ended;
      TimedTaskBase::endSection();
   }
   int begun = 0;
   int ended = 0;
   std::string lastName;
};

} // namespace

TEST(TaskRecorder, OpensASectionAndClosesItWithTheScope)
{
   Zb::Ptr<CountingTask> task(new CountingTask);
   {
      TaskRecorder timing(task, "acquire lock");
      EXPECT_EQ(task->begun, 1);
      EXPECT_EQ(task->ended, 0);
      EXPECT_EQ(task->lastName, "acquire lock");
      EXPECT_EQ(task.useCount(), 2) << "the recorder holds the task";
   }
   EXPECT_EQ(task->ended, 1);
   EXPECT_EQ(task.useCount(), 1);
   EXPECT_EQ(task->getSectionCount("acquire lock"), 1u);
   EXPECT_GE(task->getSectionTime("acquire lock"), 0.0);
}

TEST(TaskRecorder, WithoutATaskDoesNothing)
{
   TaskRecorder timing(Zb::Ptr<TimedTaskBase>(), "decode");
}

TEST(TimedTaskBase, SectionsNestPerThreadAndAddUpByName)
{
   Zb::Ptr<TimedTaskBase> task(new TimedTaskBase("Vellum"));
   EXPECT_STREQ(task->getName().c_str(), "Vellum");
   {
      TaskRecorder outer(task, "frame");
      // The recorder is the loop's whole body, so it is destroyed on every pass and leaves three
      // closed sections.
      for (int i = 0; i < 3; ++i)
         TaskRecorder inner(task, "decode");
      EXPECT_EQ(task->getSectionCount("frame"), 0u) << "still open";
      // Joined at once, so this section is closed before the counts are read: 3 from the loop and
      // 1 from here make 4.
      std::thread([&] { TaskRecorder other(task, "decode"); }).join();
   }
   EXPECT_EQ(task->getSectionCount("decode"), 4u);
   EXPECT_EQ(task->getSectionCount("frame"), 1u);
   EXPECT_EQ(task->getSectionCount("scale"), 0u);
   EXPECT_EQ(task->getSectionTime("scale"), 0.0);
   task->endSection(); // nothing open: no effect
   EXPECT_EQ(task->getSectionCount("frame"), 1u);
}
