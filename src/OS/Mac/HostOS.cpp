#include "OS/Mac/HostOS.h"

#include "platform/Foundation/NSAutoreleasePool.h"

#include <clocale>
#include <cstdlib>
#include <new>
#include <pthread.h>

HostOS::HostOS()
{
   autoreleasePool_ = NSAutoreleasePool::alloc()->init();
   // Decimal points are dots in every formatted or parsed number, whatever the user's locale.
   setlocale(LC_NUMERIC, "C");
   pthread_setname_np(pthread_self(), "Main thread");
}

HostOS::~HostOS() = default;

iOperatingSystem* OS()
{
   // Raw memory: the facade's heap does not exist until the object is built.
   static HostOS* const os = ::new (std::malloc(sizeof(HostOS))) HostOS();
   return os;
}
