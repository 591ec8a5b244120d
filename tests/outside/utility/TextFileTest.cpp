#include "outside/utility/TextFile.h"

#include "outside/utility/FileData.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ZbTest;

TEST(TextFile, ReadsLinesOfEveryEndingAndSavesThemWithTheChosenOne)
{
   const std::string path = writeFile(homeFile("lines.txt"), "one\r\ntwo\nthree\rfour \xC3\xA9");
   TextFile file(wide(path), false);
   ASSERT_EQ(file.getNumLines(), 4u);
   EXPECT_EQ(narrow(file.getLine(3)), "four \xC3\xA9");
   file.appendLine(L"five");
   ASSERT_TRUE(file.save(LightweightString<wchar_t>(), TextFile::eLF));
   EXPECT_EQ(readFile(path), "one\ntwo\nthree\nfour \xC3\xA9\nfive\n");
   const std::string copy = homeFile("copy.txt");
   ASSERT_TRUE(file.save(wide(copy), TextFile::eCRLF));
   EXPECT_EQ(readFile(copy).substr(0, 5), "one\r\n");

   TextFile fresh(wide(path), true);
   EXPECT_EQ(fresh.getNumLines(), 0u) << "started empty";
}

TEST(FileData, SavingReplacesWholeOrKeepsTheFormerFile)
{
   const std::string path = writeFile(homeFile("data.bin"), "former");
   EXPECT_FALSE(saveFile(wide(path), "new", 3, false)) << "not replaced when asked not to";
   EXPECT_EQ(readFile(path), "former");
   EXPECT_TRUE(saveFile(wide(path), "new", 3));
   EXPECT_EQ(readFile(path), "new");
   const Zb::Ptr<iMemHolder> loaded = loadFile(wide(path));
   ASSERT_TRUE(loaded);
   EXPECT_EQ(std::string(static_cast<char*>(loaded->getBuffer()), loaded->getUsed()), "new");
   EXPECT_FALSE(loadFile(wide(homeFile("missing.bin"))));
   EXPECT_FALSE(saveFile(wide(homeFile("no folder/data.bin")), "x", 1));
   for (const auto& entry : std::filesystem::directory_iterator(home()))
      EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << "no partial file stays";
}
