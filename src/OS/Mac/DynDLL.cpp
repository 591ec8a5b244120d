/*
 * Opens a library with dlopen and, when that fails, tries the same path as a bundle, logging only
 * when both fail. Whichever handle the constructor sets decides the rest: symbol lookups go to the
 * matching loader and the destructor releases by the same test. The handles do not change in
 * between, and a pointer from getFunction must not be used once the object is gone, since its code
 * may be unloaded.
 */
#include "OS/Mac/DynDLL.h"

#include "OS/Mac/FileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "OS/PathFunctions.h"
#include "platform/CoreFoundation/CFBundle.h"
#include "platform/CoreFoundation/CFString.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>

DynDLL::DynDLL(const LightweightString<wchar_t>& fileName)
   : fileName_(fileName)
{
   const LightweightString<char> osPath = FileManager::ZbtoOS(fileName);
   // RTLD_LAZY resolves functions at their first call, so a library can open here and still fail
   // later on a function it needs.
   library_ = dlopen(osPath.c_str(), RTLD_LAZY);
   if (library_)
      return;
   // Kept now: opening the bundle may ask the loader again and replace its error text.
   const char* error = dlerror();
   const std::string loaderError = error ? error : "";

   if (CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, osPath.c_str(), kCFStringEncodingUTF8)) {
      if (CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true)) {
         bundle_ = CFBundleCreate(kCFAllocatorDefault, url);
         CFRelease(url);
      }
      CFRelease(path);
   }
   if (bundle_)
      return;
   // A longer loader text is cut to fit, as snprintf stays within the buffer and ends the string.
   char message[1024];
   snprintf(message, sizeof message, "DynDLL::DynDLL() : dlopen failed (%s)\n", loaderError.c_str());
   OS()->utils()->log(message, nullptr);
}

DynDLL::~DynDLL()
{
   if (library_)
      dlclose(library_);
   else if (bundle_)
      CFRelease(bundle_);
}

LightweightString<wchar_t> DynDLL::getFilename() const
{
   return fileName_;
}

bool DynDLL::valid() const
{
   return library_ || bundle_;
}

bool DynDLL::containsFunction(LightweightString<char> name) const
{
   return getFunction(name) != nullptr;
}

void* DynDLL::getFunction(LightweightString<char> name) const
{
   // A loaded library has the last word: a name it lacks gives null.
   if (library_)
      return dlsym(library_, name.c_str());
   if (!bundle_)
      return nullptr;
   void* function = nullptr;
   if (CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8)) {
      function = CFBundleGetFunctionPointerForName(bundle_, text);
      CFRelease(text);
   }
   return function;
}

bool DynDLL::containsResource(LightweightString<wchar_t>, LightweightString<wchar_t>) const
{
   return false;
}

iDLL::ResourceBuffer DynDLL::getResource(LightweightString<wchar_t>, LightweightString<wchar_t>) const
{
   // An object opened through dlopen has no bundle and ends here with an empty buffer.
   if (!bundle_)
      return {};
   const LightweightString<char> resourceFile = OS()->utils()->toUTF8(stripPathAndExt(fileName_) + L".rsrc");
   CFStringRef resourceName = CFStringCreateWithCString(kCFAllocatorDefault, resourceFile.c_str(), kCFStringEncodingUTF8);
   CFURLRef url = CFBundleCopyResourceURL(bundle_, resourceName, nullptr, nullptr);
   if (resourceName)
      CFRelease(resourceName);
   if (!url)
      return {};
   // Bundles of this platform never hold a resource file (see CFBundle.h), so the lookup above
   // always fails and there is no resource map to read a typed, numbered resource from.
   CFRelease(url);
   return {};
}
