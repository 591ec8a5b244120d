/*
 * Checks the system information against the same facts read another way: /proc, sysconf, uname and
 * gethostname. Figures that move while the test runs are read before and after and must fall
 * between the two readings, within a slack. Checks that would disturb the test process, or be
 * disturbed by it, run in a process of their own. The monitor tests hand describeScreens a made-up
 * list of screens and check the change from AppKit's upward y axis to one that runs down from the
 * main screen's top.
 */
#include "OS/Mac/SystemInfo.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/AppKit/NSScreen.h"
#include "platform/AppKit/WindowServer.h"
#include "platform/mach/mach_host.h"
#include "platform/sys/sysctl.h"
#include "support/FreshProcess.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using ZbTest::narrow;

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

iSystemInfo* info()
{
   return OS()->systemInfo();
}

// A /proc/meminfo field in bytes.
uint64_t meminfo(const std::string& key)
{
   std::ifstream file("/proc/meminfo");
   std::string line;
   while (std::getline(file, line)) {
      // The colon is part of the comparison, so "Inactive" does not match the line
      // "Inactive(anon):". stoull skips the blanks and stops at " kB"; a line of 16384 kB gives
      // 16384 * 1024 = 16777216.
      if (line.compare(0, key.size() + 1, key + ":") == 0)
         return std::stoull(line.substr(key.size() + 1)) * 1024;
   }
   // Records the failure without leaving the caller, which goes on with 0.
   ADD_FAILURE() << key << " is not in /proc/meminfo";
   return 0;
}

uint64_t availableNow()
{
   return meminfo("MemFree") + meminfo("Inactive");
}

uint64_t wiredNow()
{
   // Linux has no single field for wired memory, so the figure is the sum of four kinds of pages
   // that cannot be paged out.
   return meminfo("Unevictable") + meminfo("SUnreclaim") + meminfo("KernelStack") + meminfo("PageTables");
}

struct Statm
{
   uint64_t virtualSize;
   uint64_t residentSize;
};

Statm statm()
{
   std::ifstream file("/proc/self/statm");
   uint64_t size = 0, resident = 0;
   // The first two fields of statm are the total and the resident size, both in pages. With
   // 4096-byte pages, 1000 becomes 4096000 bytes.
   file >> size >> resident;
   const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
   return {size * page, resident * page};
}

// The figure read between two readings of the kernel's own must lie between them, give or
// take what moves in the meantime.
void expectBetween(uint64_t value, uint64_t before, uint64_t after, uint64_t slack, const char* what)
{
   // A figure may fall as well as rise between the readings, so before can be the larger one.
   const uint64_t low = std::min(before, after);
   const uint64_t high = std::max(before, after);
   // The slack is added to the value and not taken from low, because an unsigned low smaller than
   // the slack would wrap round. With readings 110 and 100 and a slack of 5, values from 95 to 115
   // pass.
   EXPECT_GE(value + slack, low) << what;
   EXPECT_LE(value, high + slack) << what;
}

// In a process of its own: gives the process a UTS namespace, and for each host name there
// checks the computer name. Exits 0 when all match.
[[noreturn]] void checkComputerNamesOfHostNames()
{
   // Covers a name with no dot, with several, with nothing before the dot, and the empty name. In
   // the last case the two UTF-8 bytes C3 A4 must come back as the one character U+00E4.
   const struct
   {
      const char* host;
      const wchar_t* computer;
   } cases[] = {{"studio.local", L"studio"}, {"studio", L"studio"}, {"a.b.c", L"a"},
                {"", L""},                   {".local", L""},      {"K\xC3\xA4se.lan", L"K\u00E4se"}};
   // In its own namespace the process can rename the host without changing the machine's name.
   // Exit codes 2 and 3 mean the setup failed, 1 a wrong computer name.
   if (unshare(CLONE_NEWUTS) != 0)
      _exit(2);
   for (const auto& c : cases) {
      if (sethostname(c.host, std::strlen(c.host)) != 0)
         _exit(3);
      const LightweightString<wchar_t> computer = OS()->systemInfo()->getComputerName();
      if (std::wcscmp(computer.c_str(), c.computer) != 0) {
         // stderr is unbuffered, so the message gets out although _exit flushes no streams.
         std::fprintf(stderr, "host \"%s\" gave \"%ls\"\n", c.host, computer.c_str());
         _exit(1);
      }
   }
   _exit(0);
}

} // namespace

TEST(SystemInfo, IsOneMemberOfTheFacade)
{
   ASSERT_NE(info(), nullptr);
   EXPECT_EQ(info(), OS()->systemInfo());
}

TEST(SystemInfo, ProcessorsAreTheConfiguredCount)
{
   // Counts configured processors, so one that is offline is still included.
   EXPECT_EQ(info()->getNumberOfProcessors(), int(sysconf(_SC_NPROCESSORS_CONF)));
   EXPECT_GE(info()->getNumberOfProcessors(), 1);
}

TEST(SystemInfo, MemoryFiguresAreTheKernelsOwn)
{
   // The readings nest around the call under test. The process sizes are read closest to it and
   // get the tightest slack, 4 MiB; available memory is read furthest away and gets 64 MiB.
   const uint64_t availableBefore = availableNow();
   const uint64_t wiredBefore = wiredNow();
   const Statm processBefore = statm();
   const iSystemInfo::MemoryInfo memory = info()->getMemoryInfo();
   const Statm processAfter = statm();
   const uint64_t wiredAfter = wiredNow();
   const uint64_t availableAfter = availableNow();

   EXPECT_EQ(memory.totalPhysical, meminfo("MemTotal"));
   expectBetween(memory.availablePhysical, availableBefore, availableAfter, 64 * kMiB, "free + inactive pages");
   expectBetween(memory.wired, wiredBefore, wiredAfter, 16 * kMiB, "pages that cannot be paged out");
   expectBetween(memory.residentSize, processBefore.residentSize, processAfter.residentSize, 4 * kMiB, "resident");
   expectBetween(memory.virtualSize, processBefore.virtualSize, processAfter.virtualSize, 4 * kMiB, "virtual");
   EXPECT_LT(memory.availablePhysical, memory.totalPhysical);
   EXPECT_GT(memory.wired, 0u);

   EXPECT_EQ(memory.memoryLoad, 0u) << "figures the platform does not give stay zero";
   EXPECT_EQ(memory.totalPageFile, 0u);
   EXPECT_EQ(memory.availablePageFile, 0u);
   EXPECT_EQ(memory.availableVirtual, 0u);
}

// The process's sizes also move with what threads left by earlier tests do (a stack unmapped as
// one ends): they are measured in a fresh run of the test program.
TEST(SystemInfo, ProcessSizesFollowWhatTheProcessMaps)
{
   ZbTest::inFreshProcess([] {
      const size_t size = 64 * kMiB;
      const iSystemInfo::MemoryInfo before = info()->getMemoryInfo();
      void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      ASSERT_NE(block, MAP_FAILED);
      // Mapping alone raises the virtual size. An anonymous page becomes resident only once it is
      // written, so each page is touched before the second reading, and the block is unmapped only
      // after it.
      std::memset(block, 1, size);
      const iSystemInfo::MemoryInfo after = info()->getMemoryInfo();
      munmap(block, size);

      EXPECT_GE(after.virtualSize, before.virtualSize + size) << "a fresh read, not a cached one";
      EXPECT_GE(after.residentSize, before.residentSize + size - 8 * kMiB) << "touched pages are resident";
   });
}

TEST(SystemInfo, PlatformMemoryQueriesRefuseBuffersTooSmall)
{
   int name[2] = {CTL_HW, HW_MEMSIZE};
   uint32_t small = 7;
   // length carries the room in and the size out. Four bytes cannot hold the 64-bit memory size,
   // so the call must fail and leave small at 7.
   size_t length = sizeof(small);
   errno = 0;
   EXPECT_EQ(sysctl(name, 2, &small, &length, nullptr, 0), -1);
   EXPECT_EQ(errno, ENOMEM);
   EXPECT_EQ(small, 7u);

   vm_statistics_data_t vm;
   std::memset(&vm, 0xAB, sizeof(vm));
   // The count is in integers, not bytes, so this is one integer short of the full structure. The
   // 0xAB fill shows up as 0xABABABAB in a 32-bit field that was left alone.
   mach_msg_type_number_t count = HOST_VM_INFO_COUNT - 1;
   EXPECT_NE(host_statistics(mach_host_self(), HOST_VM_INFO, reinterpret_cast<host_info_t>(&vm), &count), KERN_SUCCESS);
   EXPECT_EQ(vm.free_count, 0xABABABABu) << "nothing written past the caller's room";

   mach_task_basic_info task = {};
   count = MACH_TASK_BASIC_INFO_COUNT - 1;
   EXPECT_NE(task_info(mach_task_self(), MACH_TASK_BASIC_INFO, reinterpret_cast<task_info_t>(&task), &count), KERN_SUCCESS);
   EXPECT_EQ(task.virtual_size, 0u);
}

TEST(SystemInfo, ComputerNameIsTheHostNameUpToItsFirstDot)
{
   char host[256] = {};
   // One byte is held back from gethostname, so the zeroed array stays terminated even when the
   // name is cut short.
   ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
   const std::string name(host);
   // Without a dot, find gives npos and substr returns the whole name.
   EXPECT_EQ(narrow(info()->getComputerName()), name.substr(0, name.find('.')));
}

TEST(SystemInfo, ComputerNameCutsAtTheFirstDotOfAnyHostName)
{
   // A host name of our own needs a UTS namespace; without the right to make one, skip.
   const pid_t probe = fork();
   ASSERT_NE(probe, -1);
   // The child tries the call, since unshare would otherwise move the test process itself into a
   // new namespace. _exit keeps the child from running the rest of the test program.
   if (probe == 0)
      _exit(unshare(CLONE_NEWUTS) == 0 ? 0 : 1);
   int status = 0;
   waitpid(probe, &status, 0);
   if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      GTEST_SKIP() << "no UTS namespace here";

   // In this style the program is started again for the death test and runs this test from its
   // top, so the probe above is repeated there.
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   EXPECT_EXIT(checkComputerNamesOfHostNames(), testing::ExitedWithCode(0), "");
}

TEST(SystemInfo, OSVersionIsThePlatformsVersionText)
{
   utsname name;
   ASSERT_EQ(uname(&name), 0);
   EXPECT_EQ(narrow(info()->getOSVersion()),
             std::string("OSX;Version ") + name.release + " (Build " + name.version + ")");
}

TEST(SystemInfo, FixedAnswers)
{
   EXPECT_EQ(info()->getUserUIScale(), 1.0f);
   EXPECT_TRUE(info()->getGraphicsDriverVendor().empty());
   EXPECT_FALSE(info()->getOpenGLVersion().empty()) << "the OpenGL utilities' version text";
   EXPECT_TRUE(info()->getVariable("gpu", "driver", "default").empty()) << "not even the default";
   EXPECT_TRUE(info()->getVariable({}, {}, {}).empty());
   // The default is not used here either: "512" still gives -1.
   EXPECT_EQ(info()->getIntegerVariable("gpu", "memory", "512"), -1);
   EXPECT_EQ(info()->getIntegerVariable({}, {}, {}), -1);
}

TEST(SystemInfoMonitors, WithoutScreensThereAreNoneAndEntriesStay)
{
   WindowServer::setScreens({});
   std::vector<iSystemInfo::MonitorInfo> monitors(1);
   monitors[0].monitor.left = 7;
   EXPECT_EQ(info()->getMonitorInfo(monitors), 0);
   ASSERT_EQ(monitors.size(), 1u);
   EXPECT_EQ(monitors[0].monitor.left, 7);
   WindowServer::reset();
}


TEST(SystemInfoMonitors, OneScreenIsPrimaryAtTheTopLeft)
{
   // The scale of 2 is only reported; the rectangle keeps the frame's own units, 1920 by 1080.
   NSScreen main(NSMakeRect(0, 0, 1920, 1080), 2.0);
   std::vector<iSystemInfo::MonitorInfo> monitors(1);
   EXPECT_EQ(SystemInfo::describeScreens({&main}, &main, monitors), 1);
   ASSERT_EQ(monitors.size(), 2u) << "appended after what was there";
   const iSystemInfo::MonitorInfo& m = monitors[1];
   EXPECT_EQ(m.monitor.left, 0);
   EXPECT_EQ(m.monitor.top, 0);
   EXPECT_EQ(m.monitor.right, 1920);
   EXPECT_EQ(m.monitor.bottom, 1080);
   EXPECT_EQ(m.workArea.left, 0);
   EXPECT_EQ(m.workArea.top, 0);
   EXPECT_EQ(m.workArea.right, 1920);
   EXPECT_EQ(m.workArea.bottom, 1080);
   EXPECT_TRUE(m.primary);
   EXPECT_TRUE(m.name.empty());
   EXPECT_EQ(m.scale, 2.0f);
}

TEST(SystemInfoMonitors, OtherScreensAreMeasuredFromTheMainScreensTopLeft)
{
   // The main screen is listed second, as it is when the key window is on it.
   NSScreen main(NSMakeRect(0, 0, 1920, 1080), 1.0);
   // AppKit measures y upward from the main screen's bottom, so the expected top is 1080 - (y +
   // height). Here that is 1080 - (1080 + 900) = -900, and the bottom is 1080 - 1080 = 0.
   NSScreen above(NSMakeRect(200, 1080, 1600, 900), 1.0);
   NSScreen left(NSMakeRect(-1280, 56, 1280, 1024), 2.0);
   NSScreen below(NSMakeRect(0, -1200, 1920, 1200), 1.0);
   // The top is 1080 - 600.75 = 479.25, cut to 479. The right edge is 1920 + 800 = 2720, the sum
   // of the cut left and width; cutting the sum 2721.25 would give 2721.
   NSScreen fractional(NSMakeRect(1920.75, 0.5, 800.5, 600.25), 1.5);
   const std::vector<NSScreen*> screens = {&above, &main, &left, &below, &fractional, nullptr};
   std::vector<iSystemInfo::MonitorInfo> monitors;
   // The null entry counts as well, so the indexes of monitors and screens stay in step.
   EXPECT_EQ(SystemInfo::describeScreens(screens, &main, monitors), screens.size());
   ASSERT_EQ(monitors.size(), screens.size());

   const struct
   {
      int left, top, right, bottom;
      bool primary;
      float scale;
   } expected[] = {
      {200, -900, 1800, 0, false, 1.0f},        // above: a negative top
      {0, 0, 1920, 1080, true, 1.0f},           // main
      {-1280, 0, 0, 1024, false, 2.0f},         // to the left, tops aligned: a negative left
      {0, 1080, 1920, 2280, false, 1.0f},       // below
      {1920, 479, 2720, 1079, false, 1.5f},     // each figure truncated
      {0, 1080, 0, 1080, false, 1.0f},          // a missing screen has an all-zero frame
   };
   for (size_t i = 0; i < screens.size(); ++i) {
      const iSystemInfo::MonitorInfo& m = monitors[i];
      EXPECT_EQ(m.monitor.left, expected[i].left) << i;
      EXPECT_EQ(m.monitor.top, expected[i].top) << i;
      EXPECT_EQ(m.monitor.right, expected[i].right) << i;
      EXPECT_EQ(m.monitor.bottom, expected[i].bottom) << i;
      EXPECT_EQ(m.workArea.top, m.monitor.top) << i;
      EXPECT_EQ(m.workArea.bottom, m.monitor.bottom) << i;
      EXPECT_EQ(m.primary, expected[i].primary) << i;
      EXPECT_EQ(m.scale, expected[i].scale) << i;
   }
}
