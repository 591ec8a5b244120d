// Media links, proxies, growing clips, sequences rebuilt from the server, devices.

#include "zbd/Sarn/repository/LocalSync.h"
#include "SyncFixture.h"

#include "outside/editing/ConvertCookie.h"
#include "outside/editing/EditContent.h"
#include "outside/importexport/EditExportResources.h"
#include "outside/importexport/ProxySettings.h"
#include "outside/media/SystemCache.h"
#include "outside/utility/UUIDText.h"
#include "outside/utility/ZbDataCompression.h"

#include <filesystem>
#include <set>
#include <string>

namespace ZbTest {
namespace {

// The id has to be the same in the space records given to the server and in the
// "Virtual:SarnMediaSpace" names the tests build, since only the id ties a clip's file to its
// space.
const char kSpace[] = "0d1e2f30-4000-4000-8000-00000000aaaa";

// The tests look at two things: the cache entries of a clip, seeded beforehand through the helpers
// here, and the journal, which lists the calls that would have made links or flushed players. The
// journal grows during a test, so tests with several rows compare sizes before and after, while
// single-step tests can expect absolute counts.
class SyncMediaLinksTest : public SyncFixture
{
protected:
   // A clip of the project with picture and (when audio) sound tracks.
   EditModifier localClip(bool audio)
   {
      // The null cookie asks for a new one, so clips made in a loop never share cache entries.
      // With no sound tracks only the picture link can influence the result.
      const EditModifier made = EditManager::makeNewClip(1, audio ? 2 : 0, 10, Zb::eFrameRate25, Cookie());
      return EditModifier(made.getEdit(), L"Sarn");
   }

   // The entry sits under the clip's cookie converted to 'V', track 0. That is the key the tests
   // read back, so a seeded entry and a checked one are the same slot. An empty path gives an
   // entry that exists but names no material.
   static void setVideo(const EditModifier& edit, const std::string& path, bool linked)
   {
      SystemCache::instance()->setEntry(convertCookie(edit->getCookie(), 'V', 0),
                                        Zb::Ptr<FsysDirectoryEntry>(new FsysDirectoryEntry(wide(path), linked)));
   }
};

// Each row seeds the picture entry, offers a list of files and counts the links made. An entry
// that already names an offered file needs no link; a missing, empty or different name needs one.
// An empty list makes no link at all, but it marks an entry on a media space as not linked, while
// an entry elsewhere keeps its flag.
TEST_F(SyncMediaLinksTest, HighResolutionFilesAreLinkedOnlyWhenTheLinkIsMissingOrOther)
{
   sarn_.setMediaSpaces({R"({"uuid":")" + std::string(kSpace) + R"(","name":"Main"})"});
   connection()->getMediaSpaces(true, LoggerHandle());
   // Kept in a named variable because the row below stores only the pointer from c_str(), which
   // stays valid just as long as this string lives unchanged.
   const std::string onSpace = std::string("Virtual:SarnMediaSpace ") + kSpace + "/clip.mov";
   const struct
   {
      const char* name;
      // Null and "" are different cases: null skips the seeding, so there is no entry to look at
      // afterwards and linkedAfter is not checked, while "" seeds an entry without a name.
      const char* existing; // null: no cache entry
      bool linked;
      std::vector<std::string> files;
      int links;
      // Making a link does not itself set the flag here: the "no material" row makes one link and
      // its entry still reads as not linked.
      bool linkedAfter;
   } rows[] = {
      {"no entry", nullptr, false, {"a.mov"}, 1, false},
      {"same name", "a.mov", true, {"a.mov", "b.mov"}, 0, true},
      {"other name", "b.mov", true, {"a.mov"}, 1, true},
      {"no material", "", false, {"a.mov"}, 1, false},
      {"empty list, on a media space", onSpace.c_str(), true, {}, 0, false},
      {"empty list, elsewhere", "/local/clip.mov", true, {}, 0, true},
   };
   for (const auto& row : rows) {
      EditModifier edit = localClip(false);
      if (row.existing)
         setVideo(edit, row.existing, row.linked);
      // Earlier rows have left their own lines in the journal, so only the growth from this point
      // belongs to the row.
      const std::size_t before = journal("MediaFileRepositoryBase::createMediaFileLinks").size();
      std::vector<LightweightString<wchar_t>> files;
      for (const std::string& file : row.files)
         files.push_back(wide(file));
      repository_->local().synchroniseHiResMediaFiles(edit, files);
      EXPECT_EQ(journal("MediaFileRepositoryBase::createMediaFileLinks").size() - before, std::size_t(row.links)) << row.name;
      if (row.existing) {
         const Zb::Ptr<FsysDirectoryEntry> entry =
            SystemCache::instance()->findEntryForCookie(convertCookie(edit->getCookie(), 'V', 0));
         EXPECT_EQ(entry->isLinked(), row.linkedAfter) << row.name;
      }
   }
}

// The picture already matches the offered a.mov, so a link could come only from the sound side.
// There old.wav differs from a.mov, which for a picture would mean one new link, as in the "other
// name" row above. For sound, having any material is enough to be left alone.
TEST_F(SyncMediaLinksTest, ASoundLinkWithMaterialIsNeverRelinked)
{
   EditModifier edit = localClip(true);
   setVideo(edit, "a.mov", true);
   SystemCache::instance()->setEntry(convertCookie(edit->getCookie(), 'S', 1),
                                     Zb::Ptr<FsysDirectoryEntry>(new FsysDirectoryEntry(L"old.wav", true)));
   repository_->local().synchroniseHiResMediaFiles(edit, {L"a.mov"});
   EXPECT_TRUE(journal("MediaFileRepositoryBase::createMediaFileLinks").empty());
}

// The height for a proxy link is looked for in order: first in the clip record, then through a
// request to the server, and at last 288 when the server answers 404 or gives no height. A record
// without a proxy path instead removes the cached proxy that was streamed from the server.
TEST_F(SyncMediaLinksTest, ProxyDecisions)
{
   // The "Virtual:Sarn" prefix is what sets this proxy apart from /local/p.mov in the first row:
   // of the two, only this one is dropped when the record names no proxy.
   const std::string sarnProxy = "Virtual:Sarn https://elsewhere/p.mp4";
   const struct
   {
      const char* name;
      // Spliced into the clip's JSON as further members, so an empty string leaves the record
      // without any proxy_path.
      std::string more;           // of the clip record
      // Zero also turns on the check that no height request was sent. The 720 row relies on it: a
      // height in the record must spare the request.
      int status;                 // of the proxy-height request; 0: not scripted
      std::string reply;
      std::vector<std::string> cached; // the clip's proxies before
      std::string linked;         // the createProxyFileLink line's tail; empty: none
      // Stays 0 even in the rows that make a link, because the link is only noted in the journal
      // and puts nothing into the clip's proxy list.
      std::size_t cachedAfter;
   } rows[] = {
      {"no proxy: the streamed one goes", "", 0, "", {sarnProxy, "/local/p.mov"}, "", 1},
      {"no slash, no height: nothing, no request", R"("proxy_path":"p.mp4")", 0, "", {}, "", 0},
      {"height in the record", R"("proxy_path":"px/p.mp4","proxy_details":{"height":720})", 0, "", {}, "720", 0},
      {"height from the server", R"("proxy_path":"px/p.mp4")", 200, R"({"height":540})", {}, "540", 0},
      {"404 gives 288", R"("proxy_path":"px/p.mp4")", 404, "{}", {}, "288", 0},
      {"no height gives 288", R"("proxy_path":"px/p.mp4")", 200, "{}", {}, "288", 0},
   };
   // Gives each row its own clip id and uuid, so no row meets a record used by an earlier one.
   int n = 1;
   for (const auto& row : rows) {
      EditModifier edit = localClip(false);
      std::vector<MediaFileInfo> proxies;
      for (const std::string& path : row.cached)
         proxies.emplace_back(wide(path));
      SystemCache::instance()->setProxyFiles(edit->getCookie(), proxies);
      // Despite its name, failNext scripts whatever reply it is given, including the 200 replies
      // of two rows.
      if (row.status != 0)
         sarn_.failNext("GET database/proxies", replyOf(row.status, row.reply));
      const std::size_t requests = sarn_.requestsTo("GET database/proxies").size();
      const std::size_t links = journal("MediaFileRepositoryBase::createProxyFileLink").size();

      repository_->local().synchroniseProxyFile(edit, clip(n, n, row.more));
      ++n;

      const std::vector<std::string> made = journal("MediaFileRepositoryBase::createProxyFileLink");
      if (row.linked.empty()) {
         EXPECT_EQ(made.size(), links) << row.name;
      } else {
         // Has to stop the test on failure, since back() on an empty list is undefined.
         ASSERT_EQ(made.size(), links + 1) << row.name;
         // The path and the height are matched together with the closing bracket, for example
         // "px/p.mp4, 720)", so the height must be exactly that and the last argument.
         EXPECT_NE(made.back().find("px/p.mp4, " + row.linked + ")"), std::string::npos) << row.name << ": " << made.back();
      }
      if (row.status == 0) {
         EXPECT_EQ(sarn_.requestsTo("GET database/proxies").size(), requests) << row.name;
      }
      std::vector<MediaFileInfo> after;
      SystemCache::instance()->getProxyFiles(edit->getCookie(), after);
      EXPECT_EQ(after.size(), row.cachedAfter) << row.name;
      // True only for the first row, the one that starts with two proxies. The size test also
      // keeps after[0] within bounds when the expectation above has failed.
      if (row.cached.size() == 2 && after.size() == 1) {
         EXPECT_EQ(narrow(after[0].getPhysicalFilename(false)), "/local/p.mov") << "another provider's proxy stays";
      }
   }
}

// Synchronises one record twice. In between, the test itself stores the linked name as the clip's
// proxy, because the journaled link does not do so. The second call must then find the name
// unchanged and neither link nor flush.
TEST_F(SyncMediaLinksTest, RelinkingAProxyToTheSameNameDoesNothing)
{
   EditModifier edit = localClip(false);
   const Zb::Ptr<ZbSarn::Clip> record = clip(1, 1, R"("proxy_path":"px/p.mp4","proxy_details":{"height":720})");
   repository_->local().synchroniseProxyFile(edit, record);
   const std::vector<std::string> first = journal("MediaFileRepositoryBase::createProxyFileLink");
   ASSERT_EQ(first.size(), 1u);
   // What the link named is the clip's proxy now.
   const std::string line = first.front();
   const std::size_t from = line.find("Virtual:Sarn");
   // Cuts the name out of the journal line: from "Virtual:Sarn" up to the last ", ", which stands
   // before the height. A line ending in "px/p.mp4, 720)" gives a name ending in "px/p.mp4". The
   // last separator is used so that an earlier comma cannot shorten the name.
   const std::string name = line.substr(from, line.rfind(", ") - from);
   SystemCache::instance()->setProxyFiles(edit->getCookie(), {MediaFileInfo(wide(name))});

   repository_->local().synchroniseProxyFile(edit, record);
   // The journal still holds the line of the first call, so one means that the second call added
   // none.
   EXPECT_EQ(journal("MediaFileRepositoryBase::createProxyFileLink").size(), 1u);
   EXPECT_TRUE(journal("PlayFileCache::remove").empty()) << "no flush for the same proxy";
}

// The settings are kept outside the repository and survive from one call to the next. The failing
// reply carries a well-formed body with another codec, so the second check would notice if the
// body were taken without regard to the status.
TEST_F(SyncMediaLinksTest, ProxySettingsComeFromTheServerOnlyOnSuccess)
{
   sarn_.failNext("GET admin/proxies/configuration", replyOf(200, R"({"codec":"h264"})"));
   ZbSarn::LocalSync::synchroniseProxySettings();
   EXPECT_EQ(std::string(ProxySettings::getJSON().c_str()), R"({"codec":"h264"})");
   sarn_.failNext("GET admin/proxies/configuration", replyOf(500, R"({"codec":"broken"})"));
   ZbSarn::LocalSync::synchroniseProxySettings();
   EXPECT_EQ(std::string(ProxySettings::getJSON().c_str()), R"({"codec":"h264"})");
}

// The clip is found by its database id, not through the handle, yet the new length shows in the
// handle held here. The return value tells whether the clip was lengthened: false both for an end
// that is not later and for an id without a local clip.
TEST_F(SyncMediaLinksTest, AGrowingClipLengthensOnlyForALaterEnd)
{
   const EditModifier made = repository_->local().createLocalClip(clip(30, 30));
   ASSERT_TRUE(made);
   const double before = made->getLength();
   const EditLabel start = ZbSarn::Conversions::makeLabel("10:00:00:00:25/1");

   // An end equal to the start is not later than what the clip has, so the length must stay
   // exactly as it was.
   EditLabel early = start;
   EXPECT_FALSE(ZbSarn::LocalSync::updateClipDuration(ZbSarn::DatabaseID(30), early));
   EXPECT_EQ(made->getLength(), before);

   EditLabel later = start;
   // The label counts frames: 250 of them at 25 per second are the 10.0 seconds expected below.
   later.start_ += 250;
   EXPECT_TRUE(ZbSarn::LocalSync::updateClipDuration(ZbSarn::DatabaseID(30), later));
   EXPECT_DOUBLE_EQ(made->getLength(), 10.0);
   EXPECT_FALSE(ZbSarn::LocalSync::updateClipDuration(ZbSarn::DatabaseID(31), later)) << "no local clip";
}

// The record has neither entries nor start and end timecodes, so nothing in it tells a length or a
// number of tracks. The figures checked here are the defaults: 30 seconds, one picture track and
// four sound tracks.
TEST_F(SyncMediaLinksTest, ASequenceWithoutEntriesIsThirtySecondsLong)
{
   const Zb::Ptr<ZbSarn::Sequence> sequence(new ZbSarn::Sequence(
      json(R"({"sequence_id":9,"name":"Empty","video_frame_rate":"25/1","asset":{"asset_id":19,"uuid":")" + uuid(9) + R"("}})")));
   const EditModifier made = repository_->local().makeEditFromSarnSequence(sequence);
   ASSERT_TRUE(made);
   EXPECT_DOUBLE_EQ(made->getLength(), 30.0);
   EXPECT_EQ(made->getNumVideoTracks(), 1);
   EXPECT_EQ(made->getNumAudioTracks(), 4);
   EXPECT_EQ(made->getLogType(), eLogSequence);
}

// Without entries the record's own start and end timecodes say how long the sequence runs.
TEST_F(SyncMediaLinksTest, ASequenceWithoutEntriesRunsAsLongAsItsTimecodesSay)
{
   const Zb::Ptr<ZbSarn::Sequence> sequence(new ZbSarn::Sequence(
      json(R"({"sequence_id":9,"name":"Trailer","video_frame_rate":"25/1","asset":{"asset_id":19,"uuid":")" + uuid(9) +
           R"("},"start_timecode":"10:00:00:00:25/1","end_timecode":"10:00:09:24:25/1"})")));
   const EditModifier made = repository_->local().makeEditFromSarnSequence(sequence);
   ASSERT_TRUE(made);
   // The end timecode names the last frame and counts as part of the sequence: 9 seconds and 24
   // frames are 249 frames, plus one gives 250, which at 25 per second is 10.0. Leaving the last
   // frame out would give 9.96.
   EXPECT_DOUBLE_EQ(made->getLength(), 10.0);
   EXPECT_EQ(made->getLogType(), eLogSequence);
}

// The entries run 50, 25 and 50 frames, both ends included, so 2, 1 and 2 seconds. The middle one
// has no local clip but still takes up its second: the whole is 5.0 long and the third entry
// starts at 3.0 instead of moving up to 2.0.
TEST_F(SyncMediaLinksTest, AnEntryWithoutALocalClipKeepsTheLaterEntriesAtTheirTimes)
{
   const Zb::Ptr<ZbSarn::Sequence> sequence(new ZbSarn::Sequence(json(
      R"({"sequence_id":9,"name":"Cut","video_frame_rate":"25/1","asset":{"asset_id":19,"uuid":")" + uuid(9) +
      R"("},"entries":[{"clip_id":1,"start":"10:00:00:00:25/1","end":"10:00:01:24:25/1"},)"
      R"({"clip_id":2,"start":"10:00:00:00:25/1","end":"10:00:00:24:25/1"},)"
      R"({"clip_id":3,"start":"10:00:00:00:25/1","end":"10:00:01:24:25/1"}]})")));
   const std::string video = R"("video":[{"frame_rate":"25/1"}])";
   // The index is the entry's position in the record, counted from 0, and the clip's id matches
   // that entry's clip_id.
   sequence->setSegmentClip(0, clip(1, 1, video));
   sequence->setSegmentClip(1, clip(2, -1, video)); // no uuid: no local clip can stand for it
   sequence->setSegmentClip(2, clip(3, 3, video));

   const EditModifier made = repository_->local().makeEditFromSarnSequence(sequence);
   ASSERT_TRUE(made);
   EXPECT_DOUBLE_EQ(made->getLength(), 5.0);
   const std::vector<EditContent::Segment> segments = made->content().getSegments(0);
   std::vector<std::pair<double, double>> shown;
   // The gap left by the second entry may appear as a segment without material, so only segments
   // that have material are collected.
   for (const EditContent::Segment& segment : segments)
      if (!segment.material.isNull())
         shown.emplace_back(segment.start, segment.end);
   // Stops the test unless both entries are there, as shown[1] is read below.
   ASSERT_EQ(shown.size(), 2u);
   EXPECT_DOUBLE_EQ(shown[0].first, 0.0);
   EXPECT_DOUBLE_EQ(shown[1].first, 3.0) << "the third entry after the second's length";
   EXPECT_DOUBLE_EQ(shown[1].second, 5.0);
}

// Makes a real edit, takes the bytes of its file, deletes it locally and serves the bytes, once
// packed with zlib and once plain. The record does not say which form it is, so both must be
// recognised from the data and give back the same cookie and length.
TEST_F(SyncMediaLinksTest, ANativeEditFileBecomesTheSequenceCompressedOrNot)
{
   for (const bool compressed : {true, false}) {
      const int n = compressed ? 11 : 12;
      // Built from the same uuid as the asset in the record further down, so the edit written into
      // the served file and the sequence the server describes are one item.
      const Cookie cookie('E', [&] {
         Zb::UUID id;
         Zb::UUIDFromString(wide(uuid(n)), id);
         return id;
      }(), 0);
      // The server's stored edit: an edit of that cookie written elsewhere.
      EditModifier original = createEmptyEdit(cookie, L"Native", 1, 2, 12, Zb::eFrameRate25);
      ASSERT_TRUE(original);
      // The bytes must be read before the deletion, which removes the only copy.
      const std::string bytes = readFile(narrow(EditManager::getFilenameForCookie(cookie)));
      // With the local file and its backups gone, an edit found afterwards can only come from the
      // served bytes. The handle is let go too, so the old edit is not held open under that
      // cookie.
      ASSERT_TRUE(EditManager::deleteEditFileAndBackups(cookie, "test", 0));
      original = EditModifier();
      std::string served = bytes;
      if (compressed) {
         const Zb::Ptr<iMemHolder> packed = ZbDataCompression::zlibCompress(bytes.data(), unsigned(bytes.size()), 5);
         // Takes the used size of the holder, so that only packed data is served.
         served.assign(static_cast<const char*>(packed->getBuffer()), packed->getUsed());
      }
      const std::string name = "seq" + std::to_string(n) + ".qe";
      // The folder carries the first two digits of the number, which here is all of it: n = 11
      // gives shared/shared-11/seq11.qe.
      sarn_.addStoredFile("shared/shared-" + std::to_string(n).substr(0, 2) + "/" + name, served);
      const Zb::Ptr<ZbSarn::Sequence> sequence(new ZbSarn::Sequence(json(
         R"({"sequence_id":)" + std::to_string(n) + R"(,"name":"Native","qorv_edit":")" + name +
         R"(","qorv_editwrite_time":"2024-01-01T10:00:00Z","asset":{"asset_id":19,"uuid":")" + uuid(n) + R"("}})")));

      const EditModifier made = repository_->local().makeEditFromRemoteNativeFile(sequence);
      ASSERT_TRUE(made) << (compressed ? "compressed" : "as stored");
      EXPECT_EQ(made->getCookie(), cookie);
      EXPECT_DOUBLE_EQ(made->getLength(), 12.0);
      EXPECT_FALSE(made->isImported());
   }
}

// Exports a local edit to get a true AAF file, serves it and rebuilds a sequence from it. Content
// and identity come from different places: the 8 seconds and three sound tracks from the file, the
// cookie and the name from the server's record. The download must be gone after success and after
// failure alike.
TEST_F(SyncMediaLinksTest, AnAAFFileBecomesTheSequenceAndIsDeletedAfterwards)
{
   // Installed before the export, which runs through the aaf() exporter of this same object.
   EditExportResources resources;
   resources.install();
   // The server's AAF file: an export of an edit made here.
   const EditModifier source = createEmptyEdit(Cookie(), L"Source", 1, 3, 8, Zb::eFrameRate25);
   ASSERT_TRUE(source);
   ZbExport::AAFExportOptions options;
   options.outputFolder_ = wide(homeFile("aaf-export"));
   options.outputName_ = L"seq21";
   std::filesystem::create_directories(homeFile("aaf-export"));
   std::vector<LightweightString<wchar_t>> messages;
   ASSERT_EQ(resources.aaf().exportEdit(source->getCookie(), options, messages), 1);
   sarn_.addStoredFile("aaf/aaf-21/seq21.aaf", readFile(homeFile("aaf-export/seq21.aaf")));
   // The file name is a parameter so that the same record shape can point to a good file, a broken
   // one and one that was never stored.
   const auto sequence = [&](int n, const std::string& file) {
      return Zb::Ptr<ZbSarn::Sequence>(new ZbSarn::Sequence(json(
         R"({"sequence_id":)" + std::to_string(n) + R"(,"name":"From AAF","aaf":")" + file +
         R"(","aaf_write_time":"2024-01-01T10:00:00Z","asset":{"asset_id":19,"uuid":")" + uuid(n) + R"("}})")));
   };
   // What the repository keeps of the downloads: none is left behind.
   const auto downloads = [&] {
      int n = 0;
      const std::string folder = narrow(ZbSarn::MediaRepository::getThumbnailFolder(repository_.get()));
      // With an error code the iterator does not throw when the folder cannot be opened; the loop
      // then runs zero times and the count is 0.
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(folder, error))
         n += entry.path().extension() == ".aaf";
      return n;
   };

   const EditModifier made = repository_->local().makeEditFromAAFSequence(sequence(21, "seq21.aaf"));
   ASSERT_TRUE(made);
   Zb::UUID id;
   ASSERT_TRUE(Zb::UUIDFromString(wide(uuid(21)), id));
   // The cookie follows the asset's uuid from the record, not the source edit, which was made
   // under a new cookie of its own.
   EXPECT_EQ(made->getCookie(), Cookie('E', id, 0));
   // The exported edit is called "Source", so this name can only have come from the record.
   EXPECT_EQ(narrow(made->getName()), "From AAF");
   EXPECT_DOUBLE_EQ(made->getLength(), 8.0);
   EXPECT_EQ(made->getNumAudioTracks(), 3);
   EXPECT_EQ(narrow(made->getAAFID()), "seq21");
   EXPECT_FALSE(made->isImported());
   EXPECT_EQ(downloads(), 0) << "the download is deleted";

   // A stored file that is not an AAF file of ours rebuilds nothing and is deleted too.
   sarn_.addStoredFile("aaf/aaf-22/seq22.aaf", "not an interchange file");
   EXPECT_FALSE(repository_->local().makeEditFromAAFSequence(sequence(22, "seq22.aaf")));
   EXPECT_EQ(downloads(), 0);
   EXPECT_FALSE(repository_->local().makeEditFromAAFSequence(sequence(23, "absent.aaf"))) << "no file on the server";
}

// The record names gone.qe, but no such file was stored on the server. The result must be a null
// edit, even though the record itself is complete.
TEST_F(SyncMediaLinksTest, AMissingNativeFileRebuildsNothing)
{
   const Zb::Ptr<ZbSarn::Sequence> sequence(new ZbSarn::Sequence(
      json(R"({"sequence_id":13,"name":"Gone","qorv_edit":"gone.qe","qorv_editwrite_time":"2024-01-01T10:00:00Z",)"
           R"("asset":{"asset_id":19,"uuid":")" + uuid(13) + R"("}})")));
   EXPECT_FALSE(repository_->local().makeEditFromRemoteNativeFile(sequence));
}

// Serves data that arrives well but is no edit, once plain and once packed. The packed row gets
// past decompression and fails only on what comes out of it. In both cases the paths below the
// project folder must be the same after the call as before.
TEST_F(SyncMediaLinksTest, ANativeFileThatIsNoEditLeavesNothingInTheProject)
{
   // Collects paths only, so a file left behind or removed shows up, but not a change within a
   // file. A folder that cannot be opened gives an empty set instead of an exception.
   const auto entries = [] {
      std::set<std::string> names;
      std::error_code error;
      for (const auto& entry :
           std::filesystem::recursive_directory_iterator(narrow(Zb::CurrentProject::getFolder()), error))
         names.insert(entry.path().string());
      return names;
   };
   // The length is 3 * 1,048,576 = 3,145,728 bytes, all the same letter, so the packed form is far
   // smaller than the plain one.
   const std::string garbage(3 << 20, 'g');
   const Zb::Ptr<iMemHolder> packed = ZbDataCompression::zlibCompress(garbage.data(), unsigned(garbage.size()), 5);
   const struct
   {
      const char* name;
      std::string served;
   } rows[] = {
      {"as stored", garbage},
      {"compressed", std::string(static_cast<const char*>(packed->getBuffer()), packed->getUsed())},
   };
   int n = 14;
   for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      const std::string name = "seq" + std::to_string(n) + ".qe";
      sarn_.addStoredFile("shared/shared-" + std::to_string(n).substr(0, 2) + "/" + name, row.served);
      const Zb::Ptr<ZbSarn::Sequence> sequence(new ZbSarn::Sequence(json(
         R"({"sequence_id":)" + std::to_string(n) + R"(,"name":"Broken","qorv_edit":")" + name +
         R"(","qorv_editwrite_time":"2024-01-01T10:00:00Z","asset":{"asset_id":19,"uuid":")" + uuid(n) + R"("}})")));
      ++n;
      // Taken for each row just before the call, so that whatever the preparation or the first row
      // wrote does not count against it.
      const std::set<std::string> before = entries();
      EXPECT_FALSE(repository_->local().makeEditFromRemoteNativeFile(sequence));
      EXPECT_EQ(entries(), before) << "the download is removed";
   }
}

// Two shots differ only in the media space their file lies on. A mount change of the first space
// must flush the first shot's picture and leave the other alone, with one closing of play files
// and one quality notice.
TEST_F(SyncMediaLinksTest, AMediaSpaceMountChangeFlushesOnlyTheClipsOnIt)
{
   const std::string other = "0d1e2f30-4000-4000-8000-00000000bbbb";
   sarn_.setMediaSpaces({R"({"uuid":")" + std::string(kSpace) + R"(","name":"Main"})",
                         R"({"uuid":")" + other + R"(","name":"Other"})"});
   connection()->getMediaSpaces(true, LoggerHandle());
   // Two shots whose media lie on the two spaces.
   std::vector<Cookie> media;
   // The explicit std::string gives both list elements the same type, without which the list's
   // type could not be deduced. The order matters as well: media[0] is the shot on the space whose
   // mount changes.
   for (const std::string& space : {std::string(kSpace), other}) {
      const EditModifier shot = localClip(false);
      LogAttributeMap locations;
      // The location is stored twice, here as an attribute of the shot and below as the name of
      // its cache entry, both built from the same space id.
      locations.add(Edit::findAttribDefinition("RemoteLocations"), (space + "/clip.mov").c_str());
      shot->addAttributes(locations);
      setVideo(shot, "Virtual:SarnMediaSpace " + space + "/clip.mov", true);
      media.push_back(convertCookie(shot->getCookie(), 'V', 0));
   }
   Zb::Ptr<MediaSpaceFolder> folder(new MediaSpaceFolder(wide(kSpace), L"Main"));
   EXPECT_EQ(repository_->local().handleMediaSpaceMountChange(folder, 512), 1);

   const std::vector<std::string> flushed = journal("Vidplay::flushCache");
   ASSERT_EQ(flushed.size(), 1u);
   // The journal names the material by its 'V' cookie, so the comparison uses the converted cookie
   // and not that of the shot.
   EXPECT_EQ(flushed[0], "Vidplay::flushCache(" + std::string(media[0].asString().c_str()) + ", 1)");
   EXPECT_EQ(journal("playfile_close_files").size(), 1u);
   EXPECT_EQ(journal("Zb::CurrentProject::outputQualityChange").size(), 1u);
}

// Both stages of a removal are run, the announcement and the removal itself. The test registers no
// media space, so the path cannot belong to one.
TEST_F(SyncMediaLinksTest, ADeviceOfNoMediaSpaceChangesNothing)
{
   repository_->handleDevicePreRemoval(L"/media/usb-stick");
   repository_->handleDeviceRemoval(L"/media/usb-stick");
   EXPECT_TRUE(journal("Zb::CurrentProject::outputQualityChange").empty()) << "no media space: no event, no quality notice";
}

} // namespace
} // namespace ZbTest
