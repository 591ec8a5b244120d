/*
 * Checks that an added language is listed after English, serves its own texts while in use and is
 * remembered in a preference. The test adds two English texts and a language that translates one
 * of them, switches to it and then back. The choice is global, so ending on the default language
 * matters to whatever runs next.
 */
#include "outside/utility/Localisation.h"

#include "misc/ResourceStrings.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zb::Localisation;

namespace {

const Language kTestish{L"Testish", "tt"};
const ResourceStringEntry kTestishTexts[] = {{900001, L"Tset"}};

std::string text(ResId id)
{
   const LightweightString<wchar_t> wide = resourceStrW(id);
   // Narrows each wide character to one char, which is enough for the ASCII texts used here.
   return std::string(wide.c_str(), wide.c_str() + wide.size());
}

} // namespace

TEST(Localisation, AnAddedLanguageIsOfferedAndItsTextsServeWhileItIsInUse)
{
   addResourceString(900001, L"Test");
   addResourceString(900002, L"Only English");
   addLanguage(kTestish, kTestishTexts, 1);
   addLanguage(getDefaultLanguage(), kTestishTexts, 1);

   const std::vector<Language> languages = getSupportedLanguages();
   ASSERT_EQ(languages.size(), 2u) << "English, then the added language; English cannot be added again";
   EXPECT_EQ(languages[0], getDefaultLanguage());
   EXPECT_EQ(languages[1], kTestish);

   Journal::clear();
   useLanguage(kTestish);
   EXPECT_EQ(getCurrentLanguage(), kTestish);
   EXPECT_EQ(text(900001), "Tset");
   EXPECT_EQ(text(900002), "Only English") << "a text the language lacks is the table's";
   EXPECT_EQ(std::string(prefs().getPreference("UI : Language", "").c_str()), "tt") << "kept in a preference";
   EXPECT_EQ(Journal::entries().size(), 1u);

   useLanguage(getDefaultLanguage());
   EXPECT_EQ(text(900001), "Test");
   EXPECT_EQ(std::string(prefs().getPreference("UI : Language", "").c_str()), "en");
}
