/*
 * Turns a path string into an absolute path held by a reference-counted object, where a trailing
 * '/' is the sole mark of a folder. The path is not normalised: "." and ".." parts stay as given.
 */
#include "platform/CoreFoundation/CFURL.h"

#include "platform/CoreFoundation/CFString.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

struct __CFURL : __CFType
{
   std::string path; // absolute; ends with '/' for a folder
};

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle, Boolean isDirectory)
{
   const char* text = CFStringGetCStringPtr(filePath, kCFStringEncodingUTF8);
   if (!text || !*text)
      return nullptr;
   std::string path;
   if (*text != '/') {
      // With a null buffer getcwd allocates the result, hence the free below.
      char* cwd = getcwd(nullptr, 0);
      if (!cwd)
         return nullptr;
      path = cwd;
      free(cwd);
      // The root folder already ends in '/', so nothing is added to it.
      if (path.back() != '/')
         path += '/';
   }
   path += text;
   if (isDirectory && path.back() != '/')
      path += '/';
   auto* url = new __CFURL;
   url->path = std::move(path);
   return url;
}

Boolean CFURLHasDirectoryPath(CFURLRef url)
{
   return url && url->path.back() == '/';
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
{
   if (!url || !buffer)
      return false;
   std::string path = url->path;
   // "/a/b/" becomes "/a/b"; the size test keeps "/" from becoming empty.
   while (path.size() > 1 && path.back() == '/')
      path.pop_back();
   if (CFIndex(path.size()) + 1 > maxBufLen)
      return false;
   std::memcpy(buffer, path.c_str(), path.size() + 1);
   return true;
}
