#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <vector>

// The engine's still-image services: the cache of loaded images and the loader's formats.
namespace ZbImage {

// Journal stand-in: made once, recorded once ("ZbImage::Cache::instance").
class MEDIA_API Cache
{
public:
   static Cache* instance();
   // Drops the cached images after a change of the intermediate image format (recorded
   // "ZbImage::Cache::flush").
   void flush();

   Cache(const Cache&) = delete;
   Cache& operator=(const Cache&) = delete;

private:
   Cache() = default;
};

class MEDIA_API Loader
{
public:
   // The file endings (without the dot, lower case) the loader reads: those the OS
   // layer's image manager reads. Each call is recorded.
   static std::vector<LightweightString<wchar_t>> getSupportedImageExtensions();
};

} // namespace ZbImage
