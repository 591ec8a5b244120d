#pragma once

#include "platform/PlatformExport.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// What the system says about the running process and the operating system it runs on.
class PLATFORM_API NSProcessInfo
{
public:
   static NSProcessInfo* processInfo();

   // Human-readable, not for parsing: "Version " + the kernel's release + " (Build " + the
   // kernel's build text + ")". Empty when the kernel cannot be asked.
   std::string operatingSystemVersionString() const;

   // Activities: work the process declares while it lasts, and what the system must not do
   // meanwhile (idle display sleep: no screen saver). Each begun activity is ended once by its
   // token; the system honours the union of the options of those under way.
   enum ActivityOptions : uint64_t
   {
      NSActivityIdleDisplaySleepDisabled = 1ull << 40,
      NSActivityIdleSystemSleepDisabled = 1ull << 20,
   };
   using ActivityToken = uint64_t;
   ActivityToken beginActivityWithOptions(uint64_t options, const std::string& reason);
   void endActivity(ActivityToken token);
   uint64_t activeActivityOptions() const;

private:
   NSProcessInfo() = default;

   mutable std::mutex lock_;
   std::map<ActivityToken, uint64_t> activities_;
   ActivityToken lastToken_ = 0;
};
