// Publishing of bins, documents, asset groups and deletions to the fake Sarn server, over
// edits stored in a project folder of the test's own.

#include "PublishFixture.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/ContainerBase.h"
#include "outside/editing/DocumentManager.h"
#include "outside/utility/Journal.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/assets/HashCache.h"

#include "support/WaitFor.h"

#include <algorithm>
#include <atomic>

namespace ZbTest {
namespace {

// Tests here take a mark, hand a notice or a direct call to the publisher, and compare the request
// lines sent after that mark. Work that is done in the background has to be waited for first,
// either through the connection's task queue or through the remote id it leaves behind.
class PublishContainersTest : public PublishFixture
{
protected:
   void SetUp() override
   {
      PublishFixture::SetUp();
      // A second account beside jane, with the right to delete files that she does not have. The
      // deletion test runs the same requests under both.
      sarn_.addUser({"boss", "pw", {"browse", "fable"}, {"delete_all_files"}, true, false});
   }

   // The type numbers come back in the group test as member types: 1 is sent as clip, 2 as
   // sequence and 16 as subclip. Null ids give an item the server does not know, and a failed edit
   // gives an empty cookie.
   static Cookie makeItem(const char* ids, int32_t logType)
   {
      const EditPtr edit = makeEdit(ids, logType);
      return edit ? edit->getCookie() : Cookie();
   }

   // A null remote stands for a bin that has not been published. A remote id is set on the bin
   // object only; a test that needs it to be found from the bin's cookie has to associate it with
   // ExtIDMgr as well.
   static Zb::Ptr<BinData> makeBin(const wchar_t* name, const char* remote)
   {
      // Counts on through the whole process, from 1000 upward, so a bin does not meet an id
      // association that an earlier bin left under the same cookie.
      static std::atomic<int> next{0};
      Zb::Ptr<BinData> bin(new BinData(Cookie('G', uint64_t(1000 + next++))));
      bin->setName(name);
      if (remote) {
         bin->setRemoteID(wide(remote));
      }
      return bin;
   }

};

TEST_F(PublishContainersTest, ReconcilingABinTakesOutOnlyWhatThisProjectKnowsAndAddsWhatIsMissing)
{
   signInTo("jane", "correct horse");
   const Cookie listed = makeItem("id=11|asset=1", 1);
   // Known to the project but left out of the bin below, which is what makes its server entry one
   // to remove.
   const Cookie movedAway = makeItem("id=12|asset=2", 1);
   const Cookie fresh = makeItem("id=14|asset=4", 1);
   const Cookie sequence = makeItem("id=21|asset=5", 2);
   (void)movedAway;
   const Zb::Ptr<BinData> bin = makeBin(L"Dailies", "fid=300");
   Zb::Ptr<Document> document(new Document(Cookie('D', 61)));
   document->setRemoteID(L"id=61");
   DocumentManager::addDocument(document);
   for (const Cookie& item : {listed, fresh, sequence, document->getCookie()})
      bin->addItem(item, 0);
   // Clip 13 is known to no local item: another user's entry, which stays.
   sarn_.setFolderContents(300, R"([
      {"clip_id":11,"project_entry_id":901,"project_clip_id":801},
      {"clip_id":12,"project_entry_id":902,"project_clip_id":802},
      {"clip_id":13,"project_entry_id":903,"project_clip_id":803},
      {"file_id":61,"project_entry_id":904}])");

   // The server lists 11, 12, 13 and 61, while the bin holds 11, 14, 21 and 61. So 11 needs
   // nothing, 12 goes with both its entry 902 and its project clip 802, 13 stays, and 14 and 21
   // are added.
   const std::size_t first = mark();
   EXPECT_TRUE(repository_->publisher().updateRemoteBin(bin));
   const std::vector<std::string> sent = lines(first);
   ASSERT_EQ(sent.size(), 7u) << ::testing::PrintToString(sent);
   EXPECT_EQ(sent[0], "GET database/project_folders/300?contents=true");
   EXPECT_EQ(sent[1], "DELETE database/project_entries/902") << "the entry of a clip moved out of the bin";
   EXPECT_EQ(sent[2], "DELETE database/project_clips/802");
   // A clip takes two requests, first a project clip and then the entry that refers to it. The
   // sequence and the document below need only the entry.
   EXPECT_EQ(sent[3], R"(POST database/project_clips {"clip_id":14})");
   // Only the start of the line is compared, because the project clip id at its end is the one
   // handed out by the server in reply to the request before.
   EXPECT_EQ(sent[4].rfind(R"(POST database/project_entries {"parent_folder_id":300,"project_id":42,"project_clip_id":)", 0), 0u)
      << sent[4];
   EXPECT_EQ(sent[5], R"(POST database/project_entries {"project_id":42,"parent_folder_id":300,"sequence_id":21})");
   EXPECT_EQ(sent[6], R"(POST database/project_entries {"project_id":42,"parent_folder_id":300,"file_id":61})")
      << "a document is posted although the folder lists it";
}

TEST_F(PublishContainersTest, ANewBinBecomesAFolderOnceAndItsIdIsWrittenBack)
{
   signInTo("jane", "correct horse");
   const Zb::Ptr<BinData> bin = makeBin(L"Selects", nullptr);
   using Mod = ContainerManagerBase::Modification<BinData>;
   const ContainerBase::Modifications created(ContainerBase::Modifications::eCreated);
   const std::size_t first = mark();
   // The same change is announced twice, first tagged Sarn and then untagged. Only the untagged
   // notice may be published, so a single POST is expected below.
   repository_->publisher().handleLocalBinModifications(NotifyMsg(Zb::Ptr<iObject>(new Mod(bin, created, "Sarn"))));
   repository_->publisher().handleLocalBinModifications(NotifyMsg(Zb::Ptr<iObject>(new Mod(bin, created, ""))));
   // The id is set on the bin first and written back just after: wait for both.
   ASSERT_TRUE(waitFor([&] {
      return !bin->getRemoteID().empty() && ExtIDMgr::getAssociatedID(bin->getID(), L"Sarn") == bin->getRemoteID();
   }));
   EXPECT_EQ(lines(first), (std::vector<std::string>{
                              R"(POST database/project_folders {"name":"Selects","parent_folder_id":null,"project_id":"42"})"}));
   EXPECT_EQ(ExtIDMgr::getAssociatedID(bin->getID(), L"Sarn"), bin->getRemoteID());
}

TEST_F(PublishContainersTest, ABinDeletedWhileSignedOutIsRecordedForLater)
{
   const Zb::Ptr<BinData> bin = makeBin(L"Old", "fid=5");
   const ContainerBase::Modifications deleted(ContainerBase::Modifications::eDeleted);
   // The count below is over the whole journal, so records of earlier tests have to go first. No
   // one signs in during this test, which is what turns the deletion into a record instead of a
   // request.
   Journal::clear();
   repository_->publisher().handleLocalBinModifications(
      NotifyMsg(Zb::Ptr<iObject>(new ContainerManagerBase::Modification<BinData>(bin, deleted, ""))));
   EXPECT_EQ(Journal::count("RepositorySyncer::recordOfflineDeletion"), 1u);
}

TEST_F(PublishContainersTest, DeletionsNeedTheRightToDeleteFiles)
{
   // One account and the request lines expected from it. An empty list means that the account may
   // not send any deletion at all.
   struct Row
   {
      const char* user;
      const char* password;
      std::vector<std::string> expected;
   };
   // For boss the clip with 0x3 gives one request that names each kind of copy, with online and
   // proxy true. The subclip's request carries the proxy parameter alone, false for 0x1.
   const Row rows[] = {
      {"jane", "correct horse", {}},
      {"boss", "pw",
       {"DELETE database/clips/11?online=true&metadata=false&archive=false&nearline=false&proxy=true",
        "DELETE database/clips/12?proxy=false"}},
   };
   for (const Row& row : rows) {
      // Both rows share one connection, so the account of the row before has to be dropped before
      // the next one signs in.
      connection()->signOut();
      connection()->disconnect();
      signInTo(row.user, row.password);
      const Cookie clip = makeItem("id=11|asset=1", 1);
      const Cookie subclip = makeItem("id=12|asset=2", 16);
      const std::size_t first = mark();
      // A sequence, an invalid cookie and a request of nothing send no item request.
      repository_->deleteAssets({{clip, 0x3, {}},
                                {subclip, 0x1, {}},
                                {makeItem("id=99|asset=9", 2), 0x1, {}},
                                {Cookie(), 0x1, {}},
                                {clip, 0, {}}});
      // The deletions run on the task queue. Without the wait, jane's empty list could match
      // simply because nothing had been sent yet.
      ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000)) << row.user;
      EXPECT_EQ(lines(first), row.expected) << row.user;
   }
}

TEST_F(PublishContainersTest, AGroupIsCreatedOnlyWithTwoMembersAndOnlyServerAssetsAreListed)
{
   signInTo("jane", "correct horse");
   Zb::Ptr<AssetAssociationGroup> group(new AssetAssociationGroup(Cookie('H', 77)));
   group->setName(L"Pair");
   // With this one member the first notice must send nothing.
   group->addItem(makeItem("id=11|asset=501", 1), 0);
   using Mod = ContainerManagerBase::Modification<AssetAssociationGroup>;
   const ContainerBase::Modifications items(ContainerBase::Modifications::eItems);
   const std::size_t first = mark();
   repository_->publisher().handleLocalAssetAssociationsChange(NotifyMsg(Zb::Ptr<iObject>(new Mod(group, items, ""))));
   // The second member has no server ids. It still counts toward the two that a group needs, but
   // it has no asset id to send, so the request lists only asset 501.
   group->addItem(makeItem(nullptr, 1), 0);
   repository_->publisher().handleLocalAssetAssociationsChange(NotifyMsg(Zb::Ptr<iObject>(new Mod(group, items, ""))));
   // The remote id is set once the group has been created on the server, so by then the request is
   // in the log.
   ASSERT_TRUE(waitFor([&] { return !group->getRemoteID().empty(); }));
   const std::vector<std::string> sent = lines(first);
   ASSERT_EQ(sent.size(), 1u) << "one member is no group";
   EXPECT_NE(sent[0].find(R"("name":"Pair","members":[{"asset_id":"501","type":"clip"}]})"), std::string::npos) << sent[0];
}

TEST_F(PublishContainersTest, ADocumentAlreadyOnTheServerIsNotPostedAgain)
{
   signInTo("jane", "correct horse");
   Zb::Ptr<Document> document(new Document(Cookie('D', 31)));
   DocumentManager::addDocument(document);
   // The association is what marks the document as already on the server. The call then still
   // returns 1, but without sending a request.
   ASSERT_TRUE(ExtIDMgr::associate(document->getCookie(), L"Sarn", L"id=61|asset=610"));
   const std::size_t first = mark();
   Zb::Ptr<iTaskLog> log;
   EXPECT_EQ(repository_->publisher().createRemoteDocument(NotifyMsg(Zb::Ptr<iObject>(document)), log), 1);
   EXPECT_TRUE(lines(first).empty());
}

TEST_F(PublishContainersTest, ADocumentWhoseFileTheServerHoldsIsReplacedByItsServerCounterpart)
{
   signInTo("jane", "correct horse");
   const LightweightString<wchar_t> path = wide(writeFile(homeFile("brief.pdf"), "the brief"));
   // Worked out from the file just written, so that the fake server can be told it already holds
   // this very content as file 487.
   const LightweightString<wchar_t> hash = ZbSarn::HashCache::instance()->getFileHash(OS()->fileMgr()->getInfo(path));
   ASSERT_FALSE(hash.empty());
   sarn_.addFileHash(R"({"hash":")" + narrow(hash) + R"(","file_id":487})");
   const char* const serverUUID = "5a2e0000-0000-4000-8000-000000000487";
   // Ids of their own: the server's records are cached for the whole process.
   sarn_.addRecord("files", 487,
                   std::string(R"({"display_name":"brief","file":{"file_id":487,"asset":{"asset_id":181,"uuid":")") + serverUUID +
                      R"("}}})");
   // Gets a newly generated uuid, different from the one in the server's record, so a document
   // found under the server's uuid below cannot be this one.
   Zb::Ptr<Document> document(new Document(Cookie('D', OS()->utils()->generateUUID(), 0)));
   document->addFileLocation(path);
   DocumentManager::addDocument(document);

   const std::size_t first = mark();
   Zb::Ptr<iTaskLog> log;
   EXPECT_EQ(repository_->publisher().createRemoteDocument(NotifyMsg(Zb::Ptr<iObject>(document)), log), 1);
   Zb::UUID uuid;
   ASSERT_TRUE(Zb::UUIDFromString(wide(serverUUID), uuid));
   // Looked up by a cookie built from the uuid in the server's record, which is how the
   // counterpart is told from the local document.
   const Zb::Ptr<Document> counterpart = DocumentManager::getDocument(Cookie('D', uuid, 0));
   ASSERT_TRUE(counterpart) << "the server's document is made locally";
   EXPECT_EQ(narrow(counterpart->getName()), "brief");
   const std::vector<std::string> sent = lines(first);
   // Other requests, such as the question about the hash, may be in the log as well. What counts
   // is that file 487 is entered into the project exactly once.
   EXPECT_EQ(std::count(sent.begin(), sent.end(), R"(POST database/project_entries {"project_id":42,"file_id":487})"), 1)
      << ::testing::PrintToString(sent);
   EXPECT_TRUE(sarn_.requestsTo("POST database/files").empty()) << "no new file";
}

TEST_F(PublishContainersTest, NoticesTaggedSarnSendNothingAndOthersArePublished)
{
   signInTo("jane", "correct horse");
   const ContainerBase::Modifications created(ContainerBase::Modifications::eCreated);
   const ContainerBase::Modifications items(ContainerBase::Modifications::eItems);
   // The tagged pass has to come first. requestsTo looks at the whole record of the fake server
   // and not just from the mark, so requests of an untagged pass before it would make the tagged
   // one fail.
   for (const char* tag : {"Sarn", ""}) {
      const bool published = std::string(tag).empty();
      const std::size_t first = mark();
      const Zb::Ptr<BinData> bin = makeBin(L"Tagged", nullptr);
      repository_->publisher().handleLocalBinModifications(
         NotifyMsg(Zb::Ptr<iObject>(new ContainerManagerBase::Modification<BinData>(bin, created, tag))));
      Zb::Ptr<Document> document(new Document(Cookie('D', OS()->utils()->generateUUID(), 0)));
      // A file of its own: its hash is what publishing asks the server about.
      document->addFileLocation(wide(writeFile(homeFile(std::string("tagged ") + tag + ".pdf"), std::string("notes ") + tag)));
      DocumentManager::addDocument(document);
      repository_->publisher().handleLocalDocumentModification(
         NotifyMsg(Zb::Ptr<iObject>(new ContainerManagerBase::Modification<Document>(document, created, tag))));
      Zb::Ptr<AssetAssociationGroup> group(new AssetAssociationGroup(Cookie('H', OS()->utils()->generateUUID(), 0)));
      // Two members, because a group with fewer would not be published under either tag and the
      // comparison would show nothing.
      group->addItem(makeItem("id=11|asset=501", 1), 0);
      group->addItem(makeItem("id=12|asset=502", 1), 0);
      repository_->publisher().handleLocalAssetAssociationsChange(
         NotifyMsg(Zb::Ptr<iObject>(new ContainerManagerBase::Modification<AssetAssociationGroup>(group, items, tag))));
      // Needed in both passes: published work has to be finished, and for the tagged notices it
      // must be certain that nothing is still on its way.
      ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
      EXPECT_EQ(!sarn_.requestsTo("POST database/project_folders").empty(), published) << "bin, tag " << tag;
      EXPECT_EQ(!sarn_.requestsTo("PUT database/files").empty(), published) << "document, tag " << tag;
      EXPECT_EQ(sarn_.hasAssociation(uuidText(group->getID())), published) << "group, tag " << tag;
      // The three checks above look only at their own kind of request. This one makes sure that a
      // tagged notice sends no request of another kind either.
      if (!published) {
         EXPECT_TRUE(lines(first).empty()) << ::testing::PrintToString(lines(first));
      }
   }
}

TEST_F(PublishContainersTest, AGroupsChangesReachItsServerCollectionUntilItHasOneMember)
{
   signInTo("jane", "correct horse");
   Zb::Ptr<AssetAssociationGroup> group(new AssetAssociationGroup(Cookie('H', OS()->utils()->generateUUID(), 0)));
   group->setName(L"Trio");
   group->addItem(makeItem("id=11|asset=501", 1), 0);
   group->addItem(makeItem("id=12|asset=502", 16), 0);
   using Mod = ContainerManagerBase::Modification<AssetAssociationGroup>;
   const ContainerBase::Modifications items(ContainerBase::Modifications::eItems);
   const std::string uuid = uuidText(group->getID());
   repository_->publisher().handleLocalAssetAssociationsChange(NotifyMsg(Zb::Ptr<iObject>(new Mod(group, items, ""))));
   // The group has to have its remote id before the next change, so that the change goes to the
   // existing collection and does not create one.
   ASSERT_TRUE(waitFor([&] { return !group->getRemoteID().empty(); }));
   EXPECT_EQ(narrow(group->getRemoteID()).rfind("id=", 0), 0u) << narrow(group->getRemoteID());

   // The third member is a sequence, so the comparison below covers the three type names. The
   // update carries all members again and not only the new one.
   group->addItem(makeItem("id=13|asset=503", 2), 0);
   repository_->publisher().handleLocalAssetAssociationsChange(NotifyMsg(Zb::Ptr<iObject>(new Mod(group, items, ""))));
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(sarn_.association(uuid),
             R"({"asset_collection_uuid":")" + uuid +
                R"(","name":"Trio","members":[{"asset_id":"501","type":"clip"},{"asset_id":"502","type":"subclip"},)"
                R"({"asset_id":"503","type":"sequence"}]})")
      << "the whole group put under its uuid";

   // Taken from the end, index 2 before index 1, so that the first removal does not shift the
   // second one. The first member remains.
   ASSERT_TRUE(group->remove(group->getItem(2).cookie));
   ASSERT_TRUE(group->remove(group->getItem(1).cookie));
   ASSERT_EQ(group->numItems(0), 1u);
   repository_->publisher().handleLocalAssetAssociationsChange(NotifyMsg(Zb::Ptr<iObject>(new Mod(group, items, ""))));
   // An emptied remote id shows that the group no longer counts as published, and the collection
   // must be gone from the server by then.
   ASSERT_TRUE(waitFor([&] { return group->getRemoteID().empty(); })) << "one member is no group";
   EXPECT_FALSE(sarn_.hasAssociation(uuid));
}

TEST_F(PublishContainersTest, ADocumentsNoticesEachSendTheirRequest)
{
   signInTo("jane", "correct horse");
   Zb::Ptr<Document> document(new Document(Cookie('D', 61)));
   document->setRemoteID(L"id=61");
   document->setDescription(L"About the shoot");
   DocumentManager::addDocument(document);
   // Holds two different numbers. The created and deleted rows send the file id 61, while the
   // changed description goes to asset 610.
   ASSERT_TRUE(ExtIDMgr::associate(document->getCookie(), L"Sarn", L"id=61|asset=610"));
   // The cookie kind 'A' makes this one an image: its deletion names image_id where the document's
   // names file_id.
   Zb::Ptr<Document> still(new Document(Cookie('A', 62)));
   still->setRemoteID(L"id=62");
   DocumentManager::addDocument(still);
   using Mod = ContainerManagerBase::Modification<Document>;
   // The rows run in this order on the same objects, so the deletion of the document has to come
   // after the rows that still create and change it.
   const struct
   {
      Zb::Ptr<Document> document;
      uint32_t flags;
      std::string expected;
   } rows[] = {
      {document, ContainerBase::Modifications::eCreated, R"(POST database/project_entries {"project_id":42,"file_id":61})"},
      {document, ContainerBase::Modifications::eDetails,
       R"(PUT database/assets/610 {"comment":"About the shoot"})"}, // the server's asset, not a uuid folded from the cookie
      {document, ContainerBase::Modifications::eDeleted, "DELETE database/projects/42?file_id=61"},
      {still, ContainerBase::Modifications::eDeleted, "DELETE database/projects/42?image_id=62"},
   };
   for (const auto& row : rows) {
      const std::size_t first = mark();
      repository_->publisher().handleLocalDocumentModification(
         NotifyMsg(Zb::Ptr<iObject>(new Mod(row.document, ContainerBase::Modifications(row.flags), ""))));
      // Waiting in each turn keeps a late request from being counted in the next row, whose mark
      // is taken right after.
      ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
      EXPECT_EQ(lines(first), std::vector<std::string>{row.expected}) << row.flags;
   }
}

TEST_F(PublishContainersTest, AFolderIsRenamedMovedAndDeletedAfterItsSubFoldersGoToTheRoot)
{
   signInTo("jane", "correct horse");
   const Zb::Ptr<BinData> bin = makeBin(L"Renamed", "fid=300");
   const Zb::Ptr<BinData> sub = makeBin(L"Inner", "fid=301");
   // The parent holds the sub-folder only as a cookie, so the server id 301 has to be found
   // through this association when the parent is deleted.
   ASSERT_TRUE(ExtIDMgr::associate(sub->getID(), L"Sarn", L"fid=301"));
   bin->addItem(sub->getID(), 0);
   using Mod = ContainerManagerBase::Modification<BinData>;

   std::size_t first = mark();
   repository_->publisher().handleLocalBinModifications(
      NotifyMsg(Zb::Ptr<iObject>(new Mod(bin, ContainerBase::Modifications(ContainerBase::Modifications::eAttribute, 1), ""))));
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(lines(first), std::vector<std::string>{R"(PUT database/project_folders/300 {"name":"Renamed","project_folder_id":300})"});

   first = mark();
   // Called directly and finished when it returns, so the log can be read without waiting for the
   // task queue.
   EXPECT_TRUE(repository_->publisher().reparentRemoteFolder(ZbSarn::DatabaseID(301), ZbSarn::DatabaseID(300)));
   EXPECT_EQ(lines(first), std::vector<std::string>{
                              R"(PUT database/project_folders/301 {"parent_folder_id":300,"project_folder_id":301,"project_id":42})"});

   first = mark();
   // Inner is still in the bin, so it is first moved to the root with a null parent and only then
   // is 300 deleted. In the other order it would be left under a folder that no longer exists.
   repository_->publisher().handleLocalBinModifications(
      NotifyMsg(Zb::Ptr<iObject>(new Mod(bin, ContainerBase::Modifications(ContainerBase::Modifications::eDeleted), ""))));
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(lines(first), (std::vector<std::string>{
                              R"(PUT database/project_folders/301 {"parent_folder_id":null,"project_folder_id":301,"project_id":42})",
                              "DELETE database/project_folders/300"}));
}

TEST_F(PublishContainersTest, TheEditorsNoticesReachTheRepositoryWhileItLives)
{
   signInTo("jane", "correct horse");
   const int general = NotifyMsgTypeDictionary::instance().generalType();
   using Mod = ContainerManagerBase::Modification<BinData>;
   const ContainerBase::Modifications created(ContainerBase::Modifications::eCreated);
   const Zb::Ptr<BinData> bin = makeBin(L"Heard", nullptr);
   // Sent through the bin manager and not handed to the publisher as in the tests above, so it
   // arrives only if the repository has subscribed to these notices.
   BinManager::instance()->issueNotification(NotifyMsg(Zb::Ptr<iObject>(new Mod(bin, created, ""))), general);
   ASSERT_TRUE(waitFor([&] { return !bin->getRemoteID().empty(); })) << "a bin notice of the bin manager";

   const EditPtr sequence = makeEdit("id=21|asset=22", 2);
   // A marker change is not sent at once; the sequence is held as pending until the notice that
   // its edit has been stored.
   repository_->publisher().handleLocalSequenceModification(sequence, {EditModification(EditModification::eMarkerChange,
                                                                            EditModification::eMarkerRemoved, IdStamp())});
   ASSERT_TRUE(repository_->publisher().isPendingSequence(sequence->getCookie()));
   // The pending state is checked right after this call without a wait, so the notice has to be
   // handled before it returns.
   EditManager::issueNotification(NotifyMsg(Zb::Ptr<iObject>(new EditManager::LogStorageEvent(sequence->getCookie()))),
                                  EditManager::editStoredMsgType_);
   EXPECT_FALSE(repository_->publisher().isPendingSequence(sequence->getCookie())) << "the edit-stored notice";

   // Lets the work of the first half finish, so that none of its requests can land after the mark
   // below and be taken for a reaction of the released repository.
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   // Dropping the reference has to end the subscriptions too. The bin announced next is new and
   // untagged, like the one that was published above, so only the missing repository explains the
   // silence.
   repository_ = Zb::Ptr<ZbSarn::RemoteProjectSpace>();
   const std::size_t first = mark();
   BinManager::instance()->issueNotification(NotifyMsg(Zb::Ptr<iObject>(new Mod(makeBin(L"Unheard", nullptr), created, ""))),
                                             general);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_TRUE(lines(first).empty()) << "a released repository hears nothing";
}

} // namespace
} // namespace ZbTest
