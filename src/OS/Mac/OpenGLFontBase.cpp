#include "OS/Mac/OpenGLFontBase.h"

#include "OS/iMediaServices.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iCriticalSection.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include <functional>
#include <iterator>

bool OpenGLFontBase::TextDescCompare::operator()(const TextDescription& a, const TextDescription& b) const
{
   const iFont* fa = a.font.get();
   const iFont* fb = b.font.get();
   if (fa != fb)
      return std::less<const iFont*>()(fa, fb);
   return LightweightString<wchar_t>::compare(a.text.c_str(), b.text.c_str()) < 0;
}

OpenGLFontBase::ImageCache& OpenGLFontBase::imageCache()
{
   // Never destroyed: its images give their textures back to the texture cache, which may
   // already be gone while static objects are torn down.
   static ImageCache* cache = new ImageCache();
   return *cache;
}

OpenGLFontBase::OpenGLFontBase(const Zb::Ptr<iFont>& hostFont)
   : hostFont_(hostFont)
{
}

OpenGLFontBase::~OpenGLFontBase()
{
   // Only code that made the OpenGL utilities can have cached anything, so without them the
   // cache is empty and there is no lock to take.
   if (OpenGLUtils::isInitialised()) {
      CriticalSectionLock guard(OpenGLUtils::instance()->getLock());
      const iFont* host = hostFont_.get();
      std::erase_if(imageCache(), [host](const auto& entry) { return entry.first.font.get() == host; });
   }
   hostFont_ = nullptr;
}

uint64_t OpenGLFontBase::getMetrics() const
{
   return hostFont_->getMetrics();
}

uint32_t OpenGLFontBase::getStyle() const
{
   return hostFont_->getStyle();
}

XY<int> OpenGLFontBase::measure(const LightweightString<wchar_t>& text, short n) const
{
   return hostFont_->measure(text, n);
}

void OpenGLFontBase::measure(const LightweightString<wchar_t>& text, std::vector<int>& edges) const
{
   hostFont_->measure(text, edges);
}

uint64_t OpenGLFontBase::locateCharacter(const LightweightString<wchar_t>& text, eCharSeekMethod how,
                                         unsigned index) const
{
   return hostFont_->locateCharacter(text, how, index);
}

uint64_t OpenGLFontBase::getCharacterUnderPixel(const LightweightString<wchar_t>& text, unsigned x) const
{
   return hostFont_->getCharacterUnderPixel(text, x);
}

Zb::Ptr<iGPUImage> OpenGLFontBase::renderText(const TextDescription& description) const
{
   // Renderers already hold the GL lock; taking it again keeps the cache guarded for any caller.
   CriticalSectionLock guard(OpenGLUtils::instance()->getLock());

   // The mask is typeset white with its baseline at the top of the image; the renderer
   // colours and places it.
   TextDescription key(description);
   key.colour = NormalisedRGB(1.0f, 1.0f, 1.0f, 1.0f);
   key.position = XY<int>(0, Metrics::unpack(hostFont_->getMetrics()).ascent);
   key.font = hostFont_;

   const ImageCache& cache = imageCache();
   const auto found = cache.find(key);
   if (found != cache.end())
      return found->second.image;

   Zb::Ptr<iHostImage> hostImage = renderHostText(key);
   if (!hostImage)
      return Zb::Ptr<iGPUImage>();
   return copyToGPU(key, hostImage);
}

Zb::Ptr<iGPUImage> OpenGLFontBase::copyToGPU(const TextDescription& key, Zb::Ptr<iHostImage> hostImage)
{
   CriticalSectionLock guard(OpenGLUtils::instance()->getLock());

   const Zb::Ptr<iGPUImage> image = OS()->mediaServices()->copyToGPU(hostImage, iGPUImage::eRGBA8);
   ImageCache& cache = imageCache();
   cache.emplace(key, CachedGPUImage{image, OS()->utils()->timeNow()});

   if (cache.size() > kMaxCachedImages) {
      // The oldest made goes, however often it was used since; of equal times the first in
      // key order.
      auto oldest = cache.begin();
      for (auto it = std::next(cache.begin()); it != cache.end(); ++it) {
         if (it->second.created < oldest->second.created)
            oldest = it;
      }
      cache.erase(oldest);
   }
   return image;
}

void OpenGLFontBase::shutdown()
{
   if (!OpenGLUtils::isInitialised())
      return;
   CriticalSectionLock guard(OpenGLUtils::instance()->getLock());
   imageCache().clear();
}

size_t OpenGLFontBase::cachedImageCount()
{
   if (!OpenGLUtils::isInitialised())
      return 0;
   CriticalSectionLock guard(OpenGLUtils::instance()->getLock());
   return imageCache().size();
}

bool OpenGLFontBase::isCached(const iFont* hostFont, const LightweightString<wchar_t>& text)
{
   if (!OpenGLUtils::isInitialised())
      return false;
   CriticalSectionLock guard(OpenGLUtils::instance()->getLock());
   for (const auto& entry : imageCache()) {
      if (entry.first.font.get() == hostFont && entry.first.text == text)
         return true;
   }
   return false;
}
