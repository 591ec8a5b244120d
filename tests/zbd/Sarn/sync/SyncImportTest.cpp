// Server assets brought into the project: batches, failures, second imports, local ids.

#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "SyncFixture.h"

#include "outside/editing/DocumentManager.h"
#include "outside/editorpanels/ItemWords.h"
#include "outside/editing/EditInfo.h"
#include "outside/editing/Vob.h"
#include "outside/importexport/RepositorySyncer.h"

#include <nlohmann/json.hpp>

namespace ZbTest {
namespace {

using RemoteAsset = iMediaFileRepository::RemoteAsset;

// Turns server records into local edits and documents, then finds, changes and removes them again.
// The fixture signs in to the fake server before a test body runs; the test builds records from
// JSON text, passes them to the repository or to its local half, and looks up the results by the
// cookie derived from the record or by the external ids linked under "Sarn". Edits, documents and
// those links are reached through static managers, so the items of a test are told apart by their
// ids and uuid numbers. The marker test runs the other way, from a local change to the requests
// the server receives.
class SyncImportTest : public SyncFixture
{
};

// Needs no fixture, because the size is computed from the count alone, without a connection or a
// project.
TEST(SyncImportBatchTest, BatchSizeFollowsTheNumberOfAssets)
{
   // The rows fit a tenth of the count, rounded down and held between 10 and 500: 99 gives 9,
   // raised to 10; 250 gives 25; 5009 gives 500; 20000 gives 2000, cut to 500.
   const struct
   {
      size_t assets;
      size_t batch;
   } rows[] = {{1, 10}, {99, 10}, {100, 10}, {250, 25}, {5009, 500}, {5010, 500}, {20000, 500}};
   for (const auto& row : rows)
      EXPECT_EQ(ZbSarn::LocalSync::getImportBatchSize(row.assets), row.batch) << row.assets << " assets";
}

TEST_F(SyncImportTest, AddToProjectMakesEveryItemInCoalescedBatches)
{
   // Ids and uuid numbers run from 1 to 25, so no two assets can meet in the same edit.
   std::vector<RemoteAsset> assets;
   for (int i = 0; i < 25; ++i)
      assets.push_back(asset(iMediaFileRepository::eClip, clip(i + 1, i + 1)));
   repository_->addToProject(assets, Zb::Ptr<iTaskLog>());

   // A batch opens one coalescer, which leaves one begin line in the journal: 25 assets make
   // batches of 10, 10 and 5, hence three lines.
   EXPECT_EQ(journal("ProjDbModificationCoalescer(begin)").size(), 3u) << "25 assets in batches of 10";
   for (int i = 0; i < 25; ++i) {
      // The cookie is derived from the asset again rather than taken from the import, which shows
      // that an edit can be found later from its server record alone.
      const EditPtr edit = EditManager::openEdit(ZbSarn::RepositorySearch::makeCookieForSarnItem(assets[size_t(i)]));
      ASSERT_TRUE(edit) << "clip " << i + 1;
      EXPECT_TRUE(edit->isImported());
      EXPECT_FALSE(ExtIDMgr::getAssociatedID(edit->getCookie(), L"Sarn").empty());
   }
}

// Assets are taken in the order given, so the failing image in the middle separates what must
// exist afterwards from what must not. A failed import does not undo the clip made before it.
TEST_F(SyncImportTest, ImportStopsAtTheFirstFailureAndReportsWhatItMade)
{
   // An image without a uuid cannot be opened.
   const Zb::Ptr<ZbSarn::Image> broken(new ZbSarn::Image(json(R"({"image_id":5,"asset":{"asset_id":9}})")));
   const std::vector<RemoteAsset> assets{asset(iMediaFileRepository::eClip, clip(1, 1)),
                                         asset(iMediaFileRepository::eImage, broken),
                                         asset(iMediaFileRepository::eClip, clip(3, 3))};
   const ImportResult result = repository_->import(assets, LoggerHandle());

   EXPECT_EQ(result.code_, 2003);
   ASSERT_EQ(result.edits_.size(), 1u) << "the clip made before the failure is reported";
   EXPECT_EQ(result.edits_[0]->getCookie(), ZbSarn::RepositorySearch::makeCookieForSarnItem(assets[0]));
   EXPECT_FALSE(EditManager::exists(ZbSarn::RepositorySearch::makeCookieForSarnItem(assets[2])))
      << "the asset after the failure is never touched";
   // The first clip already exists by now, so this run reopens it and then fails at the same
   // image. This overload returns only a code, and non-zero means failure.
   EXPECT_NE(repository_->import(assets, 0, LoggerHandle()), 0) << "the interface's form reports the failure";
}

// Unlike an image, a document that cannot be opened does not end the import: the clip after it is
// still made and the code is 1, the same as for an import where everything succeeded. The broken
// document just stays out of the result.
TEST_F(SyncImportTest, ADocumentThatCannotOpenIsSkipped)
{
   const Zb::Ptr<ZbSarn::Document> broken(new ZbSarn::Document(json(R"({"file_id":5,"asset":{"asset_id":9}})")));
   const ImportResult result = repository_->import(
      {asset(iMediaFileRepository::eFile, broken), asset(iMediaFileRepository::eClip, clip(1, 1))}, LoggerHandle());
   EXPECT_EQ(result.code_, 1);
   EXPECT_EQ(result.edits_.size(), 1u);
   EXPECT_TRUE(result.documents_.empty());
}

TEST_F(SyncImportTest, ASecondImportReopensTheSameEdit)
{
   const RemoteAsset remote = asset(iMediaFileRepository::eClip, clip(7, 7));
   const ImportResult first = repository_->import({remote}, LoggerHandle());
   ASSERT_EQ(first.edits_.size(), 1u);
   // The new name is what tells the two outcomes apart: an edit made afresh from the record would
   // be called "Clip 7".
   first.edits_[0]->setName(L"Renamed here", false);

   // A second record object is built from the same ids, so the match must come from the record's
   // content and not from a shared pointer.
   const ImportResult second = repository_->import({asset(iMediaFileRepository::eClip, clip(7, 7))}, LoggerHandle());
   ASSERT_EQ(second.edits_.size(), 1u);
   EXPECT_EQ(second.edits_[0].getEdit().get(), first.edits_[0].getEdit().get()) << "no second edit";
   EXPECT_EQ(second.edits_[0]->getName(), L"Renamed here") << "the existing edit, not a new one";
   // The dot asks the modifier for its own name, the origin under which it changes the edit; the
   // arrow in the line before asks the edit.
   EXPECT_EQ(second.edits_[0].getName(), L"Sarn");
}

TEST_F(SyncImportTest, ClipShapeAndDuplicateMarksFollowTheRecord)
{
   // Clip 50 is put on the server only. The last row needs it there, since its record names 50 as
   // the parent.
   sarn_.addRecord("clips", 50, clipJSON(50, 50));
   // Parent ids 0 and -1 count as no parent. Only an id that leads to a clip on the server gives
   // the duplicate mark, stored as "4" in IS_DUPE. A record that lists no tracks still gives one
   // video track.
   const struct
   {
      const char* name;
      std::string more;
      int32_t videoTracks;
      bool dupe;
      const char* kind; // as the bin names it: a clip cut from another is the server's subclip
   } rows[] = {
      {"no tracks", "", 1, false, "Clip"},
      {"parent 0", "\"parent_clip_id\":0", 1, false, "Clip"},
      {"parent -1", "\"parent_clip_id\":-1", 1, false, "Clip"},
      {"parent on the server", "\"parent_clip_id\":50", 1, true, "Subclip"},
   };
   int n = 10;
   for (const auto& row : rows) {
      // Every row takes a new number, 10 to 13, for both id and uuid; with a repeated one the row
      // would reopen the clip of an earlier row and check the wrong shape.
      const EditModifier made = repository_->local().createLocalClip(clip(n, n, row.more));
      ++n;
      ASSERT_TRUE(made) << row.name;
      EXPECT_EQ(made->getNumVideoTracks(), row.videoTracks) << row.name;
      EXPECT_EQ(made->getConfig().read<LightweightString<char>>("IS_DUPE") == "4", row.dupe) << row.name;
      EXPECT_EQ(narrow(ItemWords::kindOf(made.getEdit())), row.kind) << row.name;
   }
   // Nothing in the test imports clip 50 itself, so finding it by its server id proves that making
   // the last row's clip brought its parent along.
   const Cookie parent = ZbSarn::MediaRepository::getLocalAssetID(L"id", ZbSarn::DatabaseID(50), iMediaFileRepository::eClip);
   EXPECT_FALSE(parent.isNull()) << "the parent was imported from the server";
}

// The virtual parent 999 is not among the server's records, so the clip cannot be built. The
// modifier comes back empty, and no edit may stay behind under the cookie the clip would have had.
TEST_F(SyncImportTest, AVirtualSubclipWithoutAParentIsNotImported)
{
   const EditModifier made = repository_->local().createLocalClip(clip(60, 60, "\"virtual_parent_clip_id\":999"));
   EXPECT_FALSE(made);
   EXPECT_FALSE(EditManager::exists(ZbSarn::RepositorySearch::makeCookieForSarnItem(clip(60, 60), 'E')));
}

TEST_F(SyncImportTest, LocalIdsAreFoundInEveryForm)
{
   // Two clips and a document share id 5 on purpose. The server counts ids per kind of asset, so a
   // lookup has to combine the id with the type.
   const EditPtr older = makeEdit("id=5|capture=1|asset=2|md=3");
   const EditPtr newer = makeEdit("id=5|capture=8|asset=9|md=3");
   const Cookie document('D', OS()->utils()->generateUUID(), 0);
   DocumentManager::addDocument(Zb::Ptr<::Document>(new ::Document(document)));
   ASSERT_TRUE(ExtIDMgr::associate(document, L"Sarn", L"id=5|asset=4"));
   const std::vector<Cookie> order{older->getCookie(), newer->getCookie()};
   // Which of the two cookies sorts last is worked out here instead of assumed, so the expectation
   // holds whichever way they fall.
   const Cookie later = older->getCookie() < newer->getCookie() ? newer->getCookie() : older->getCookie();
   // Read before the lookups: a search without a type is expected to give the first association in
   // the manager's order.
   const Cookie first = ExtIDMgr::getAssociations(L"Sarn").front().first;

   using MR = ZbSarn::MediaRepository;
   EXPECT_EQ(MR::getLocalAssetID(L"id", ZbSarn::DatabaseID(5), iMediaFileRepository::eClip), later)
      << "two clips with one id: the later in the manager's order";
   EXPECT_EQ(MR::getLocalAssetID(L"id", ZbSarn::DatabaseID(5), iMediaFileRepository::eFile), document);
   EXPECT_EQ(MR::getLocalAssetID(L"id", ZbSarn::DatabaseID(5), 'D'), document);
   EXPECT_EQ(MR::getLocalAssetID(L"id", ZbSarn::DatabaseID(5)), first);
   // The key can be another part of the stored text. Only the newer edit has capture=8, so the
   // shared id does not matter here.
   EXPECT_EQ(MR::getLocalAssetID(L"capture", ZbSarn::DatabaseID(8), 'E'), newer->getCookie());
   EXPECT_TRUE(MR::getLocalAssetID(L"id", ZbSarn::DatabaseID(6), iMediaFileRepository::eClip).isNull());
   // Id 5 exists for clips and for a document, yet asking for a sequence finds nothing, because
   // the type must match too.
   EXPECT_TRUE(MR::getLocalAssetID(L"id", ZbSarn::DatabaseID(5), iMediaFileRepository::eSequence).isNull());

   // The index follows later changes of the external ids.
   ASSERT_TRUE(ExtIDMgr::associate(newer->getCookie(), L"Sarn", L"id=6|capture=8|asset=9|md=3"));
   // After the new link the newer clip answers to 6, and id 5 falls back to the older clip. An
   // index built once and kept would still give the newer one for 5.
   EXPECT_EQ(MR::findLocalAsset(ZbSarn::TypedAssetID(iMediaFileRepository::eClip, 6)), newer->getCookie());
   EXPECT_EQ(MR::getLocalAssetID(L"id", ZbSarn::DatabaseID(5), iMediaFileRepository::eClip), older->getCookie());
}

// A link kept from an earlier run names a document the project no longer holds (documents
// live with the running program): that document is not here, so it is fetched again.
TEST_F(SyncImportTest, ALinkToADocumentNoLongerHereFindsNoLocalDocument)
{
   using MR = ZbSarn::MediaRepository;
   const Cookie gone('D', OS()->utils()->generateUUID(), 0);
   // Only the link is made, without adding a document. The lookups below must therefore check that
   // the document exists and not trust the association alone.
   ASSERT_TRUE(ExtIDMgr::associate(gone, L"Sarn", L"id=71|asset=4"));
   EXPECT_TRUE(MR::findLocalAsset(ZbSarn::TypedAssetID(iMediaFileRepository::eFile, 71)).isNull());
   EXPECT_TRUE(MR::getLocalAssetID(L"id", ZbSarn::DatabaseID(71), 'D').isNull());

   DocumentManager::addDocument(Zb::Ptr<::Document>(new ::Document(gone)));
   EXPECT_EQ(MR::findLocalAsset(ZbSarn::TypedAssetID(iMediaFileRepository::eFile, 71)), gone) << "here again";
   EXPECT_EQ(MR::getLocalAssetID(L"id", ZbSarn::DatabaseID(71), 'D'), gone);
   // Documents live as long as the program, so this one is taken out before other tests run.
   DocumentManager::destroy(gone, "test");
}

TEST_F(SyncImportTest, SetAttributesSaysWhetherTheChangeWasApplied)
{
   LogAttributeMap comment;
   comment.add(LogAttribute(LogAttribute::eType(7)), "from the browser");
   const ImportResult made = repository_->import({asset(iMediaFileRepository::eClip, clip(3, 3))}, LoggerHandle());
   ASSERT_EQ(made.edits_.size(), 1u);

   // The payload is an ordinary clip that has a local edit; only the type says image. The refusal
   // therefore comes from the type and not from a missing local item.
   RemoteAsset image = asset(iMediaFileRepository::eImage, clip(3, 3));
   EXPECT_FALSE(repository_->setAttributes(image, comment)) << "images take no batch change";
   RemoteAsset clipAsset = asset(iMediaFileRepository::eClip, clip(3, 3));
   EXPECT_FALSE(repository_->setAttributes(clipAsset, LogAttributeMap())) << "an empty map";
   EXPECT_TRUE(repository_->setAttributes(clipAsset, comment));
   EXPECT_EQ(made.edits_[0]->getAttribute(LogAttribute(LogAttribute::eType(7))), "from the browser");
   // The change is written to the caller's asset as well as to the edit, so a browser holding the
   // asset shows the new value without asking the server again.
   EXPECT_EQ(clipAsset.logAttributes_.find(LogAttribute(LogAttribute::eType(7))), "from the browser");

   // Asset and map are the ones that have just succeeded, so the read-only edit is the only reason
   // left for the refusal.
   made.edits_[0]->setReadOnly(true);
   EXPECT_FALSE(repository_->setAttributes(clipAsset, comment)) << "a change the edit refused is not reported as made";
}

TEST_F(SyncImportTest, RemoveFromProjectDeletesOrphanedClipsAndDocuments)
{
   const EditPtr orphan = makeEdit("id=1|capture=1|asset=1|md=1");
   const Cookie orphanCookie = orphan->getCookie();
   const Zb::Ptr<ZbSarn::Document> record(
      new ZbSarn::Document(json(R"({"display_name":"notes","file":{"file_id":5,"asset":{"asset_id":9,"uuid":")" + uuid(77) + R"("}}})")));
   const ContainerModifier<::Document> document = repository_->local().openLocalDocument(record);
   ASSERT_TRUE(document);
   const Cookie documentCookie = document->getCookie();

   // The last cookie belongs to nothing made here. It must not keep the clip and the document from
   // being removed.
   repository_->local().removeFromProject({orphanCookie, documentCookie, Cookie('G', 7)});
   EXPECT_FALSE(EditManager::exists(orphanCookie));
   EXPECT_FALSE(DocumentManager::getDocument(documentCookie));
}


// A marker a person adds in the viewer to a clip made from the server's record, as the server
// gives it, reaches the server with its time: on the clip's timecode when the record has one,
// else counted from 00:00:00:00 at the clip's rate. A clip at a rate no server timecode counts
// in sends no marker and keeps its change marked unsent.
TEST_F(SyncImportTest, AMarkerAddedToAClipFromTheServerReachesItWithItsTime)
{
   const std::string tracks = R"("video":[{"width":1920,"height":1080,"frame_rate":"25/1","file_id":501}],)"
                              R"("audio":[{"sample_rate":48000,"bit_depth":24,"file_id":502}])";
   // The marker is set 4 seconds in. From a start of 10:00:00:00 at 25 fps that is
   // 10:00:04:00:25/1; without a timecode, at 24 fps, it is 00:00:04:00:24/1.
   const struct
   {
      const char* what;
      std::string members; // of the record, after its ids
      const char* inTime;  // null: none can be given
   } rows[] = {
      {"a timecode, no tracks", R"("metadata":{"clip_name":"Gulls","timecode_start":"10:00:00:00:25/1"})", "10:00:04:00:25/1"},
      {"a timecode and its tracks",
       R"("metadata":{"clip_name":"Harbour interview","timecode_start":"10:00:00:00:25/1","timecode_end":"10:00:59:24:25/1"},)" + tracks,
       "10:00:04:00:25/1"},
      {"no timecode", R"("metadata":{"clip_name":"Untimed"},"video":[{"frame_rate":"24/1","file_id":503}])", "00:00:04:00:24/1"},
      {"no timecode at 100 fps", R"("metadata":{"clip_name":"Fast"},"video":[{"frame_rate":"100/1","file_id":504}])", nullptr},
   };
   int id = 70;
   for (const auto& row : rows) {
      ++id;
      sarn_.addRecord("clips", id,
                      "{\"clip_id\":" + std::to_string(id) + ",\"asset\":{\"asset_id\":" + std::to_string(100 + id) + ",\"uuid\":\"" +
                         uuid(id) + "\"},\"capture\":{\"capture_id\":" + std::to_string(200 + id) + "}," + row.members + "}");
      EditPtr edit;
      {
         // The record is read back from the server, and the modifier ends with this block, so the
         // marker is later added to an edit that no import still holds open.
         const EditModifier made = repository_->local().openLocalClip(ZbSarn::MediaRepository::server().getClip(ZbSarn::DatabaseID(id), false));
         ASSERT_TRUE(made) << row.what;
         edit = made.getEdit();
      }
      // Requests caused by opening the clip must be finished before the mark is set, or they would
      // be counted as the marker's own.
      ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
      const std::size_t first = mark();
      Zb::Ptr<Vob>(new Vob(edit))->addCue(4.0);
      ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));

      std::vector<Call> posted;
      for (const Call& call : calls(first))
         if (call.method == "POST" && call.path == "database/log_entries")
            posted.push_back(call);
      if (!row.inTime) {
         EXPECT_TRUE(posted.empty()) << row.what << ": " << testing::PrintToString(posted);
         // Nor does a synchronisation's reconciliation of the clip's markers send it.
         const std::size_t again = mark();
         repository_->publisher().updateRemoteMarkers(NotifyMsg(edit->getCookie().asString()), Zb::Ptr<iTaskLog>());
         for (const Call& call : calls(again))
            EXPECT_NE(call.method, "POST") << row.what << ": " << call;
         EXPECT_TRUE(RepositorySyncer::getLocalChange(edit->getCookie()).unsent) << row.what << ": the change stays to be sent";
         continue;
      }
      ASSERT_EQ(posted.size(), 1u) << row.what << ": " << testing::PrintToString(calls(first));
      const nlohmann::json body = nlohmann::json::parse(posted[0].body, nullptr, false);
      EXPECT_EQ(body.value("in_time", std::string("(none)")), row.inTime) << row.what << ": " << posted[0].body;
      // The marker is filed under the capture, not the clip: clip 71 has capture 271. The default
      // of 0 can match no row.
      EXPECT_EQ(body.value("capture_id", 0), 200 + id) << row.what;
   }
}

// What the browser imports is taken into the project: the clip's edit and the document are
// marked imported, and the document is reported with the edits.
TEST_F(SyncImportTest, ImportedItemsAreMarkedImported)
{
   const Zb::Ptr<ZbSarn::Document> record(
      new ZbSarn::Document(json(R"({"display_name":"notes","file":{"file_id":5,"asset":{"asset_id":9,"uuid":")" + uuid(78) + R"("}}})")));
   // A clip and a document go in together, because the result lists them apart: edits as
   // modifiers, documents as cookies that still have to be looked up.
   const std::vector<RemoteAsset> assets{asset(iMediaFileRepository::eClip, clip(1, 1)), asset(iMediaFileRepository::eFile, record)};
   const ImportResult result = repository_->import(assets, LoggerHandle());
   EXPECT_EQ(result.code_, 1);
   ASSERT_EQ(result.edits_.size(), 1u);
   EXPECT_TRUE(result.edits_[0]->isImported());
   // The edit is opened once more by its cookie, so the mark is seen on the project's edit as well
   // as through the modifier the import returned.
   EXPECT_TRUE(EditManager::openEdit(ZbSarn::RepositorySearch::makeCookieForSarnItem(assets[0]))->isImported());
   ASSERT_EQ(result.documents_.size(), 1u);
   const Zb::Ptr<::Document> document = DocumentManager::getDocument(result.documents_[0]);
   ASSERT_TRUE(document);
   EXPECT_TRUE(document->isImported());
}
} // namespace
} // namespace ZbTest
