#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/iCriticalSection.h"
#include "OS/iFont.h"
#include "platform/CoreFoundation/CFDictionary.h"
#include "platform/CoreText/CTFont.h"
#include "platform/CoreText/CTLine.h"

#include <map>

// A font over the platform's text layout. Typeset lines are cached per text; the cache is
// emptied wholesale when a miss finds it full.
class Font : public iFont
{
public:
   // size in pixels; style bit 0 bold, bit 1 italic; extra is not used.
   Font(const LightweightString<wchar_t>& family, unsigned size, unsigned style, unsigned extra);
   ~Font() override;
   Font(const Font&) = delete;
   Font& operator=(const Font&) = delete;

   uint64_t getMetrics() const override;
   uint32_t getStyle() const override;
   XY<int> measure(const LightweightString<wchar_t>& text, short n) const override;
   void measure(const LightweightString<wchar_t>& text, std::vector<int>& edges) const override;
   uint64_t locateCharacter(const LightweightString<wchar_t>& text, eCharSeekMethod how,
                            unsigned index) const override;
   uint64_t getCharacterUnderPixel(const LightweightString<wchar_t>& text, unsigned x) const override;

   // The typeset line of the text, or an empty holder when the text cannot be typeset. The
   // holder keeps the line alive after the cache lets it go.
   CTLineHolder getLine(const LightweightString<wchar_t>& text) const;
   void clearLineCache() const;

   // The platform font, for drawing; it belongs to this font.
   CTFontRef ctFont() const { return ctFont_; }
   // Lines held by the cache now.
   size_t cachedLineCount() const;

   // The cache is emptied when a miss finds more lines than this in it.
   static constexpr size_t kMaxCachedLines = 50;

private:
   uint32_t style_;
   CTFontRef ctFont_ = nullptr;
   int16_t capHeight_ = 0;
   int16_t descent_ = 0;
   int16_t lineHeight_ = 0;
   int16_t ascent_ = 0;
   CFMutableDictionaryRef attributes_ = nullptr;
   mutable std::map<LightweightString<wchar_t>, CTLineHolder> lineCache_;
   Zb::Ptr<iCriticalSection> lock_;
};
