/*
 * Checks how a name and value pair is split from text and joined again, singly and as a list.
 */
#include "outside/utility/AttribValuePair.h"

#include <gtest/gtest.h>

using Zb::AttribValuePair;

TEST(AttribValuePair, SplitsTextAtTheFirstSeparator)
{
   // Only the first = splits: id=7=8 gives the name id and the value 7=8.
   const AttribValuePair pair(LightweightString<char>("id=7=8"), '=');
   EXPECT_STREQ(pair.getName().c_str(), "id");
   EXPECT_STREQ(pair.getValue().c_str(), "7=8");

   // Without a separator the whole text becomes the name.
   const AttribValuePair noValue(LightweightString<char>("flag"), '=');
   EXPECT_STREQ(noValue.getName().c_str(), "flag");
   EXPECT_TRUE(noValue.getValue().empty());

   EXPECT_TRUE(AttribValuePair(LightweightString<wchar_t>(L"caf\u00e9"), LightweightString<wchar_t>(L"1"), ':').asWString() ==
               L"caf\u00e9:1");
}

TEST(AttribValuePair, ListsRoundTripThroughText)
{
   const LightweightVector<AttribValuePair> pairs = AttribValuePair::vecFromString("id=1|capture=2||asset=3|", '=', '|');
   ASSERT_EQ(pairs.size(), 3u) << "empty pieces are skipped";
   EXPECT_STREQ(AttribValuePair::getValue("capture", pairs).c_str(), "2");
   EXPECT_TRUE(AttribValuePair::getValue("md", pairs).empty());
   // Joining does not restore the skipped pieces: the doubled and the trailing | are gone.
   EXPECT_TRUE(AttribValuePair::asWString(pairs, '=', '|') == L"id=1|capture=2|asset=3");
   EXPECT_TRUE(AttribValuePair::vecFromString("", '=', '|').empty());
}
