#include "platform/mach-o/dyld.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The executable's path as the kernel gives it, or empty when it gives none.
std::string readExecutablePath()
{
   // The kernel gives the link's text whole or cut off silently: read into a buffer larger
   // than the text to be sure it is whole.
   std::string path(PATH_MAX, '\0');
   for (;;) {
      const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
      if (n < 0)
         return {};
      if (size_t(n) < path.size()) {
         path.resize(size_t(n));
         return path;
      }
      path.resize(path.size() * 2);
   }
}

} // namespace

int _NSGetExecutablePath(char* buf, uint32_t* bufsize)
{
   // Read once, as the loader keeps the path the program was started from: callers ask for
   // it on paths as hot as painting.
   static const std::string path = readExecutablePath();
   if (path.empty())
      return -1;
   const uint32_t needed = uint32_t(path.size()) + 1;
   if (!buf || *bufsize < needed) {
      *bufsize = needed;
      return -1;
   }
   std::memcpy(buf, path.c_str(), needed);
   return 0;
}
