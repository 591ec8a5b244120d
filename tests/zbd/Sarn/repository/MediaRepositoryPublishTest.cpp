// Publishing of local changes to the fake Sarn server: which requests a change sends, with
// which bodies, and what comes back into the local items.

#include "OS/iShell.h"
#include "PublishFixture.h"
#include "zbd/Sarn/server/PermissionsManager.h"

#include "support/WaitFor.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <set>

namespace ZbTest {
namespace {

class PublishTest : public PublishFixture
{
protected:
   void SetUp() override
   {
      PublishFixture::SetUp();
      signInTo();
   }

   // The ids are name=number pairs joined by |, and nullptr makes an item that has no server id
   // yet. The log type defaults to 1 for a clip; the sequence tests pass 2 and the subclip test
   // passes 16.
   static EditPtr makeClip(const char* ids, int32_t logType = 1) { return makeEdit(ids, logType); }
};

// ---- Metadata --------------------------------------------------------------------------------

TEST_F(PublishTest, MetadataGoesToTheRecordThatHoldsEachField)
{
   struct Row
   {
      const char* name;
      std::vector<int> attributes;
      std::vector<Call> expected;
   };
   // The four ids differ so that a request shows which one it was built from: a comment is
   // addressed by asset 13, a tape by capture 12, and name and scene by md 14, with id 11 in the
   // body. Name and scene share a record, so they also share one request.
   const Row rows[] = {
      {"comment", {7}, {{"PUT", "database/assets/13", R"({"asset_id":13,"comment":"Nice"})"}}},
      {"tape", {23}, {{"PUT", "database/captures/12", R"({"capture_id":12,"tape":"T7"})"}}},
      {"name and scene", {1, 4}, {{"PUT", "database/metadata/14", R"({"id":11,"clip_name":"Shot","scene":"5A"})"}}},
      {"none of these", {13}, {}},
   };
   // The clip gets values for types 1, 4, 7 and 23 in each row, whatever the row reports as
   // changed. A body holding more than the reported types would therefore differ from the expected
   // one: the first row must send Nice without Shot, 5A or T7.
   for (const Row& row : rows) {
      const EditPtr clip = makeClip("id=11|capture=12|asset=13|md=14");
      LogAttributeMap values;
      values.add(LogAttribute(LogAttribute::eType(1)), "Shot");
      values.add(LogAttribute(LogAttribute::eType(4)), "5A");
      values.add(LogAttribute(LogAttribute::eType(7)), "Nice");
      values.add(LogAttribute(LogAttribute::eType(23)), "T7");
      clip->addAttributes(values);
      LightweightVector<LogAttribute::eType> attributes;
      for (int type : row.attributes)
         attributes.push_back(LogAttribute::eType(type));
      const std::size_t first = mark();
      // Having nothing to send is still a success: type 13 in the last row leads to no request,
      // and the result is true.
      EXPECT_TRUE(repository_->publisher().updateRemoteMetadata(clip->getCookie(), attributes)) << row.name;
      EXPECT_EQ(calls(first), row.expected) << row.name;
   }
}

// Covers two ways to get false: the server answers with an error, or the item has no id to address
// it by. The empty call list in the second half tells them apart.
TEST_F(PublishTest, AFailedMetadataPutIsAFailureAndLeavesTheSyncTime)
{
   const EditPtr clip = makeClip("id=11|capture=12|asset=13|md=14");
   LightweightVector<LogAttribute::eType> comment;
   comment.push_back(LogAttribute::eType(7));
   sarn_.failNext("PUT database/assets", replyOf(500, "{}"));
   EXPECT_FALSE(repository_->publisher().updateRemoteMetadata(clip->getCookie(), comment));

   const EditPtr unpublished = makeClip(nullptr);
   const std::size_t first = mark();
   EXPECT_FALSE(repository_->publisher().updateRemoteMetadata(unpublished->getCookie(), comment))
      << "no server id, nothing to send";
   EXPECT_TRUE(calls(first).empty());
}

// Publishing happens after the call that reports a change has returned, so silence cannot be
// checked right after it. The changes that must stay silent are handed over first and a
// publishable one last, and the wait ends when a request arrives.
TEST_F(PublishTest, ChangesTaggedSarnOrOutsideASyncedProjectSendNothing)
{
   const EditPtr clip = makeClip("id=11|capture=12|asset=13|md=14");
   EditModifications mine{EditModification(EditModification::eLogAttributeChange, LogAttribute::eType(7))};
   EditModifications theirs = mine;
   // The origin is the one difference from the user's own change; attribute 7 is the same in both.
   theirs.setOrigin("Sarn");
   EditModifications hiddenOnly{EditModification(EditModification::eHiddenChange)};
   const std::size_t first = mark();
   repository_->handleLogsModification({EditManager::Modification(clip, theirs), EditManager::Modification(clip, hiddenOnly)});
   const Zb::Ptr<ZbSarn::RemoteProjectSpace> outside(new ZbSarn::RemoteProjectSpace);
   outside->handleLogsModification({EditManager::Modification(clip, mine)});
   // A user's change queued after them is the first thing the server hears.
   repository_->handleLogsModification({EditManager::Modification(clip, mine)});
   ASSERT_TRUE(waitFor([&] { return !calls(first).empty(); }));
   EXPECT_EQ(calls(first).front().path, "database/assets/13");
}

// A changed custom field goes alone: the item's other fields, which may hold another user's
// newer values on the server, are not sent, and fields the item has no value for are not made.
TEST_F(PublishTest, AChangedCustomFieldGoesAlone)
{
   // field_3 is configured but gets no value on the clip, field_2 and field_8 get values but are
   // not reported as changed, and field_1 has both a value and a reported change. Sending more
   // than field_1 would break one of those two rules.
   sarn_.setCustomMetadataConfigurations(R"([{"name":"Harbour","is_enabled":true,"is_public":true,"is_default":true,"fields":[
      {"extends":"assets","type":"QString","name":"Location","uuid":"u-location","db_key":"field_1"},
      {"extends":"assets","type":"int","name":"Rating","uuid":"u-rating","db_key":"field_2"},
      {"extends":"assets","type":"QStringList","name":"Use","uuid":"u-use","db_key":"field_3"},
      {"extends":"assets","type":"bool","name":"Cleared","uuid":"u-cleared","db_key":"field_8"}]}])");
   EditManager::ProjOpts() = configb();
   // The order matters: the connection reads the configuration set above, the project entry
   // follows, and field() then needs both the project's custom attributes and the connection's
   // database keys.
   connection()->getCustomMetadata(true);
   repository_->handleSarnProjectEntry();
   // Goes from the database key used in the JSON to the local attribute, by asking the connection
   // for the key of each custom attribute's internal name. A miss records a failure and returns a
   // default attribute, so the test carries on.
   const auto field = [&](const char* key) {
      for (const LogAttribute& custom : Zb::CurrentProject::getCustomAttributes())
         if (connection()->getCustomMetadataDbKey(custom.getInternalName()) == LightweightString<char>(key))
            return custom;
      ADD_FAILURE() << "no custom field " << key;
      return LogAttribute();
   };
   const EditPtr clip = makeClip("id=11|capture=12|asset=13|md=14");
   LogAttributeMap values;
   values.add(field("field_1"), "South pier");
   values.add(field("field_2"), "4.00");
   values.add(field("field_8"), "true");
   clip->addAttributes(values);
   LightweightVector<LogAttribute::eType> changed;
   changed.push_back(field("field_1").getType());
   const std::size_t first = mark();
   EXPECT_TRUE(repository_->publisher().updateRemoteMetadata(clip->getCookie(), changed));
   const std::vector<Call> sent = calls(first);
   ASSERT_EQ(sent.size(), 1u) << "one request, for that clip";
   EXPECT_EQ(sent[0].method + " " + sent[0].path, "PUT database/assets/13");
   // Parsed before comparing, so key order and spacing do not count. With exceptions turned off, a
   // body that is not JSON becomes a discarded value, which gives a failed comparison instead of a
   // throw.
   EXPECT_EQ(nlohmann::json::parse(sent[0].body, nullptr, false),
             nlohmann::json::parse(R"({"asset_id":13,"custom":{"field_1":"South pier"}})"))
      << sent[0].body;
   EditManager::ProjOpts() = configb();
}

// A sequence that another user of the server holds is never written from here, whatever
// changed locally; the signed-in user's own sequence is.
TEST_F(PublishTest, ASequenceAnotherUserHoldsIsNeverWritten)
{
   const struct Row
   {
      const char* owner;
      bool written;
   } rows[] = {{"john", false}, {"jane", true}};
   for (const Row& row : rows) {
      const EditPtr sequence = makeClip("id=21|asset=22", 2);
      ZbSarn::PermissionsManager::sarnSetOwner(sequence, wide(row.owner));
      ASSERT_EQ(narrow(sequence->getOwner()), row.owner);
      LightweightVector<LogAttribute::eType> nameAndComment;
      nameAndComment.push_back(LogAttribute::eType(1));
      nameAndComment.push_back(LogAttribute::eType(7));
      const std::size_t first = mark();
      repository_->publisher().updateRemoteSequence(sequence, Zb::Ptr<iTaskLog>());
      repository_->publisher().updateRemoteMetadata(sequence->getCookie(), nameAndComment);
      // The sequence update and the metadata update together make two requests for jane, the
      // signed-in user, and none for john. Both calls run in both rows, so the owner alone
      // decides.
      EXPECT_EQ(calls(first).size(), row.written ? 2u : 0u) << "owned by " << row.owner;
   }
}

// ---- Markers ---------------------------------------------------------------------------------

TEST_F(PublishTest, ReconcilingMarkersUpdatesDeletesAndPostsWhatDiffers)
{
   // Two local and two server markers cover the cases: kept has server id 501 and a new name, so
   // it is updated; 502 has no local partner, so it is deleted; fresh has no server id, so it is
   // posted. The GET comes first because the differences depend on it.
   const EditPtr clip = makeClip("id=11|capture=12|asset=13|md=14");
   Cue kept(L"kept", Cue::eMarker | Cue::eUserCue);
   kept.setTime(1.0);
   kept.setServerID("501");
   Cue fresh(L"fresh", Cue::eMarker | Cue::eUserCue);
   fresh.setTime(2.0);
   clip->getCueList().addCue(kept);
   clip->getCueList().addCue(fresh);
   sarn_.addMarker(false, 12, 501, R"({"capture_id":12,"name":"old name","in_time":"10:00:01:00:25/1"})");
   sarn_.addMarker(false, 12, 502, R"({"capture_id":12,"name":"gone","in_time":"10:00:03:00:25/1"})");

   const std::size_t first = mark();
   Zb::Ptr<iTaskLog> log;
   EXPECT_EQ(repository_->publisher().updateRemoteMarkers(NotifyMsg(clip->getCookie().asString()), log), 1);
   std::vector<std::string> sent;
   for (const Call& call : calls(first))
      sent.push_back(call.method + " " + call.path.substr(0, call.path.find('?')));
   EXPECT_EQ(sent, (std::vector<std::string>{"GET database/log_entries", "PUT database/log_entries/501",
                                             "DELETE database/log_entries/502", "POST database/log_entries"}));
   const std::optional<Cue> posted = clip->getCueList().getCuePoint(1, 0);
   ASSERT_TRUE(posted);
   EXPECT_FALSE(posted->getServerID().empty()) << "the new marker's id is written back";
   EXPECT_TRUE(clip->isDirty());
}

// Publishes twice. The first round posts the marker and gives the local cue its id; the second
// fetches the server's copy and must find it equal. A name, time, comment or colour that changed
// on the way out and back would cause a needless PUT.
TEST_F(PublishTest, AMarkerTheServerHoldsUnchangedSendsNothing)
{
   const EditPtr clip = makeClip("id=11|capture=12|asset=13|md=14");
   Cue cue(L"as sent", Cue::eMarker | Cue::eUserCue);
   cue.setTime(2.0);
   cue.setComment(L"a comment");
   cue.setColour(0x00ff00);
   clip->getCueList().addCue(cue);
   Zb::Ptr<iTaskLog> log;
   repository_->publisher().updateRemoteMarkers(NotifyMsg(clip->getCookie().asString()), log);
   ASSERT_FALSE(clip->getCueList().getCuePoint(0, 0)->getServerID().empty());

   const std::size_t first = mark();
   repository_->publisher().updateRemoteMarkers(NotifyMsg(clip->getCookie().asString()), log);
   ASSERT_EQ(calls(first).size(), 1u) << calls(first).back();
   EXPECT_EQ(calls(first)[0].method, "GET");
}

TEST_F(PublishTest, HiddenKindsOfCueAreNeverPosted)
{
   const EditPtr clip = makeClip("id=11|capture=12|asset=13|md=14");
   // Each cue carries one extra flag on top of those of an ordinary user marker, so either flag
   // alone must hold it back. There is no GET either, because creating markers does not fetch the
   // list first.
   for (uint32_t kind : {0x10u, 0x20u}) {
      Cue hidden(L"hidden", Cue::eMarker | Cue::eUserCue | kind);
      hidden.setTime(1.0);
      clip->getCueList().addCue(hidden);
   }
   const std::size_t first = mark();
   repository_->publisher().createRemoteClipMarkers(clip->getCookie());
   EXPECT_TRUE(calls(first).empty());
}

// A reply can name its parent to the server only by the id the server gave that parent. The
// parent's post fails here, so there is no such id, and the answer must still go out with just its
// text.
TEST_F(PublishTest, AReplyWhoseParentHasNoIdIsPostedWithoutReplyingTo)
{
   const EditPtr clip = makeClip("id=11|capture=12|asset=13|md=14");
   Cue review(L"note", Cue::eMarker | Cue::eUserCue | Cue::eSourceReview);
   review.setTime(1.0);
   Cue::Comment parent;
   parent.text = L"first";
   Cue::Comment answer;
   answer.text = L"second";
   answer.replyTo = parent.id();
   review.addComment(parent);
   review.addComment(answer);
   clip->getCueList().addCue(review);
   sarn_.failNext("POST database/log_entries/7", replyOf(500, "{}")); // the parent's comment
   const std::size_t first = mark();
   repository_->publisher().createRemoteClipMarkers(clip->getCookie());
   std::vector<std::string> comments;
   for (const Call& call : calls(first))
      if (call.path.find("/comments") != std::string::npos)
         comments.push_back(call.body);
   EXPECT_EQ(comments, (std::vector<std::string>{R"({"comment":"first"})", R"({"comment":"second"})"}));
}

// ---- Sequences --------------------------------------------------------------------------------

TEST_F(PublishTest, UploadingASequenceKeepsTheUsersEditFileAndLeavesNoneOfItsOwn)
{
   // The user's file sits where an upload could collide with it: in the documents folder, named
   // after the sequence's cookie. Its content shows that it was not overwritten, and the set of
   // names shows that no file was left behind or lost.
   const EditPtr sequence = makeClip("id=21|asset=22", 2);
   const std::string documents = narrow(OS()->shell()->getFolderLocation(iShell::eFolderLocation(0)));
   std::filesystem::create_directories(documents);
   const std::string users = documents + narrow(sequence->getCookie().asWString()) + ".edit";
   writeFile(users, "the user's own");
   const auto files = [&] {
      std::set<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(documents))
         names.insert(entry.path().filename().string());
      return names;
   };
   const std::set<std::string> before = files();
   const std::size_t first = mark();
   Zb::Ptr<iTaskLog> log;
   EXPECT_TRUE(repository_->publisher().uploadLocalSequence(sequence, log));
   EXPECT_EQ(readFile(users), "the user's own");
   EXPECT_EQ(files(), before) << "the upload's own file goes after the upload";
   ASSERT_EQ(calls(first).size(), 1u);
   EXPECT_EQ(calls(first)[0].path.rfind("database/sequences/21/", 0), 0u) << calls(first)[0];
}

// The pending mark links the two handlers: a modification sets it, and storing the sequence clears
// it and leads to the upload. Storing without a modification first leaves nothing pending.
TEST_F(PublishTest, AStoredSequenceIsUploadedOnlyWhenPending)
{
   const EditPtr sequence = makeClip("id=21|asset=22", 2);
   repository_->publisher().handleLogStorage(sequence->getCookie());
   EXPECT_FALSE(repository_->publisher().isPendingSequence(sequence->getCookie()));
   repository_->publisher().handleLocalSequenceModification(sequence, {EditModification(EditModification::eMarkerChange,
                                                                            EditModification::eMarkerRemoved, IdStamp())});
   EXPECT_TRUE(repository_->publisher().isPendingSequence(sequence->getCookie()));
   const std::size_t first = mark();
   repository_->publisher().handleLogStorage(sequence->getCookie());
   EXPECT_FALSE(repository_->publisher().isPendingSequence(sequence->getCookie()));
   // The mark is cleared at once but the upload runs on the task queue, so the requests can be
   // counted only when the queue is idle.
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   std::size_t uploads = 0;
   for (const Call& call : calls(first))
      uploads += call.path.rfind("database/sequences/21/", 0) == 0;
   EXPECT_EQ(uploads, 1u) << "one snapshot of the stored sequence goes up";
}

// ---- Clips and subclips -------------------------------------------------------------------------

TEST_F(PublishTest, ASubclipRefusedByTheServerGetsNoServerId)
{
   const EditPtr subclip = makeClip(nullptr, 16);
   // The body looks like a valid id, so code that read it without checking the status would store
   // 7777 for the subclip.
   sarn_.failNext("POST database/clips/11/subclip", replyOf(500, "7777"));
   EXPECT_FALSE(repository_->publisher().createRemoteSubClip(subclip, L"11"));
   EXPECT_TRUE(ExtIDMgr::getAssociatedID(subclip->getCookie(), L"Sarn").empty());

   EXPECT_TRUE(repository_->publisher().createRemoteSubClip(subclip, L"11"));
   EXPECT_FALSE(ExtIDMgr::getAssociatedID(subclip->getCookie(), L"Sarn").empty());
}

// The reply to the first request supplies the project_clip_id that the second one needs, so the
// steps cannot be swapped. That id is the server's choice, which is why the second body is matched
// only up to where the number begins.
TEST_F(PublishTest, AClipIsPutIntoTheProjectInTwoSteps)
{
   const std::size_t first = mark();
   EXPECT_TRUE(repository_->publisher().addClipToRemoteProject(ZbSarn::DatabaseID(11)));
   const std::vector<Call> sent = calls(first);
   ASSERT_EQ(sent.size(), 2u);
   EXPECT_EQ(sent[0], (Call{"POST", "database/project_clips", R"({"clip_id":11})"}));
   EXPECT_EQ(sent[1].path, "database/project_entries");
   EXPECT_NE(sent[1].body.find(R"("project_id":42,"project_clip_id":)"), std::string::npos) << sent[1].body;

   sarn_.failNext("POST database/project_clips", replyOf(500, "12"));
   EXPECT_FALSE(repository_->publisher().addClipToRemoteProject(ZbSarn::DatabaseID(11))) << "a failed reply's body is no id";
}

} // namespace
} // namespace ZbTest
