/*
 * Checks the process-wide object that OS() returns: it is the same for every thread, it leaves
 * number formatting in the C locale and it names the main thread. Running out of memory during its
 * construction ends the process, so that case runs in a separate probe program, started once for
 * each allocation.
 */
#include "OS/Mac/HostOS.h"
#include "OS/iOperatingSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// The status stays -1 if the probe could not be started; otherwise it is the raw wait status, to
// be read with WIFEXITED and WEXITSTATUS.
struct ProbeRun
{
   int status = -1;
   std::string output; // standard output and error
};

// Brings up the facade in a new process whose nth allocation in the bring-up fails (0: none).
ProbeRun bringUpFailing(long n)
{
   // exec puts the probe in the shell's place, so pclose reports the probe's own end, including a
   // signal.
   const std::string command = "ZB_FAIL_ALLOCATION=" + std::to_string(n) + " exec " OUT_OF_MEMORY_PROBE " 2>&1";
   ProbeRun run;
   FILE* pipe = popen(command.c_str(), "r");
   if (!pipe)
      return run;
   std::array<char, 256> buffer;
   while (fgets(buffer.data(), int(buffer.size()), pipe))
      run.output += buffer.data();
   run.status = pclose(pipe);
   return run;
}

} // namespace

TEST(Facade, EveryThreadGetsTheSameObjectAndManagers)
{
   std::vector<iOperatingSystem*> seen(8);
   std::vector<std::thread> threads;
   // Each thread writes its own element and the vector is not resized, so no lock is needed; the
   // joins come before the reads.
   for (size_t i = 0; i < seen.size(); ++i)
      threads.emplace_back([&seen, i] { seen[i] = OS(); });
   for (auto& t : threads)
      t.join();
   EXPECT_EQ(std::set<iOperatingSystem*>(seen.begin(), seen.end()).size(), 1u);
   EXPECT_EQ(seen[0], OS());

   iOperatingSystem* os = OS();
   EXPECT_NE(os->heap(), nullptr);
   EXPECT_NE(os->utils(), nullptr);
   EXPECT_NE(os->threadMgr(), nullptr);
   EXPECT_NE(os->threadAtomics(), nullptr);
   EXPECT_EQ(os->heap(), OS()->heap()) << "accessors hand out one member for the life of the process";
}

TEST(Facade, NumbersAreFormattedWithADecimalPoint)
{
   OS();
   EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
   char text[32];
   std::snprintf(text, sizeof(text), "%f", 0.5);
   EXPECT_STREQ(text, "0.500000");
}

TEST(Facade, NamesTheThreadThatBuiltIt)
{
   // The first allocation of this program happened on the main thread, before main.
   char name[32] = {};
   pthread_getname_np(pthread_self(), name, sizeof(name));
   EXPECT_STREQ(name, "Main thread");
}

TEST(Facade, BringUpEndsWithAClearMessageWhenMemoryRunsOut)
{
   const ProbeRun clean = bringUpFailing(0);
   ASSERT_EQ(clean.status, 0) << clean.output;
   // The clean run prints how many allocations it made, which bounds the loop.
   const long allocations = std::stol(clean.output);
   std::string messages;
   for (long n = 1; n <= allocations; ++n) {
      const ProbeRun run = bringUpFailing(n);
      ASSERT_TRUE(WIFEXITED(run.status)) << "allocation " << n << " failing ends the process by a signal";
      EXPECT_EQ(WEXITSTATUS(run.status), 1) << "allocation " << n;
      EXPECT_THAT(run.output, testing::StartsWith("HostOS: out of memory for ")) << "allocation " << n;
      messages += run.output;
   }
   EXPECT_THAT(messages, testing::HasSubstr("the OS object"));
   EXPECT_THAT(messages, testing::HasSubstr("the autorelease pool"));
}
