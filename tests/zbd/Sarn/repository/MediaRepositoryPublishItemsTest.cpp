// Publishing of whole items (clip bodies, images, thumbnails, documents by hash), of deleted
// logs and sync groups, and the cue write-backs that run while the user changes the markers.

#include "OS/iFileManager.h"
#include "PublishFixture.h"
#include "outside/editing/BinData.h"
#include "outside/editing/ContainerBase.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/ProjectListener.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositoryEvents.h"
#include "outside/utility/Journal.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/assets/SarnExportUploads.h"
#include "zbd/Sarn/repository/ProjectEntry.h"

#include "support/WaitFor.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <thread>

namespace ZbTest {
namespace {

// Drives the publisher and the repository against the fixture's test server, `sarn_`, and checks
// which requests arrive and in what order. A test usually takes a mark, performs one action and
// compares the requests recorded since that mark, so preparation must come before the mark. Work
// that goes through the connection's task queue has to be waited for before anything is compared.
// The id string attached to an edit, such as `id=11|asset=13`, supplies the numbers in the
// expected paths. Tests on project details open a project with `openServerProject` and close with
// `leaveServerProject`, which share the saved project space.
class PublishItemsTest : public PublishFixture
{
protected:
   // The base fixture must be ready before the sign-in. Tests built on this class therefore start
   // signed in, and the one that needs a user with other rights has to sign out and disconnect
   // first.
   void SetUp() override
   {
      PublishFixture::SetUp();
      signInTo();
   }

   // A file of the test's own with these bytes; its path.
   static LightweightString<wchar_t> makeFile(const std::string& name, const std::string& bytes)
   {
      const std::string path = homeFile(name);
      // Binary mode keeps bytes such as the CR LF in a PNG signature unchanged. The stream is a
      // temporary that closes at the end of the statement, so the file is complete before its path
      // is handed out.
      std::ofstream(path, std::ios::binary) << bytes;
      return wide(path);
   }

   // A project of the server's (id 42, its record holding `serverUUID`) made here, open, in a
   // project space of its own; its summary.
   Zb::ProjectSummary openServerProject(const char* serverUUID)
   {
      // Saved before the switch, because `leaveServerProject` has nothing else to tell it where to
      // return. A second call without leaving in between would overwrite it with the temporary
      // space.
      space_ = ProjectSpacesManager::getCurrentProjectSpace();
      const std::string folder = homeFile("renamed-space") + "/";
      std::filesystem::create_directories(folder);
      ProjectSpacesManager::setCurrentProjectSpace(wide(folder));
      // The server's record starts with the same name and description as the summary below, so a
      // difference seen later comes from the test's own change. Only the record holds
      // `serverUUID`; the local project gets its own cookie.
      sarn_.setProjects(std::string(R"([{"project_id":42,"project_uuid":")") + serverUUID +
                        R"(","name":"Harbour","description":"Night shoot","owner_name":"ann"}])");
      Zb::ProjectSummary summary;
      summary.name_ = L"Harbour";
      summary.description_ = L"Night shoot";
      // These are EXPECT checks because the function returns a value, and the ASSERT macros can
      // only be used in functions returning void.
      EXPECT_TRUE(EditManager::createProject(summary, {}));
      EXPECT_EQ(EditManager::setCurrentProject(summary.cookie_, 0), 0);
      // Must be the `project_id` of the record above: the tests look for requests to
      // `database/projects/42`.
      connection()->setCurrentProjectID(ZbSarn::DatabaseID(42));
      // Read back after creation, so that a test edits and resubmits the summary as the manager
      // holds it, not the partly filled one above.
      return EditManager::getProjectSummary(summary.cookie_, {});
   }
   // Moves to the lobby first, so the project is left while its own space is still the current
   // one, and only then restores the earlier space.
   void leaveServerProject()
   {
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      ProjectSpacesManager::setCurrentProjectSpace(space_);
   }

   // The texts of the messages shown to the user since the journal was cleared.
   static std::vector<std::string> told()
   {
      std::vector<std::string> texts;
      // Entries without arguments are skipped because `back()` on an empty list is undefined; the
      // text of a message is its last argument.
      for (const Journal::Entry& entry : Journal::entries())
         if (entry.call == "makeMessage" && !entry.args.empty())
            texts.push_back(entry.args.back());
      return texts;
   }

   // The project space that was current before `openServerProject`, kept for `leaveServerProject`.
   LightweightString<wchar_t> space_;
};

// ---- Replies read as ids ---------------------------------------------------------------------

TEST(PublishReplyIDs, OnlyASuccessWhoseBodyIsANumberGivesAnId)
{
   struct Row
   {
      int status;
      const wchar_t* body;
      // The id expected, where -1 means that the reply gives none.
      int32_t id;
   };
   // Both halves of the rule are covered. `\t7 ` with 206 gives 7, since white space around the
   // number is allowed, while `42` with 500 gives -1 because the status already rules it out. `4
   // 2` and `-3` are refused, and 99999999999 is refused because it does not fit 32 bits, whose
   // largest signed value is 2147483647.
   const Row rows[] = {
      {201, L"42", 42},        {200, L" 42\r\n", 42},   {206, L"\t7 ", 7},        {500, L"42", -1},
      {200, L"", -1},          {200, L"  ", -1},        {200, L"4 2", -1},        {200, L"-3", -1},
      {200, L"{\"id\":1}", -1}, {200, L"99999999999", -1}, {404, L"not found", -1},
   };
   for (const Row& row : rows)
      EXPECT_EQ(int32_t(ZbSarn::MediaRepository::getCreatedID(row.status, row.body)), row.id)
         << row.status << " '" << narrow(row.body) << "'";
}

// ---- Clip bodies -----------------------------------------------------------------------------

TEST_F(PublishItemsTest, AClipBodyDescribesItsPictureAndSound)
{
   struct Row
   {
      const char* name;
      int videoTracks;
      uint64_t samples;
      // Only the part of the body after the fields common to the rows; the loop puts those in
      // front.
      std::string expected;
   };
   // Without picture the clip's length comes from its samples, counted in hundredths of a second:
   // 96000 / 48000 is 2 s, ending at 00:00:02:00, and 72000 / 48000 is 1.5 s, ending at
   // 00:00:01:50. With picture the edit's own timecodes are used, so the end lies 10 s after the
   // start although the samples last only 2 s. A count of zero gives an end equal to the start and
   // leaves `sample_count` out.
   const Row rows[] = {
      {"picture and sound", 1, 96000,
       R"("audio_tracks":2,"video_tracks":1,"timecode_start":"10:00:00:00:25/1","timecode_end":"10:00:10:00:25/1",)"
       R"("video_essence":{"width":1920,"height":1080,"frame_rate":"25/1","aspect_ratio":"16:9",)"
       R"("timecode_start":"10:00:00:00:25/1","timecode_end":"10:00:10:00:25/1","encoding_id":0,"dominance":"progressive"},)"
       R"("audio_essence":{"bit_depth":24,"sample_rate":48000,"sample_count":96000}})"},
      {"two seconds of sound", 0, 96000,
       R"("audio_tracks":2,"video_tracks":0,"timecode_start":"00:00:00:00:100/1","timecode_end":"00:00:02:00:100/1",)"
       R"("audio_essence":{"bit_depth":24,"sample_rate":48000,"sample_count":96000}})"},
      {"a second and a half", 0, 72000,
       R"("audio_tracks":2,"video_tracks":0,"timecode_start":"00:00:00:00:100/1","timecode_end":"00:00:01:50:100/1",)"
       R"("audio_essence":{"bit_depth":24,"sample_rate":48000,"sample_count":72000}})"},
      {"no count", 0, 0,
       R"("audio_tracks":2,"video_tracks":0,"timecode_start":"00:00:00:00:100/1","timecode_end":"00:00:00:00:100/1",)"
       R"("audio_essence":{"bit_depth":24,"sample_rate":48000}})"},
   };
   for (const Row& row : rows) {
      const EditPtr made = makeEdit(nullptr, 1, uint8_t(row.videoTracks));
      ASSERT_TRUE(made);
      // Set for the rows without video tracks too, so the missing `video_essence` there follows
      // from the track count and not from missing metadata.
      made->setVideoMetadata({Zb::eFrameRate25, 1920, 1080, 0}, false);
      made->setAudioMetadata({48000, 24});
      // The count is stored as text, so the last row stores "0", not an absent value, and must
      // still produce a body without `sample_count`.
      made->setConfigValue("audio_sample_count", std::to_string(row.samples).c_str());
      const std::string body = narrow(repository_->publisher().makeClipJSON(made, {}));
      // Built inside the loop because each row makes a new edit and the body carries that edit's
      // uuid.
      const std::string head = R"({"asset_uuid":")" + uuidText(made->getCookie()) + R"(","name":"Shot","project_id":42,)";
      EXPECT_EQ(body, head + row.expected) << row.name;
   }
}

// Unlike the rows above, this edit never has `setAudioMetadata` called on it, and the whole block
// must then be absent rather than filled with zeros.
TEST_F(PublishItemsTest, AClipWithoutAudioRecordsHasNoAudioEssence)
{
   const EditPtr clip = makeEdit(nullptr);
   EXPECT_EQ(narrow(repository_->publisher().makeClipJSON(clip, {})).find("audio_essence"), std::string::npos);
}

// A clip is made on the server under its name and looked up by its media: a nameless clip is
// not sent at all, and a clip without media is made without asking about an empty hash.
TEST_F(PublishItemsTest, ANamelessClipIsNotSentAndNoEmptyHashIsAskedAbout)
{
   struct Row
   {
      const wchar_t* name;
      std::vector<std::string> expected;
   };
   // The nameless row expects no write, and the named one exactly one POST. As whole lists are
   // compared, a second placeholder for the same clip would fail as well.
   const Row rows[] = {
      {L"", {}},
      {L"Pier", {"POST database/clips/placeholders?add_clip_to_project=true&create_sequence=false&create_zero_byte_file=false"}},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(narrow(row.name));
      const EditModifier clip = EditManager::makeNewClip(1, 4, 0.0, Zb::eFrameRate25, Cookie());
      ASSERT_TRUE(clip);
      clip->setName(row.name, false);
      // Taken after the clip is made and named, so that only what `createRemoteLog` sends is
      // looked at.
      const std::size_t first = mark();
      repository_->publisher().createRemoteLog(clip->getCookie(), Zb::Ptr<iTaskLog>());
      std::vector<std::string> writes;
      // `rfind` with position 0 can match only at the start of the path, which makes it a test for
      // a prefix.
      for (const Call& call : calls(first))
         if (call.method != "GET" && (call.path.rfind("database/files", 0) == 0 || call.path.rfind("database/clips", 0) == 0))
            writes.push_back(call.method + " " + call.path);
      EXPECT_EQ(writes, row.expected);
   }
}

// ---- Images, thumbnails and documents --------------------------------------------------------

TEST_F(PublishItemsTest, AStillBecomesAServerImageNamedAsItsCommentAndGetsAThumbnail)
{
   // Connected through the repository, which then has its thumbnail folder.
   ASSERT_EQ(repository_->connect(request(), LoggerHandle()), 0);
   ASSERT_EQ(repository_->signIn(Credentials(L"jane", L"correct horse")), 0);
   // Set again after the new connection and sign-in, because the project entry expected below
   // carries this id.
   connection()->setCurrentProjectID(ZbSarn::DatabaseID(42));
   const EditPtr still = makeEdit(nullptr);
   still->setStill(true);
   // A 2x1 PNG.
   const std::string png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06\x00\x00\x00"
                         "\xf4\x22\x7f\x8a\x00\x00\x00\x0eIDAT\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x04\x01\x10\xf8\x03\xfd"
                         "\x4e\x95\xc1\x6f\x00\x00\x00\x00IEND\xae\x42\x60\x82",
                         71);
   // The string is built with an explicit length of 71 because it contains zero bytes, at which a
   // plain literal would be cut short. The same 71 must come back as `filesize` in the request,
   // and the 2x1 size of the picture as `width` and `height`.
   still->setMediaFile(makeFile("still.png", png));
   const std::size_t first = mark();
   Zb::Ptr<iTaskLog> log;
   repository_->publisher().createRemoteLog(still->getCookie(), log);
   const std::vector<Call> sent = calls(first);
   // ASSERT, not EXPECT, because the elements 0 to 2 are read below. The failure text prints the
   // requests that did arrive.
   ASSERT_GE(sent.size(), 3u) << ::testing::PrintToString(sent);
   EXPECT_EQ(sent[0].method + " " + sent[0].path, "POST database/images");
   // The body is matched only as far as `created`, whose value the test does not fix; the fields
   // after it are searched for separately.
   EXPECT_EQ(sent[0].body.rfind(R"({"asset":{"comment":"Shot","uuid":")" + uuidText(still->getCookie()) +
                                   R"(","asset_type_text":"image"},"file":{"file":{"created":)",
                                0),
             0u)
      << sent[0].body;
   EXPECT_NE(sent[0].body.find(R"("type":"png","is_placeholder":true,"hash":")"), std::string::npos) << sent[0].body;
   EXPECT_NE(sent[0].body.find(R"("filesize":71}},"width":2,"height":1})"), std::string::npos) << sent[0].body;
   // Creating the image leaves its ids on the edit as one compound string. The two steps that
   // follow use different parts of it: `id` names the image in the project entry, and `asset`
   // names the target of the thumbnail. Creation therefore has to come first.
   const LightweightString<wchar_t> id = ExtIDMgr::getAssociatedID(still->getCookie(), L"Sarn");
   ASSERT_FALSE(id.empty());
   const std::string image = narrow(ZbSarn::CompoundID::getComponent(id, L"id"));
   const std::string asset = narrow(ZbSarn::CompoundID::getComponent(id, L"asset"));
   EXPECT_EQ(sent[1], (Call{"POST", "database/project_entries", R"({"project_id":42,"image_id":)" + image + "}"}));
   EXPECT_EQ(sent[2].method + " " + sent[2].path, "POST database/thumbnail/asset/" + asset);
   // `back()` is the thumbnail upload only as long as nothing is sent after it; a further request
   // added to publishing a still would move it.
   EXPECT_EQ(sarn_.requests().back().header("Content-Type"), "image/png");
   // Only the PNG signature is compared, so the thumbnail does not have to repeat the bytes of the
   // source file.
   EXPECT_EQ(sarn_.requests().back().body.rfind("\x89PNG", 0), 0u) << "a PNG of the still";
}

// A picture that cannot be decoded stops the work before the first request, so the server is not
// left with an image that lacks its size or thumbnail.
TEST_F(PublishItemsTest, AStillWhosePictureCannotBeReadIsNotPublished)
{
   const EditPtr still = makeEdit(nullptr);
   still->setStill(true);
   still->setMediaFile(makeFile("broken.png", "not a picture"));
   const std::size_t first = mark();
   // On failure the caller still receives an edit, the one it passed in, and so has to look at the
   // associated id to learn whether anything was published.
   EXPECT_EQ(repository_->publisher().createRemoteImage(still)->getCookie(), still->getCookie());
   EXPECT_TRUE(calls(first).empty());
   EXPECT_TRUE(ExtIDMgr::getAssociatedID(still->getCookie(), L"Sarn").empty());
}

TEST_F(PublishItemsTest, ADocumentWhoseContentTheServerHoldsBecomesThatFile)
{
   Zb::Ptr<Document> document(new Document(Cookie('D', 4711)));
   DocumentManager::addDocument(document);
   DocumentManager::setLocalLocation(document->getCookie(), makeFile("notes.txt", "the same words"));
   ZbSarn::FileData file;
   // The hash is taken from the repository's own reading of the file, so the record added next
   // sits under the very value the publisher will ask for.
   ASSERT_TRUE(repository_->getSarnFileData(DocumentManager::getLocalLocation(document->getCookie()), file));
   // The uuid deliberately differs from the document's: the match is by content alone, and
   // `asset_type_id` 77 is what becomes the file's id.
   sarn_.addFileByHash(narrow(file.hash), R"({"asset_type_text":"file","asset_type_id":77,"uuid":"someone else's"})");

   const std::size_t first = mark();
   Zb::Ptr<iTaskLog> log;
   EXPECT_EQ(repository_->publisher().createRemoteDocument(NotifyMsg(Zb::Ptr<iObject>(document)), log), 1);
   const std::vector<std::string> sent = lines(first);
   // One lookup and one project entry; the exact count is what shows that the content was not
   // uploaded again.
   ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(sent);
   EXPECT_EQ(sent[0].rfind("GET database/files?hash=", 0), 0u) << "nothing posted: the file is there";
   EXPECT_EQ(sent[1], R"(POST database/project_entries {"project_id":42,"file_id":77})");
   EXPECT_EQ(ExtIDMgr::getAssociatedID(document->getCookie(), L"Sarn"), L"id=77");

   // The same hash now answers with an image. The second document points to the same local file,
   // so it asks about the same hash and meets this record. Its type is not `file`, so the call
   // returns 0 and 78 must not be attached to the document.
   sarn_.addFileByHash(narrow(file.hash), R"({"asset_type_text":"image","asset_type_id":78})");
   Zb::Ptr<Document> other(new Document(Cookie('D', 4712)));
   DocumentManager::addDocument(other);
   DocumentManager::setLocalLocation(other->getCookie(), DocumentManager::getLocalLocation(document->getCookie()));
   EXPECT_EQ(repository_->publisher().createRemoteDocument(NotifyMsg(Zb::Ptr<iObject>(other)), log), 0) << "not a file: refused";
   EXPECT_TRUE(ExtIDMgr::getAssociatedID(other->getCookie(), L"Sarn").empty());
}

// ---- Deleted logs ----------------------------------------------------------------------------

TEST_F(PublishItemsTest, DeletedLogsReachTheServerThoughTheirEditsAreGone)
{
   // The ids decide what can be deleted: the clip's has capture and media parts, the next three
   // have only `id` and `asset`, and the last edit has none at all. For `id=41` the server gets no
   // record below, so its kind cannot be settled.
   const EditPtr clip = makeEdit("id=11|capture=12|asset=13|md=14", 1);
   const EditPtr still = makeEdit("id=31|asset=131", 1);
   still->setStill(true);
   const EditPtr sequence = makeEdit("id=21|asset=121", 2);
   const EditPtr stranger = makeEdit("id=41|asset=141", 2);
   const EditPtr unpublished = makeEdit(nullptr, 1);
   // Images and sequences share the form of their ids: the server's record of the item's
   // own asset tells which one a deleted log was.
   sarn_.addRecord("sequences", 31, R"({"sequence_id":31,"asset":{"asset_id":9,"uuid":"another"}})");
   // Number 31 exists both as a sequence and as an image. The sequence's asset is 9, the still's
   // id says 131, and only the image's record has 131 and the still's uuid, so the image is the
   // one to remove.
   sarn_.addRecord("images", 31, R"({"image_id":31,"asset":{"asset_id":131,"uuid":")" + uuidText(still->getCookie()) + R"("}})");
   sarn_.addRecord("sequences", 21,
                   R"({"sequence_id":21,"asset":{"asset_id":121,"uuid":")" + uuidText(sequence->getCookie()) + R"("}})");
   // Includes the clip that the first deletion already takes away, to check that naming it again
   // sends nothing.
   const std::vector<Cookie> logs{clip->getCookie(), still->getCookie(), sequence->getCookie(), stranger->getCookie(),
                                  unpublished->getCookie()};

   const std::size_t theirs = mark();
   // The second argument names the origin of the deletion. With "Sarn" the repository stays
   // silent; without it, as below, the deletion goes up.
   EditManager::deleteShots({clip->getCookie()}, "Sarn");
   EXPECT_TRUE(calls(theirs).empty()) << "a deletion the server made is not sent back";

   const std::size_t first = mark();
   EditManager::deleteShots(logs);
   EXPECT_FALSE(EditManager::exists(sequence->getCookie()));
   // The image is only taken out of project 42, while the sequence itself is deleted. The order is
   // that of `logs`.
   EXPECT_EQ(lines(first), (std::vector<std::string>{"DELETE database/projects/42?image_id=31",
                                                     "DELETE database/sequences/21"}))
      << "the clip went with the first deletion; a log of no known record sends nothing";
}

TEST_F(PublishItemsTest, ALogDeletedWhileItsFileStillExistsIsReadFromIt)
{
   // By log type: clips and subclips leave the project, sequences are deleted.
   const struct
   {
      int32_t logType;
      const char* expected;
   } rows[] = {
      {1, "DELETE database/projects/42?clip_id=11"},
      {16, "DELETE database/projects/42?clip_id=11"},
      {1024, "DELETE database/projects/42?clip_id=11"},
      {2, "DELETE database/sequences/11"},
   };
   // The listener is called directly instead of deleting the edit, so the edit still exists and
   // its log type can be read. The rows share one id string, which leaves the type alone to choose
   // between `clip_id=11` on the project and `sequences/11`.
   ProjectListener& listener = *repository_;
   for (const auto& row : rows) {
      const EditPtr log = makeEdit("id=11|capture=12|asset=13|md=14", row.logType);
      const std::size_t first = mark();
      listener.handleLogsDeletion({log->getCookie()}, LightweightString<char>());
      EXPECT_EQ(lines(first), std::vector<std::string>{row.expected}) << row.logType;
   }
}

// The server knows the project by the uuid of its own record, which the local cookie (folded
// from it) cannot give back: a rename goes up with that uuid and the server keeps it; one the
// server refuses is told and the project here takes the server's details again.
TEST_F(PublishItemsTest, RenamingTheOpenProjectPutsItsDetailsUnderTheServersUuidAndARefusalIsTold)
{
   const char* const serverUUID = "9ae4cf4a-0000-4000-8000-000000000042";
   Zb::ProjectSummary summary = openServerProject(serverUUID);

   summary.name_ = L"Quay";
   summary.description_ = L"Dawn shoot";
   // Cleared so that `told()` reports only messages caused by this update.
   Journal::clear();
   ASSERT_TRUE(EditManager::updateProject(summary, {}));
   // The update is sent through the task queue, so the requests may be looked at only once it is
   // idle.
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   std::vector<HTTPTestRequest> put = sarn_.requestsTo("PUT database/projects/42");
   // Stops the test if the request is missing, since `put[0]` is read next.
   ASSERT_EQ(put.size(), 1u);
   EXPECT_NE(put[0].body.find(R"("name":"Quay")"), std::string::npos) << put[0].body;
   EXPECT_NE(put[0].body.find(std::string(R"("project_uuid":")") + serverUUID + "\""), std::string::npos)
      << "the server's uuid, not one of the cookie: " << put[0].body;
   EXPECT_TRUE(told().empty());
   const std::string kept = sarn_.project(42);
   EXPECT_NE(kept.find(R"("name":"Quay")"), std::string::npos) << kept;
   EXPECT_NE(kept.find(R"("description":"Dawn shoot")"), std::string::npos) << kept;

   {
      // While this modifier lives, changes to the project edit count as made by the server. The
      // block ends its life before the next rename, which has to be sent.
      const EditModifier fromServer(EditManager::getProjectEdit(), L"Sarn");
      summary.name_ = L"Pier";
      ASSERT_TRUE(EditManager::updateProject(summary, {}));
   }
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(sarn_.requestsTo("PUT database/projects/42").size(), 1u) << "the server's own rename";

   // Refused: told in the server's words, and the project here has the server's name and
   // description again.
   sarn_.failNext("PUT database/projects/42", replyOf(400, R"({"error":"name taken"})"));
   // The refusal is set up for the next PUT only. Name and description are both changed, so that
   // both can be seen to go back.
   summary.name_ = L"Jetty";
   summary.description_ = L"Dusk shoot";
   Journal::clear();
   ASSERT_TRUE(EditManager::updateProject(summary, {}));
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(sarn_.requestsTo("PUT database/projects/42").size(), 2u);
   const std::vector<std::string> said = told();
   ASSERT_EQ(said.size(), 1u) << "the refusal is told";
   EXPECT_EQ(said[0], "The server did not take the new details of the project \"Jetty\" (name taken). The project here has "
                      "the server's name and description again.");
   // The name goes back to "Quay", not to "Pier": the rename to "Pier" was never sent, so the
   // server's record still holds the last name it accepted.
   const Zb::ProjectSummary after = EditManager::getProjectSummary(summary.cookie_, {});
   EXPECT_EQ(narrow(after.name_), "Quay") << "the server's name";
   EXPECT_EQ(narrow(after.description_), "Dawn shoot") << "the server's description";
   EXPECT_EQ(sarn_.requestsTo("PUT database/projects/42").size(), 2u) << "taking the server's details back sends nothing";

   leaveServerProject();
}

// Whatever form the server's refusal takes, the person reads its words, never the reply's
// JSON; a reply with no words gives its status.
TEST_F(PublishItemsTest, ARefusalOfTheProjectsDetailsIsToldInTheServersOwnWords)
{
   Zb::ProjectSummary summary = openServerProject("9ae4cf4a-0000-4000-8000-000000000042");
   struct Row
   {
      int status;
      const char* body;
      const char* reason;
   };
   // The reason is the first text with something in it. An empty `error` gives way to `message`, a
   // body that is a bare JSON string or plain text is used as it is, and white space around the
   // words is dropped, including the escaped line break in the `detail` row. `{}`, an `error` that
   // is an object and an empty body hold no words, so the status number stands in.
   const Row rows[] = {
      {400, R"({"error":"name taken"})", "name taken"},
      {409, R"({"message":"A project of that name exists"})", "A project of that name exists"},
      {403, R"({"detail":"  read only for jane\n"})", "read only for jane"},
      {400, R"({"code":7,"error":"","message":"too long"})", "too long"},
      {400, R"("not allowed")", "not allowed"},
      {503, "Service Unavailable\r\n", "Service Unavailable"},
      {400, "{}", "400"},
      {500, R"({"error":{"code":7}})", "500"},
      {502, "", "502"},
   };
   int n = 0;
   for (const Row& row : rows) {
      SCOPED_TRACE(row.body);
      sarn_.failNext("PUT database/projects/42", replyOf(row.status, row.body));
      // A new name for each row, "Jetty 1" to "Jetty 9", so that each update is a real change and
      // causes a request to refuse.
      summary.name_ = wide("Jetty " + std::to_string(++n));
      Journal::clear();
      ASSERT_TRUE(EditManager::updateProject(summary, {}));
      ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
      const std::vector<std::string> said = told();
      ASSERT_EQ(said.size(), 1u) << "the refusal is told";
      // The quote and brackets around the reason pin it at both ends, so leftover white space or
      // extra text would fail the match.
      EXPECT_NE(said[0].find("\" (" + std::string(row.reason) + "). "), std::string::npos) << said[0];
      // The project's name and the expected reasons contain no brace, so one in the message could
      // only come from the reply's JSON.
      EXPECT_EQ(said[0].find('{'), std::string::npos) << said[0];
   }
   leaveServerProject();
}

// New details of the project that did not reach the server are told and stay marked: the
// next synchronisation sends them, once.
TEST_F(PublishItemsTest, ProjectDetailsThatDidNotReachTheServerAreSentByTheNextSynchronisation)
{
   Zb::ProjectSummary summary = openServerProject("9ae4cf4a-0000-4000-8000-000000000042");
   // The failure is in the GET, not the PUT. The update needs the server's record first, and when
   // that cannot be read no PUT follows, as the count of 0 below checks.
   sarn_.failNext("GET database/projects/42", replyOf(503, "Service Unavailable"));
   summary.name_ = L"Quay";
   Journal::clear();
   ASSERT_TRUE(EditManager::updateProject(summary, {}));
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(sarn_.requestsTo("PUT database/projects/42").size(), 0u);
   EXPECT_EQ(told().size(), 1u) << "the person hears it";

   // Two rounds on purpose: the first must send the details still marked, and the second must find
   // the mark gone. A mark that was not cleared would give two PUT requests.
   for (int opening = 0; opening < 2; ++opening)
      repository_->entry().synchroniseProjectContents(NotifyMsg(), Zb::Ptr<iTaskLog>());
   const std::vector<HTTPTestRequest> put = sarn_.requestsTo("PUT database/projects/42");
   ASSERT_EQ(put.size(), 1u) << "sent by the first synchronisation, and only then";
   EXPECT_NE(put[0].body.find(R"("name":"Quay")"), std::string::npos) << put[0].body;
   EXPECT_NE(sarn_.project(42).find(R"("name":"Quay")"), std::string::npos);
   leaveServerProject();
}

TEST_F(PublishItemsTest, TheEnginesBatchOfChangesReachesTheRepositoryAsAProjectListener)
{
   const EditPtr clip = makeEdit("id=11|capture=12|asset=13|md=14");
   LogAttributeMap values;
   values.add(LogAttribute(LogAttribute::eType(7)), "Heard");
   clip->addAttributes(values);
   // Adding the attribute is preparation; the mark comes after it, so only the notification is
   // measured.
   const std::size_t first = mark();
   ProjectListener::notifyLogsModification(
      {EditManager::Modification(clip, {EditModification(EditModification::eLogAttributeChange, LogAttribute::eType(7))})});
   // The request may arrive after the notification has returned, so the test polls for it instead
   // of looking at once.
   ASSERT_TRUE(waitFor([&] { return !calls(first).empty(); }));
   // The asset number 13 comes from the `asset` part of the clip's id string, not from `id`, and
   // the attribute's value goes up as `comment`.
   EXPECT_EQ(calls(first).front(), (Call{"PUT", "database/assets/13", R"({"asset_id":13,"comment":"Heard"})"}));
}

TEST_F(PublishItemsTest, AChangeTheUserRecordsReachesTheServerAndOneMadeUnderTheTagSarnDoesNot)
{
   const EditPtr clip = makeEdit("id=11|capture=12|asset=13|md=14");
   LogAttributeMap values;
   values.add(LogAttribute(LogAttribute::eType(7)), "Heard");
   clip->addAttributes(values);
   const EditModification comment(EditModification::eLogAttributeChange, LogAttribute::eType(7));

   const std::size_t theirs = mark();
   {
      // The tag lasts as long as this object. The same modification is recorded again after the
      // block, which makes the tag the only difference between the two cases.
      const EditModifier fromServer(clip, L"Sarn");
      addModification(clip, comment, true);
   }
   // An empty list means something only after the queue has run; checked earlier, it would pass
   // even if a request were still waiting.
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_TRUE(calls(theirs).empty()) << "what the server sent is not sent back";

   const std::size_t first = mark();
   addModification(clip, comment, true);
   ASSERT_TRUE(waitFor([&] { return !calls(first).empty(); }));
   EXPECT_EQ(calls(first).front(), (Call{"PUT", "database/assets/13", R"({"asset_id":13,"comment":"Heard"})"}));
}

// ---- Sync groups -----------------------------------------------------------------------------

TEST_F(PublishItemsTest, ASyncGroupCarriesItsItemsOffsetsFromTheEarliest)
{
   const EditPtr early = makeEdit("id=11|capture=12|asset=13|md=14");
   const EditPtr late = makeEdit("id=15|capture=16|asset=17|md=18");
   Zb::Ptr<SyncGroupData> group(new SyncGroupData(Cookie('M', 9001)));
   group->setName(L"Cams");
   // The later item is added first, so the base of the offsets has to be found by time and not by
   // position in the group.
   group->addItem(late->getCookie(), 3.0);
   group->addItem(early->getCookie(), 1.0);
   // Offsets are measured from the smallest time and written as timecodes from the clips' start at
   // 10:00:00:00. With times 1.0 and 3.0 the early clip gets 10:00:00:00 and the late one, 2 s
   // after it, 10:00:02:00.
   const std::string offsets = R"("json_metadata":{"multicam":{")" + uuidText(late->getCookie()) +
                               R"(":"10:00:02:00:25/1",")" + uuidText(early->getCookie()) + R"(":"10:00:00:00:25/1"}})";

   const std::size_t first = mark();
   Zb::Ptr<iTaskLog> log;
   sarn_.setFolderContents(0, "[]");
   EXPECT_EQ(repository_->publisher().createRemoteFolder(NotifyMsg(Zb::Ptr<iObject>(group)), log), 1);
   const std::vector<std::string> sent = lines(first);
   ASSERT_GE(sent.size(), 1u);
   EXPECT_EQ(sent[0], R"(POST database/project_folders {"name":"Cams","parent_folder_id":null,"project_id":"42",)" + offsets + "}");
   // The id the server gave the new folder is kept on the group as `fid`. It is read from there
   // because the update below must address the same folder.
   const std::string folder = narrow(ZbSarn::CompoundID::getComponent(group->getRemoteID(), L"fid"));
   ASSERT_FALSE(folder.empty());

   // The server's folder is said to hold both clips already, so the update has no entries to add
   // and consists of one read and one PUT of the offsets.
   sarn_.setFolderContents(std::stoi(folder), R"([{"clip_id":11,"project_entry_id":1},{"clip_id":15,"project_entry_id":2}])");
   const std::size_t again = mark();
   EXPECT_TRUE(repository_->publisher().updateRemoteBin(group));
   EXPECT_EQ(lines(again), (std::vector<std::string>{"GET database/project_folders/" + folder + "?contents=true",
                                                     "PUT database/project_folders/" + folder + " {" + offsets + "}"}));
}

// ---- Deletion requests ----------------------------------------------------------------------

struct Removals
{
   std::mutex lock;
   std::vector<std::string> folders;
   // Collects the folder paths under the lock, because the messages come from work the test only
   // waits for. A message without item locations adds nothing, and 0 is returned either way.
   int hear(const NotifyMsg& message)
   {
      const auto locations = message.getData<iMediaFileRepository::ItemLocations>();
      std::lock_guard<std::mutex> hold(lock);
      for (const MediaSpaceFolder& folder : locations ? locations->folders_ : std::vector<MediaSpaceFolder>())
         folders.push_back(narrow(folder.asPath()));
      return 0;
   }
};

TEST_F(PublishItemsTest, DeletingMetadataTellsTheBrowserWhichFoldersLostMedia)
{
   const char* const space = "5ace0001-0000-4000-8000-00000000000a";
   sarn_.addMediaSpace(space, "Online", "online-share");
   sarn_.addUser({"boss", "pw", {"browse", "fable"}, {"delete_all_files"}, true, false});
   // Ends the fixture's session so that the new one belongs to "boss", the user who was added with
   // the right `delete_all_files`.
   connection()->signOut();
   connection()->disconnect();
   // The repository's own sign-in makes the provider of media-space files.
   ASSERT_EQ(repository_->connect(request(), LoggerHandle()), 0);
   ASSERT_EQ(repository_->signIn(Credentials(L"boss", L"pw")), 0);
   connection()->getMediaSpaces(true, LoggerHandle());
   connection()->setCurrentProjectID(ZbSarn::DatabaseID(42));
   const EditPtr clip = makeEdit("id=11|capture=12|asset=13|md=14");
   LogAttributeMap values;
   // Three files in two folders: Day1 appears twice, not in neighbouring lines, and still must be
   // reported only once.
   const std::string lines = std::string(space) + "/Day1/a.mov\n" + space + "/Day2/b.mov\n" + space + "/Day1/c.mov";
   values.add(Edit::findAttribDefinition("RemoteLocations"), lines.c_str());
   clip->addAttributes(values);
   Removals removals;
   // The guard is declared after `removals` and so is destroyed before it, which keeps the
   // registration it holds from outlasting the object that is called.
   const Zb::Ptr<Zb::Guard> guard = connection()->addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Removals, NotifyMsg, int>(&removals, &Removals::hear)), 16);

   repository_->deleteAssets({{clip->getCookie(), 0x1, {}}});
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_TRUE(removals.folders.empty()) << "the media went, the record stays: nothing to tell";

   // The same clip is named again, now with 0x11 in place of 0x1, and this time the folders must
   // be reported.
   repository_->deleteAssets({{clip->getCookie(), 0x11, {}}});
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(removals.folders, (std::vector<std::string>{std::string(space) + "/Day1", std::string(space) + "/Day2"}));
}

// ---- Cue write-backs -------------------------------------------------------------------------

TEST_F(PublishItemsTest, MarkerIdsAreWrittenBackWhileTheUserChangesTheMarkers)
{
   const EditPtr clip = makeEdit("id=11|capture=12|asset=13|md=14");
   for (int i = 0; i < 4; ++i) {
      Cue cue(L"mine", Cue::eMarker | Cue::eUserCue | Cue::eSourceReview);
      cue.setTime(1.0 + i);
      Cue::Comment comment;
      comment.text = L"look";
      cue.comments().push_back(comment);
      clip->getCueList().addCue(cue);
   }
   // Atomic because this thread writes it while the other one reads it in its loop; with a plain
   // bool that would be a data race.
   std::atomic<bool> stop{false};
   std::thread user([&] {
      // The user adds and takes away markers of their own meanwhile.
      while (!stop) {
         // Each pass removes the cue it added before `stop` is looked at again, so the thread
         // leaves none of its own cues behind. The list nevertheless keeps changing while ids are
         // being written into it.
         const IdStamp added = clip->getCueList().addCue(Cue(L"passing", Cue::eMarker));
         clip->getCueList().removeCue(added);
      }
   });
   Zb::Ptr<iTaskLog> log;
   // Several rounds give the two threads more chances to overlap. The ids must end up on the right
   // cues even if the list has changed since the markers were read.
   for (int round = 0; round < 3; ++round)
      repository_->publisher().updateRemoteMarkers(NotifyMsg(clip->getCookie().asString()), log);
   repository_->publisher().createRemoteClipMarkers(clip->getCookie());
   // Set only after the last write-back, so that the other thread is active throughout. The join
   // must come before the check and before `stop` and `clip`, which the thread uses by reference,
   // go out of scope.
   stop = true;
   user.join();
   // Goes through a snapshot and looks only at the cues named "mine", each of which must have
   // received a server id.
   for (const auto& [stamp, cue] : clip->getCueList().snapshot()) {
      if (cue.getName() != L"mine")
         continue;
      EXPECT_FALSE(cue.getServerID().empty());
   }
}

} // namespace
} // namespace ZbTest
