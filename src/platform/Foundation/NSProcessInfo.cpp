/*
 * Reads the kernel's version text and keeps a table of declared activities, keyed by token, under
 * a mutex.
 */
#include "platform/Foundation/NSProcessInfo.h"

#include <sys/utsname.h>

NSProcessInfo* NSProcessInfo::processInfo()
{
   static NSProcessInfo info;
   return &info;
}

std::string NSProcessInfo::operatingSystemVersionString() const
{
   utsname name;
   if (uname(&name) != 0)
      return {};
   return std::string("Version ") + name.release + " (Build " + name.version + ")";
}

NSProcessInfo::ActivityToken NSProcessInfo::beginActivityWithOptions(uint64_t options, const std::string&)
{
   std::lock_guard<std::mutex> hold(lock_);
   // Incremented before use, so the first token is 1.
   activities_[++lastToken_] = options;
   return lastToken_;
}

void NSProcessInfo::endActivity(ActivityToken token)
{
   std::lock_guard<std::mutex> hold(lock_);
   activities_.erase(token);
}

uint64_t NSProcessInfo::activeActivityOptions() const
{
   std::lock_guard<std::mutex> hold(lock_);
   uint64_t options = 0;
   // Combined afresh from the activities still under way, so an option that two of them set lasts
   // until both have ended.
   for (const auto& activity : activities_)
      options |= activity.second;
   return options;
}
