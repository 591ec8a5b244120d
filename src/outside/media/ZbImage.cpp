/*
 * Decodes image files into tightly packed BGRA surfaces, decides by file ending whether a path can
 * be loaded, and keeps a table of named additional loaders. Decoding goes through the OS image
 * manager, whose pixels are copied row by row into a new surface. The table stands apart from
 * this: canLoadImage and loadSurface do not consult it, so a caller looks up a further loader with
 * findImageLoader. The cache calls are only journalled.
 */
#include "outside/media/ZbImage.h"

#include "OS/LightweightString.h"
#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/plugins/ImageDescriptions.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>

namespace ZbImage {

namespace {

std::mutex& registryLock()
{
   // Allocated and never deleted, so the lock and the table it guards stay usable for loaders that
   // deregister while static objects are being destroyed.
   static std::mutex* const lock = new std::mutex;
   return *lock;
}

std::map<std::wstring, iLoader*>& registry()
{
   // Callers must hold registryLock() for as long as they use the returned reference or its
   // iterators.
   static auto* const loaders = new std::map<std::wstring, iLoader*>;
   return *loaders;
}

LightweightString<wchar_t> lowerExtension(const LightweightString<wchar_t>& path)
{
   std::wstring extension;
   // Walks back from the end to the last dot, putting each lower-cased character in front:
   // "a/B.PNG" gives "png". A slash met before a dot means the dot belongs to a folder, so "a.b/c"
   // gives an empty result.
   for (unsigned i = path.size(); i > 0; --i) {
      const wchar_t c = path[i - 1];
      if (c == L'/' || c == L'\\')
         return LightweightString<wchar_t>();
      if (c == L'.')
         break;
      extension.insert(extension.begin(), wchar_t(std::towlower(wint_t(c))));
      // The first character was reached without a dot, so a bare "png" has no ending, whereas
      // ".png" leaves the loop at the dot and gives "png".
      if (i == 1)
         return LightweightString<wchar_t>();
   }
   return LightweightString<wchar_t>(extension.c_str());
}

} // namespace

Cache* Cache::instance()
{
   static Cache* const cache = [] {
      Journal::record("ZbImage::Cache::instance");
      return new Cache;
   }();
   return cache;
}

void Cache::flush()
{
   Journal::record("ZbImage::Cache::flush");
}

void Cache::evict(const LightweightString<wchar_t>& path)
{
   Journal::record("ZbImage::Cache::evict", {toUTF8(path).c_str()});
}

std::vector<LightweightString<wchar_t>> Loader::getSupportedImageExtensions()
{
   Journal::record("ZbImage::Loader::getSupportedImageExtensions");
   // The OS layer's image manager reads PNG files only.
   return {LightweightString<wchar_t>(L"png")};
}

} // namespace ZbImage

namespace ZbImage {

bool Loader::canLoadImage(const LightweightString<wchar_t>& path)
{
   const LightweightString<wchar_t> extension = lowerExtension(path);
   // Returns before getSupportedImageExtensions is called, so a path without an ending adds no
   // journal record.
   if (extension.empty())
      return false;
   for (const LightweightString<wchar_t>& known : getSupportedImageExtensions())
      if (known == extension)
         return true;
   return false;
}

Zb::Image::Surface Loader::loadSurface(const LightweightString<wchar_t>& path, uint32_t)
{
   Zb::Image::Surface surface;
   const Zb::Ptr<iHostImage> image = OS()->imageManager()->loadImage(path);
   const Zb::Ptr<iPixelGuard> pixels = image ? image->lock() : Zb::Ptr<iPixelGuard>();
   if (!pixels)
      return surface;
   const XY<int> size = pixels->getSize();
   const int stride = pixels->getStride();
   // A row needs four bytes per pixel, so a width of 100 needs a stride of at least 400; a smaller
   // or negative one would make the copy below read wrong memory.
   if (size.x <= 0 || size.y <= 0 || stride < size.x * 4)
      return surface;
   if (!surface.init(uint32_t(size.x), uint32_t(size.y), Zb::Image::kFormatBGRA, true, 8, 32, uint32_t(size.x) * 4))
      return surface;
   char* out = static_cast<char*>(surface.getDataPtr()->getBuffer());
   const char* in = static_cast<const char*>(static_cast<const iPixelGuard&>(*pixels).getPixels());
   // Source rows may be padded while the surface's are not, so each is copied by itself. With
   // width 100 and stride 416, row 2 is read at byte 832 and written at 800.
   for (int row = 0; row < size.y; ++row)
      std::memcpy(out + std::size_t(row) * std::size_t(size.x) * 4, in + std::size_t(row) * std::size_t(stride),
                  std::size_t(size.x) * 4);
   return surface;
}

void Loader::registerImageLoader(const LightweightString<wchar_t>& name, iLoader* loader)
{
   Journal::record("ZbImage::Loader::registerImageLoader", {std::string(toUTF8(name).c_str())});
   std::lock_guard<std::mutex> hold(registryLock());
   registry()[std::wstring(name.c_str(), name.size())] = loader;
}

void Loader::deregisterImageLoader(const iLoader* loader)
{
   std::lock_guard<std::mutex> hold(registryLock());
   for (auto entry = registry().begin(); entry != registry().end();)
      entry = entry->second == loader ? registry().erase(entry) : std::next(entry);
}

iLoader* Loader::findImageLoader(const LightweightString<wchar_t>& name)
{
   std::lock_guard<std::mutex> hold(registryLock());
   const auto found = registry().find(std::wstring(name.c_str(), name.size()));
   // The lock ends here, so the caller must see to it that the loader outlives its use of the
   // pointer.
   return found == registry().end() ? nullptr : found->second;
}

} // namespace ZbImage
