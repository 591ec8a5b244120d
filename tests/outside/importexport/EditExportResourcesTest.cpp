/*
 * Tests AAFResource by exporting an edit and importing the file again, and by giving it files that
 * it must refuse. An import takes a list of file records, each with a path and the cookie the new
 * edit is to have, and adds the edits it makes to a vector. The result is 1 on success and 2002 on
 * failure. Each test first sets a project folder of its own, under a guard.
 */
#include "outside/importexport/EditExportResources.h"

#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using ZbTest::homeFile;
using ZbTest::narrow;
using ZbTest::wide;

// A list of one file for importFiles; the cookie is the one the imported edit will be found under.
std::vector<Zb::Ptr<ImportFileInfoRep>> fileInto(const std::string& path, const Cookie& cookie)
{
   return {Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(wide(path), 0, cookie, 0, L""))};
}

TEST(AAFResource, AnExportedEditComesBackUnderTheCookieAskedFor)
{
   const ZbTest::CurrentProjectGuard project;
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(homeFile("aaf-project"))));
   // The track counts differ, so swapping them would show, and the length has a fraction that must
   // survive the file.
   const EditModifier original = createEmptyEdit(Cookie(), L"Cut 3", 2, 4, 12.5, Zb::eFrameRate25);
   ASSERT_TRUE(original);
   AAFResource aaf;
   ZbExport::AAFExportOptions options;
   std::filesystem::create_directories(homeFile("aaf-out"));
   options.outputFolder_ = wide(homeFile("aaf-out"));
   // Given without an extension; the export adds it, as the import below reads cut.aaf.
   options.outputName_ = L"cut";
   std::vector<LightweightString<wchar_t>> messages;
   ASSERT_EQ(aaf.exportEdit(original->getCookie(), options, messages), 1);

   const Cookie target = EditManager::newEditCookie();
   std::vector<EditModifier> made;
   ASSERT_EQ(aaf.importFiles(fileInto(homeFile("aaf-out/cut.aaf"), target), LoggerHandle(), made), 1);
   ASSERT_EQ(made.size(), 1u);
   const EditPtr back = EditManager::openEdit(target);
   ASSERT_TRUE(back);
   EXPECT_EQ(narrow(back->getName()), "Cut 3");
   EXPECT_DOUBLE_EQ(back->getLength(), 12.5);
   EXPECT_EQ(back->getNumVideoTracks(), 2);
   EXPECT_EQ(back->getNumAudioTracks(), 4);
   EXPECT_EQ(back->getSourceFrameRate(), Zb::eFrameRate25);

   // A second import into the same cookie replaces the edit.
   made.clear();
   // The vector was emptied first, so a size of 1 counts this import alone.
   ASSERT_EQ(aaf.importFiles(fileInto(homeFile("aaf-out/cut.aaf"), target), LoggerHandle(), made), 1);
   EXPECT_EQ(made.size(), 1u);
}

TEST(AAFResource, AFileNotOfItsOwnMakesNoEdit)
{
   const ZbTest::CurrentProjectGuard project;
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(homeFile("aaf-bad"))));
   // The last four rows start with the right first line and spoil one thing each. The "too large"
   // one has all its fields in order and fails through the 70000 characters that follow them.
   const struct
   {
      const char* what;
      std::string text;
   } rows[] = {
      {"another format", "XML 3\nedit E1\nlength 1\nvideo 1\naudio 1\nrate 3\nname x\n"},
      {"a length that is not a number", "AAF\nlength ten\nvideo 1\naudio 1\nrate 3\nname x\n"},
      {"too many tracks", "AAF\nlength 1\nvideo 100000\naudio 1\nrate 3\nname x\n"},
      {"no name", "AAF\nlength 1\nvideo 1\naudio 1\nrate 3\n"},
      {"too large", "AAF\nname x\nlength 1\nvideo 1\naudio 1\nrate 3\n" + std::string(70000, '#')},
   };
   AAFResource aaf;
   for (const auto& row : rows) {
      SCOPED_TRACE(row.what);
      ZbTest::writeFile(homeFile("bad.aaf"), row.text);
      // A fresh cookie for each row, so that exists() answers for this file alone.
      const Cookie target = EditManager::newEditCookie();
      std::vector<EditModifier> made;
      EXPECT_EQ(aaf.importFiles(fileInto(homeFile("bad.aaf"), target), LoggerHandle(), made), 2002);
      EXPECT_TRUE(made.empty());
      EXPECT_FALSE(EditManager::exists(target));
   }
   std::vector<EditModifier> made;
   // A file that is not there gives the same result as one that cannot be read as an edit.
   EXPECT_EQ(aaf.importFiles(fileInto(homeFile("missing.aaf"), Cookie()), LoggerHandle(), made), 2002);
}

} // namespace
