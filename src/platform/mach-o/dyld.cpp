#include "platform/mach-o/dyld.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int _NSGetExecutablePath(char* buf, uint32_t* bufsize)
{
   // The kernel gives the link's text whole or cut off silently: read into a buffer larger
   // than the text to be sure it is whole.
   size_t room = PATH_MAX;
   char* path = nullptr;
   ssize_t n = -1;
   for (;;) {
      char* grown = static_cast<char*>(std::realloc(path, room));
      if (!grown)
         break;
      path = grown;
      n = readlink("/proc/self/exe", path, room);
      if (n < 0 || size_t(n) < room)
         break;
      room *= 2;
   }
   if (n < 0 || !path) {
      std::free(path);
      return -1;
   }
   const uint32_t needed = uint32_t(n) + 1;
   int result = -1;
   if (buf && *bufsize >= needed) {
      std::memcpy(buf, path, size_t(n));
      buf[n] = 0;
      result = 0;
   } else {
      *bufsize = needed;
   }
   std::free(path);
   return result;
}
