/*
 * Checks the exporter that turns dragged items into file holders: which target format applies,
 * where each file goes and whether it arrives. The target comes from the project or the
 * preferences; the holders then name their paths before the files need exist, and
 * waitForAvailability tells whether a file came. Tests that list the export folder wait on the
 * holders first. Documents differ, as they hand over files they already have.
 */
#include "zbd/Sarn/assets/SarnDragDropExporter.h"

#include "SarnExporterFixture.h"
#include "outside/editing/Cue.h"
#include "outside/editing/DocumentManager.h"
#include "outside/utility/EditorPreferences.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

using namespace ZbTest;

namespace {

using Target = SarnDragDropExporter::eDropTarget;

class SarnDragDrop : public SarnExporterTest
{
protected:
   // Chooses the target for the project.
   void choose(Target target) { exporter_.setDefaultFormat(SarnDragDropExporter::getDisplayString(target)); }

   // Cuts off the AAF folder and the slash after it, hence the 1. The holders must lie in that
   // folder, so the document test compares full paths instead.
   std::vector<std::string> paths(const std::vector<Zb::Ptr<iFileHolder>>& holders) const
   {
      std::vector<std::string> out;
      for (const Zb::Ptr<iFileHolder>& holder : holders)
         out.push_back(narrow(holder->getPath()).substr(aafFolder_.size() + 1));
      return out;
   }

   // Built before SetUp opens the project, which works because the format is looked up when asked
   // for.
   SarnDragDropExporter exporter_;
};

} // namespace

TEST(SarnDragDropTargets, EachTargetHasItsNameExtensionAndFlavour)
{
   const struct
   {
      Target target;
      const char* stored;
      const char* extension; // without an XML exporter
      int flavour;
   } cases[] = {
      {SarnDragDropExporter::eAuto, "Auto", "", 0},
      {SarnDragDropExporter::eAAF, "AAF", "aaf", 0},
      {SarnDragDropExporter::eAAFResolve, "AAFResolve", "aaf", 0},
      {SarnDragDropExporter::eXMLFCPX, "XML (FCPX)", "", 2},
      {SarnDragDropExporter::eXMLFCP7, "XML (FCP7)", "", 3},
   };
   for (const auto& c : cases) {
      EXPECT_STREQ(SarnDragDropExporter::getPersistableString(c.target).c_str(), c.stored);
      EXPECT_EQ(narrow(SarnDragDropExporter::getFileExtension(c.target)), c.extension) << c.stored;
      EXPECT_EQ(SarnDragDropExporter::getXMLFlavour(c.target), c.flavour) << c.stored;
      EXPECT_EQ(SarnDragDropExporter::getTargetFromDisplayString(SarnDragDropExporter::getDisplayString(c.target)), c.target);
   }
   EXPECT_EQ(SarnDragDropExporter::getTargetFromDisplayString(L"something else"), SarnDragDropExporter::eAuto);
}

TEST_F(SarnDragDrop, TheStoredFormatIsReadFromTheProjectThenThePreferences)
{
   // A project value that is not empty wins even if it matches no target: in the third row aaf
   // gives Auto, although the preference is a valid AAF. Only an empty one lets the preference
   // decide.
   const struct
   {
      const char* project;
      const char* preference;
      Target expected;
   } cases[] = {
      {"XML (FCP7)", "AAF", SarnDragDropExporter::eXMLFCP7},
      {"", "AAFResolve", SarnDragDropExporter::eAAFResolve},
      {"aaf", "AAF", SarnDragDropExporter::eAuto}, // stored names match exactly
      {"", "", SarnDragDropExporter::eAuto},
   };
   for (const auto& c : cases) {
      // Both places are written in every round, or a value from the row before would carry over.
      EditManager::setProjOpt("SarnDragDrop : Format", c.project);
      prefs().setPreference("SarnDragDrop : Format", LightweightString<char>(c.preference));
      EXPECT_EQ(exporter_.getDefaultFormat(), SarnDragDropExporter::getDisplayString(c.expected)) << c.project;
   }
   // Relies on the last row having left both settings empty, so that the format is Auto here.
   EXPECT_EQ(exporter_.getDropTarget(), SarnDragDropExporter::eAAF) << "Auto without the other editor running is AAF";
   choose(SarnDragDropExporter::eXMLFCPX);
   EXPECT_STREQ(EditManager::ProjOpts().read<LightweightString<char>>("SarnDragDrop : Format").c_str(), "XML (FCPX)");
   EXPECT_EQ(exporter_.getDropTarget(), SarnDragDropExporter::eXMLFCPX);
}

// AAF files are named after the cookie, while XML files keep the edit's name in a folder named
// after the cookie. Two edits called Cut in three formats give six files.
TEST_F(SarnDragDrop, TwoEditsOfOneNameGetFilesOfTheirOwn)
{
   const Cookie a = makeSequence(L"Cut");
   const Cookie b = makeSequence(L"Cut");
   for (Target target : {SarnDragDropExporter::eAAF, SarnDragDropExporter::eXMLFCP7, SarnDragDropExporter::eXMLFCPX}) {
      choose(target);
      const std::vector<Zb::Ptr<iFileHolder>> holders = exporter_.getFilesForLogs({a, b});
      ASSERT_EQ(holders.size(), 2u);
      EXPECT_NE(holders[0]->getPath(), holders[1]->getPath());
      for (const Zb::Ptr<iFileHolder>& holder : holders)
         EXPECT_TRUE(holder->waitForAvailability()) << narrow(holder->getPath());
   }
   const std::string x = narrow(a.asWString()), y = narrow(b.asWString());
   EXPECT_EQ(aafFiles(), (std::set<std::string>{x + ".aaf", y + ".aaf", x + "/Cut.xml", y + "/Cut.xml", x + "/Cut.fcpxml",
                                                y + "/Cut.fcpxml"}));
}

// Only B has a file when all three are requested, so A, B, C comes back as B, A, C. Callers cannot
// match holders to cookies by index.
TEST_F(SarnDragDrop, ExistingFilesComeFirstThenThoseStillToBeMade)
{
   choose(SarnDragDropExporter::eAAF);
   const Cookie a = makeSequence(L"A");
   const Cookie b = makeSequence(L"B");
   const Cookie c = makeSequence(L"C");
   ASSERT_TRUE(exporter_.getFilesForLogs({b})[0]->waitForAvailability());
   const std::vector<Zb::Ptr<iFileHolder>> holders = exporter_.getFilesForLogs({a, b, c});
   const std::string x = narrow(a.asWString()), y = narrow(b.asWString()), z = narrow(c.asWString());
   EXPECT_EQ(paths(holders), (std::vector<std::string>{y + ".aaf", x + ".aaf", z + ".aaf"}));
   EXPECT_TRUE(holders[2]->waitForAvailability());
}

// The export names its file after the edit in ExportSource, so a holder that used the copy's own
// cookie would wait for a file that is not written.
TEST_F(SarnDragDrop, TheHolderWaitsForTheFileTheExportWrites)
{
   choose(SarnDragDropExporter::eAAF);
   const Cookie source = makeSequence(L"Master");
   const Cookie copy = makeSequence(L"Master export");
   EditManager::openEdit(copy)->setConfigValue("ExportSource", source.asString());
   const std::vector<Zb::Ptr<iFileHolder>> holders = exporter_.getFilesForLogs({copy});
   ASSERT_EQ(holders.size(), 1u);
   EXPECT_TRUE(holders[0]->waitForAvailability());
   EXPECT_EQ(paths(holders)[0], narrow(source.asWString()) + ".aaf") << "the export names it after its source";
}

TEST_F(SarnDragDrop, GeneratorTasksReportTheExportsResult)
{
   const Cookie a = makeSequence(L"A");
   Zb::Ptr<AAFGeneratorTask> good(new AAFGeneratorTask({a}));
   EXPECT_EQ(good->execute(), 1);
   // Armed after the good export and for one export only, so the failure falls on B.
   resources_.aaf().failNextExports(1);
   Zb::Ptr<AAFGeneratorTask> failing(new AAFGeneratorTask({makeSequence(L"B")}));
   EXPECT_EQ(failing->execute(), 0);
   EXPECT_EQ(failing->getStatus(), iBackgroundTask::eFailed);
   Zb::Ptr<XMLGeneratorTask> missing(new XMLGeneratorTask({Cookie('E', 0x9999)}, 3));
   EXPECT_EQ(missing->execute(), 0) << "an edit that cannot be opened writes no file";
}

// Used as it stands, a name with ../ in it would lead out of the export folder. The cookie then
// serves as both folder and file name.
TEST_F(SarnDragDrop, ANameThatIsNoSafeFileNameGivesWayToTheCookie)
{
   choose(SarnDragDropExporter::eXMLFCP7);
   const Cookie sly = makeSequence(L"../../escape");
   const std::vector<Zb::Ptr<iFileHolder>> holders = exporter_.getFilesForLogs({sly});
   ASSERT_EQ(holders.size(), 1u);
   EXPECT_TRUE(holders[0]->waitForAvailability());
   const std::string c = narrow(sly.asWString());
   EXPECT_EQ(paths(holders)[0], c + "/" + c + ".xml");
   EXPECT_EQ(aafFiles(), std::set<std::string>{c + "/" + c + ".xml"});
}

// Four cookies give two holders, in the order asked for. The first document's empty location is
// passed over for the real one; the second has only a local location, whose path is returned
// although the test creates no such file.
TEST_F(SarnDragDrop, DocumentsAreHandedOverAsTheirOwnFiles)
{
   const std::string mounted = writeFile(homeFile("docs/script.pdf"), "pdf");
   Zb::Ptr<Document> withFile(new Document(Cookie('D', 1)));
   withFile->addFileLocation(L"");
   withFile->addFileLocation(wide(mounted));
   DocumentManager::addDocument(withFile);
   DocumentManager::addDocument(Zb::Ptr<Document>(new Document(Cookie('D', 2))));
   DocumentManager::setLocalLocation(Cookie('D', 2), L"/local/copy.pdf");
   DocumentManager::addDocument(Zb::Ptr<Document>(new Document(Cookie('D', 3))));

   const std::vector<Zb::Ptr<iFileHolder>> holders =
      exporter_.getFilesForLogs({Cookie('D', 1), Cookie('D', 2), Cookie('D', 3), Cookie('G', 1)});
   ASSERT_EQ(holders.size(), 2u) << "a document with no file and a bin give nothing";
   EXPECT_EQ(narrow(holders[0]->getPath()), mounted);
   EXPECT_EQ(narrow(holders[1]->getPath()), "/local/copy.pdf");
}

TEST_F(SarnDragDrop, MarkersBecomeTemporarySubclipsNamedAfterThem)
{
   choose(SarnDragDropExporter::eXMLFCP7);
   const Cookie clip('E', 0x61);
   ASSERT_TRUE(EditManager::makeNewClip(1, 2, 20, Zb::eFrameRate25, clip));
   std::vector<Cue> markers;
   for (const wchar_t* name : {L"Intro", L"Middle", L"End"}) {
      Cue marker(name, 0);
      // size() is read before push_back and so serves as the index: Intro runs from 0 to 2, Middle
      // from 5 to 7, End from 10 to 12.
      marker.setTime(double(markers.size()) * 5);
      marker.setOutTime(double(markers.size()) * 5 + 2);
      markers.push_back(marker);
   }
   const std::vector<Zb::Ptr<iFileHolder>> holders = exporter_.getFilesForMarkers(clip, markers);
   ASSERT_EQ(holders.size(), 3u);
   std::vector<std::string> names;
   for (const Zb::Ptr<iFileHolder>& holder : holders) {
      EXPECT_TRUE(holder->waitForAvailability());
      // Only the part after the last slash is compared, because the test does not know the cookies
      // of the temporary subclips.
      names.push_back(narrow(holder->getPath()).substr(narrow(holder->getPath()).rfind('/') + 1));
   }
   EXPECT_EQ(names, (std::vector<std::string>{"Intro.xml", "Middle.xml", "End.xml"}));
}
