/*
 * Tracks live ports in a process-wide list and gives each at most one run-loop source, made on
 * demand. Constructor and destructor maintain the list, and the functions that take a port look it
 * up there before following the pointer. One lock guards the list, the request log and each port's
 * valid flag and source; it is let go before a source is invalidated or released.
 */
#include "platform/CoreFoundation/CFMachPortInternal.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex& portsLock()
{
   // Allocated and never freed, so that ports destroyed during process exit can still lock it.
   static std::mutex* const lock = new std::mutex;
   return *lock;
}

std::vector<CFMachPortRef>& livePorts()
{
   static auto* const ports = new std::vector<CFMachPortRef>;
   return *ports;
}

std::vector<CFMachPortRef>& requests()
{
   static auto* const ports = new std::vector<CFMachPortRef>;
   return *ports;
}

bool isLive(CFMachPortRef port)
{
   const auto& ports = livePorts();
   return std::find(ports.begin(), ports.end(), port) != ports.end();
}

} // namespace

__CFMachPort::__CFMachPort()
{
   std::lock_guard<std::mutex> hold(portsLock());
   livePorts().push_back(this);
}

__CFMachPort::~__CFMachPort()
{
   CFRunLoopSourceRef held = nullptr;
   {
      std::lock_guard<std::mutex> hold(portsLock());
      std::erase(livePorts(), this);
      held = source;
      source = nullptr;
   }
   if (held) {
      CFRunLoopSourceInvalidate(held);
      CFRelease(held);
   }
}

CFRunLoopSourceRef CFMachPortCreateRunLoopSource(CFAllocatorRef, CFMachPortRef port, CFIndex order)
{
   std::lock_guard<std::mutex> hold(portsLock());
   // Logged before the check, so refused requests appear too; the pointers are not retained and
   // may outlive their ports.
   requests().push_back(port);
   if (!isLive(port) || !port->valid)
      return nullptr;
   if (!port->source) {
      CFRunLoopSourceContext context{0, port, nullptr, nullptr}; // the port outlives its hold on the source
      port->source = CFRunLoopSourceCreate(kCFAllocatorDefault, order, &context);
   }
   CFRetain(port->source);
   return port->source;
}

std::vector<CFMachPortRef> CFMachPortRunLoopSourceRequests()
{
   std::lock_guard<std::mutex> hold(portsLock());
   return requests();
}

void CFMachPortInvalidate(CFMachPortRef port)
{
   CFRunLoopSourceRef held = nullptr;
   {
      std::lock_guard<std::mutex> hold(portsLock());
      if (!isLive(port) || !port->valid)
         return;
      // Cleared under the lock, so that of two racing calls only one passes the check and releases
      // the source.
      port->valid = false;
      held = port->source;
      port->source = nullptr;
   }
   if (held) {
      CFRunLoopSourceInvalidate(held);
      CFRelease(held);
   }
}

Boolean CFMachPortIsValid(CFMachPortRef port)
{
   std::lock_guard<std::mutex> hold(portsLock());
   return isLive(port) && port->valid;
}

bool CFMachPortIsScheduledOn(CFMachPortRef port, CFRunLoopRef loop)
{
   CFRunLoopSourceRef source = nullptr;
   {
      std::lock_guard<std::mutex> hold(portsLock());
      if (!isLive(port) || !port->valid || !port->source)
         return false;
      source = port->source;
      // This reference keeps the source alive if the port is invalidated while the loop is asked
      // without the lock.
      CFRetain(source);
   }
   const bool scheduled = CFRunLoopContainsSource(loop, source, kCFRunLoopCommonModes);
   CFRelease(source);
   return scheduled;
}
