#pragma once

#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/NSGeometry.h"

#include <string>
#include <vector>

// The platform's font manager over fontconfig: lists the installed families and finds a
// face of a family by traits, weight and point size.
using NSFontTraitMask = unsigned long;
constexpr NSFontTraitMask NSItalicFontMask = 0x00000001;
constexpr NSFontTraitMask NSBoldFontMask = 0x00000002;

class NSFontManager
{
public:
   static NSFontManager* sharedFontManager();

   // Family names of every installed face, UTF-8, sorted and without repeats.
   std::vector<std::string> availableFontFamilies() const;

   // A new font (the caller releases it), or null when the family is unknown. Known are the
   // installed families and the platform's standard families (Helvetica, Tahoma, Menlo,
   // Courier and the like), which map to the closest installed face. Weight 5 is regular
   // on the platform's 0-15 scale; the bold trait wins over the weight.
   CTFontRef fontWithFamily(const char* family, NSFontTraitMask traits, int weight, CGFloat size) const;

private:
   NSFontManager() = default;
};
