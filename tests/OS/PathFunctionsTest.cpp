/*
 * Runs tables of paths and expected results through the helpers that cut a path into folder, name
 * and extension, and checks the one that packs four characters into a 32-bit code.
 */
#include "OS/PathFunctions.h"

#include "OS/Mac/FileManager.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>

using ZbTest::wstring;

namespace {

struct PathCase
{
   const wchar_t* path;
   const wchar_t* expected;
};

TEST(PathFunctions, GetPathKeepsEverythingUpToTheLastSlash)
{
   // A path without a slash comes back whole: "c.mov" gives "c.mov" and not an empty folder.
   const PathCase cases[] = {
      {L"/a/b/c.mov", L"/a/b/"}, {L"c.mov", L"c.mov"}, {L"/a/b/", L"/a/b/"}, {L"/", L"/"}, {L"", L""},
   };
   for (const auto& c : cases) {
      EXPECT_EQ(wstring(getPath(c.path)), c.expected) << "getPath of " << c.path;
      EXPECT_EQ(wstring(FileManager::getPath(c.path)), c.expected) << "FileManager::getPath of " << c.path;
   }
}

TEST(PathFunctions, StripPathAndExtLeavesTheNameWithoutItsLastExtension)
{
   // Only a dot after the last slash starts an extension. In "/a/.hidden" that dot is the first
   // character, so no name is left.
   const PathCase cases[] = {
      {L"/a/b/c.tar.gz", L"c.tar"}, {L"/a/b/", L""},    {L"/a/.hidden", L""},
      {L"name", L"name"},           {L"/a.b/c", L"c"}, {L"clip.mov", L"clip"},
   };
   for (const auto& c : cases)
      EXPECT_EQ(wstring(stripPathAndExt(c.path)), c.expected) << c.path;
}

TEST(PathFunctions, StripExtensionCutsOnlyTheFileNamesExtension)
{
   const PathCase cases[] = {
      {L"/a/b.c", L"/a/b"},   {L"/a/b", L"/a/b"},     {L"/a.b/c", L"/a.b/c"},
      {L"/a.b/c.d", L"/a.b/c"}, {L"c.tar.gz", L"c.tar"}, {L"/a/.hidden", L"/a/"},
   };
   for (const auto& c : cases)
      EXPECT_EQ(wstring(stripExtension(c.path)), c.expected) << c.path;
}

TEST(PathFunctions, ArgumentIsNeverChanged)
{
   // A WString object, not a literal, so that a helper cutting its argument in place would show.
   const WString path(L"/a/b/c.tar.gz");
   getPath(path);
   stripPathAndExt(path);
   stripExtension(path);
   EXPECT_EQ(wstring(path), L"/a/b/c.tar.gz");
}

TEST(PathFunctions, StringAsFourCCPacksTheFirstCharacterHighest)
{
   // 'P' is 0x50, 'i' 0x69 and 'L' 0x4C, so the hex digits read in text order.
   EXPECT_EQ(StringAsFourCC("PiPL"), 0x5069504Cu);
   EXPECT_EQ(StringAsFourCC("ab"), 0x61620000u) << "missing characters count as 0";
   EXPECT_EQ(StringAsFourCC(""), 0u);
   EXPECT_EQ(StringAsFourCC("PiPLx"), 0x5069504Cu) << "characters after the fourth are ignored";
   EXPECT_EQ(StringAsFourCC("\xFF\x80"), 0xFF800000u) << "bytes are unsigned";
}

} // namespace
