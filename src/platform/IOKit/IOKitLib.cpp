/*
 * Presents the serial ports found in the tty class folder as services that can be matched,
 * iterated and asked for properties. A query goes from IOServiceMatching, whose dictionary
 * IOServiceGetMatchingServices consumes, to an iterator and on to the services IOIteratorNext
 * hands out. Each query reads the folder afresh, so an iterator is a snapshot of the ports at that
 * moment. The folder's name is the only state shared between calls, and folderLock guards it.
 */
#include "platform/IOKit/IOKitLib.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

// The common base of services and iterators: callers hold either through the same handle type, and
// dynamic_cast tells them apart.
struct __IOObject : __CFType
{
};

namespace {

struct Service : __IOObject
{
   std::string className;
   std::map<std::string, std::string> properties;
};

struct Iterator : __IOObject
{
   ~Iterator() override
   {
      // Services before `next` were handed out and belong to their receivers. With three services
      // and one call of IOIteratorNext, the second and third are released here.
      for (size_t i = next; i < services.size(); ++i)
         CFRelease(services[i]);
   }

   std::vector<Service*> services;
   size_t next = 0;
};

std::mutex& folderLock()
{
   static std::mutex lock;
   return lock;
}

// Hold folderLock while using the returned reference.
std::string& ttyClassFolder()
{
   static std::string folder = "/sys/class/tty";
   return folder;
}

std::string textOf(CFTypeRef string)
{
   const char* text = CFStringGetCStringPtr(static_cast<CFStringRef>(string), kCFStringEncodingUTF8);
   return text ? text : "";
}

// The kernel keeps a tty entry for every UART slot it knows of; an empty slot has type 0.
bool isSerialPort(const std::filesystem::path& entry)
{
   std::error_code error;
   if (!std::filesystem::exists(entry / "device", error))
      return false; // virtual consoles, ptmx and the like
   std::ifstream type(entry / "type");
   int uart = -1;
   // A type of 0 rejects the entry and 4 accepts it; an entry whose type file is missing or
   // unreadable counts as a port.
   if (type >> uart)
      return uart != 0;
   return true;
}

std::vector<Service*> readSerialServices()
{
   std::string folder;
   {
      std::lock_guard<std::mutex> hold(folderLock());
      // The name is copied so that the lock is not held during the folder scan.
      folder = ttyClassFolder();
   }
   std::vector<std::string> names;
   std::error_code error;
   // The error code keeps the iteration from throwing: a folder that cannot be opened gives no
   // services, and a failure midway keeps the names found so far.
   for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (isSerialPort(it->path()))
         names.push_back(it->path().filename().string());
   // Directory order is unspecified, so sorting makes the result repeatable. The order is
   // bytewise: ttyS10 comes before ttyS2.
   std::sort(names.begin(), names.end());

   std::vector<Service*> services;
   for (const std::string& name : names) {
      auto* service = new Service;
      service->className = kIOSerialBSDServiceValue;
      service->properties[kIOSerialBSDTypeKey] = kIOSerialBSDRS232Type;
      // Both device keys name the same node: ttyS0 gives /dev/ttyS0 for callout and dial-in alike.
      service->properties[kIOCalloutDeviceKey] = "/dev/" + name;
      service->properties[kIODialinDeviceKey] = "/dev/" + name;
      service->properties[kIOTTYDeviceKey] = name;
      services.push_back(service);
   }
   return services;
}

// Every entry of the dictionary must agree with the service, so an empty dictionary matches all.
// Keys and values are cast to strings unchecked and must be CFStrings.
bool matches(const Service& service, CFDictionaryRef matching)
{
   const CFIndex count = CFDictionaryGetCount(matching);
   std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
   CFDictionaryGetKeysAndValues(matching, keys.data(), values.data());
   for (CFIndex i = 0; i < count; ++i) {
      const std::string key = textOf(keys[size_t(i)]);
      const std::string value = textOf(values[size_t(i)]);
      // The provider class is compared with className, as it is not kept among the properties.
      if (key == kIOProviderClassKey) {
         if (value != service.className)
            return false;
         continue;
      }
      const auto found = service.properties.find(key);
      if (found == service.properties.end())
         return false;
      // The serial client's own rule: the all-types value matches every serial type.
      if (key == kIOSerialBSDTypeKey && value == kIOSerialBSDAllTypes)
         continue;
      if (found->second != value)
         return false;
   }
   return true;
}

} // namespace

CFMutableDictionaryRef IOServiceMatching(const char* name)
{
   if (!name)
      return nullptr;
   CFMutableDictionaryRef matching =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
   CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, kIOProviderClassKey, kCFStringEncodingUTF8);
   CFStringRef value = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
   CFDictionarySetValue(matching, key, value);
   // The dictionary's call-backs retained both strings, so the references made here are given up.
   CFRelease(key);
   CFRelease(value);
   return matching;
}

kern_return_t IOServiceGetMatchingServices(mach_port_t, CFDictionaryRef matching, io_iterator_t* existing)
{
   if (!matching || !existing) {
      // The reference to `matching` is consumed on failure as well, so the caller never releases
      // it after this call.
      if (matching)
         CFRelease(matching);
      return kIOReturnBadArgument;
   }
   auto* iterator = new Iterator;
   for (Service* service : readSerialServices()) {
      // A matching service's reference passes to the iterator. When none match, the call still
      // succeeds with an iterator that has nothing to give.
      if (matches(*service, matching))
         iterator->services.push_back(service);
      else
         CFRelease(service);
   }
   CFRelease(matching);
   *existing = iterator;
   return KERN_SUCCESS;
}

io_object_t IOIteratorNext(io_iterator_t iterator)
{
   auto* it = dynamic_cast<Iterator*>(iterator);
   if (!it || it->next >= it->services.size())
      return nullptr;
   // Advancing `next` passes the service's reference to the caller, who gives it up with
   // IOObjectRelease.
   return it->services[it->next++];
}

kern_return_t IOObjectRelease(io_object_t object)
{
   if (!object)
      return kIOReturnBadArgument;
   CFRelease(object);
   return KERN_SUCCESS;
}

CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key, CFAllocatorRef, IOOptionBits)
{
   auto* service = dynamic_cast<Service*>(entry);
   if (!service || !key)
      return nullptr;
   const auto found = service->properties.find(textOf(key));
   if (found == service->properties.end())
      return nullptr;
   // The caller owns the new string and must release it.
   return CFStringCreateWithCString(kCFAllocatorDefault, found->second.c_str(), kCFStringEncodingUTF8);
}

void IOKitSetTTYClassFolder(const char* folder)
{
   std::lock_guard<std::mutex> hold(folderLock());
   // Null restores the default folder. Iterators already made keep their services.
   ttyClassFolder() = folder ? folder : "/sys/class/tty";
}
