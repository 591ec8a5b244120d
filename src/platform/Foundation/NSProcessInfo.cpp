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
