#pragma once

#include "platform/CoreFoundation/CFDictionary.h"

#include <cstdint>

// The platform's I/O registry, as far as finding serial ports goes. Its services are the
// serial ports the kernel lists as tty devices (/sys/class/tty): those backed by a device,
// less the UART slots that the kernel found empty (type 0). Each is a service of class
// "IOSerialBSDClient" of type "IORS232SerialStream" whose callout and dial-in devices are the
// same /dev node, this platform having no separate callout nodes. The registry is read afresh
// by each search.

using kern_return_t = int;
using mach_port_t = unsigned int;
using IOOptionBits = uint32_t;
using io_object_t = struct __IOObject*;
using io_iterator_t = io_object_t;
using io_service_t = io_object_t;
using io_registry_entry_t = io_object_t;

constexpr kern_return_t KERN_SUCCESS = 0;
constexpr kern_return_t kIOReturnBadArgument = int(0xe00002c2);
constexpr mach_port_t kIOMasterPortDefault = 0;

constexpr char kIOProviderClassKey[] = "IOProviderClass";
constexpr char kIOSerialBSDServiceValue[] = "IOSerialBSDClient";
constexpr char kIOSerialBSDTypeKey[] = "IOSerialBSDClientType";
// As a matching value of kIOSerialBSDTypeKey, matches serial ports of every type.
constexpr char kIOSerialBSDAllTypes[] = "IOSerialStream";
constexpr char kIOSerialBSDModemType[] = "IOModemSerialStream";
constexpr char kIOSerialBSDRS232Type[] = "IORS232SerialStream";
constexpr char kIOCalloutDeviceKey[] = "IOCalloutDevice";
constexpr char kIODialinDeviceKey[] = "IODialinDevice";
constexpr char kIOTTYDeviceKey[] = "IOTTYDevice";

// A dictionary matching services of that class; null for a null name.
CFMutableDictionaryRef IOServiceMatching(const char* name);
// The services whose class and properties equal every entry of `matching`; takes over one
// reference of `matching` in every case. kIOReturnBadArgument for a null argument.
kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                           io_iterator_t* existing);
// The next service (the caller releases it), null at the end.
io_object_t IOIteratorNext(io_iterator_t iterator);
kern_return_t IOObjectRelease(io_object_t object);
// A new string holding the property's value, null when the entry has no such property.
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key, CFAllocatorRef allocator,
                                          IOOptionBits options);

// Where the tty devices are listed: /sys/class/tty, or a folder laid out like it that a test
// gives (null restores the default). Nodes are always named under /dev.
void IOKitSetTTYClassFolder(const char* folder);
