#pragma once

#include "platform/CoreFoundation/CFBase.h"
#include "platform/CoreFoundation/CFURL.h"

// Bundles of the platform. Linux has no bundles: a bundle here is a loadable object (a shared
// library or module) opened through the dynamic loader, so creating one from a path that is
// not a loadable object fails, and a bundle never holds resources.
using CFBundleRef = struct __CFBundle*;

// Null when the URL's path is not a loadable object.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// The address of the exported function, or null.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
// Always null: no bundle holds resources here.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName);
