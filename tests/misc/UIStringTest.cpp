/*
 * Checks how a string made from literal text or a resource id turns into text: when the resource
 * is looked up, what the flags append, and that comparison works on the resulting text.
 */
#include "misc/UIString.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>

using ZbTest::wstring;

TEST(UIString, LiteralTextReadsAsItIs)
{
   EXPECT_EQ(wstring(UIString(L"Export").getString()), L"Export");
   EXPECT_EQ(UIString(L"Export").getResId(), kNoResId);
   EXPECT_TRUE(UIString().getString().empty());
}

TEST(UIString, NoResourceAndNoTextReadsEmptyWithoutALookUp)
{
   // An id never added would read as its placeholder if it were looked up.
   const UIString none(kNoResId);
   EXPECT_TRUE(none.getString().empty());
}

TEST(UIString, AResourceIsReadOnceAndKept)
{
   addResourceString(31001, L"Open");
   const UIString text(31001);
   EXPECT_EQ(wstring(text.getString()), L"Open");
   // The same id now has another text: the string already read keeps its own, while one made
   // afterwards sees the new one.
   addResourceString(31001, L"Changed");
   EXPECT_EQ(wstring(text.getString()), L"Open") << "resolved on first read only";
   EXPECT_EQ(wstring(UIString(31001).getString()), L"Changed");
}

TEST(UIString, FlagBitZeroAppendsTwoDots)
{
   addResourceString(31002, L"Save as");
   EXPECT_EQ(wstring(UIString(31002, 0, UIString::kAppendDots).getString()), L"Save as..");
   // The value 2 leaves bit zero clear, so nothing is appended.
   EXPECT_EQ(wstring(UIString(31002, 0, 2).getString()), L"Save as");
}

TEST(UIString, ComparesByResolvedTextWhateverTheIds)
{
   addResourceString(31003, L"Bin");
   addResourceString(31004, L"Bin");
   EXPECT_EQ(UIString(31003), UIString(31004));
   EXPECT_EQ(UIString(31003), UIString(L"Bin"));
   EXPECT_NE(UIString(31003), UIString(L"bin"));
   EXPECT_LT(UIString(L""), UIString(L"A"));
   EXPECT_LT(UIString(L"A"), UIString(31003));
   // Equal texts are not less than each other, which keeps the order consistent with the equality
   // above.
   EXPECT_FALSE(UIString(31003) < UIString(31004));
}
