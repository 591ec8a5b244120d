/*
 * Answers questions about the machine by asking the platform anew on each call: processors,
 * screens, memory, names and versions. Nothing is cached here. Platform text arrives as UTF-8 and
 * is widened by the local fromUTF8(), which needs the OS object; the OpenGL version comes from
 * OpenGLUtils. A few answers are fixed values.
 */
#include "OS/Mac/SystemInfo.h"

#include "OS/Mac/OpenGLUtils.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/AppKit/NSScreen.h"
#include "platform/Foundation/NSHost.h"
#include "platform/Foundation/NSProcessInfo.h"
#include "platform/mach/mach_host.h"
#include "platform/sys/sysctl.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

LightweightString<wchar_t> fromUTF8(const std::string& text)
{
   return OS()->utils()->fromUTF8(text.c_str(), int(text.size()));
}

} // namespace

int SystemInfo::getNumberOfProcessors() const
{
   // Counts the configured processors, which can be more than those online.
   return int(sysconf(_SC_NPROCESSORS_CONF));
}

uint16_t SystemInfo::getMonitorInfo(std::vector<MonitorInfo>& monitors) const
{
   return describeScreens(NSScreen::screens(), NSScreen::mainScreen(), monitors);
}

uint16_t SystemInfo::describeScreens(const std::vector<NSScreen*>& screens, const NSScreen* mainScreen,
                                     std::vector<MonitorInfo>& monitors)
{
   const uint16_t count = uint16_t(screens.size());
   const NSRect main = mainScreen ? mainScreen->frame() : NSRect{};
   // The platform's y grows upwards, the result's downwards from this edge. With a main screen of
   // 1440x900 at the origin, a 1920x1080 screen at (1440, 0) gets top 900 - 1080 = -180 and bottom
   // 900.
   const CGFloat mainTop = main.origin.y + main.size.height;
   for (uint16_t i = 0; i < count; ++i) {
      const NSScreen* screen = screens[i];
      const NSRect frame = screen ? screen->frame() : NSRect{};
      MonitorInfo info;
      info.monitor.left = int32_t(frame.origin.x);
      info.monitor.top = int32_t(mainTop - (frame.origin.y + frame.size.height));
      info.monitor.right = int32_t(info.monitor.left + frame.size.width);
      info.monitor.bottom = int32_t(info.monitor.top + frame.size.height);
      info.workArea = info.monitor;
      // The test for null keeps a null screen from counting as primary when there is no main
      // screen either.
      info.primary = screen && screen == mainScreen;
      if (screen)
         info.scale = float(screen->backingScaleFactor());
      // Appended, so entries already in the vector stay; the returned count covers only the new
      // ones.
      monitors.push_back(info);
   }
   return count;
}

iSystemInfo::MemoryInfo SystemInfo::getMemoryInfo() const
{
   // Every query starts from zero, so a failed one leaves its figures at zero.
   int name[2] = {CTL_HW, HW_MEMSIZE};
   uint64_t physical = 0;
   size_t length = sizeof(physical);
   if (sysctl(name, 2, &physical, &length, nullptr, 0) != 0)
      std::fputs("getting physical ram size", stderr);

   vm_size_t pageSize = 0;
   if (host_page_size(mach_host_self(), &pageSize) != KERN_SUCCESS)
      std::fputs("Failed to get page size", stderr);

   vm_statistics_data_t vm = {};
   mach_msg_type_number_t count = HOST_VM_INFO_COUNT;
   if (host_statistics(mach_host_self(), HOST_VM_INFO, reinterpret_cast<host_info_t>(&vm), &count) != KERN_SUCCESS)
      std::fputs("Failed to get VM statistics.", stderr);

   mach_task_basic_info task = {};
   // The count is both input and output, so it must be set again for this structure's size after
   // the previous query.
   count = MACH_TASK_BASIC_INFO_COUNT;
   task_info(mach_task_self(), MACH_TASK_BASIC_INFO, reinterpret_cast<task_info_t>(&task), &count);

   MemoryInfo info;
   info.totalPhysical = physical;
   // Widened before adding, as the page counts are 32-bit and their sum could wrap. 262144 free
   // and 262144 inactive pages of 4096 bytes make 2 GiB. Inactive pages count as available because
   // the system can reclaim them.
   info.availablePhysical = (uint64_t(vm.free_count) + vm.inactive_count) * pageSize;
   info.wired = uint64_t(vm.wire_count) * pageSize;
   info.residentSize = task.resident_size;
   info.virtualSize = task.virtual_size;
   return info;
}

LightweightString<wchar_t> SystemInfo::getComputerName() const
{
   const std::string host = NSHost::currentHostName();
   // "mac.local" becomes "mac". Without a dot, find gives npos and substr keeps the whole name.
   return fromUTF8(host.substr(0, host.find('.')));
}

LightweightString<wchar_t> SystemInfo::getOSVersion() const
{
   return fromUTF8("OSX;" + NSProcessInfo::processInfo()->operatingSystemVersionString());
}

LightweightString<wchar_t> SystemInfo::getGraphicsDriverVendor() const
{
   return {};
}

LightweightString<wchar_t> SystemInfo::getOpenGLVersion() const
{
   return OpenGLUtils::instance()->getOpenGLVersion();
}

float SystemInfo::getUserUIScale() const
{
   return 1.0f;
}

LightweightString<char> SystemInfo::getVariable(const LightweightString<char>&, const LightweightString<char>&,
                                                LightweightString<char>) const
{
   return {};
}
