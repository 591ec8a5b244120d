/*
 * Delivers server notices, each a key with a JSON value, and checks what they do to local clips
 * and documents. A test binds an edit or document to server ids, usually by text such as
 * "id=3|asset=5", calls deliver() and then compares attributes, channels, heard events, journal
 * lines or the requests the fake server received. Where a notice makes the client ask the server,
 * the reply has to be set up before the delivery. Documents, id associations, the journal and
 * cached files live in managers outside the test, so later checks build on earlier deliveries, and
 * some tests remove what they registered.
 */
#include "NoticesFixture.h"

#include "outside/editing/CelEventPair.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/Document.h"
#include "outside/editing/DocumentManager.h"
#include "outside/media/SystemCache.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"
#include "zbd/Sarn/server/SarnConversions.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace ZbTest;

namespace {

// Adds nothing to the fixture; the separate name gives these tests a suite of their own.
class NoticesAssetsTest : public NoticesTest
{
};

} // namespace

// The notice finds its edit through whichever id it carries: metadata, asset or capture. A row
// that changes nothing must leave no modification and no event, yet the stamp is expected in every
// row.
TEST_F(NoticesAssetsTest, MetadataNoticesSetOneFieldOfTheBoundEditAndAlwaysStamp)
{
   struct Row
   {
      const char* what;
      const char* key;
      const char* value;
      const char* ids;   // the local clip's server ids
      int attribute;     // where the value lands
      const char* before; // the attribute's value before the notice
      const char* after;
   };
   // The last row guards against cutting an id to 32 bits: 4294967301 is 2^32 + 5, so a truncated
   // id would become 5 and wrongly match the clip bound to asset 5.
   const Row rows[] = {
      {"comment by metadata id", "clip:metadata:updated", R"({"metadata_id":12,"field_name":"comment","field_value":"Good take"})",
       "id=3|md=12", 7, "", "Good take"},
      {"name by asset id", "asset:metadata:updated", R"({"asset_id":5,"field_name":"name","field_value":"Beach"})", "id=3|asset=5", 1,
       "", "Beach"},
      {"scene by capture id", "clip:capture:updated", R"({"capture_id":8,"field_name":"scene","field_value":"12A"})",
       "id=3|capture=8", 4, "", "12A"},
      {"a field without attribute", "clip:metadata:updated", R"({"metadata_id":12,"field_name":"colour","field_value":"x"})",
       "id=3|md=12", 7, "", ""},
      {"the value it already has", "clip:metadata:updated", R"({"metadata_id":12,"field_name":"comment","field_value":"Same"})",
       "id=3|md=12", 7, "Same", "Same"},
      {"another item's id", "clip:metadata:updated", R"({"metadata_id":13,"field_name":"comment","field_value":"x"})",
       "id=3|md=12", 7, "", ""},
      {"an id beyond 32 bits", "asset:metadata:updated",
       R"({"asset_id":4294967301,"field_name":"comment","field_value":"x"})", "id=3|asset=5", 7, "", ""},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      // A new clip for each row keeps a value set by one row from being taken for the result of
      // the next.
      const EditPtr edit = makeClip(row.ids);
      ASSERT_TRUE(edit);
      // Only a row with an earlier value needs this. The "Same" row still expects no journalled
      // modification afterwards, so this preparation must not count as one.
      if (*row.before)
         edit->addAttributes([&] {
            LogAttributeMap values;
            values.add(Zb::CurrentProject::findAttribute(LogAttribute::eType(row.attribute)), row.before);
            return values;
         }());
      ASSERT_TRUE(deliver(row.key, row.value));
      EXPECT_EQ(attributeOf(edit, row.attribute), row.after);
      // Derived from the row rather than stored in it: "" to "Beach" is a change, "Same" to "Same"
      // is not, and neither is "" to "" for an unknown field or a foreign id.
      const bool changed = std::string(row.before) != row.after;
      EXPECT_EQ(journalled("Edit::addModification", edit), changed ? 1u : 0u);
      const std::vector<HeardEvent> events = heard();
      if (changed) {
         ASSERT_EQ(events.size(), 1u);
         EXPECT_EQ(events[0].type, 64);
         // The event carries the whole id text, for example "id=3|md=12", and not just the id that
         // the notice named.
         EXPECT_EQ(events[0].text, row.ids) << "the item's external id";
      } else {
         EXPECT_TRUE(events.empty());
      }
      EXPECT_TRUE(stamped());
   }
}

// The same notice is delivered twice, first while a document with its asset_uuid is registered and
// then after that document is gone. This shows that the document takes precedence and the edit is
// the fallback.
TEST_F(NoticesAssetsTest, ACommentOnADocumentIsItsDescriptionElseTheEditsComment)
{
   const char* uuidText = "0a000000-0000-4000-8000-0000000000d1";
   Zb::UUID uuid;
   ASSERT_TRUE(Zb::UUIDFromString(wide(uuidText), uuid));
   const Zb::Ptr<Document> document(new Document(Cookie('D', uuid, 0)));
   DocumentManager::addDocument(document);
   // Bound to the same asset 5 that the notice names, so the edit could take the comment in both
   // deliveries; only the document's presence decides.
   const EditPtr edit = makeClip("id=3|asset=5");
   const std::string notice =
      std::string(R"({"asset_id":5,"field_name":"comment","field_value":"Script v2","asset_uuid":")") + uuidText + "\"}";

   ASSERT_TRUE(deliver("asset:metadata:updated", notice));
   EXPECT_EQ(narrow(document->getDescription()), "Script v2");
   EXPECT_EQ(attributeOf(edit, 7), "") << "no edit is looked for";
   ASSERT_EQ(heard().size(), 1u);
   // For a document the event text is the bare asset id from the notice, unlike the edit's full
   // "id=3|asset=5".
   EXPECT_EQ(heard()[0].text, "5") << "the asset id";

   // Removing the document from the manager is what sends the second delivery to the edit.
   DocumentManager::destroy(document, "test");
   ASSERT_TRUE(deliver("asset:metadata:updated", notice));
   EXPECT_EQ(attributeOf(edit, 7), "Script v2") << "without the document the edit takes it";
}

// The field's declared type, not the JSON type of the value, decides the stored text. A value that
// does not fit may be replaced by a default or left unstored, depending on the kind.
TEST_F(NoticesAssetsTest, CustomFieldsAreStoredByTheirKind)
{
   sarn_.setCustomMetadataConfigurations(R"([{"name":"Shows","is_enabled":true,"is_public":true,"is_default":true,"fields":[
      {"extends":"assets","type":"QString","name":"Mood","uuid":"u-1","db_key":"field_1"},
      {"extends":"assets","type":"bool","name":"Approved","uuid":"u-2","db_key":"field_2"},
      {"extends":"assets","type":"double","name":"Gain","uuid":"u-3","db_key":"field_3"},
      {"extends":"assets","type":"int","name":"Count","uuid":"u-4","db_key":"field_4"},
      {"extends":"assets","type":"QTime","name":"At","uuid":"u-5","db_key":"field_5"},
      {"extends":"assets","type":"QDate","name":"On","uuid":"u-6","db_key":"field_6"},
      {"extends":"assets","type":"QDateTime","name":"When","uuid":"u-7","db_key":"field_7"},
      {"extends":"assets","type":"QString","name":"Tags","uuid":"u-8","db_key":"field_8","multi_select":true,
       "allowed_values":{"values":[{"value":"a|b"},{"value":"c"}]}}]}])");
   // The order matters: the fake server's configuration is set first, then read by the connection,
   // then turned into attributes of the current project, so that the rows below can address fields
   // by db_key.
   connection()->getCustomMetadata(true);
   ASSERT_TRUE(Zb::CurrentProject::setCustomAttributes(repository_->getCustomLogAttributes()));

   struct Row
   {
      const char* value; // members besides "asset_id" and "field_name"
      const char* field;
      const char* stored;
   };
   // Times are stored as Unix seconds: 1600079400 is 10:30:00 UTC on a fixed day, 14 September
   // 2020, 1609808401 is 01:00:01 UTC on the given date, and 1614834367 is the given moment
   // exactly. The time without "asset_uuid" is not stored. The text "yes" is not a JSON true and
   // gives "false", and a missing number gives "-1". Multiple values are joined by "|", so a "|"
   // inside a value becomes ":", turning "a|b" and "c" into "a:b|c".
   const Row rows[] = {
      {R"("field_value":"green")", "field_1", "green"},
      {R"("field_value":true)", "field_2", "true"},
      {R"("field_value":"yes")", "field_2", "false"},
      {R"("field_value":0.1)", "field_3", "0.1"},
      {R"("other":1)", "field_3", "-1"},
      {R"("field_value":7)", "field_4", "7"},
      {R"("field_value":"10:30:00","asset_uuid":"u")", "field_5", "1600079400"},
      {R"("field_value":"10:30:00")", "field_5", ""},
      {R"("field_value":"2021-01-05","asset_uuid":"u")", "field_6", "1609808401"},
      {R"("field_value":"2021-03-04T05:06:07Z","asset_uuid":"u")", "field_7", "1614834367"},
      {R"("field_value":["a|b","c"])", "field_8", "a:b|c"},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.field) + " " + row.value);
      const EditPtr edit = makeClip("id=3|asset=5");
      const int type = ZbSarn::Conversions::getZbAttribute(row.field);
      // Zero means that no attribute belongs to the db_key; without this check a failed
      // registration would show up only as a puzzling value mismatch.
      ASSERT_NE(type, 0);
      // The row's members are spliced in after the field name, giving for example
      // {"asset_id":5,"field_name":"field_1","field_value":"green"}.
      ASSERT_TRUE(deliver("asset:metadata:custom:updated",
                          std::string(R"({"asset_id":5,"field_name":")") + row.field + "\"," + row.value + "}"));
      EXPECT_EQ(attributeOf(edit, type), row.stored);
      // An empty expected text stands for a value that was not stored, so no modification is
      // journalled either.
      EXPECT_EQ(journalled("Edit::addModification", edit), *row.stored ? 1u : 0u);
      EXPECT_TRUE(stamped());
   }
}

// The same clip id is deleted twice. With a "space_id" the edit, its id and the listeners are left
// alone; without one the edit goes, together with its ids.
TEST_F(NoticesAssetsTest, DeletionsRemoveTheLocalEditButNotForASpace)
{
   const EditPtr kept = makeClip("id=3|asset=5");
   ASSERT_TRUE(deliver("asset:deleted", R"({"clip_id":3,"space_id":1})"));
   EXPECT_EQ(journalled("EditManager::deleteEditFileAndBackups", kept), 0u);
   EXPECT_FALSE(ExtIDMgr::getAssociatedID(kept->getCookie(), L"Sarn").empty());
   EXPECT_TRUE(heard().empty()) << "no event for a space";

   // A second association, added under another name, shows that deletion clears the item's ids for
   // other repositories too, not just for "Sarn".
   ExtIDMgr::associate(kept->getCookie(), L"Other", L"7");
   ASSERT_TRUE(deliver("asset:deleted", R"({"clip_id":3})"));
   EXPECT_EQ(journalled("EditManager::deleteEditFileAndBackups", kept), 1u);
   EXPECT_TRUE(ExtIDMgr::getAssociatedID(kept->getCookie(), L"Sarn").empty());
   EXPECT_TRUE(ExtIDMgr::getAssociatedID(kept->getCookie(), L"Other").empty()) << "the deleted item keeps no id";
   // If the lookup still returned the old cookie, a later notice about clip 3 would be matched to
   // the deleted edit.
   EXPECT_NE(ZbSarn::MediaRepository::findLocalAsset(ZbSarn::TypedAssetID(iMediaFileRepository::eClip, 3)), kept->getCookie())
      << "the lookup of local ids forgets the item at once";
   ASSERT_EQ(heard().size(), 1u);
   EXPECT_EQ(heard()[0].type, 16);
   EXPECT_TRUE(heard()[0].folders.empty());
}

// The server describes two video and three audio tracks while the local clip has one and two, so
// the refresh must add one of each and place the new video channel ahead of the audio.
TEST_F(NoticesAssetsTest, ARefreshedClipTakesTheServersTracksEachShowingItsOwnMaterial)
{
   const EditPtr local = makeClip("id=3|asset=5"); // one video and two audio tracks
   sarn_.addClip(3, 5, R"("metadata":{"clip_name":"Fresh","timecode_start":"10:00:00:00:25/1"},)"
                       R"("video":[{},{}],"audio":[{},{},{}])");
   ASSERT_TRUE(deliver("refresh:clip", "3"));
   // Opened again by cookie so that the checks read the edit the manager now hands out.
   const EditPtr edit = EditManager::openEdit(local->getCookie());
   EXPECT_EQ(narrow(edit->getName()), "Fresh");
   ASSERT_EQ(edit->getNumChans(1), 2) << "the missing video track is added";
   ASSERT_EQ(edit->getNumChans(2), 3) << "and the missing audio track";
   const Cookie cookie = edit->getCookie();
   // Listed in channel order. Video material is numbered from 0 and sound from 1, so channel 2,
   // the first audio channel, shows 'S', 1 and channel 4 shows 'S', 3.
   const std::vector<Cookie> shown = {convertCookie(cookie, 'V', 0), convertCookie(cookie, 'V', 1), convertCookie(cookie, 'S', 1),
                                      convertCookie(cookie, 'S', 2), convertCookie(cookie, 'S', 3)};
   for (int32_t channel = 0; channel < 5; ++channel) {
      SCOPED_TRACE(channel);
      EXPECT_TRUE(edit->chanValid(channel, channel < 2 ? 1 : 2)) << "video channels come first";
      EXPECT_EQ(CelEventPair(edit, channel, 0.0).getStripCookie(), shown[size_t(channel)]);
      // An added track must be filled up to the clip's end, not left shorter than the others.
      EXPECT_DOUBLE_EQ(edit->content().getSegments(channel).back().end, edit->getLength()) << "every channel ends with the clip";
   }
}

TEST_F(NoticesAssetsTest, AFinishedRecordingDropsItsPlayFilesAndSettlesItsMedia)
{
   const EditPtr local = makeClip("id=3|asset=5");
   local->setRecording(true);
   const Cookie cookie = local->getCookie();
   // Stands for a file still being written: state 1 goes in under the clip's video cookie, and the
   // notice has to bring it back to 0.
   const Zb::Ptr<FsysDirectoryEntry> growing(new FsysDirectoryEntry(L"/media/growing.mov", true));
   growing->setState(1);
   SystemCache::instance()->setEntry(convertCookie(cookie, 'V', 0), growing);
   sarn_.setReply("GET database/clips/3", 200,
                  R"({"clip_id":3,"asset":{"asset_id":5},"metadata":{"clip_name":"Done","timecode_start":"10:00:00:00:25/1"},)"
                  R"("video":[{}],"audio":[{},{}]})");
   // The journal already holds lines from the setup, so only lines from this position on are put
   // down to the notice.
   const size_t before = Journal::lines().size();
   ASSERT_TRUE(deliver("recording:finalized", R"({"clip_id":3})"));
   std::vector<std::string> removed;
   const std::vector<std::string> lines = Journal::lines();
   for (size_t i = before; i < lines.size(); ++i)
      if (lines[i].rfind("PlayFileCache::remove(", 0) == 0)
         removed.push_back(lines[i]);
   // One video and two sound channels (a cookie's text does not show its channel).
   const auto count = [&](const Cookie& media) {
      const std::string text = media.asString().c_str();
      return std::count_if(removed.begin(), removed.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
   };
   EXPECT_EQ(count(convertCookie(cookie, 'V', 0)), 1);
   // Both sound cookies have the same text, so searching for that of 'S', 1 also finds the line
   // for 'S', 2, which makes two.
   EXPECT_EQ(count(convertCookie(cookie, 'S', 1)), 2);
   EXPECT_EQ(growing->getState(), 0) << "the grown file is settled";
   EXPECT_FALSE(EditManager::openEdit(cookie)->isRecording());
   // The cache is shared by the whole process, so the entry is replaced by a null pointer to keep
   // it from reaching later tests.
   SystemCache::instance()->setEntry(convertCookie(cookie, 'V', 0), Zb::Ptr<FsysDirectoryEntry>());
}

// Attribute 56 holds one location per line as space uuid, slash and path. Adding puts the location
// last, even if it was already listed, and deleting removes the matching line.
TEST_F(NoticesAssetsTest, LocationNoticesEditTheClipsLocationLines)
{
   const LogAttribute remote = Zb::CurrentProject::findAttribute(LogAttribute::eType(56));
   struct Row
   {
      const char* what;
      const char* key;
      const char* locations; // the "locations" member, or none
      const char* after;
      int event;
      std::vector<std::string> folderPaths;
   };
   // The folder in the event is the path without its file name: "b/b.mov" gives "b/" and "a.mov"
   // gives an empty path. Backslashes become slashes, so "d\c.mov" is stored as "u3/d/c.mov".
   // Deleting an unlisted location still raises event 16, though the lines stay as they were.
   const Row rows[] = {
      {"a listed location moves to the end", "locations:added", R"([{"mediaspace_uuid":"u1","path":"a.mov"}])",
       "u2/b/b.mov\nu1/a.mov", 8, {""}},
      {"a new one is appended", "locations:added", R"([{"mediaspace_uuid":"u3","path":"d\\c.mov"}])",
       "u1/a.mov\nu2/b/b.mov\nu3/d/c.mov", 8, {"d/"}},
      {"removing an unlisted one changes nothing", "locations:deleted", R"([{"mediaspace_uuid":"u3","path":"c.mov"}])",
       "u1/a.mov\nu2/b/b.mov", 16, {""}},
      {"a listed one goes", "locations:deleted", R"([{"mediaspace_uuid":"u2","path":"b/b.mov"}])", "u1/a.mov", 16, {"b/"}},
      {"without locations only the status changes", "locations:added", nullptr, "u1/a.mov\nu2/b/b.mov", 0, {}},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      const EditPtr edit = makeClip("id=3|asset=5");
      LogAttributeMap lines;
      // Every row starts from these same two lines, so the expected texts can be read
      // independently of each other.
      lines.add(remote, "u1/a.mov\nu2/b/b.mov");
      edit->addAttributes(lines);
      // A null "locations" leaves the member out of the JSON altogether instead of sending an
      // empty list.
      const std::string value = row.locations ? std::string(R"({"clip_id":3,"locations":)") + row.locations + "}" : R"({"clip_id":3})";
      ASSERT_TRUE(deliver(row.key, value));
      EXPECT_EQ(attributeOf(edit, 56), row.after);
      EXPECT_EQ(journalled("Edit::addModification", edit), 1u) << "the media status change";
      const std::vector<HeardEvent> events = heard();
      // Zero in the table means that no event is expected; the modification checked above is still
      // required.
      if (row.event == 0) {
         EXPECT_TRUE(events.empty());
         continue;
      }
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].type, row.event);
      std::vector<std::string> paths;
      for (const MediaSpaceFolder& folder : events[0].folders)
         paths.push_back(narrow(folder.getPath()));
      EXPECT_EQ(paths, row.folderPaths);
   }
}

// The document is found through its associated id: the notice's file_id 3 matches "id=3".
// Repeating an addition must not list the file twice, and deleting with the same body must take it
// away.
TEST_F(NoticesAssetsTest, LocationNoticesEditADocumentsFileLocations)
{
   const Zb::Ptr<Document> document(new Document(Cookie('D', 0x5d01)));
   DocumentManager::addDocument(document);
   ASSERT_TRUE(ExtIDMgr::associate(document->getCookie(), L"Sarn", L"id=3|asset=5"));
   const std::string located = R"({"file_id":3,"locations":[{"mediaspace_uuid":"u1","path":"docs/a.pdf"}]})";

   ASSERT_TRUE(deliver("locations:added", located));
   ASSERT_EQ(document->getFileLocations().size(), 1u);
   // Kept only for comparison: the second addition must leave exactly this one entry, whatever
   // form the stored name takes.
   const LightweightString<wchar_t> name = document->getFileLocations()[0];
   ASSERT_TRUE(deliver("locations:added", located));
   EXPECT_EQ(document->getFileLocations(), std::vector<LightweightString<wchar_t>>{name}) << "listed once";
   ASSERT_TRUE(deliver("locations:deleted", located));
   EXPECT_TRUE(document->getFileLocations().empty());
   DocumentManager::destroy(document, "test");
}

// Listeners still get one folder, but its uuid, name and path are all empty, as the notice names
// no place.
TEST_F(NoticesAssetsTest, AnAddedSequenceAnnouncesOneEmptyPlace)
{
   ASSERT_TRUE(deliver("asset:added", R"({"sequence_id":4})"));
   const std::vector<HeardEvent> events = heard();
   ASSERT_EQ(events.size(), 1u);
   EXPECT_EQ(events[0].type, 8);
   ASSERT_EQ(events[0].folders.size(), 1u);
   EXPECT_TRUE(events[0].folders[0].getUUID().empty() && events[0].folders[0].getName().empty() && events[0].folders[0].getPath().empty());
   EXPECT_TRUE(sarn_.requestsTo("GET database/sequences").empty()) << "sequences are not fetched";
}

// deliver() must still return true for these notices: having nothing to do is not a failure.
TEST_F(NoticesAssetsTest, NoticesWithNothingToActOnFetchNothing)
{
   const EditPtr local = makeClip("id=3|asset=5");
   struct Row
   {
      const char* key;
      const char* value;
      const char* request; // what must not be asked
   };
   // For "refresh:clip" neither zero nor a quoted "3" counts as a clip id; the bare number 3 does,
   // as the refresh test shows. Clip 77 has no local edit here, so its finished recording is not
   // looked up.
   const Row rows[] = {
      {"refresh:clip", "0", "GET database/clips"},
      {"refresh:clip", R"("3")", "GET database/clips"},
      {"partialcopy:complete", R"({"project_id":7,"clip_id":9})", "GET database/clips"},
      {"partialcopy:complete", R"({"project_id":42,"clip_id":3})", "GET database/clips"},
      {"automation:message", R"({"messagetype_string":"taskstarted"})", "GET automation/templates/external"},
      {"recording:finalized", R"({"clip_id":77})", "GET database/clips"},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.key) + " " + row.value);
      // Requests are compared with the count just before the delivery, because setup or earlier
      // rows may already have asked for the same thing.
      const size_t before = sarn_.requestsTo(row.request).size();
      ASSERT_TRUE(deliver(row.key, row.value));
      EXPECT_EQ(sarn_.requestsTo(row.request).size(), before);
   }
   // The counterpart to the "taskstarted" row: a stopped task does cause exactly one more request,
   // which also proves that the request text used in the table can match.
   const size_t before = sarn_.requestsTo("GET automation/templates/external").size();
   ASSERT_TRUE(deliver("automation:message", R"({"messagetype_string":"TaskStopped"})"));
   EXPECT_EQ(sarn_.requestsTo("GET automation/templates/external").size(), before + 1) << "the templates are read again";
}
