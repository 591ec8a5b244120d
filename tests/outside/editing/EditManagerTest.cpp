/*
 * Runs the editing engine on project folders on disk and checks both the edit in memory and the
 * JSON file that stores it. The fixture enters a folder, a test makes an edit through EditManager
 * and changes it through a handle, then parses the file, so a change that stays in memory is
 * noticed. Other tests write the file by hand and let the engine read it. Handles to one cookie
 * share one edit, so a second handle does not show what is stored: that takes parsing, reOpen or a
 * fresh process.
 */
#include "outside/editing/EditManager.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditInfo.h"
#include "outside/editing/EditModule.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/Vob.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"

#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/FreshProcess.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZbTest::homeFile;
using ZbTest::wide;
using ZbTest::writeFile;

namespace {

// Each test works in a project folder of its own, named after the test.
class EditManagerTest : public testing::Test
{
protected:
   // The folder must be current before an edit is made, because new edits are stored in the
   // current project.
   void SetUp() override
   {
      folder_ = homeFile(testing::UnitTest::GetInstance()->current_test_info()->name());
      ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(folder_)));
   }

   // Looks up the current project on each call, so the path follows a later change of folder.
   static LightweightString<wchar_t> fileOf(const Cookie& cookie)
   {
      return Zb::CurrentProject::getFolder() + Zb::WStringFromAscii(cookie.asString()) + L".edit";
   }

   ZbTest::CurrentProjectGuard project_;
   std::string folder_;
};

} // namespace

TEST_F(EditManagerTest, MakesAClipOfTheGivenShapeInAFileOfTheProject)
{
   struct Case
   {
      int32_t video;
      int32_t audio;
      double length;
      Zb::FrameRate rate;
      Zb::FrameRate expected;
   };
   // A project without settings runs at 25, so 29.97 shows that the clip made without a rate took
   // the project's rate and not that default.
   ASSERT_TRUE(Zb::CurrentProject::setFrameRate(Zb::eFrameRate29_97));
   // The last row has no tracks and no length and still makes a clip: zero is allowed, and the
   // next test shows that negative values are not.
   const Case cases[] = {
      {0, 2, 185, Zb::eFrameRateNone, Zb::eFrameRate29_97}, // no rate: the project's
      {1, 0, 10, Zb::eFrameRate25, Zb::eFrameRate25},
      {0, 0, 0, Zb::eFrameRate24, Zb::eFrameRate24},
   };
   for (const Case& c : cases) {
      const EditModifier clip = EditManager::makeNewClip(c.video, c.audio, c.length, c.rate, Cookie());
      ASSERT_TRUE(clip) << c.length;
      EXPECT_EQ(clip->getCookie().kind(), 'E') << "a null cookie gets a new edit cookie";
      EXPECT_EQ(clip->getNumVideoTracks(), c.video);
      EXPECT_EQ(clip->getNumAudioTracks(), c.audio);
      EXPECT_DOUBLE_EQ(clip->getLength(), c.length);
      EXPECT_EQ(clip->getSourceFrameRate(), c.expected);
      EXPECT_TRUE(OS()->fileMgr()->fileExists(fileOf(clip->getCookie())));
      EXPECT_TRUE(EditManager::exists(clip->getCookie()));
   }
}

TEST_F(EditManagerTest, RefusesWhatCannotBeANewClip)
{
   const Cookie taken('E', 0x77);
   // The handle is dropped at once, yet the cookie stays taken. The same tracks and length are
   // accepted here, so the first refusal below can only come from the cookie.
   ASSERT_TRUE(EditManager::makeNewClip(0, 2, 5, Zb::eFrameRate25, taken));
   struct Case
   {
      const char* why;
      int32_t video;
      int32_t audio;
      double length;
      Cookie cookie;
   };
   // Each row has one thing wrong and is otherwise a call that would succeed, so a refusal points
   // to that one rule.
   const Case cases[] = {
      {"the cookie has an edit", 0, 2, 5, taken},
      {"not an edit's cookie", 0, 2, 5, Cookie('B', 1)},
      {"negative tracks", -1, 2, 5, Cookie('E', 1)},
      {"negative length", 0, 2, -1, Cookie('E', 2)},
   };
   for (const Case& c : cases)
      EXPECT_FALSE(EditManager::makeNewClip(c.video, c.audio, c.length, Zb::eFrameRate25, c.cookie)) << c.why;
}

TEST_F(EditManagerTest, EveryHandleSharesOneEditAndEveryChangeReachesItsFile)
{
   const EditModifier clip = EditManager::makeNewClip(0, 2, 60, Zb::eFrameRate25, Cookie('E', 0x5));
   ASSERT_TRUE(clip);
   EditPtr other;
   other.i_open(Cookie('E', 0x5), eOpenNormal);
   ASSERT_TRUE(other);
   // Compares addresses: both handles must point to the same object, not to two equal ones.
   EXPECT_EQ(other.get(), clip.getEdit().get());

   other->setName(L"Blue Horizon", false);
   other->setTemporary(true);
   other->setImported(true);
   LogAttributeMap attributes;
   attributes.add(LogAttribute(LogAttribute::eType(59)), "$1.99");
   other->addAttributes(attributes);
   other->setMediaFile(L"/music/blue.wav");
   EXPECT_EQ(clip->getName(), L"Blue Horizon");

   // Parsed while both handles are still open and without a flush, so the values are there only if
   // the setters wrote them.
   const Zb::Ptr<JSON::Element> stored = JSON::parseFile(fileOf(Cookie('E', 0x5)), StoredFile::eMetadata);
   ASSERT_TRUE(stored);
   EXPECT_EQ(stored->getWString("name"), L"Blue Horizon");
   EXPECT_TRUE(stored->getBool("temporary", false));
   EXPECT_TRUE(stored->getBool("imported", false));
   EXPECT_EQ(stored->getWString("media_file"), L"/music/blue.wav");
   // Closing empties this handle only; clip still holds the edit.
   other.i_close();
   EXPECT_FALSE(other);
}

TEST_F(EditManagerTest, ACoalescerHoldsBackTheSavesOfWhatItsThreadMakesUntilFlushedOrEnded)
{
   const LightweightString<wchar_t> ids = Zb::CurrentProject::getFolder() + L"ExternalIDs.json";
   // Reads the name from disk and not from the open edit. A missing file gives "(no file)", which
   // keeps it apart from a file whose name is empty.
   const auto storedName = [](const Cookie& cookie) {
      const Zb::Ptr<JSON::Element> stored = JSON::parseFile(fileOf(cookie), StoredFile::eMetadata);
      return stored ? stored->getWString("name") : LightweightString<wchar_t>(L"(no file)");
   };
   // Made before the coalescer exists, so its later rename must be written at once although a
   // coalescer is then alive.
   const EditModifier before = EditManager::makeNewClip(1, 0, 5, Zb::eFrameRate25, Cookie());
   ASSERT_TRUE(before);
   // Both cookies are declared outside the scope because the files are checked again after the
   // coalescer has ended.
   Cookie made;
   Cookie deleted;
   {
      const ProjDbModificationCoalescer coalescer;
      const EditModifier clip = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie());
      ASSERT_TRUE(clip);
      made = clip->getCookie();
      EXPECT_TRUE(OS()->fileMgr()->fileExists(fileOf(made))) << "the new clip's file is made at once";
      clip->setName(L"renamed", false);
      // The clip was stored without a name when it was made, so an empty name means that the file
      // exists and the rename has not reached it.
      EXPECT_EQ(storedName(made), L"") << "a change waits";
      before->setName(L"older", false);
      EXPECT_EQ(storedName(before->getCookie()), L"older") << "an edit made before is written at once";
      ASSERT_TRUE(ExtIDMgr::associate(made, L"MDT", L"cue-1"));
      EXPECT_FALSE(OS()->fileMgr()->fileExists(ids)) << "the ids wait for the end";
      EXPECT_EQ(ExtIDMgr::getAssociatedCookie(L"MDT", L"cue-1"), made) << "but are known at once";
      // Writes what is held back while the coalescer goes on living. The rename to "last" further
      // down is held back again and waits for the end of the scope.
      EditManager::flushChanges(true);
      EXPECT_EQ(storedName(made), L"renamed");

      const EditModifier dropped = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie());
      ASSERT_TRUE(dropped);
      deleted = dropped->getCookie();
      // Leaves a change waiting for an edit that is then deleted. Writing it at the end of the
      // scope would bring the deleted file back.
      dropped->setName(L"gone", false);
      ASSERT_TRUE(EditManager::deleteEditFileAndBackups(deleted, "test", 0));
      clip->setName(L"last", false);
   }
   EXPECT_EQ(storedName(made), L"last") << "the end writes what was held back";
   EXPECT_FALSE(OS()->fileMgr()->fileExists(fileOf(deleted))) << "a deleted edit is not written back";
   EXPECT_TRUE(OS()->fileMgr()->fileExists(ids));
   // Goes to another project and back, so that the look-up has to rely on the stored ids and not
   // on those in memory.
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(folder_ + "-other")));
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(folder_)));
   EXPECT_EQ(ExtIDMgr::getAssociatedCookie(L"MDT", L"cue-1"), made) << "read back from the file";
}

// What the next run of the program reads of each log the engine makes: its file, which holds
// the kind and name it was made with.
TEST_F(EditManagerTest, EveryNewLogIsStoredWithItsKindAndName)
{
   EditModifier clip = EditManager::makeNewClip(2, 4, 20, Zb::eFrameRate25, Cookie());
   ASSERT_TRUE(clip);
   clip->setName(L"Harbour", false);
   // The cues at 2 and 5 give one subclip further down, named "Harbour 1". With the seven rows of
   // the table that makes the eight logs expected.
   clip->content().addCue(2);
   clip->content().addCue(5);
   EditModule marked(clip.getEdit());
   // The marked range is what the subclip copy takes from the clip; the sequence gets a range of
   // its own for the sync copy.
   marked.markAllAt(NumRange(1, 3), false);
   EditModifier sequence = createEmptyEdit(Cookie(), L"Cut", 3, 6, 60, Zb::eFrameRate25);
   ASSERT_TRUE(sequence);
   EditModule markedSequence(sequence.getEdit());
   markedSequence.markAllAt(NumRange(10, 20), false);

   // Holds the log through a handle together with the values its file must show.
   struct Made
   {
      const char* what;
      EditModifier log;
      eLogType kind;
      std::wstring name;
      int32_t video;
      int32_t audio;
   };
   // A copy's name is the source's name with the suffix added: "Cut" and " (sync 1)" give "Cut
   // (sync 1)". The suffix brings its own leading space. Logs made with no name must store an
   // empty one, and copies keep the track counts of their source.
   std::vector<Made> made = {
      {"initial sequence", createEmptyEdit(Cookie(), L"", 1, 4, 1e99, Zb::eFrameRateNone), eLogSequence, L"", 1, 4},
      {"sequence of several tracks", sequence, eLogSequence, L"Cut", 3, 6},
      {"sequence from a clip", makeSequenceFromClip(EditModule(clip.getEdit())), eLogSequence, L"Harbour", 2, 4},
      {"subclip", edcopy_general_copy_range(clip->getCookie(), eLogSubclip, L" (subclip 1)", marked), eLogSubclip,
       L"Harbour (subclip 1)", 2, 4},
      {"sync log", edcopy_general_copy_range(sequence->getCookie(), eLogType(4), L" (sync 1)", markedSequence),
       eLogType(4), L"Cut (sync 1)", 3, 6},
      {"render copy", RenderRecords::makeCopyAndUnrenderAll(sequence.getEdit()), eLogSequence, L"Cut", 3, 6},
      {"engine sequence", EditManager::makeNewEdit(Cookie(), 1, 2, 5, Zb::eFrameRate25), eLogSequence, L"", 1, 2},
   };
   for (const Cookie& cookie : makeLogsUsingCuePoints(eLogSubclip, EditModule(clip.getEdit())))
      made.push_back({"subclip from cues", EditModifier(EditManager::openEdit(cookie), L"test"), eLogSubclip, L"Harbour 1", 2, 4});
   ASSERT_EQ(made.size(), 8u);

   for (const Made& m : made) {
      SCOPED_TRACE(m.what);
      ASSERT_TRUE(m.log);
      const Zb::Ptr<JSON::Element> stored = JSON::parseFile(fileOf(m.log->getCookie()), StoredFile::eMetadata);
      ASSERT_TRUE(stored);
      // The fallback of -1 matches no expected value, so a field absent from the file fails the
      // check instead of passing as 0.
      EXPECT_EQ(stored->getInt("log_type", -1), int64_t(m.kind));
      EXPECT_EQ(std::wstring(stored->getWString("name").c_str()), m.name);
      EXPECT_EQ(stored->getInt("video_tracks", -1), m.video);
      EXPECT_EQ(stored->getInt("audio_tracks", -1), m.audio);
   }
}

// An edit's name is its log attribute of type 1: a value given for that attribute (a card's
// field, a server's record) renames the edit in its file, and a rename keeps a value held for it.
TEST_F(EditManagerTest, TheNameAttributeAndTheNameAreOne)
{
   EditModifier clip = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie());
   ASSERT_TRUE(clip);
   clip->setName(L"Quay at dawn", false);
   const LogAttribute name{LogAttribute::eType(1)};
   LogAttributeMap values;
   // Replaces the name set just before through the attribute alone; setName is not called for it.
   values.add(name, "Quay at first light, wide");
   clip->addAttributes(values);
   EXPECT_EQ(ZbTest::narrow(clip->getName()), "Quay at first light, wide");
   const Zb::Ptr<JSON::Element> stored = JSON::parseFile(fileOf(clip->getCookie()), StoredFile::eMetadata);
   ASSERT_TRUE(stored);
   EXPECT_EQ(ZbTest::narrow(stored->getWString("name")), "Quay at first light, wide");

   // Now the other way round: the attribute held a value of its own, and the rename must replace
   // it.
   clip->setName(L"Gulls", false);
   EXPECT_EQ(std::string(clip->getAttribute(name).c_str()), "Gulls");
}

TEST_F(EditManagerTest, OpensAnEditFromItsFile)
{
   // Written by hand, so reading is tested apart from the engine's own writing. The cookie in the
   // text, E2a, has to agree with the one asked for, 0x2a, and a source_rate of 3 reads as 25
   // frames a second.
   writeFile(folder_ + "/E000002a.edit",
             R"({"cookie":"E2a","name":"Stored","temporary":true,"imported":false,"audio_only":true,)"
             R"("video_tracks":0,"audio_tracks":2,"length":12.5,"source_rate":3,)"
             R"("labels":[{"type":0,"start":25,"rate":3,"scan_mode":1,"drop_frame":false}],)"
             R"("attributes":[{"type":1,"value":"Stored"}],"media_file":""})");
   const EditPtr edit = EditManager::openEdit(Cookie('E', 0x2a));
   ASSERT_TRUE(edit);
   EXPECT_EQ(edit->getName(), L"Stored");
   EXPECT_TRUE(edit->isTemporary());
   EXPECT_TRUE(edit->isAudioOnly());
   EXPECT_EQ(edit->getNumAudioTracks(), 2);
   EXPECT_DOUBLE_EQ(edit->getLength(), 12.5);
   EXPECT_EQ(edit->getSourceFrameRate(), Zb::eFrameRate25);
   ASSERT_EQ(edit->getLabels().size(), 1u);
   // The label's fields in the file must give the same label as building it in code with start 25
   // and scan mode 1.
   EXPECT_EQ(edit->getLabels()[0], editLabFrom(25, 1, Zb::eFrameRate25, false));
   EXPECT_EQ(edit->getAttribute(LogAttribute(LogAttribute::eType(1))), "Stored");

   EXPECT_FALSE(EditManager::openEdit(Cookie('E', 0x2b))) << "no file, no edit";
   writeFile(folder_ + "/E2c.edit", R"({"cookie":"E99"})");
   EXPECT_FALSE(EditManager::openEdit(Cookie('E', 0x2c))) << "a file that holds another edit is not this one";
}

// A copy written in the engine's file form where the engine keeps an edit (a sequence rebuilt
// from the server taking the place of the old one) reads back as that edit: the old edit takes
// the copy's contents, and its file is an edit file again, not text the next opening cannot read.
TEST_F(EditManagerTest, AnEditWrittenToFileReadsBackWhereTheEngineKeepsItsEdits)
{
   EditModifier old = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie());
   // Differs from the old edit in length (42 against 10), in audio tracks and, after the next
   // step, in name, so it is plain whose contents are read back.
   EditModifier rebuilt = EditManager::makeNewClip(1, 1, 42.0, Zb::eFrameRate25, Cookie());
   ASSERT_TRUE(old && rebuilt);
   rebuilt->setName(L"Rebuilt", false);
   // Asks the engine for the path, since the copy has to land exactly where the old edit is kept.
   const LightweightString<wchar_t> oldFile = EditManager::getFilenameForCookie(old->getCookie());
   ASSERT_TRUE(rebuilt->writeToFile(oldFile, 1));

   const Zb::Ptr<JSON::Element> root = JSON::parseFile(oldFile, StoredFile::eMetadata);
   ASSERT_TRUE(root) << "the written file is JSON";
   // The old edit is still open with its former contents, so it has to be told to read the file
   // again.
   ASSERT_TRUE(old->reOpen()) << "the old edit reads the file written in its place";
   EXPECT_EQ(old->getName(), L"Rebuilt");
   EXPECT_DOUBLE_EQ(old->getLength(), 42.0);
   // Parsed a second time because reOpen stores the edit again. The contents come from the copy,
   // but the cookie in the file must be the old edit's and not the copy's.
   const Zb::Ptr<JSON::Element> again = JSON::parseFile(oldFile, StoredFile::eMetadata);
   ASSERT_TRUE(again);
   EXPECT_EQ(Cookie(again->getString("cookie")), old->getCookie()) << "and stores itself under its own cookie";
}

namespace {

// A marker with every detail a server's marker carries: a review with an out time, a colour,
// custom values and a thread of two comments, the second answering the first.
Cue reviewMarker()
{
   // Both halves of the restart test call this, one to store the marker and the other to compare
   // with it, so every time in it is a fixed number and not the clock's.
   Cue review(L"Check focus", Cue::eMarker | Cue::eUserCue | Cue::eSourceReview);
   review.setTime(6.0);
   review.setOutTime(7.5);
   review.setComment(L"soft at the end");
   review.setColour(0x00ff00);
   review.setReviewUser(L"jane");
   review.setReviewTime(1700000000);
   review.setCustomMetadata("mood", L"calm");
   Cue::Comment asked;
   asked.text = L"Soft?";
   asked.user = L"jane";
   asked.created = 1700000100;
   asked.commentId = "31";
   Cue::Comment answer;
   answer.text = L"Yes, refocus";
   // Links the answer to the first comment by its id, a link that must still hold after reading
   // back.
   answer.replyTo = asked.id();
   review.addComment(asked);
   review.addComment(answer);
   return review;
}

} // namespace

// A marker a person adds in a viewer is written with its edit at once, as is a server id
// written into a marker later: the edit's file holds them straight away, and the edit opened
// by a later run (after a quit) has them, each detail kept, and the viewer's cue point of the
// first. Reading the file again keeps each marker once.
TEST_F(EditManagerTest, MarkersAreWrittenWithTheirEditAtOnceAndOpenAfterARestart)
{
   // The first function makes the edit here and returns a string; the second receives that string
   // in a fresh process. Nothing else in memory passes between them, so what the second finds must
   // come from the files.
   ZbTest::madeHereCheckedFresh(
      [&] {
         const EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie());
         EXPECT_TRUE(made);
         // An ASSERT cannot be used in a function that returns a value, so the check is followed
         // by a return. The empty string holds no tab, which stops the second half at its first
         // assertion.
         if (!made)
            return std::string();
         const Zb::Ptr<Vob> view(new Vob(made.getEdit()));
         view->addCue(4.0);
         const IdStamp review = made->getCueList().addCue(reviewMarker());
         // The marker is changed in place after it was stored, so the new server id has to cause a
         // second write.
         EXPECT_TRUE(made->getCueList().modifyCuePoint(review, [](Cue& cue) { cue.setServerID("7001"); }));

         const Zb::Ptr<JSON::Element> stored = JSON::parseFile(fileOf(made->getCookie()), StoredFile::eMetadata);
         const Zb::Ptr<JSON::Element> cues = stored ? stored->getChild("cues") : Zb::Ptr<JSON::Element>();
         EXPECT_TRUE(cues && cues->getNumChildren() == 2) << "the edit's file holds both markers at once";
         // A failed EXPECT does not stop the function, so the children are read only once both are
         // known to be there.
         if (cues && cues->getNumChildren() == 2) {
            EXPECT_DOUBLE_EQ(cues->getChild(0)->getDouble("time"), 4.0);
            EXPECT_EQ(cues->getChild(1)->getString("server_id"), "7001") << "the id written back is in the file";
         }
         // Reading into an edit that already has its two cues must replace them: adding them would
         // give 4.
         EXPECT_TRUE(made->reOpen());
         EXPECT_EQ(made->getCueList().getNumCuePoints(0), 2) << "read again, the edit keeps its markers once";
         // Folder and cookie are joined by a tab, where the other half splits them again.
         return folder_ + "\t" + std::string(made->getCookie().asString().c_str());
      },
      [](const std::string& handed) {
         const std::size_t tab = handed.find('\t');
         ASSERT_NE(tab, std::string::npos);
         // The fresh process has not entered the project yet, and the edit can be found only once
         // its folder is current.
         ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(handed.substr(0, tab))));
         const EditPtr edit = EditManager::openEdit(Cookie(LightweightString<char>(handed.substr(tab + 1).c_str())));
         ASSERT_TRUE(edit);
         // The viewer's marker at 4 comes before the review at 6, which the indexes below rely on.
         const std::vector<std::pair<IdStamp, Cue>> cues = edit->getCueList().snapshot();
         ASSERT_EQ(cues.size(), 2u) << "the markers are there after the restart";
         EXPECT_EQ(cues[0].second.getFlags(), uint32_t(Cue::eMarker | Cue::eUserCue)) << "a person's marker";
         EXPECT_DOUBLE_EQ(cues[0].second.getTime(), 4.0);
         EXPECT_EQ(Zb::Ptr<Vob>(new Vob(edit))->atCue(4.0), 0) << "the viewer's ruler shows the marker";

         const Cue& review = cues[1].second;
         // The expected marker has no server id while the stored one has, yet the two must be
         // equal. The id is not part of the comparison and is checked by itself.
         EXPECT_EQ(review, reviewMarker()) << "texts, flags, times, colour, review, comments and custom values";
         EXPECT_EQ(review.getServerID(), "7001");
         ASSERT_EQ(review.getComments().size(), 2u);
         EXPECT_EQ(review.getComments()[0].commentId, "31");
         EXPECT_EQ(review.getComments()[0].user, L"jane");
         EXPECT_EQ(review.getComments()[0].created, 1700000100);
         EXPECT_EQ(review.getComments()[1].replyTo, review.getComments()[0].id()) << "the answer answers the first";
      });
}

TEST_F(EditManagerTest, AReplacingLabelTakesThePlaceOfOneOfItsType)
{
   const EditModifier clip = EditManager::makeNewClip(0, 2, 60, Zb::eFrameRate25, Cookie());
   ASSERT_TRUE(clip);
   EditLabel second = editLabFrom(0, 1, Zb::eFrameRate30, false);
   // With no label there yet, asking to replace simply adds this one. The next call then finds a
   // label of the same type and takes its place, although start and rate differ.
   clip->addLabel(editLabFrom(10, 1, Zb::eFrameRate25, false), true);
   clip->addLabel(second, true);
   ASSERT_EQ(clip->getLabels().size(), 1u);
   EXPECT_EQ(clip->getLabels()[0], second);
   clip->addLabel(editLabFrom(5, 1, Zb::eFrameRate25, false), false);
   EXPECT_EQ(clip->getLabels().size(), 2u) << "without replacing, both are kept";
}

// Timecodes of an edit are read on its user label of a medium; an edit that keeps no such
// label (a clip made from a server's record, which gives it its own timecode) is read on its
// own timecode.
TEST_F(EditManagerTest, TheUserLabelOfAnEditWithoutOneIsItsOwnTimecode)
{
   EditLabel own = editLabFrom(900000, 1, Zb::eFrameRate25, false);
   EditLabel user = editLabFrom(25, 1, Zb::eFrameRate25, false);
   // Only this label has the user type and the medium that the look-up below asks for. The other
   // stays an ordinary timecode.
   user.labelType_ = Edit::kUserLabel;
   user.mediumRoll_ = {1, 2};
   const struct
   {
      const char* what;
      std::vector<EditLabel> labels;
      EditLabel expected;
   } cases[] = {
      {"its own timecode only", {own}, own},
      {"a user label of the medium too", {own, user}, user},
      {"an own timecode of no rate", {EditLabel()}, EditLabel()},
      {"no label", {}, EditLabel()},
   };
   for (const auto& c : cases) {
      const EditModifier clip = EditManager::makeNewClip(1, 0, 10, Zb::eFrameRate25, Cookie());
      ASSERT_TRUE(clip);
      // Added without replacing, so that the edit keeps every label of its row.
      for (const EditLabel& label : c.labels)
         clip->addLabel(label, false);
      const EditLabel found = clip->getLabel(Edit::kUserLabel, MediumRollIdent{1, 2});
      EXPECT_EQ(found, c.expected) << c.what;
      EXPECT_EQ(found.valid(), c.expected.valid()) << c.what;
   }
}

TEST(EditLabel, DropFrameOnlyForRatesThatHaveIt)
{
   EXPECT_TRUE(editLabFrom(0, 1, Zb::eFrameRate29_97, true).dropFrame_);
   EXPECT_TRUE(editLabFrom(0, 1, Zb::eFrameRate59_94, true).dropFrame_);
   // Asking for drop frame at 25 is not an error: the label is made without it. At 29.97 it is set
   // only when asked for.
   EXPECT_FALSE(editLabFrom(0, 1, Zb::eFrameRate25, true).dropFrame_);
   EXPECT_FALSE(editLabFrom(0, 1, Zb::eFrameRate29_97, false).dropFrame_);
}

TEST_F(EditManagerTest, EditInfoTellsTheKindOfAnEditAndItsShotsFromTheProject)
{
   // The flags column is what EditInfo must report and the shot column what the edit itself must
   // answer, so a row checks that the two views of one edit agree.
   struct Case
   {
      eLogType type;
      bool still;
      uint32_t flags;
      bool shot;
   };
   const Case cases[] = {
      {eLogClip, false, 0, true},
      {eLogClip, true, EditInfo::eImage, true}, // an image is a shot too
      {eLogSubclip, false, 0, false},
      {eLogSequence, false, 0, false},
   };
   for (const Case& c : cases) {
      const EditModifier edit = EditManager::makeNewClip(1, 0, 10, Zb::eFrameRate25, Cookie());
      ASSERT_TRUE(edit);
      edit->setLogType(c.type);
      edit->setStill(c.still);
      const EditInfo info(edit->getCookie());
      EXPECT_TRUE(info.isValid());
      EXPECT_EQ(info.getLogType(), c.type);
      EXPECT_EQ(info.getFlags(), c.flags) << c.type;
      EXPECT_EQ(edit->isShot(), c.shot) << c.type;
   }
   // The cookie is new and no edit was made for it. The info must then report itself invalid, with
   // no type and no flags.
   const EditInfo missing(EditManager::newEditCookie());
   EXPECT_FALSE(missing.isValid());
   EXPECT_EQ(missing.getLogType(), eLogNone);
   EXPECT_EQ(missing.getFlags(), 0u);
}

TEST_F(EditManagerTest, CustomAttributesAreFoundByTypeAndNameAndApplyToTheirLogTypes)
{
   // Written after the fixture entered the project, so the definitions must be picked up at the
   // look-up and not only on entry. The first is limited to clips by its logtypes of 1; the second
   // leaves that field out.
   writeFile(folder_ + "/CustomAttributes.json", R"([{"name":"Mood","internal":"mood","type":10001,"logtypes":1},)"
                                                 R"({"name":"Note","internal":"note","type":10002}])");
   const LogAttribute mood = Zb::CurrentProject::findAttribute(LogAttribute::eType(10001));
   EXPECT_TRUE(mood.isCustomAttribute());
   EXPECT_EQ(mood.getInternalName(), LightweightString<char>("mood"));
   EXPECT_TRUE(mood.isApplicableTo(eLogClip));
   EXPECT_FALSE(mood.isApplicableTo(eLogSequence));
   EXPECT_TRUE(Zb::CurrentProject::findAttribute(LogAttribute::eType(10002)).isApplicableTo(eLogSequence))
      << "no log types named: every type";

   // Type 7 is not in the project's file, so it must still be found as one of the attributes that
   // are not custom.
   const LogAttribute comment = Zb::CurrentProject::findAttribute(LogAttribute::eType(7));
   EXPECT_EQ(comment.getType(), 7);
   EXPECT_FALSE(comment.isCustomAttribute());
}

TEST_F(EditManagerTest, TheLogRecordsFollowTheEditsWithoutOpeningThem)
{
   // Files already in the project are read the first time the records are asked for.
   writeFile(folder_ + "/E000002a.edit", R"({"cookie":"E2a","name":"Stored","mod_time":500})");
   writeFile(folder_ + "/E000002c.edit", R"({"cookie":"E99"})"); // not the edit it is named after
   using Records = std::vector<std::pair<Cookie, uint32_t>>;
   // Only E2a is listed, with the mod_time from its file. The second file holds the cookie E99,
   // which does not fit its name, so it gives no record.
   EXPECT_EQ(EditManager::getLogRecords(), (Records{{Cookie('E', 0x2a), 500}}));

   // Then they follow what is made, changed and deleted here.
   const EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie('E', 0x2b));
   ASSERT_TRUE(made);
   made->setModTime(700);
   // Changed through a handle that lasts for this statement only; the record must keep 800 after
   // the handle is gone.
   EditManager::openEdit(Cookie('E', 0x2a))->setModTime(800);
   EXPECT_EQ(EditManager::getLogRecords(), (Records{{Cookie('E', 0x2a), 800}, {Cookie('E', 0x2b), 700}}));
   // Removes one edit by its file and the other as a shot, since both ways have to take the record
   // out of the list.
   ASSERT_TRUE(EditManager::deleteEditFileAndBackups(Cookie('E', 0x2a), "test", 0));
   EditManager::deleteShots({Cookie('E', 0x2b)}, "test");
   EXPECT_TRUE(EditManager::getLogRecords().empty());
}

TEST_F(EditManagerTest, AnOverwriteKeepsWhatLiesOutsideItsSpan)
{
   // A sequence of one source over [0, 6); a second source overwrites [at, at + length).
   struct Case
   {
      // Where the second source goes and how long it is, followed by the segments expected
      // afterwards, with one source start for each span.
      double at;
      double length;
      std::vector<std::pair<double, double>> spans; // of the segments after it, in order
      std::vector<double> sourceStarts;
   };
   // In the middle case, [2, 3) cuts the first source in two: [0, 2) still plays from 0, and [3,
   // 6) must play from 3, so that the picture after the cut does not shift. The new piece starts
   // at 0 of its own source.
   const Case cases[] = {
      {2.0, 4.0, {{0, 2}, {2, 6}}, {0, 0}},          // the tail
      {0.0, 2.0, {{0, 2}, {2, 6}}, {0, 2}},          // the head: the rest starts 2 s in
      {2.0, 1.0, {{0, 2}, {2, 3}, {3, 6}}, {0, 0, 3}}, // the middle: both ends kept
      {0.0, 6.0, {{0, 6}}, {0}},                     // the whole
   };
   for (const Case& c : cases) {
      const EditModifier first = EditManager::makeNewClip(1, 0, 0, Zb::eFrameRateNone, Cookie());
      const EditModifier second = EditManager::makeNewClip(1, 0, 0, Zb::eFrameRateNone, Cookie());
      const EditModifier made = EditManager::makeNewEdit(Cookie(), 1, 0, 6.0, Zb::eFrameRateNone);
      ASSERT_TRUE(first && second && made);
      const EditPtr sequence = made.getEdit();
      EditModule whole(first.getEdit());
      // The first source must fill the sequence from 0 to 6 before the overwrite, so that there is
      // something on both sides to keep.
      whole.markAllAt(NumRange(0, 6), true);
      Editor::apply(whole, EditModule(sequence, 0), 2, 0);
      EditModule part(second.getEdit());
      // Marks from 0 for the length of the case; the place in the sequence comes from c.at in the
      // next step.
      part.markAllAt(NumRange(0, c.length), true);
      Editor::apply(part, EditModule(sequence, c.at), 2, 0);

      const auto segments = sequence->content().getSegments(0);
      // Stops here on a wrong count, because the loop uses the segment's index in the expected
      // lists as well.
      ASSERT_EQ(segments.size(), c.spans.size()) << c.at << "+" << c.length;
      for (size_t i = 0; i < segments.size(); ++i) {
         EXPECT_EQ(std::make_pair(segments[i].start, segments[i].end), c.spans[i]) << c.at << "+" << c.length;
         // The new piece is the one that starts exactly at c.at. At 0 that is the first segment,
         // and the rest of the old source starts later, at c.length.
         const bool overwritten = segments[i].start == c.at;
         EXPECT_EQ(segments[i].material, (overwritten ? second : first)->getCookie());
         EXPECT_EQ(segments[i].sourceStart, c.sourceStarts[i]);
      }
   }
}
