/*
 * Runs splitIf() and join() over tables of texts. As the rows show, flags 1 removes the
 * separators, 4 leaves each at the end of its piece, and 2 removes them too but passes over those
 * inside double quotes. The helpers convert to and from standard types so that rows can be plain
 * literals.
 */
#include "Zb/StringSplit.h"

#include "OS/LightweightString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using WVec = Zb::StringToVec<WString>::VecT;

std::vector<std::wstring> pieces(const WVec& vec)
{
   std::vector<std::wstring> out;
   // Uses the stored size instead of stopping at a null character, so a wrong length shows as a
   // difference.
   for (const WString& s : vec)
      out.emplace_back(s.c_str(), s.size());
   return out;
}

WVec vecOf(const std::vector<const wchar_t*>& texts)
{
   WVec vec;
   for (const wchar_t* text : texts)
      vec.push_back(WString(text));
   return vec;
}

} // namespace

TEST(StringSplit, SplitsAsTheTableSays)
{
   // An empty piece in the middle is kept, but those at the ends are dropped, unless nothing else
   // is left: "," and "" both give one empty piece. An escaped quote does not close a quoted
   // stretch. When the quote is itself the separator, it splits even with flags 2.
   const struct
   {
      const wchar_t* text;
      wchar_t separator;
      int flags;
      std::vector<std::wstring> expected;
   } cases[] = {
      {L"a,b", L',', 1, {L"a", L"b"}},
      {L"a,,b", L',', 1, {L"a", L"", L"b"}},
      {L",a", L',', 1, {L"a"}},
      {L"a,", L',', 1, {L"a"}},
      {L",", L',', 1, {L""}},
      {L",", L',', 4, {L","}},
      {L",,", L',', 1, {L""}},
      {L"", L',', 1, {L""}},
      {L"abc", L',', 1, {L"abc"}},
      {L"a,b", L',', 4, {L"a,", L"b"}},
      {L"a,b,", L',', 4, {L"a,", L"b,"}},
      {L"x,\"y,z\"", L',', 2, {L"x", L"\"y,z\""}},
      {L"x,\"y,z\"", L',', 1, {L"x", L"\"y", L"z\""}},
      {L"x,\"y\\\",z\",w", L',', 2, {L"x", L"\"y\\\",z\"", L"w"}},
      {L"a\"b\"c", L'"', 2, {L"a", L"b", L"c"}},
      {L"x,\"y,z\"", L',', 6, {L"x,", L"\"y,z\""}},
      {L"a,b", L',', 0x101, {L"a", L"b"}},
   };
   for (const auto& c : cases) {
      WVec out;
      const uint32_t count = Zb::splitIf(WString(c.text), Zb::IsMatchingChar<wchar_t>(c.separator), out, c.flags);
      EXPECT_EQ(pieces(out), c.expected) << c.text << " flags " << c.flags;
      EXPECT_EQ(count, out.size());
   }
}

TEST(StringSplit, AppendsToWhatTheOutputHoldsAndCountsIt)
{
   WVec out = vecOf({L"kept"});
   // The result is the size of the output, one element kept plus two added, not the number of
   // pieces found.
   EXPECT_EQ(Zb::splitIf(WString(L"a|b"), Zb::IsMatchingChar<wchar_t>(L'|'), out, 1), 3u);
   EXPECT_EQ(pieces(out), (std::vector<std::wstring>{L"kept", L"a", L"b"}));
}

TEST(StringSplit, AWholeTextPieceSharesTheBlock)
{
   const WString text(L"no separator");
   WVec out;
   Zb::splitIf(text, Zb::IsMatchingChar<wchar_t>(L','), out, 1);
   ASSERT_EQ(out.size(), 1u);
   // Equal pointers show that a text without a separator is shared, not copied.
   EXPECT_EQ(out[0].impl(), text.impl());
}

TEST(StringSplit, SplitsNarrowText)
{
   Zb::StringToVec<LightweightString<char>>::VecT out;
   Zb::splitIf(LightweightString<char>("k=v=w"), Zb::IsMatchingChar<char>('='), out, 1);
   ASSERT_EQ(out.size(), 3u);
   EXPECT_STREQ(out[2].c_str(), "w");
}

TEST(StringSplit, JoinPutsSeparatorsOnlyBehindText)
{
   // A separator is added only once the result has text: "", "", "a" stays "a", while "a", "", "b"
   // gains one before each later element. A null separator adds nothing.
   const struct
   {
      std::vector<const wchar_t*> elements;
      wchar_t separator;
      const wchar_t* expected;
   } cases[] = {
      {{L"a", L"b", L"c"}, L',', L"a,b,c"},
      {{L"", L"", L"a"}, L',', L"a"},
      {{L"a", L"", L"b"}, L',', L"a,,b"},
      {{L"a", L""}, L',', L"a,"},
      {{L"a", L"b"}, L'\0', L"ab"},
      {{}, L',', L""},
   };
   for (const auto& c : cases)
      EXPECT_STREQ(Zb::join(vecOf(c.elements), c.separator).c_str(), c.expected);
}

TEST(StringSplit, JoinUndoesASplitWithoutEmptyEnds)
{
   const WString text(L"one|two||three");
   WVec out;
   Zb::splitIf(text, Zb::IsMatchingChar<wchar_t>(L'|'), out, 1);
   EXPECT_EQ(Zb::join(out, L'|'), text);
}
