/*
 * Checks that joining two parts of an address puts exactly one slash between them, in wide and
 * narrow strings, and adds none where a part is empty.
 */
#include "outside/utility/URIBuilder.h"

#include "OS/LightweightString.h"

#include <gtest/gtest.h>

TEST(URIBuilder, JoinsWithExactlyOneSeparator)
{
   struct Case
   {
      const wchar_t* first;
      const wchar_t* second;
      const wchar_t* joined;
   };
   const Case cases[] = {
      {L"api/v2", L"clips", L"api/v2/clips"},   {L"api/v2/", L"clips", L"api/v2/clips"},
      {L"api/v2", L"/clips", L"api/v2/clips"},  {L"api/v2/", L"/clips", L"api/v2/clips"},
      {L"http://", L"host", L"http://host"},    {L"", L"clips", L"clips"},
      {L"api", L"", L"api"},                    {L"", L"", L""},
   };
   for (const Case& c : cases) {
      const LightweightString<wchar_t> joined = URIBuilder::join(c.first, c.second);
      EXPECT_TRUE(joined == c.joined) << "'" << c.first << "' + '" << c.second << "'";
   }
   EXPECT_STREQ(URIBuilder::join(LightweightString<char>("a/"), LightweightString<char>("/b")).c_str(), "a/b");
}
