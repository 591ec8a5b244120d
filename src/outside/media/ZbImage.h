#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/plugins/Surface.h"

#include <cstdint>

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
   // Drops the cached image of a file that is about to change (recorded
   // "ZbImage::Cache::evict" with the path).
   void evict(const LightweightString<wchar_t>& path);

   Cache(const Cache&) = delete;
   Cache& operator=(const Cache&) = delete;

private:
   Cache() = default;
};

// A source of pictures that the loader's own formats do not cover, registered by name.
class MEDIA_API iLoader
{
public:
   virtual ~iLoader() = default;
   virtual bool canLoad(const LightweightString<wchar_t>& name) = 0;
   // The decoded picture; an empty surface when it cannot be had.
   virtual Zb::Image::Surface loadSurface(const LightweightString<wchar_t>& name, uint32_t format) = 0;
};

class MEDIA_API Loader
{
public:
   // The file endings (without the dot, lower case) the loader reads: those the OS
   // layer's image manager reads. Each call is recorded.
   static std::vector<LightweightString<wchar_t>> getSupportedImageExtensions();

   // Whether the file's ending is one of the loader's formats.
   static bool canLoadImage(const LightweightString<wchar_t>& path);
   // The picture of an image file decoded by the OS layer's image manager, as 8-bit BGRA
   // (the format asked for is not converted to); empty when it cannot be read.
   static Zb::Image::Surface loadSurface(const LightweightString<wchar_t>& path, uint32_t format);

   // The registry of further loaders. Registering a name again replaces its loader; the
   // registry holds no reference, so a loader deregisters before it is destroyed. Any thread.
   static void registerImageLoader(const LightweightString<wchar_t>& name, iLoader* loader);
   // Removes every registration of loader.
   static void deregisterImageLoader(const iLoader* loader);
   // Null when none is registered under name.
   static iLoader* findImageLoader(const LightweightString<wchar_t>& name);
};

} // namespace ZbImage
