/*
 * Answers font queries through fontconfig: which families are installed, and which font file and
 * face index fit a family, traits and weight best. Both public queries hold fcMutex and call
 * initFontconfig before they touch the library; the helpers take no lock and rely on that. A
 * lookup ends as a path and an index, and the font is made from these after the lock is released.
 */
#include "platform/AppKit/NSFontManager.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <strings.h>

namespace {

std::mutex& fcMutex()
{
   static std::mutex m;
   return m;
}

// Loads fontconfig's configuration once, and frees it when the process ends: the parse keeps
// memory that nothing but FcFini gives back.
bool initFontconfig()
{
   // The lambda runs once and its result is kept, so a failed FcInit is not tried again and later
   // queries keep failing.
   static const bool ready = [] {
      if (!FcInit())
         return false;
      std::atexit([] { FcFini(); });
      return true;
   }();
   return ready;
}

// Families every installation of the platform has, with the generic family whose installed
// face stands in for them when fontconfig knows no closer one.
struct StandardFamily
{
   const char* name;
   const char* generic;
};

constexpr StandardFamily kStandardFamilies[] = {
   {"Helvetica", "sans-serif"},    {"Helvetica Neue", "sans-serif"}, {"Lucida Grande", "sans-serif"},
   {"Tahoma", "sans-serif"},       {"Geneva", "sans-serif"},         {"Arial", "sans-serif"},
   {"Verdana", "sans-serif"},      {"Times", "serif"},               {"Times New Roman", "serif"},
   {"Georgia", "serif"},           {"Menlo", "monospace"},           {"Monaco", "monospace"},
   {"Courier", "monospace"},       {"Courier New", "monospace"},     {"Lucida Console", "monospace"},
};

// Ignores letter case, so "tahoma" finds "Tahoma". Null means the family is not a standard one,
// and fontWithFamily then insists that it be installed.
const StandardFamily* standardFamily(const char* family)
{
   for (const auto& f : kStandardFamilies)
      if (::strcasecmp(f.name, family) == 0)
         return &f;
   return nullptr;
}

// Call with fcMutex held and fontconfig ready. The empty pattern matches every font.
std::vector<std::string> listFamilies()
{
   std::vector<std::string> out;
   FcPattern* pattern = FcPatternCreate();
   FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
   FcFontSet* set = FcFontList(nullptr, pattern, objects);
   if (set) {
      for (int i = 0; i < set->nfont; ++i) {
         FcChar8* name = nullptr;
         // The name points into the font set, so it is copied before the set is destroyed. Only
         // the first family name of a face is read.
         if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch && name)
            out.emplace_back(reinterpret_cast<const char*>(name));
      }
      FcFontSetDestroy(set);
   }
   FcObjectSetDestroy(objects);
   FcPatternDestroy(pattern);
   // std::unique drops only neighbouring repeats, so the sort has to come first. A family with
   // regular and bold faces can turn up more than once.
   std::sort(out.begin(), out.end());
   out.erase(std::unique(out.begin(), out.end()), out.end());
   return out;
}

} // namespace

NSFontManager* NSFontManager::sharedFontManager()
{
   static NSFontManager manager;
   return &manager;
}

std::vector<std::string> NSFontManager::availableFontFamilies() const
{
   std::lock_guard<std::mutex> g(fcMutex());
   if (!initFontconfig())
      return {};
   return listFamilies();
}

CTFontRef NSFontManager::fontWithFamily(const char* family, NSFontTraitMask traits, int weight, CGFloat size) const
{
   if (!family || !*family || size <= 0)
      return nullptr;
   std::string path;
   int index = 0;
   {
      std::lock_guard<std::mutex> g(fcMutex());
      if (!initFontconfig())
         return nullptr;
      const StandardFamily* standard = standardFamily(family);
      // FcFontMatch settles for the nearest face it has, so an unknown family must be refused here
      // or it would come back as some unrelated font.
      if (!standard) {
         const auto installed = listFamilies();
         if (std::none_of(installed.begin(), installed.end(),
                          [&](const std::string& f) { return ::strcasecmp(f.c_str(), family) == 0; }))
            return nullptr;
      }

      FcPattern* pattern = FcPatternCreate();
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
      // A second family value ranks after the first: for "Tahoma" the pattern asks for Tahoma,
      // then sans-serif.
      if (standard)
         FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(standard->generic));
      // The platform's weights run 0-15 with 5 regular and 9 bold.
      int fcWeight = weight >= 9 ? FC_WEIGHT_BOLD : weight <= 3 ? FC_WEIGHT_LIGHT : FC_WEIGHT_REGULAR;
      // Weights 0-3 give light, 4-8 regular and 9 up bold; with the bold trait, weight 5 gives
      // bold too.
      if (traits & NSBoldFontMask)
         fcWeight = FC_WEIGHT_BOLD;
      FcPatternAddInteger(pattern, FC_WEIGHT, fcWeight);
      FcPatternAddInteger(pattern, FC_SLANT, (traits & NSItalicFontMask) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
      FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
      // FcFontMatch expects a pattern that has been through both substitutions, the
      // configuration's rules first and then the defaults for whatever is still unset.
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      FcPattern* match = FcFontMatch(nullptr, pattern, &result);
      FcPatternDestroy(pattern);
      if (!match)
         return nullptr;
      // The file name belongs to the match, so it is copied into path before the match is
      // destroyed.
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
         path = reinterpret_cast<const char*>(file);
      // The index picks a face within a collection file; 0 is the first.
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
         index = 0;
      FcPatternDestroy(match);
   }
   return path.empty() ? nullptr : CTFontCreateWithFontFile(path.c_str(), index, size);
}
