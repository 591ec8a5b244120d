#include "OS/Mac/HostOS.h"

#include "platform/Foundation/NSAutoreleasePool.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace {

// Nothing works without the OS object: the process ends, saying why, rather than running on
// into a null pointer. Neither the message nor the exit may need memory.
[[noreturn]] void outOfMemory(const char* what, size_t bytes)
{
   char line[160];
   const int length = std::snprintf(line, sizeof(line), "HostOS: out of memory for %s (%zu bytes); ending\n", what, bytes);
   if (length > 0)
      (void)!::write(STDERR_FILENO, line, size_t(length) < sizeof(line) ? size_t(length) : sizeof(line) - 1);
   std::_Exit(EXIT_FAILURE);
}

} // namespace

HostOS::HostOS()
{
   autoreleasePool_ = NSAutoreleasePool::alloc();
   if (!autoreleasePool_)
      outOfMemory("the autorelease pool", sizeof(NSAutoreleasePool));
   autoreleasePool_->init();
   // Decimal points are dots in every formatted or parsed number, whatever the user's locale.
   setlocale(LC_NUMERIC, "C");
   pthread_setname_np(pthread_self(), "Main thread");
}

HostOS::~HostOS() = default;

iOperatingSystem* OS()
{
   // Raw memory: the facade's heap does not exist until the object is built.
   static HostOS* const os = [] {
      void* raw = std::malloc(sizeof(HostOS));
      if (!raw)
         outOfMemory("the OS object", sizeof(HostOS));
      return ::new (raw) HostOS();
   }();
   return os;
}
