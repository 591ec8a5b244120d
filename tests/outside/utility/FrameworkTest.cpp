/*
 * Checks the process-level helpers: start and shutdown calls recorded in the journal, the
 * replaceable hook that fatal errors go to, running a function through protectedExecute, formatted
 * logging and COM initialisation. The journal and the exit hook are shared, so a test clears the
 * one before it counts and puts back the other when it is done.
 */
#include "outside/utility/Framework.h"

#include "outside/utility/ComInitialisor.h"
#include "outside/utility/Journal.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> calls()
{
   std::vector<std::string> names;
   for (const Journal::Entry& entry : Journal::entries())
      names.push_back(entry.call);
   return names;
}

} // namespace

TEST(Framework, InitAndShutdownAreJournalled)
{
   Journal::clear();
   herc_init(Zb::Ptr<iStatusWindow::iEventHandler>());
   herc_update();
   herc_shutdown();
   EXPECT_EQ(calls(), (std::vector<std::string>{"herc_init", "herc_shutdown"})) << "herc_update is not journalled";
}

TEST(Framework, OleSplatHandsItsTextUnformattedToTheExitHook)
{
   std::vector<std::pair<eExitReason, std::string>> requests;
   // The hook refers to requests on this stack, so it is put back before the asserts, which can
   // leave the test early.
   const ExitHook previous = setExitHook([&](eExitReason reason, const LightweightString<char>& message) {
      requests.emplace_back(reason, message.c_str());
   });
   // The %s would fetch an argument that was not passed if the text were used as a format.
   ole_splat("Checking Dll: UTIL     Error. App ver: 14.7.3.132343 Dll ver: 100%s");
   ole_splat(nullptr);
   setExitHook(previous);

   ASSERT_EQ(requests.size(), 2u);
   EXPECT_EQ(requests[0].first, eExitFatal);
   EXPECT_EQ(requests[0].second, "Checking Dll: UTIL     Error. App ver: 14.7.3.132343 Dll ver: 100%s");
   EXPECT_EQ(requests[1].second, "");
}

TEST(Framework, SetExitHookReturnsTheOneItReplaces)
{
   int firstCalls = 0;
   int secondCalls = 0;
   const ExitHook original = setExitHook([&](eExitReason, const LightweightString<char>&) { ++firstCalls; });
   const ExitHook first = setExitHook([&](eExitReason, const LightweightString<char>&) { ++secondCalls; });
   ole_splat("a");
   // first is the hook that the second call replaced, so "a" reached the second counter and "b"
   // now reaches the first.
   setExitHook(first);
   ole_splat("b");
   setExitHook(original);
   EXPECT_EQ(secondCalls, 1);
   EXPECT_EQ(firstCalls, 1);
}

TEST(FrameworkDeathTest, TheDefaultFatalReportEndsTheProcessWithAnErrorCode)
{
   // Runs the child by starting the test program anew, as a plain fork is unreliable once threads
   // exist; the hook set inside changes only the child.
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   EXPECT_EXIT(
      {
         setExitHook(ExitHook()); // the default
         ole_splat("fatal: library version mismatch");
      },
      testing::ExitedWithCode(1), "fatal: library version mismatch");
}

TEST(Framework, ProtectedExecuteRunsTheFunctionOnceOnTheCallingThread)
{
   struct Probe
   {
      int runs = 0;
      std::thread::id thread;
   } probe;
   Journal::clear();
   // Without captures the lambda can pass as a plain function pointer, so its state goes through
   // the void pointer. It returns a failure to tell its own result from a fixed success.
   const iThread::eExecRC rc = protectedExecute(
      [](void* argument) {
         auto* p = static_cast<Probe*>(argument);
         ++p->runs;
         p->thread = std::this_thread::get_id();
         return iThread::eExecFailed;
      },
      &probe);
   EXPECT_EQ(probe.runs, 1);
   EXPECT_EQ(probe.thread, std::this_thread::get_id());
   EXPECT_EQ(rc, iThread::eExecFailed) << "the function's own result comes back";
   EXPECT_EQ(Journal::count("protectedExecute"), 1u);
}

TEST(Framework, HercPrintfFormatsIntoTheLog)
{
   testing::internal::CaptureStdout();
   herc_printf("Doing edit backup, %d secs since last one\n", 12);
   const std::string log = testing::internal::GetCapturedStdout();
   EXPECT_NE(log.find("Doing edit backup, 12 secs since last one\n"), std::string::npos) << log;
}

TEST(ComInitialisor, CreateIsJournalledWithItsThreadingStyle)
{
   Journal::clear();
   const Zb::Ptr<Zb::ComInitialisor> initialiser = Zb::ComInitialisor::create(1);
   ASSERT_TRUE(initialiser);
   EXPECT_EQ(initialiser->threadingStyle(), 1);
   ASSERT_EQ(Journal::entries().size(), 1u);
   EXPECT_EQ(Journal::lines()[0], "Zb::ComInitialisor::create(1)");
}
