/*
 * Checks a reference-counted string in its wide and narrow forms. Copies share one block, and a
 * write to a shared string must first give the writer a block of its own. The tests watch this
 * through impl(), useCount() and capacity() beside the text itself, and so tell changes made in
 * place from those that build a new block. They also pin down the edge rules: null and zero-length
 * text, positions past the end, counts larger than the text, zeros inside a string, and sources
 * that lie in the very string being changed.
 */
#include "OS/LightweightString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using AString = LightweightString<char>;
// Taken from WString but passed to AString's methods as well.
constexpr uint32_t npos = WString::npos;

// The characters of a string, embedded zeros included.
std::wstring chars(const WString& s)
{
   // The length comes from size(), not from the terminator. The strings' own == stops at the first
   // 0, so comparing through chars() is what makes a wrong length or a lost zero visible.
   return std::wstring(s.c_str(), s.size());
}

std::string chars(const AString& s)
{
   return std::string(s.c_str(), s.size());
}

} // namespace

TEST(LightweightString, NullAndEmptyTextMakeTheSameEmptyString)
{
   // Null with a count of 3, and a real character with a count of 0, belong here too: neither may
   // create a block. c_str() must still give terminated text although there is no block to point
   // into.
   for (const WString& s : {WString(), WString(nullptr), WString(L""), WString(nullptr, 3), WString(L"", 0), WString(0, L'x')}) {
      EXPECT_TRUE(s.empty());
      EXPECT_EQ(s.impl(), nullptr) << "the empty string owns no block";
      EXPECT_EQ(s.capacity(), 0u);
      EXPECT_STREQ(s.c_str(), L"");
      EXPECT_EQ(s, WString(L""));
   }
   AString assigned("abc");
   // Assigning null has to release the block of "abc", not merely set its length to 0.
   assigned = static_cast<const char*>(nullptr);
   EXPECT_EQ(assigned.impl(), nullptr);
}

TEST(LightweightString, AnEmptyStringIsAnEmptyRange)
{
   const WString wide;
   const AString narrow;
   EXPECT_EQ(wide.begin(), wide.end()) << "a loop over an empty string reads nothing";
   EXPECT_EQ(narrow.begin(), narrow.end());
   // This compares two addresses, not characters, so both strings must point to one common empty
   // text.
   EXPECT_EQ(wide.c_str(), WString(nullptr).c_str()) << "every empty string shows the same text";
}

TEST(LightweightString, CompareTreatsNullAsEmptyAndSortsItFirst)
{
   const struct
   {
      const wchar_t* a;
      const wchar_t* b;
      int sign;
   } cases[] = {
      {nullptr, nullptr, 0}, {nullptr, L"", 0},  {L"", nullptr, 0},  {nullptr, L"a", -1}, {L"", L"a", -1},
      {L"a", nullptr, 1},    {L"a", L"", 1},     {L"a", L"b", -1},   {L"b", L"a", 1},     {L"ab", L"ab", 0},
   };
   for (const auto& c : cases) {
      // The table fixes only the sign of a result, so the value is reduced to -1, 0 or 1: a result
      // of 5 gives 1 - 0 = 1.
      const int result = WString::compare(c.a, c.b);
      EXPECT_EQ((result > 0) - (result < 0), c.sign) << (c.a ? c.a : L"(null)") << " vs " << (c.b ? c.b : L"(null)");
      // The table has no upper-case letters, so ignoring case must give the same signs.
      const int iresult = WString::icompare(c.a, c.b);
      EXPECT_EQ((iresult > 0) - (iresult < 0), c.sign);
   }
   EXPECT_EQ(WString::icompare(L"ABC", L"abc"), 0);
   EXPECT_NE(WString::compare(L"ABC", L"abc"), 0);
   EXPECT_TRUE(WString() < WString(L"a"));
   EXPECT_FALSE(WString(L"a") < WString());
}

TEST(LightweightString, EqualityAgreesWithCompare)
{
   EXPECT_EQ(WString(L"abc"), WString(L"abc")) << "same text in different blocks";
   EXPECT_NE(WString(L"abc"), WString(L"abd"));
   EXPECT_NE(WString(L"abc"), WString(L"ab"));
   // The left side has length 2 and the right side length 1, yet they are equal, so == can't
   // decide by length alone.
   EXPECT_EQ(WString(L"a") + L'\0', WString(L"a")) << "the text ends at its first 0, as compare reads it";
   EXPECT_EQ(WString(L"a") + L'\0' + L'b', WString(L"a") + L'\0' + L'c') << "same length, equal up to the 0";
   EXPECT_EQ(AString("key"), "key");
}

TEST(LightweightString, CapacitiesFollowTheGrowthAndExactRules)
{
   // These results are the next power of two strictly above the argument, which is why 8 gives 16.
   // In the same way a text of length 3 gets capacity 4 and one of length 4 gets 8, so there is
   // room for the terminator.
   EXPECT_EQ(WString::growthCapacity(1), 2u);
   EXPECT_EQ(WString::growthCapacity(5), 8u);
   EXPECT_EQ(WString::growthCapacity(8), 16u);

   WString three(L"abc");
   EXPECT_EQ(three.capacity(), 4u);
   EXPECT_EQ(WString(L"abcd").capacity(), 8u);

   const auto* before = three.impl();
   // Four characters and the terminator need five places, one more than the block has.
   three.push_back(L'd');
   EXPECT_NE(three.impl(), before) << "3 + 1 is not below 4: a new block";
   EXPECT_EQ(three.capacity(), 8u);
   EXPECT_EQ(chars(three), L"abcd");

   // Ten characters plus the terminator make 11, with no rounding up to a power of two.
   three.reserve(10);
   EXPECT_EQ(three.capacity(), 11u) << "reserve makes an exact block";
   EXPECT_EQ(chars(three), L"abcd");
   three.reserve(5);
   EXPECT_EQ(three.capacity(), 11u) << "a smaller reserve keeps the block";

   WString created;
   // Sets the length at once and puts the terminator behind it at index 5. With false the capacity
   // is exact, 5 + 1.
   created.createImpl(5, false);
   EXPECT_EQ(created.capacity(), 6u);
   EXPECT_EQ(created.size(), 5u);
   EXPECT_EQ(created.c_str()[5], 0);
}

TEST(LightweightString, AppendingInPlaceKeepsTheBlock)
{
   WString s(L"ab");
   // Capacity becomes 21, and the four additions below end at length 10, so none of them needs
   // another block.
   s.reserve(20);
   const auto* block = s.impl();
   s.append(L"cde", 3);
   s.push_back(L'f');
   s += L"gh";
   // The count limits the source: "ij" is added and "kl" ignored.
   s.append(L"ijkl", 2);
   EXPECT_EQ(s.impl(), block);
   EXPECT_EQ(chars(s), L"abcdefghij");
   EXPECT_EQ(s.c_str()[s.size()], 0) << "terminator written";

   WString reserved;
   reserved.reserve(4);
   ASSERT_NE(reserved.impl(), nullptr) << "reserve on the empty string makes a block of length 0";
   EXPECT_TRUE(reserved.empty());
   EXPECT_EQ(reserved.capacity(), 5u);
   const auto* reservedBlock = reserved.impl();
   // Capacity 5 just holds four characters and their terminator, the limit for staying in place.
   reserved.append(L"wxyz", 4);
   EXPECT_EQ(reserved.impl(), reservedBlock);
   EXPECT_EQ(chars(reserved), L"wxyz");
}

TEST(LightweightString, WritingACopyLeavesTheOriginalUnchanged)
{
   // Each entry has to change or detach the copy. For substituteInPlace the old character must
   // therefore occur in "hello", because without a match the block stays shared.
   const std::vector<std::pair<const char*, std::function<void(WString&)>>> writes = {
      {"append", [](WString& s) { s.append(L"x", 1); }},
      {"push_back", [](WString& s) { s.push_back(L'x'); }},
      {"operator+=", [](WString& s) { s += L"x"; }},
      {"insert", [](WString& s) { s.insert(1, L"x", 1); }},
      {"replace", [](WString& s) { s.replace(1, 2, L"x", 1); }},
      {"erase", [](WString& s) { s.erase(1, 1); }},
      {"resize", [](WString& s) { s.resize(2); }},
      {"resizeFor", [](WString& s) { s.resizeFor(2); }},
      {"assign", [](WString& s) { s.assign(L"xy"); }},
      {"substituteInPlace", [](WString& s) { s.substituteInPlace(L'l', L'x'); }},
      {"substitute", [](WString& s) { s.substitute(L"el", 2, L"x", 1); }},
      {"unshare", [](WString& s) { s.unshare(); }},
   };
   for (const auto& [name, write] : writes) {
      WString original(L"hello");
      original.reserve(30); // room enough that only sharing forces a copy
      WString copy(original);
      // The count of 2 proves that both share one block before the write. Afterwards it must be
      // back at 1, so the copy has also given up its share of the old block.
      EXPECT_EQ(original.useCount(), 2) << name;
      write(copy);
      EXPECT_EQ(chars(original), L"hello") << name;
      EXPECT_NE(copy.impl(), original.impl()) << name;
      EXPECT_EQ(original.useCount(), 1) << name;
   }
}

TEST(LightweightString, PushBackOfZeroChangesNothingButPlusZeroAddsIt)
{
   WString s(L"ab");
   const auto* block = s.impl();
   // push_back takes 0 as nothing to add, while + below appends it as a real character and the
   // length goes from 2 to 3.
   s.push_back(L'\0');
   EXPECT_EQ(s.size(), 2u);
   EXPECT_EQ(s.impl(), block);

   const WString withZero = s + L'\0';
   EXPECT_EQ(withZero.size(), 3u);
   EXPECT_EQ(withZero[2], 0);
   EXPECT_EQ(chars(WString() + L'x'), L"x");
}

TEST(LightweightString, CountedTextIsReadAsStrncpyReadsIt)
{
   // As with strncpy, reading stops at the terminator and zeros fill up to the count: "ab" with 4
   // becomes a, b, 0, 0.
   const WString padded(L"ab", 4);
   EXPECT_EQ(padded.size(), 4u) << "the length stays the count";
   EXPECT_EQ(chars(padded), std::wstring(L"ab\0\0", 4));

   WString appended(L"x");
   // Of the three characters asked for, two come from the text and the third is 0, which makes
   // length 4.
   appended.append(L"yz", 3);
   EXPECT_EQ(chars(appended), std::wstring(L"xyz\0", 4));

   // npos is the exception to the padding: it stands for the text's own length.
   EXPECT_EQ(chars(WString(L"abc", npos)), L"abc") << "npos counts the whole text";
   WString all(L"a");
   all.append(L"bc", npos);
   EXPECT_EQ(chars(all), L"abc");

   EXPECT_EQ(chars(WString(3, L'z')), L"zzz");
   EXPECT_EQ(chars(AString(2, 'q')), "qq");
}

TEST(LightweightString, SubstrTakesTheRequestedRange)
{
   const WString s(L"abcdef");
   // A count that runs past the end is cut: position 4 with 10 gives the two characters left of
   // six. Positions at or past the length, here 6 and 9, give the empty string instead of an
   // error.
   const struct
   {
      uint32_t pos, n;
      const wchar_t* expected;
   } cases[] = {
      {2, npos, L"cdef"}, {6, 1, L""}, {4, 10, L"ef"}, {0, 3, L"abc"}, {1, 0, L""}, {9, npos, L""},
   };
   for (const auto& c : cases)
      EXPECT_EQ(chars(s.substr(c.pos, c.n)), c.expected) << c.pos << "," << c.n;
   EXPECT_TRUE(WString().substr(0, npos).empty());
   EXPECT_EQ(s.substr(1, 0).impl(), nullptr);
}

TEST(LightweightString, ReplaceInsertAndEraseStayInRange)
{
   // Each edit starts from a fresh "abc". Position 3, its length, is where the rules part: insert
   // appends there, while replace does nothing. A null source counts as length 0 whatever count
   // comes with it, so replacing two characters by null just removes them.
   const struct
   {
      const char* what;
      std::function<void(WString&)> edit;
      const wchar_t* expected;
   } cases[] = {
      {"replace to the end", [](WString& s) { s.replace(1, npos, L"X", 1); }, L"aX"},
      {"replace past the end is cut", [](WString& s) { s.replace(1, 9, L"XY", 2); }, L"aXY"},
      {"replace at the length", [](WString& s) { s.replace(3, 0, L"X", 1); }, L"abc"},
      {"replace a middle part", [](WString& s) { s.replace(1, 1, L"XYZ", 2); }, L"aXYc"},
      {"replace by nothing", [](WString& s) { s.replace(0, 2, nullptr, 5); }, L"c"},
      {"insert at the length appends", [](WString& s) { s.insert(3, L"X", 1); }, L"abcX"},
      {"insert past the length", [](WString& s) { s.insert(4, L"X", 1); }, L"abc"},
      {"insert a whole text", [](WString& s) { s.insert(1, L"XY", npos); }, L"aXYbc"},
      {"insert null", [](WString& s) { s.insert(1, nullptr, 1); }, L"abc"},
      {"erase a middle part", [](WString& s) { s.erase(1, 1); }, L"ac"},
      {"erase to the end", [](WString& s) { s.erase(1, npos); }, L"a"},
      {"erase a count reaching the end", [](WString& s) { s.erase(1, 2); }, L"a"},
      {"erase past the length", [](WString& s) { s.erase(5, 1); }, L"abc"},
      {"resize smaller", [](WString& s) { s.resize(2); }, L"ab"},
   };
   for (const auto& c : cases) {
      WString s(L"abc");
      c.edit(s);
      EXPECT_EQ(chars(s), c.expected) << c.what;
   }

   WString cleared(L"abc");
   cleared.replace(0, npos, L"", 0);
   EXPECT_EQ(cleared.impl(), nullptr) << "a result of length 0 releases the block";
   WString emptied(L"abc");
   // Follows the same rule as the replace above: no characters, no block.
   emptied.resize(0);
   EXPECT_EQ(emptied.impl(), nullptr);
   WString untouched;
   // Position 0 is the length of the empty string, so this matches the table's case of replacing
   // at the length.
   untouched.replace(0, 1, L"X", 1);
   EXPECT_TRUE(untouched.empty()) << "replace on the empty string does nothing";

   WString grown(L"abc");
   // Growing keeps the old characters. What the three new ones hold is left open, so only the
   // first three are compared.
   grown.resize(6);
   EXPECT_EQ(grown.size(), 6u);
   EXPECT_EQ(chars(grown.substr(0, 3)), L"abc");
}

TEST(LightweightString, OwnTextMayBeAssignedAppendedInsertedAndSubstituted)
{
   // Each source lies in the block that the operation replaces or grows.
   WString s(L"abcdef");
   // The source lies in the block that the assignment gives up, so it must be copied before that
   // block is released.
   s.assign(s.c_str() + 2);
   EXPECT_EQ(chars(s), L"cdef");

   s.assign(s.c_str() + 1, 2);
   EXPECT_EQ(chars(s), L"de");

   s.append(s.c_str(), s.size()); // 2 + 2 is not below capacity 4: grows
   EXPECT_EQ(chars(s), L"dede");

   s.reserve(40);
   // The first appended character lands on the terminator that ends the source, so the number to
   // copy, 3 for "ede", must be known before copying starts.
   s.append(s.c_str() + 1, npos); // in place
   EXPECT_EQ(chars(s), L"dedeede");

   // From index 5 the text has just "de", so four of the six characters are zeros and the length
   // becomes 7 + 6 = 13. Source and target overlap, so the padding must not pick up characters
   // written a moment before.
   s.append(s.c_str() + 5, 6); // asks beyond the text: the rest is zeros
   EXPECT_EQ(chars(s), std::wstring(L"dedeedede\0\0\0\0", 13));

   WString t(L"xyz");
   // The result is x, then the whole old text xyz, then the old tail yz.
   t.insert(1, t.c_str(), npos);
   EXPECT_EQ(chars(t), L"xxyzyz");
   t.insert(t.size(), t.c_str(), 2);
   EXPECT_EQ(chars(t), L"xxyzyzxx");
   // The three characters from index 2, yzy, take the place of the leading xx, and the tail yzyzxx
   // moves up by one. The source lies in that tail, so it has to be read as it was before the
   // move.
   t.replace(0, 2, t.c_str() + 2, 3);
   EXPECT_EQ(chars(t), L"yzyyzyzxx");

   WString u(L"abab");
   u.substitute(u.c_str(), 2, u.c_str() + 1, 2);
   EXPECT_EQ(chars(u), L"baba") << "pattern ab, replacement ba, both read before the text changed";
   WString v(L"ab");
   // Length 4 is not below capacity 4, so a new block is needed while the old one is still the
   // source.
   v += v.c_str();
   EXPECT_EQ(chars(v), L"abab");
   WString w(L"pq");
   // Both pieces come from the string that receives the result: pq with count 2, then p with count
   // 1.
   w.join(w.c_str(), 2, w.c_str(), 1);
   EXPECT_EQ(chars(w), L"pqp");
}

TEST(LightweightString, SubstituteResumesBehindEachReplacement)
{
   WString s(L"aaa");
   // The replacement contains the pattern. A search that began again at the replaced place would
   // find the new a each time and never end.
   s.substitute(L"a", 1, L"ab", 2);
   EXPECT_EQ(chars(s), L"ababab");

   WString removed(L"a.b.c");
   // With nothing put in, the search goes on where the pattern was removed, and the text shrinks
   // from 5 to 3 characters.
   removed.substitute(L".", 1, L"", 0);
   EXPECT_EQ(chars(removed), L"abc");

   WString counted(L"abcab");
   counted.substitute(L"abX", 2, L"-", 1);
   EXPECT_EQ(chars(counted), L"-c-") << "only the given pattern length is matched";

   WString unchanged(L"abc");
   const auto* block = unchanged.impl();
   // Three forms of an empty pattern: empty text, null with a count, and real text with count 0.
   // The block must stay the same too, not merely the text.
   unchanged.substitute(L"", 0, L"x", 1);
   unchanged.substitute(nullptr, 3, L"x", 1);
   unchanged.substitute(L"b", 0, L"x", 1);
   EXPECT_EQ(chars(unchanged), L"abc") << "an empty pattern changes nothing";
   EXPECT_EQ(unchanged.impl(), block);

   // On this const string substitute returns its result as a new string, and the last check
   // confirms that text itself is untouched.
   const WString text(L"one two one");
   EXPECT_EQ(chars(text.substitute(WString(L"one"), WString(L"1"))), L"1 two 1");
   EXPECT_EQ(chars(text.substitute(L"two", WString(L"2"))), L"one 2 one");
   EXPECT_EQ(chars(text.substitute(static_cast<const wchar_t*>(nullptr), WString(L"2"))), L"one two one");
   EXPECT_EQ(chars(text.substitute(WString(), WString(L"x"))), L"one two one");
   EXPECT_EQ(chars(text), L"one two one");
}

TEST(LightweightString, SubstituteInPlaceUnsharesOnlyOnAMatch)
{
   const WString original(L"a-b-c");
   WString copy(original);
   // The character has to be found before the block is copied; copying first would break the
   // sharing for nothing.
   copy.substituteInPlace(L'x', L'y');
   EXPECT_EQ(copy.impl(), original.impl()) << "no match, still shared";
   copy.substituteInPlace(L'-', L'+');
   EXPECT_EQ(chars(copy), L"a+b+c");
   EXPECT_EQ(chars(original), L"a-b-c");

   WString alone(L"a-b");
   const auto* block = alone.impl();
   alone.substituteInPlace(L'-', L'_');
   EXPECT_EQ(alone.impl(), block) << "an unshared block is written in place";
   EXPECT_EQ(chars(alone), L"a_b");
}

TEST(LightweightString, UnshareCopiesOnlyASharedBlock)
{
   WString a(L"abc");
   const auto* block = a.impl();
   a.unshare();
   EXPECT_EQ(a.impl(), block);
   WString b(a);
   // b moves to a new block and a keeps the old one, so both counts end at 1.
   b.unshare();
   EXPECT_NE(b.impl(), block);
   EXPECT_EQ(a.useCount(), 1);
   EXPECT_EQ(b.useCount(), 1);
   EXPECT_EQ(chars(b), L"abc");
}

TEST(LightweightString, FindAndFindLastOf)
{
   const WString s(L"abcabc");
   // Results are signed indexes, with -1 for no match. The second argument is the first index
   // tried: from 2 the match at 1 is passed over and the one at 4 is found.
   EXPECT_EQ(s.find(L"bc", 0), 1);
   EXPECT_EQ(s.find(L"bc", 2), 4);
   EXPECT_EQ(s.find(L"bd", 0), -1);
   EXPECT_EQ(s.find(L"a", 6), -1) << "from at the length";
   EXPECT_EQ(WString().find(L"", 0), -1);

   // The text is a set of characters, not a substring: x does not occur, so a decides. The search
   // runs downwards from the given index, so starting at 2 leads to the a at 0.
   EXPECT_EQ(s.find_last_of(L"xa", npos), 3);
   EXPECT_EQ(s.find_last_of(L"xa", 2), 0);
   EXPECT_EQ(s.find_last_of(L"c", 99), 5) << "beyond the length means the last character";
   EXPECT_EQ(s.find_last_of(L"xyz", npos), -1);
   EXPECT_EQ(WString().find_last_of(L"a", npos), -1);

   const AString narrow("key.sub.leaf");
   EXPECT_EQ(narrow.find("sub", 0), 4);
   EXPECT_EQ(narrow.find_last_of(".", npos), 7);
}

TEST(LightweightString, StartsWithAndEndsWith)
{
   const WString s(L"Hello");
   const struct
   {
      const wchar_t* text;
      bool caseSensitive;
      bool starts;
      bool ends;
   } cases[] = {
      {L"He", true, true, false},   {L"he", true, false, false}, {L"he", false, true, false},
      {L"llo", true, false, true},  {L"LLO", false, false, true}, {L"Hello", true, true, true},
      {L"Hello!", true, false, false}, {L"", true, true, true},  {nullptr, true, false, false},
   };
   // A text longer than the string, such as "Hello!", matches neither end. Null matches nothing,
   // whereas the empty text matches both ends of a string that has characters.
   for (const auto& c : cases) {
      EXPECT_EQ(s.startsWith(c.text, c.caseSensitive), c.starts) << (c.text ? c.text : L"(null)");
      EXPECT_EQ(s.endsWith(c.text, c.caseSensitive), c.ends) << (c.text ? c.text : L"(null)");
   }
   EXPECT_FALSE(WString().startsWith(L"", true)) << "the empty string starts with nothing";
   EXPECT_FALSE(WString().endsWith(L"", true));
}

TEST(LightweightString, PlusMakesANewString)
{
   const WString a(L"ab");
   EXPECT_EQ(chars(a + L"cd"), L"abcd");
   EXPECT_EQ(chars(a + WString(L"cd")), L"abcd");
   EXPECT_EQ(chars(a + static_cast<const wchar_t*>(nullptr)), L"ab");
   // Joining two empty texts must not create a block of length 0.
   EXPECT_EQ((WString() + L"").impl(), nullptr);
   EXPECT_EQ(chars(a), L"ab");
   EXPECT_EQ((a + L"c").capacity(), 4u) << "a growth block";
}
