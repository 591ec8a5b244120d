#include "platform/CoreFoundation/CFMachPort.h"

#include <mutex>

namespace {

std::mutex& requestsLock()
{
   static std::mutex* const lock = new std::mutex;
   return *lock;
}

std::vector<CFMachPortRef>& requests()
{
   static auto* const ports = new std::vector<CFMachPortRef>;
   return *ports;
}

} // namespace

CFRunLoopSourceRef CFMachPortCreateRunLoopSource(CFAllocatorRef, CFMachPortRef port, CFIndex)
{
   std::lock_guard<std::mutex> hold(requestsLock());
   requests().push_back(port);
   return nullptr;
}

std::vector<CFMachPortRef> CFMachPortRunLoopSourceRequests()
{
   std::lock_guard<std::mutex> hold(requestsLock());
   return requests();
}
