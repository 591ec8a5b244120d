#include "platform/Foundation/NSHost.h"

#include <unistd.h>

std::string NSHost::currentHostName()
{
   char name[256];
   if (gethostname(name, sizeof(name)) != 0)
      return {};
   name[sizeof(name) - 1] = 0; // a name that filled the buffer comes without its terminator
   return name;
}
