/*
 * Passes volume events from the workspace to registered handlers, and finds and opens serial
 * ports. A notification reaches the listener, which turns it into a drive object or a path and
 * runs through the manager's handler table by way of forEachHandler. Events flow only between
 * initialise, which subscribes the listener, and deinitialise, which unsubscribes it and empties
 * the table. The table holds plain pointers it does not own, so a handler has to deregister before
 * it is destroyed. The serial port calls use IOKit and ComPort and do not touch that table.
 */
#include "OS/Mac/HardwareManager.h"

#include "OS/Mac/ComPort.h"
#include "OS/Mac/FirewireDevice.h"
#include "OS/Mac/RemovableDrive.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/AppKit/NSWorkspaceNotificationCenter.h"
#include "platform/IOKit/IOKitLib.h"

#include <cstdio>

namespace {

// A notification without the key gives an empty path, so handlers are still called for it.
LightweightString<wchar_t> devicePath(const NSNotification& notification)
{
   const auto found = notification.userInfo.find("NSDevicePath");
   const char* path = found == notification.userInfo.end() ? "" : found->second.c_str();
   return OS()->utils()->fromUTF8(path, -1);
}

// The caller owns the string and has to CFRelease it.
CFStringRef makeString(const char* text)
{
   return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

} // namespace

// Each pointer is looked up again before it is used, so a handler may be destroyed once
// deregistered, even in the middle of a pass. One added during the pass is not in the copy and
// waits for the next event. A handler registered twice is called twice.
template <class Call> void HardwareManager::forEachHandler(iRemovableDevice::eType type, Call call)
{
   // A copy: a handler may change the table while it is called.
   std::vector<iDeviceEventHandler*> handlers;
   const auto [first, last] = eventHandlers_.equal_range(type);
   for (auto it = first; it != last; ++it)
      handlers.push_back(it->second);
   for (iDeviceEventHandler* handler : handlers)
      if (isRegistered(handler, type))
         call(handler);
}

bool HardwareManager::isRegistered(iDeviceEventHandler* handler, iRemovableDevice::eType type) const
{
   const auto [first, last] = eventHandlers_.equal_range(type);
   for (auto it = first; it != last; ++it)
      if (it->second == handler)
         return true;
   return false;
}

// NSWorkspaceListener --------------------------------------------------------------------------

void NSWorkspaceListener::initialise(HardwareManager* parent)
{
   // The callbacks below go through parent_, so it is set before any of them can run. They also
   // capture this, so the listener must stay where it is until deinitialise.
   parent_ = parent;
   NSWorkspaceNotificationCenter* center = NSWorkspaceNotificationCenter::sharedCenter();
   center->addObserver(this, NSWorkspaceDidMountNotification, [this](const NSNotification& n) { mountNotify(n); });
   center->addObserver(this, NSWorkspaceDidUnmountNotification, [this](const NSNotification& n) { unmountNotify(n); });
   center->addObserver(this, NSWorkspaceWillUnmountNotification,
                       [this](const NSNotification& n) { preUnmountNotify(n); });
}

void NSWorkspaceListener::deinitialise()
{
   NSWorkspaceNotificationCenter::sharedCenter()->removeObserver(this);
}

void NSWorkspaceListener::mountNotify(const NSNotification& notification)
{
   // One drive object is made for the event and shared by all the handlers.
   const Zb::Ptr<iRemovableDevice> drive(new RemovableDrive(devicePath(notification)));
   parent_->forEachHandler(iRemovableDevice::eVolume,
                           [&](iDeviceEventHandler* handler) { handler->handleDeviceArrival(drive); });
}

// Only the path is passed on: the volume has already gone, and handlers match it against what they
// know.
void NSWorkspaceListener::unmountNotify(const NSNotification& notification)
{
   const LightweightString<wchar_t> path = devicePath(notification);
   parent_->forEachHandler(iRemovableDevice::eVolume,
                           [&](iDeviceEventHandler* handler) { handler->handleDeviceRemoval(path); });
}

// Comes while the volume is still mounted, which gives handlers the chance to let go of files on
// it.
void NSWorkspaceListener::preUnmountNotify(const NSNotification& notification)
{
   const LightweightString<wchar_t> path = devicePath(notification);
   parent_->forEachHandler(iRemovableDevice::eVolume,
                           [&](iDeviceEventHandler* handler) { handler->handleDevicePreRemoval(path); });
}

// HardwareManager ------------------------------------------------------------------------------

bool HardwareManager::initialise()
{
   listener_.initialise(this);
   return true;
}

void HardwareManager::deinitialise()
{
   // Notifications stop before the table is emptied. Clearing forgets the handlers without
   // deleting them.
   listener_.deinitialise();
   eventHandlers_.clear();
}

bool HardwareManager::getComPorts(PortMap& ports)
{
   CFMutableDictionaryRef matching = IOServiceMatching(kIOSerialBSDServiceValue);
   if (!matching) {
      printf("IOServiceMatching returned a NULL dictionary.\n");
      return false;
   }
   CFStringRef typeKey = makeString(kIOSerialBSDTypeKey);
   CFStringRef allTypes = makeString(kIOSerialBSDAllTypes);
   CFDictionarySetValue(matching, typeKey, allTypes);
   // The dictionary retains its key and value, so the local references can go at once.
   CFRelease(typeKey);
   CFRelease(allTypes);

   io_iterator_t services = nullptr;
   // This call consumes the reference to matching whether it succeeds or not; releasing the
   // dictionary afterwards would be one release too many.
   const kern_return_t result = IOServiceGetMatchingServices(kIOMasterPortDefault, matching, &services);
   if (result != KERN_SUCCESS) {
      printf("IOServiceGetMatchingServices returned %d\n", result);
      return false;
   }
   CFStringRef calloutKey = makeString(kIOCalloutDeviceKey);
   // The iterator yields a null object at its end. Each service it hands out is owned here and
   // released at the bottom of the loop.
   while (io_object_t service = IOIteratorNext(services)) {
      if (CFTypeRef callout = IORegistryEntryCreateCFProperty(service, calloutKey, kCFAllocatorDefault, 0)) {
         char path[1024];
         // A path that does not fit the buffer or cannot be converted fails here, and that port is
         // left out.
         if (CFStringGetCString(static_cast<CFStringRef>(callout), path, sizeof path, kCFStringEncodingUTF8)) {
            const LightweightString<wchar_t> name = OS()->utils()->fromUTF8(path, -1);
            // The callout path is both key and value. Entries already in the map are kept, and a
            // path found again just overwrites itself.
            ports[name] = name;
         }
         CFRelease(callout);
      }
      IOObjectRelease(service);
   }
   CFRelease(calloutKey);
   IOObjectRelease(services);
   return false;
}

// A port without a receiver is refused before anything is opened. The UTF-8 path is a temporary
// that lasts only for the call to open.
Zb::Ptr<iComPort> HardwareManager::openComPort(const LightweightString<wchar_t>& device,
                                               Zb::Ptr<iComPortReceiver> receiver)
{
   if (!receiver)
      return nullptr;
   return ComPort::open(OS()->utils()->toUTF8(device).c_str(), receiver);
}

std::vector<Zb::Ptr<iRemovableDevice>> HardwareManager::getRemovableDevices(iRemovableDevice::eType)
{
   return {};
}

// Looks among FireWire devices only; volumes become known through arrival events.
Zb::Ptr<iRemovableDevice> HardwareManager::getRemovableDevice(const LightweightString<wchar_t>& name)
{
   return FirewireDevice::findDevice(name);
}

// A null handler is dropped here because forEachHandler calls what it finds in the table. Repeated
// registrations are all kept.
void HardwareManager::registerForDeviceEvents(iDeviceEventHandler* handler, iRemovableDevice::eType type)
{
   if (handler)
      eventHandlers_.emplace(type, handler);
}

// Removes one registration, so a handler registered twice needs two calls. A handler not in the
// table is ignored.
void HardwareManager::deregisterForDeviceEvents(iDeviceEventHandler* handler, iRemovableDevice::eType type)
{
   const auto [first, last] = eventHandlers_.equal_range(type);
   for (auto it = first; it != last; ++it)
      if (it->second == handler) {
         // Erasing invalidates the iterator, so the loop must not go on.
         eventHandlers_.erase(it);
         return;
      }
}
