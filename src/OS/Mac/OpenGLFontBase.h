#pragma once

#include "OS/GraphicPrimitives.h"
#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/iFont.h"
#include "OS/iGPUImage.h"
#include "OS/iHostImage.h"

#include <cstddef>
#include <map>

// A font for OpenGL surfaces. OpenGL cannot lay out glyphs, so each distinct line of text is
// typeset once by the host font into a host image (white glyphs on opaque black), uploaded,
// and kept in one small process-wide cache of text images. Measuring and caret placement
// are the host font's own, so text measures the same on both kinds of surface.
//
// Threads: the text-image cache has no lock of its own; it is used only under the GL lock.
// renderText and copyToGPU run inside an OpenGL renderer, which holds that lock, and take it
// themselves as well; destroying a font and shutdown take it before they touch the cache,
// so a font may be released on any thread while others draw text.
class OpenGLFontBase : public iFont
{
public:
   // A cached text image and when it was made (utilities' timeNow, milliseconds).
   struct CachedGPUImage
   {
      Zb::Ptr<iGPUImage> image;
      double created = 0.0;
   };

   // Cache order: by font object address, then by text. No other field of a description
   // takes part: the same font and text are the same image whatever the colour or position.
   struct TextDescCompare
   {
      bool operator()(const TextDescription& a, const TextDescription& b) const;
   };

   // At most this many text images stay cached after an insertion.
   static constexpr size_t kMaxCachedImages = 25;

   explicit OpenGLFontBase(const Zb::Ptr<iFont>& hostFont);
   ~OpenGLFontBase() override;
   OpenGLFontBase(const OpenGLFontBase&) = delete;
   OpenGLFontBase& operator=(const OpenGLFontBase&) = delete;

   // iFont: the host font's answers, unchanged.
   uint64_t getMetrics() const override;
   uint32_t getStyle() const override;
   XY<int> measure(const LightweightString<wchar_t>& text, short n) const override;
   void measure(const LightweightString<wchar_t>& text, std::vector<int>& edges) const override;
   uint64_t locateCharacter(const LightweightString<wchar_t>& text, eCharSeekMethod how,
                            unsigned index) const override;
   uint64_t getCharacterUnderPixel(const LightweightString<wchar_t>& text, unsigned x) const override;

   // Draws the key's text into a new host image: white on opaque black, the baseline at the
   // key's position. Null when nothing could be drawn.
   virtual Zb::Ptr<iHostImage> renderHostText(const TextDescription& key) const = 0;

   // The GPU image of the description's text, from the cache or typeset and uploaded now;
   // null when nothing could be drawn.
   Zb::Ptr<iGPUImage> renderText(const TextDescription& description) const;
   // Uploads a text image and caches it under key; when the key is cached already the
   // cached entry stays and the new image is only returned.
   static Zb::Ptr<iGPUImage> copyToGPU(const TextDescription& key, Zb::Ptr<iHostImage> hostImage);

   // Empties the text-image cache (at the OpenGL shut-down).
   static void shutdown();

   const Zb::Ptr<iFont>& getHostFont() const { return hostFont_; }

   // Diagnostics: entries cached now, and whether one is cached for this font object and text.
   static size_t cachedImageCount();
   static bool isCached(const iFont* hostFont, const LightweightString<wchar_t>& text);

private:
   using ImageCache = std::map<TextDescription, CachedGPUImage, TextDescCompare>;
   static ImageCache& imageCache();

   Zb::Ptr<iFont> hostFont_;
};
