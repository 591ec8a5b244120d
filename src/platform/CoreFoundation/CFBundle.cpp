/*
 * Maps bundles onto the dynamic loader: creation turns the URL into a path and opens it with
 * dlopen, function lookups go to dlsym on the kept handle, and freeing the bundle closes that
 * handle.
 */
#include "platform/CoreFoundation/CFBundle.h"

#include "platform/CoreFoundation/CFString.h"

#include <climits>
#include <dlfcn.h>

struct __CFBundle : __CFType
{
   // Function pointers obtained from this bundle may dangle afterwards, once the loader drops its
   // last reference to the object.
   ~__CFBundle() override { dlclose(handle); }

   void* handle = nullptr;
};

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
   UInt8 path[PATH_MAX];
   if (!CFURLGetFileSystemRepresentation(bundleURL, true, path, sizeof path))
      return nullptr;
   void* handle = dlopen(reinterpret_cast<const char*>(path), RTLD_LAZY);
   if (!handle)
      return nullptr;
   auto* bundle = new __CFBundle;
   bundle->handle = handle;
   return bundle;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName)
{
   const char* name = CFStringGetCStringPtr(functionName, kCFStringEncodingUTF8);
   if (!bundle || !name)
      return nullptr;
   return dlsym(bundle->handle, name);
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef, CFStringRef, CFStringRef, CFStringRef)
{
   return nullptr;
}
