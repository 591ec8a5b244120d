// Server state onto local items: marker fields by name and letter, metadata, sequence
// markers, the sequence rebuild and thumbnails.

#include "SyncFixture.h"

#include "outside/editing/ConvertCookie.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/media/SystemCache.h"
#include "outside/utility/TaskLog.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/PublishRequests.h"

#include "support/TinyPicture.h"
#include "support/Widgets.h"

namespace ZbTest {
namespace {

// Applies server state to local items and checks what changes and what must stay. Single marker
// fields go through setLocalMarkerValue onto a fresh cue; whole records go through the
// repository's local half, which updates metadata and, depending on the origin of the edit's
// pending changes, rebuilds a sequence. The later tests cover pictures: thumbnails cached in a
// folder under the item's uuid, and stills copied only when the system cache has no file for them.
// Custom attribute definitions and the current project space are set through static calls, so
// tests that change the project's own put them back at the end.
class SyncLocalMetadataTest : public SyncFixture
{
protected:
   // The custom value the field element gives a fresh cue; "(unset)" when none.
   static std::string customValue(const EditPtr& edit, const std::string& field)
   {
      // A new cue for every call starts without custom values, so the front entry read below can
      // only come from this field.
      Cue cue(L"marker", 0);
      ZbSarn::LocalSync::setLocalMarkerValue(edit, &cue, json(field));
      return cue.getCustomMetadata().empty() ? "(unset)" : narrow(cue.getCustomMetadata().front().second);
   }
};

TEST_F(SyncLocalMetadataTest, MarkerFieldsByName)
{
   const EditPtr edit = makeEdit(nullptr);
   // Names beginning with MARKER_ match in either case, as Marker_Comment shows, while LOG_ names
   // must match exactly: log_name leaves the cue untouched. An approval field without a value
   // counts as not approved, and an unknown name changes nothing.
   const struct
   {
      const char* field;
      const char* name;
      const char* comment;
      uint32_t approved;
   } rows[] = {
      {R"({"field_name":"MARKER_NAME","field_value":"Named"})", "Named", "", 0},
      {R"({"field_name":"log_name","field_value":"Named"})", "marker", "", 0},
      {R"({"field_name":"LOG_NAME","field_value":"Exact"})", "Exact", "", 0},
      {R"({"field_name":"Marker_Comment","field_value":"Noted"})", "marker", "Noted", 0},
      {R"({"field_name":"LOG_APPROVED","field_value":true})", "marker", "", 0x1000},
      {R"({"field_name":"LOG_APPROVED"})", "marker", "", 0},
      {R"({"field_name":"something_else","field_value":"x"})", "marker", "", 0},
   };
   for (const auto& row : rows) {
      Cue cue(L"marker", 0);
      ZbSarn::LocalSync::setLocalMarkerValue(edit, &cue, json(row.field));
      EXPECT_EQ(narrow(cue.getName()), row.name) << row.field;
      EXPECT_EQ(narrow(cue.getComment()), row.comment) << row.field;
      // Only the approval bit is compared, so other flags on the cue could not disturb the result.
      EXPECT_EQ(cue.getFlags() & 0x1000u, row.approved) << row.field;
   }
   Cue coloured(L"marker", 0);
   ZbSarn::LocalSync::setLocalMarkerValue(edit, &coloured, json(R"({"field_name":"marker_color","field_value":"#ff0000"})"));
   EXPECT_EQ(coloured.getColour(), 0xff0000u);
   // Times count from the user label's start; the in and out fields each set their own end.
   const struct
   {
      const char* field;
      double in;
      double out;
   } times[] = {
      {R"({"field_name":"LOG_IN_TIME","field_value":"10:00:02:00"})", 2.0, Cue::kUnsetTime},
      {R"({"field_name":"LOG_OUT_TIME","field_value":"10:00:05:12"})", Cue::kUnsetTime, 5.48},
      {R"({"field_name":"log_out_time","field_value":"10:00:05:12"})", Cue::kUnsetTime, Cue::kUnsetTime},
   };
   for (const auto& row : times) {
      Cue placed(L"marker", 0);
      ZbSarn::LocalSync::setLocalMarkerValue(edit, &placed, json(row.field));
      EXPECT_DOUBLE_EQ(placed.getTime(), row.in) << row.field;
      EXPECT_DOUBLE_EQ(placed.getOutTime(), row.out) << row.field;
   }
}

TEST_F(SyncLocalMetadataTest, CustomMarkerValuesByLetter)
{
   // Server fields are named by their database keys; here each key is the field's own name.
   std::string fields;
   for (const char* name : {"field_time", "field_moment", "field_day", "field_flag", "field_count", "field_tags", "field_note"})
      fields += std::string(fields.empty() ? "" : ",") + R"({"extends":"logs","type":"QString","name":")" + name +
                R"(","uuid":")" + name + R"(","db_key":")" + name + R"("})";
   // The server must hold the field definitions before the connection is asked for them below,
   // since a marker field is matched to its attribute through them.
   sarn_.setCustomMetadataConfigurations(R"([{"name":"Markers","is_enabled":true,"is_public":true,"is_default":true,"fields":[)" +
                                         fields + "]}]");
   connection()->getCustomMetadata(true);
   // The letter in the third argument selects how a value is turned into text. The keys equal the
   // db_key values given to the server, which is what joins the two sides.
   ASSERT_TRUE(Cue::setCustomMetadataDefinitions({
      LogAttribute::makeCustom(UIString(L"Time"), "field_time", 'D', 0, 3, 0),
      LogAttribute::makeCustom(UIString(L"Moment"), "field_moment", 'M', 0, 3, 0),
      LogAttribute::makeCustom(UIString(L"Day"), "field_day", 'd', 0, 3, 0),
      LogAttribute::makeCustom(UIString(L"Flag"), "field_flag", 'b', 0, 3, 0),
      LogAttribute::makeCustom(UIString(L"Count"), "field_count", 'n', 0, 3, 0),
      LogAttribute::makeCustom(UIString(L"Tags"), "field_tags", 'W', 0, 3, 0),
      LogAttribute::makeCustom(UIString(L"Note"), "field_note", 'A', 0, 3, 0),
   }));
   const EditPtr edit = makeEdit(nullptr);
   // Dates and times become seconds since 1970 in UTC. 2021-01-02 begins at 1609545600; 03:04:05
   // adds 11045 and gives 1609556645, while the plain day is stored 3601 seconds after midnight,
   // 1609549201. The time 10:30:00 is 37800 seconds added to the fixed day start 1600041600.
   // Without field_type the time is not stored at all.
   const struct
   {
      const char* field;
      const char* value;
   } rows[] = {
      {R"({"field_name":"field_time","field_value":"10:30:00"})", "(unset)"},
      {R"({"field_name":"field_time","field_value":"10:30:00","field_type":"QTime"})", "1600079400"},
      {R"({"field_name":"field_moment","field_value":"2021-01-02T03:04:05Z","field_type":"QDateTime"})", "1609556645"},
      {R"({"field_name":"field_day","field_value":"2021-01-02","field_type":"QDate"})", "1609549201"},
      {R"({"field_name":"field_flag"})", "false"},
      {R"({"field_name":"field_flag","field_value":true})", "true"},
      {R"({"field_name":"field_count"})", "-1.00"},
      {R"({"field_name":"field_count","field_value":2.5})", "2.50"},
      {R"({"field_name":"field_tags","field_value":["red","a|b"]})", "red|a:b"},
      {R"({"field_name":"field_note","field_value":"plain"})", "plain"},
      {R"({"field_name":"field_unknown","field_value":"x"})", "(unset)"},
   };
   // Missing values have their own texts: a flag becomes "false" and a count "-1.00". Numbers get
   // two decimals. List entries are joined with a bar, so a bar inside an entry is changed to a
   // colon to keep "a|b" one entry.
   for (const auto& row : rows)
      EXPECT_EQ(customValue(edit, row.field), row.value) << row.field;
}

TEST(SyncAMQPValueTest, TypedIdOfAMessageValue)
{
   // An id counts only if it is a positive number that fits 32 bits. A clip_id of 0 is passed over
   // and the image_id beside it is used; a text "4", -3 and 1e12 all end as type 0 with id -1.
   const struct
   {
      const char* value;
      int32_t type;
      int32_t id;
   } rows[] = {
      {R"({"clip_id":4})", 1, 4},         {R"({"sequence_id":5})", 2, 5}, {R"({"file_id":6})", 2048, 6},
      {R"({"image_id":7})", 4096, 7},     {R"({"clip_id":0,"image_id":7})", 4096, 7},
      {R"({"clip_id":"4"})", 0, -1},      {R"({"clip_id":-3})", 0, -1}, {R"({})", 0, -1},
      {R"({"clip_id":1e12})", 0, -1},
   };
   for (const auto& row : rows) {
      const ZbSarn::TypedAssetID typed = ZbSarn::MediaRepository::getRemoteAssetFromAMQPMessage(JSON::parse(wide(row.value)));
      EXPECT_EQ(typed.type(), row.type) << row.value;
      EXPECT_EQ(int32_t(typed.dbID()), row.id) << row.value;
   }
   // A message may carry no value at all; the null element must give the empty type instead of
   // being dereferenced.
   EXPECT_EQ(ZbSarn::MediaRepository::getRemoteAssetFromAMQPMessage(Zb::Ptr<JSON::Element>()).type(), 0);
}

TEST_F(SyncLocalMetadataTest, AnAddedMarkerForReviewOpensTheReviewPopup)
{
   const EditPtr edit = makeEdit(nullptr);
   EditModifier modifier(edit, L"Sarn");
   // This cue carries the review flag 0x800 but has no time, so it must neither be added nor open
   // the popup.
   Cue unplaced(L"nowhere", 0x800);
   repository_->local().addLocalMarker(modifier, unplaced);
   Cue plain(L"plain", 4);
   plain.setTime(1.0);
   repository_->local().addLocalMarker(modifier, plain);
   // The popup is opened from a deferred call. Without running the pending ones first, its absence
   // would prove nothing.
   Glib::runPendingCalls();
   EXPECT_EQ(findWidget("ReviewPopup"), nullptr) << "no marker asks for review";
   Cue review(L"look", 0x800);
   review.setTime(2.0);
   repository_->local().addLocalMarker(modifier, review);
   // Three markers were offered and two had a time: the plain one at 1.0 and the review one at
   // 2.0.
   EXPECT_EQ(edit->getCueList().getNumCuePoints(-1), 2) << "an unplaced marker is not added";
   ASSERT_TRUE(pumpUntil([] { return findWidget("ReviewPopup") != nullptr; }));
   // The popup would outlive the test, and a later search by name would find it.
   delete findWidget("ReviewPopup");
}

TEST_F(SyncLocalMetadataTest, SequenceMarkersFallBackToEntryMarkersOnlyWhenNoneIsPlaced)
{
   const EditPtr edit = makeEdit("id=21|asset=9", 2);
   // This marker's time counts from the start of a sequence entry, so it can be turned into a
   // sequence time only with a record that lists the entries. The first call passes none.
   sarn_.addMarker(true, 21, 901, R"({"sequence_entry_id":3,"time_in_sequence_entry":"00:00:00:10","name":"On entry"})");
   const std::vector<Cue> entryOnly = repository_->local().getRemoteSequenceMarkers(edit->getCookie(), Zb::Ptr<ZbSarn::Sequence>());
   EXPECT_TRUE(entryOnly.empty()) << "without the record, entry markers cannot be placed";

   // The second marker has a time in the sequence itself. As soon as one such marker exists the
   // result consists of those alone, so "On entry" stays out even though a record is now given.
   sarn_.addMarker(true, 21, 902, R"({"time_in_sequence":"10:00:01:00","name":"Placed"})");
   const Zb::Ptr<ZbSarn::Sequence> record(new ZbSarn::Sequence(json(R"({"sequence_id":21,"asset":{"asset_id":9}})")));
   const std::vector<Cue> placed = repository_->local().getRemoteSequenceMarkers(edit->getCookie(), record);
   ASSERT_EQ(placed.size(), 1u) << "one marker has a time: entry markers are not consulted";
   EXPECT_EQ(narrow(placed[0].getName()), "Placed");
}

TEST_F(SyncLocalMetadataTest, MetadataChangesAreFlaggedAndCustomValuesTheServerLacksGo)
{
   const LogAttribute custom = LogAttribute::makeCustom(UIString(L"Grade"), "grade", 'A', 0, 3, 0);
   // The project must know the attribute as its own, because the update looks through the known
   // custom attributes for values the record does not have.
   Zb::CurrentProject::setCustomAttributes({custom});
   const EditPtr edit = makeEdit("id=3|capture=1|asset=103|md=1");
   LogAttributeMap old;
   old.add(custom, "B");
   edit->addAttributes(old);
   EditModifier modifier(edit, L"Sarn");

   // The asset member appears twice in this text, once from clipJSON and once here; the comment
   // expected below stands in the second.
   const Zb::Ptr<ZbSarn::Clip> record = clip(3, 3, R"("asset":{"asset_id":103,"comment":"from server"})");
   repository_->local().updateLocalMetadata(modifier, record);
   EXPECT_EQ(edit->getAttribute(LogAttribute(LogAttribute::eType(7))), "from server");
   EXPECT_TRUE(edit->getAttribute(custom).empty()) << "the server holds no grade";
   // The edit began with a hand-written id text. The update replaces it with the one the record
   // makes, so later lookups follow the server's present ids.
   EXPECT_EQ(ExtIDMgr::getAssociatedID(edit->getCookie(), L"Sarn"), record->makePersistableID());
   // The definitions belong to the project and not to the edit, so they are cleared for the tests
   // that follow.
   Zb::CurrentProject::setCustomAttributes({});
}

TEST_F(SyncLocalMetadataTest, AFreshClipRecordUpdatesTheLocalShot)
{
   const EditModifier made = repository_->local().createLocalClip(clip(40, 40));
   ASSERT_TRUE(made);
   // Same id and uuid as the clip made above, now with a comment and the recording mark, as when
   // the server reports a clip that is still growing.
   const Zb::Ptr<ZbSarn::Clip> fresh = clip(40, 40, R"("asset":{"asset_id":140,"uuid":")" + uuid(40) +
                                                   R"(","comment":"now growing"},"is_recording":true)");
   repository_->local().updateLocalAsset(made->getCookie(), asset(iMediaFileRepository::eClip, fresh), Zb::Ptr<iTaskLog>());
   EXPECT_TRUE(made->isRecording());
   EXPECT_EQ(made->getAttribute(LogAttribute(LogAttribute::eType(7))), "now growing");
   // The update must also announce itself as a modification of this very cookie; journal() matches
   // by the start of the line, so the text after the number is left open.
   EXPECT_FALSE(journal("Edit::addModification(" + std::string(made->getCookie().asString().c_str()) + ", 21").empty());
   // No edit stands behind this cookie. The call has nothing to update and must simply return.
   repository_->local().updateLocalAsset(Cookie('G', 3), asset(iMediaFileRepository::eClip, fresh), Zb::Ptr<iTaskLog>());
}

TEST_F(SyncLocalMetadataTest, ASequenceWithUserChangesAndNoBlobsOnlyTakesMetadata)
{
   const EditPtr edit = makeEdit("id=21|asset=9", 2);
   const double length = edit->getLength();
   const Zb::Ptr<ZbSarn::Sequence> record(new ZbSarn::Sequence(
      json(R"({"sequence_id":21,"name":"Server name","asset":{"asset_id":9,"uuid":")" + uuid(21) + R"("}})")));
   // An empty origin means a change by the user. Rebuilding from a record without blobs would
   // throw that work away, so the length must stay while the name still comes over.
   EditModifier user(edit, L"");
   repository_->local().updateLocalSequence(user, record);
   EXPECT_DOUBLE_EQ(edit->getLength(), length) << "not rebuilt";
   EXPECT_EQ(edit->getAttribute(LogAttribute(LogAttribute::eType(1))), "Server name");
}

TEST_F(SyncLocalMetadataTest, AFullSyncRebuildsABlobLessSequenceOnlyWhenAllItsPendingChangesCameFromTheServer)
{
   // Each row: the origins of the edit's pending changes, oldest first, and whether the full
   // synchronisation's refresh rebuilds the sequence from its record (no entries: 30 s).
   const struct
   {
      std::vector<const char*> origins;
      bool rebuilt;
   } rows[] = {
      {{}, false},
      {{""}, false},
      {{"Sarn"}, true},
      {{"Sarn", "Sarn"}, true},
      {{"", "Sarn"}, false},
      {{"Sarn", "Tours"}, false},
   };
   int n = 30;
   for (const auto& row : rows) {
      const std::string ids = "id=" + std::to_string(n) + "|asset=" + std::to_string(100 + n);
      const EditPtr edit = makeEdit(ids.c_str(), 2);
      const double length = edit->getLength();
      // A rebuilt sequence is 30 seconds long, so an edit that already had that length could not
      // show whether it was rebuilt.
      ASSERT_NE(length, 30.0);
      for (const char* origin : row.origins) {
         EditModifications change{EditModification(EditModification::eContentChange)};
         change.setOrigin(origin);
         // Changes are added one by one in the row's order, so each keeps its own origin in the
         // edit's list.
         edit->addModification(change, false);
      }
      const Zb::Ptr<ZbSarn::Sequence> record(new ZbSarn::Sequence(
         json("{\"sequence_id\":" + std::to_string(n) + R"(,"name":"Server name","video_frame_rate":"25/1","asset":{"asset_id":)" +
              std::to_string(100 + n) + R"(,"uuid":")" + uuid(n) + R"("}})")));
      repository_->local().updateLocalAsset(edit->getCookie(), asset(iMediaFileRepository::eSequence, record), Zb::Ptr<iTaskLog>());
      const std::string what = ::testing::PrintToString(std::vector<std::string>(row.origins.begin(), row.origins.end()));
      EXPECT_DOUBLE_EQ(edit->getLength(), row.rebuilt ? 30.0 : length) << what;
      EXPECT_EQ(edit->getAttribute(LogAttribute(LogAttribute::eType(1))), "Server name") << what << ": the metadata comes either way";
      ++n;
   }
}

TEST_F(SyncLocalMetadataTest, ASequenceFromTheServerIsRebuiltUnderItsOwnCookie)
{
   const EditPtr edit = makeEdit("id=21|asset=9", 2);
   const Cookie cookie = edit->getCookie();
   EditModifications fromServerBefore{EditModification(EditModification::eContentChange)};
   fromServerBefore.setOrigin("Sarn");
   // This earlier change from the server allows the rebuild: with nothing pending, the sequence
   // would take only its metadata.
   edit->addModification(fromServerBefore, false);
   const Zb::Ptr<ZbSarn::Sequence> record(new ZbSarn::Sequence(
      json(R"({"sequence_id":21,"name":"Rebuilt","video_frame_rate":"25/1","asset":{"asset_id":9,"uuid":")" + uuid(21) + R"("}})")));
   // Kept for comparison, since the rebuild works with the caller's record and others may hold the
   // same one; its uuid must not be altered along the way.
   const LightweightString<char> sharedUUID = record->getUUID();
   EditModifier fromServer(edit, L"Sarn");
   repository_->local().updateLocalSequence(fromServer, record);

   EXPECT_EQ(edit->getCookie(), cookie);
   EXPECT_DOUBLE_EQ(edit->getLength(), 30.0) << "rebuilt from the record: no entries, 30 seconds";
   EXPECT_FALSE(edit->isTemporary());
   EXPECT_EQ(record->getUUID(), sharedUUID) << "the shared record keeps its uuid";
   // The rebuild builds an edit of its own and moves the content across. One association in total
   // means that helper edit and its link were removed, leaving the edit under its first cookie.
   EXPECT_EQ(ExtIDMgr::getAssociations(L"Sarn").size(), 1u) << "the rebuild's own edit is gone";
   EXPECT_EQ(ExtIDMgr::getAssociatedID(cookie, L"Sarn"), record->makePersistableID());
}

TEST_F(SyncLocalMetadataTest, ThumbnailsAreCachedAndServerNamesStayInTheirFolder)
{
   sarn_.addStoredFile("thumbs/c5.png", tinyPNG());
   // The thumbnail path matches the stored file above, and the uuid is the one that later names
   // the cached copy.
   const std::string more = R"("asset":{"asset_id":105,"uuid":")" + uuid(5) + R"(","thumbnail_path":"thumbs/c5.png"},"video":[{}])";
   iMediaFileRepository::RemoteAsset remote = asset(iMediaFileRepository::eClip, clip(5, 5, more));
   const LightweightString<wchar_t> folder = ZbSarn::MediaRepository::getThumbnailFolder(repository_.get());
   ASSERT_FALSE(folder.empty());

   EXPECT_TRUE(repository_->getThumbnail(remote));
   EXPECT_TRUE(OS()->fileMgr()->fileExists(folder + wide(uuid(5)) + L".png"));
   // Counted after the first fetch. The second call returns the picture again, and an unchanged
   // count shows that it came from the folder and not from the server.
   const std::size_t fetched = sarn_.requestsTo("GET files/thumbs").size();
   EXPECT_TRUE(repository_->getThumbnail(remote));
   EXPECT_EQ(sarn_.requestsTo("GET files/thumbs").size(), fetched) << "the cached copy serves";

   const std::string hostile = R"("asset":{"asset_id":106,"uuid":"../../escaped","thumbnail_path":"thumbs/c5.png"},"video":[{}])";
   // Passing -1 keeps clipJSON from writing a uuid, so the path-like text is the only one in the
   // record. Used as a file name it would lead out of the folder, so no picture is returned and no
   // file may appear there.
   iMediaFileRepository::RemoteAsset bad = asset(iMediaFileRepository::eClip, clip(6, -1, hostile));
   EXPECT_FALSE(repository_->getThumbnail(bad)) << "a uuid that is not one names no file";
   EXPECT_FALSE(OS()->fileMgr()->fileExists(folder + L"../../escaped.png"));
}

} // namespace
} // namespace ZbTest

namespace ZbTest {
namespace {

TEST_F(SyncLocalMetadataTest, AProjectsPictureIsTheFirstClipPictureAmongItsFirstTenEntries)
{
   // The project space is a program-wide setting. It is remembered here and restored at the end,
   // or forgotten if there was none.
   const LightweightString<wchar_t> previous = ProjectSpacesManager::getCurrentProjectSpace();
   const LightweightString<wchar_t> space = RepositorySyncer::getLocalProjectsLocation(repository_.get());
   ASSERT_FALSE(space.empty());
   ProjectSpacesManager::setCurrentProjectSpace(space, ProjectSpacesManager::eRemote);
   const Cookie project('P', 0x501);
   Zb::ProjectSummary metadata(project);
   // The saved id ties the local project cookie to project 42 on the server; the picture is looked
   // up through it, and without it there is none.
   metadata.attributes_->push_back(Zb::AttribValuePair(LightweightString<wchar_t>(L"id"), L"42", '='));
   ASSERT_TRUE(RepositorySyncer::saveProjectMetadata(repository_.get(), metadata));
   sarn_.addStoredFile("thumbs/c5.png", tinyPNG());
   sarn_.addRecord("clips", 5, clipJSON(5, 5, R"("asset":{"asset_id":105,"uuid":")" + uuid(5) +
                                                 R"(","thumbnail_path":"thumbs/c5.png"},"video":[{}])"));
   // Counts all requests so far for clip 5. The rows compare the count before and after, because
   // the server's request list keeps growing.
   const auto clipFetches = [&] {
      std::size_t n = 0;
      for (const HTTPTestRequest& request : sarn_.requests())
         n += request.target.find("database/clips?ids=5") != std::string::npos;
      return n;
   };
   // Rows: how many sequences the project lists before its one clip.
   const struct
   {
      int before;
      bool picture;
   } rows[] = {{10, false}, {9, true}, {0, true}};
   for (const auto& row : rows) {
      SCOPED_TRACE(row.before);
      std::string contents = "[";
      // Every sequence entry brings its own trailing comma, so the clip added afterwards closes
      // the list correctly, even when no sequence precedes it.
      for (int i = 0; i < row.before; ++i)
         contents += R"({"sequence_id":)" + std::to_string(60 + i) + "},";
      sarn_.setProjectContents(42, contents + R"({"clip_id":5}])");
      const std::size_t fetches = clipFetches();
      EXPECT_EQ(bool(repository_->getThumbnail(project)), row.picture);
      EXPECT_EQ(clipFetches() > fetches, row.picture) << "entries past the tenth are not looked at";
   }
   // No metadata was saved for this cookie, so there is no server id to ask with.
   Zb::ProjectSummary unknown(Cookie('P', 0x502));
   EXPECT_FALSE(repository_->getThumbnail(unknown.cookie_)) << "a project without server id has no picture";
   if (previous.empty())
      ProjectSpacesManager::forgetCurrentProjectSpace();
   else
      ProjectSpacesManager::setCurrentProjectSpace(previous);
}

TEST_F(SyncLocalMetadataTest, StillsWithTheirFileOnDiskAreNotCopiedAgain)
{
   const LightweightString<wchar_t> folder = ZbSarn::MediaRepository::getThumbnailFolder(repository_.get());
   ASSERT_FALSE(folder.empty());
   SystemCache* cache = SystemCache::instance();
   // Rows: what the system cache holds for the still's picture before the download.
   const struct
   {
      const char* name;
      const wchar_t* entry; // none: nullptr
      bool copied;
   } rows[] = {
      {"on disk", L"/media/already/there.png", false},
      {"linked to the server", L"Virtual:RemoteImageLoader still.SarnRemoteImage", true},
      {"not yet known", nullptr, true},
   };
   std::vector<Cookie> cookies;
   std::vector<Cookie> pictures;
   for (const auto& row : rows) {
      const EditPtr still = makeEdit(nullptr);
      ASSERT_TRUE(still);
      still->setConfigValue("video_cookie_ext", "png");
      // The file holds the row's name in place of a picture, so the copy can later be recognised
      // by its content.
      writeFile(narrow(folder + ZbSarn::Publish::uuidOf(still->getCookie())) + ".png", row.name);
      // The cache knows a still's picture under a cookie of its own, converted from the edit's
      // cookie to type 'V'.
      const Cookie picture = convertCookie(still->getCookie(), 'V');
      cache->setEntry(picture, row.entry ? Zb::Ptr<FsysDirectoryEntry>(new FsysDirectoryEntry(row.entry, true))
                                         : Zb::Ptr<FsysDirectoryEntry>());
      cookies.push_back(still->getCookie());
      pictures.push_back(picture);
   }
   const Zb::Ptr<iTaskLog> log(new TaskLog);
   repository_->local().downloadImages(cookies, LoggerHandle(log));

   std::vector<std::string> written;
   for (const TaskLog::Item& item : static_cast<TaskLog*>(log.get())->getItems())
      written.push_back(narrow(item.text));
   // The module's own text: this program loads no other module that could lend it.
   const std::string copying = "Downloading.. : ";
   // The total counts only the pictures to be copied: three stills are passed in, one is on disk,
   // so the lines read 1/2 and 2/2 and keep the order of the cookies.
   EXPECT_EQ(written, (std::vector<std::string>{copying + narrow(ZbSarn::Publish::uuidOf(cookies[1])) + ".png (1/2)",
                                                copying + narrow(ZbSarn::Publish::uuidOf(cookies[2])) + ".png (2/2)"}))
      << "only the stills without a file of their own are copied";
   for (std::size_t i = 0; i < std::size(rows); ++i) {
      SCOPED_TRACE(rows[i].name);
      const Zb::Ptr<FsysDirectoryEntry> entry = cache->findEntryForCookie(pictures[i]);
      ASSERT_TRUE(entry);
      // Both outcomes are read through the cache entry: a copied still must now point at a file
      // with the row's text, while the one on disk must keep its old path.
      const std::string file = narrow(entry->getPhysicalFilename(false));
      if (rows[i].copied)
         EXPECT_EQ(readFile(file), rows[i].name) << "the local copy, on the import drive";
      else
         EXPECT_EQ(file, "/media/already/there.png") << "left as it was";
   }
}

} // namespace
} // namespace ZbTest
