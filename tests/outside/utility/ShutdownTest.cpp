/*
 * Checks that shutdown callbacks run by priority, once each, including one registered during the
 * run. The callbacks append to a shared list, which the tests compare with the expected order
 * after executeCallbacks returns.
 */
#include "outside/utility/Shutdown.h"

#include "OS/Ptr.h"
#include "support/FreshProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Starts empty in each test because each has its own process; the first test clears it to watch a
// second pass.
std::vector<std::string> calls;

void at799(Shutdown::eExitType type) { calls.push_back("799/" + std::to_string(type)); }
void at200(Shutdown::eExitType type) { calls.push_back("200/" + std::to_string(type)); }
void at200Later(Shutdown::eExitType) { calls.push_back("200 later"); }
void at100000(Shutdown::eExitType) { calls.push_back("100000"); }
void at300(Shutdown::eExitType) { calls.push_back("300 added"); }

struct Panel
{
   void shutdown(Shutdown::eExitType type)
   {
      calls.push_back("panel/" + std::to_string(type));
      exitingSeen = Shutdown::isExiting();
   }
   // Set inside the callback, so it shows that the exiting flag is already up while callbacks run,
   // not just afterwards.
   bool exitingSeen = false;
};

void addsAnother(Shutdown::eExitType)
{
   calls.push_back("250 adds");
   // 300 lies between the running 250 and the pending 799, so the new callback has to run before
   // at799, not at the end.
   Shutdown::addCallback(at300, 300);
}

} // namespace

// Running the callbacks marks the process as exiting for good (and stops whatever they stop):
// each test runs in a fresh run of the test program.
TEST(Shutdown, RunsEachCallbackOnceInAscendingPriorityWithTheExitType)
{
   ZbTest::inFreshProcess([] {
      Panel panel;
      Shutdown::addCallback(at799, 799);
      Shutdown::addCallback(at200, 200);
      Shutdown::addCallback(at100000, 100000);
      // Added fourth but with priority 0, so it runs first.
      Shutdown::addCallback(new Shutdown::MethodCallback<Panel>(&panel, &Panel::shutdown), 0);
      Shutdown::addCallback(at200Later, 200);
      EXPECT_FALSE(Shutdown::isExiting());

      Shutdown::executeCallbacks(1);

      EXPECT_EQ(calls, (std::vector<std::string>{"panel/1", "200/1", "200 later", "799/1", "100000"}))
         << "equal priorities keep the order they were added in";
      EXPECT_TRUE(panel.exitingSeen);
      EXPECT_TRUE(Shutdown::isExiting()) << "for the rest of the process";

      calls.clear();
      Shutdown::executeCallbacks(0);
      EXPECT_TRUE(calls.empty()) << "each callback runs once";
   });
}

TEST(Shutdown, ACallbackAddedWhileRunningRunsInTheSamePass)
{
   ZbTest::inFreshProcess([] {
      Shutdown::addCallback(at799, 799);
      Shutdown::addCallback(addsAnother, 250);
      Shutdown::addCallback(Zb::Ptr<Shutdown::iCallback>(), 5); // nothing to run

      Shutdown::executeCallbacks(0);

      EXPECT_EQ(calls, (std::vector<std::string>{"250 adds", "300 added", "799/0"}));
   });
}
