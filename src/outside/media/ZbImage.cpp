#include "outside/media/ZbImage.h"

#include "outside/utility/Journal.h"

namespace ZbImage {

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

std::vector<LightweightString<wchar_t>> Loader::getSupportedImageExtensions()
{
   Journal::record("ZbImage::Loader::getSupportedImageExtensions");
   // The OS layer's image manager reads PNG files only.
   return {LightweightString<wchar_t>(L"png")};
}

} // namespace ZbImage
