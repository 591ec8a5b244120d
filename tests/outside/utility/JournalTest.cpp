/*
 * Checks the call journal: entries keep their order and read back as text, several threads can
 * record at once, and a full journal keeps its oldest entries. The journal is static state that
 * outlives a test, so each test clears it before recording.
 */
#include "outside/utility/Journal.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Journal, KeepsCallsInOrderWithTheirArguments)
{
   Journal::clear();
   Journal::record("play_init");
   Journal::record("ZbAudioMixer::setup", {"1"});
   Journal::record("registerCommand", {"ExitApp", "2"});
   EXPECT_EQ(Journal::lines(), (std::vector<std::string>{"play_init", "ZbAudioMixer::setup(1)", "registerCommand(ExitApp, 2)"}));
   EXPECT_EQ(Journal::count("play_init"), 1u);
   EXPECT_EQ(Journal::count("edit_init"), 0u);
   Journal::clear();
   EXPECT_TRUE(Journal::entries().empty());
}

TEST(Journal, RecordsFromManyThreadsLoseNothing)
{
   Journal::clear();
   std::vector<std::thread> threads;
   for (int t = 0; t < 4; ++t)
      threads.emplace_back([] {
         for (int i = 0; i < 500; ++i)
            Journal::record("call");
      });
   for (std::thread& thread : threads)
      thread.join();
   EXPECT_EQ(Journal::count("call"), 2000u);
}

TEST(Journal, StopsRecordingWhenFullAndKeepsTheFirstEntries)
{
   Journal::clear();
   Journal::record("first");
   // With "first" already in, 100006 records are offered; the last 6 find the journal full and are
   // dropped.
   for (int i = 0; i < 100005; ++i)
      Journal::record("turn");
   EXPECT_EQ(Journal::entries().size(), 100000u);
   EXPECT_EQ(Journal::entries().front().call, "first");
   Journal::clear();
}
