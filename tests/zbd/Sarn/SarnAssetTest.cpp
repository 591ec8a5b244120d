/*
 * Checks how the Sarn record types read the server's JSON, without a server or a fixture. A test
 * writes a record as a literal, builds it with recordOf, whose constructor call does the reading,
 * and compares the attributes, ids, media files, blobs and timecode labels that come out. Many
 * cases leave a field or a whole block out, because what is missing decides which values are kept
 * and which default stands in. Display words are compared with the program's resource strings and
 * not with fixed text.
 */
#include "zbd/Sarn/server/SarnAsset.h"

#include "misc/ResourceStrings.h"
#include "outside/utility/StringConversion.h"

#include "support/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ZbSarn;

namespace {

Zb::Ptr<JSON::Element> parsed(const std::string& text)
{
   return JSON::parse(text.c_str(), text.size());
}

// Works for any record type that can be constructed from a JSON element; the type is named at the
// call, since it cannot be deduced from the text.
template <class Record>
Zb::Ptr<Record> recordOf(const std::string& json)
{
   return Zb::Ptr<Record>(new Record(parsed(json)));
}

// Writes each location as its kind, media space uuid and path, so that comparing two lists checks
// order and content at once. An empty uuid leaves two spaces in a row, as in "1  f.mov".
std::vector<std::string> locationsOf(const RemoteMediaFile& file)
{
   std::vector<std::string> lines;
   for (const RemoteMediaFile::Location& location : file.locations)
      lines.push_back(std::to_string(location.kind) + " " + ZbTest::narrow(location.mediaSpaceUUID) + " " +
                      ZbTest::narrow(location.path));
   return lines;
}

// Sets just the uuid and the accessibility, by which getMediaFile finds a location's space and its
// kind.
MountPointInfo spaceOf(const wchar_t* uuid, MountPointInfo::eAccessibility kind)
{
   MountPointInfo space;
   space.args_.uuid_ = uuid;
   space.accessibility_ = kind;
   return space;
}

// Looks the word up as the code under test would, so the tests do not depend on the wording of the
// resource.
std::string word(ResId id, ResStrFmt format = 0)
{
   return ZbTest::narrow(resourceStrW(id, format));
}

} // namespace

TEST(SarnAsset, StatusTextsBecomeDisplayWords)
{
   // Words are recognised in any case and with a comma or a space between them. The first uses
   // format 0 and later ones format 1. A status that is not known adds nothing.
   const struct
   {
      const char* status;
      std::string words;
   } cases[] = {
      {"Online", word(14185)},
      {"offline", word(14186)},
      {"offline, archived", word(14186) + ", " + word(14187, 1)},
      {"ONLINE offline", word(14185) + ", " + word(14186, 1)},
      {"", ""},
      {"missing", ""},
   };
   for (const auto& c : cases) {
      const auto image = recordOf<Image>(std::string(R"({"image_id":1,"status_text":")") + c.status + "\"}");
      EXPECT_EQ(ZbTest::narrow(image->getLogAttribute(61)), c.words) << c.status;
      // A status without known words leaves the attribute out altogether; it is not stored as an
      // empty text.
      EXPECT_EQ(image->getAttributes().contains(LogAttribute(LogAttribute::eType(61))), !c.words.empty()) << c.status;
   }
}

TEST(SarnAsset, LocationsSortOnlineFirstAndBackupsLast)
{
   // In this raw literal a doubled backslash is JSON for a single one, so the disk path is
   // \\vault\x.mov and is expected as //vault/x.mov. The tape 7 is a number, not a text, and is
   // passed over.
   const auto file = parsed(R"({"locations":[
        {"file_id":5,"media_space_uuid":"u-near","media_space_name":"Near","callerpath":"a\\b.mov"},
        {"file_id":5,"media_space_uuid":"u-on","media_space_name":"On","callerpath":"","userpath":"c/d.mov"},
        {"file_id":6,"media_space_uuid":"u-unknown","callerpath":"e.mov"}],
      "backup_locations":[
        {"backup_type":"tape","tapes":["A1",7,"B7"],"file_id":9},
        {"backup_type":"tape"},
        {"backup_type":"disk","path":"\\\\vault\\x.mov"},
        {"backup_type":"cloud","file_id":99,"path":"y"}]})");
   const RemoteMediaFile read =
      Asset::getMediaFile(file, {spaceOf(L"u-near", MountPointInfo::eNearline), spaceOf(L"u-on", MountPointInfo::eOnline)});
   // The number in front is the kind: 1 online, 2 nearline, 3 backup. Backups come as tape, tape,
   // disk in the JSON but disk is first here, so the input order is not kept within a kind.
   EXPECT_EQ(locationsOf(read), (std::vector<std::string>{
                                   "1 u-on c/d.mov",    // an empty callerpath takes userpath
                                   "1 u-unknown e.mov", // an unknown space counts as online
                                   "2 u-near a/b.mov",  // nearline sorts after online
                                   "3  Keldar Disk (//vault/x.mov)",
                                   "3  Keldar Tape (A1, B7)",
                                   "3  Keldar Tape (unknown)",
                                }));
   // The disk backup is the last one read and has no file_id, which reads as -1 and replaces the 9
   // from the first tape. The cloud entry's 99 is not taken.
   EXPECT_EQ(read.fileID, -1) << "the last backup read sets the file id; other backup types change nothing";

   const RemoteMediaFile single = Asset::getMediaFile(parsed(R"({"file_id":4,"callerpath":"f.mov"})"), {});
   EXPECT_EQ(locationsOf(single), std::vector<std::string>{"1  f.mov"}) << "an element with a file id is its own location";
   EXPECT_EQ(single.fileID, 4);
   // A null element is allowed and gives a file without locations.
   EXPECT_TRUE(Asset::getMediaFile(Zb::Ptr<JSON::Element>(), {}).locations.empty());
}

TEST(SarnAsset, ClipsHaveOneMediaFilePerDistinctPositiveFileId)
{
   const auto clip = recordOf<Clip>(R"({"clip_id":12,"proxy_path":"p/12.mp4","aaf_filename":"12.aaf",
      "metadata":{"clip_name":"A001","clip_name_with_extension":"A001.mov","metadata_id":3,"scene":"4","take":"2",
                  "timecode_start":"10:00:00:00:25/1"},
      "asset":{"asset_id":40,"uuid":"u-40","comment":"nice","thumbnail_path":"t/40.jpg"},
      "capture":{"capture_id":8,"tape":"T1","project":"Film","markers":[{"log_entry_id":1}]},
      "video":[{"file_id":5,"frame_rate":"30000/1001","file":{"is_placeholder":true,"locations":[{"media_space_uuid":"u","callerpath":"v1.mov"}]}},
               {"file_id":5,"file":{"locations":[{"callerpath":"ignored.mov"}]}},
               {"file_id":0}],
      "audio":[{"file_id":6,"bit_depth":24,"sample_rate":48000,"sample_count":96000,"compression":"pcm24",
                "file":{"locations":[{"callerpath":"a1.wav"}]}}]})");
   // The three video rows give one media file: the second repeats id 5 and the third has id 0. The
   // audio row adds id 6. The tracks are still counted by row, hence 3 and 1.
   ASSERT_EQ(clip->getMediaFiles().size(), 2u);
   EXPECT_EQ(clip->getMediaFiles()[0].fileID, 5);
   EXPECT_EQ(clip->getMediaFiles()[1].fileID, 6);
   EXPECT_EQ(clip->getNumVideoTracks(), 3);
   EXPECT_EQ(clip->getNumAudioTracks(), 1);
   EXPECT_EQ(clip->getFrameRate(), Zb::FrameRate(5)) << "30000/1001";
   EXPECT_TRUE(clip->isPlaceholder());
   // The metadata says A001.mov, but the file location wins.
   EXPECT_EQ(ZbTest::narrow(clip->getMediaFileName()), "v1.mov") << "the first location replaces the name with extension";
   EXPECT_EQ(clip->getMediaFilesAsString(), "u/v1.mov") << "only the first media file is listed";
   // Built from four ids that lie in different blocks of the record: the clip itself, its capture,
   // its asset and its metadata.
   EXPECT_EQ(ZbTest::narrow(clip->makePersistableID()), "id=12|capture=8|asset=40|md=3");
   EXPECT_EQ(ZbTest::narrow(clip->getLogAttribute(1)), "A001");
   EXPECT_EQ(ZbTest::narrow(clip->getLogAttribute(7)), "nice");
   EXPECT_EQ(ZbTest::narrow(clip->getLogAttribute(58)), "yes");
   // The tape and the project are read from the capture block, as the comment above is from the
   // asset block.
   EXPECT_EQ(ZbTest::narrow(clip->getLogAttribute(23)), "T1");
   EXPECT_EQ(ZbTest::narrow(clip->getLogAttribute(60)), "Film");
   EXPECT_EQ(clip->getAudioBitDepth(), 24);
   EXPECT_EQ(clip->getAudioSampleCount(), 96000u);
   ASSERT_TRUE(clip->getMarkers());
   EXPECT_EQ(ZbTest::narrow(clip->getRemoteBlob(RemoteFileBlob::eAAF).name), "12.aaf");
   // The path is searched and not compared as a whole, so text around t/40.jpg is allowed.
   EXPECT_EQ(ZbTest::narrow(clip->getThumbnailPath()).find("t/40.jpg") != std::string::npos, true);
}

TEST(SarnAsset, ClipsWithoutMetadataKeepOnlyTheirIds)
{
   // Without a metadata block the video row is not read either, so there are no media files
   // although it has a positive file_id. The ids of the clip, its parent and its asset are still
   // taken.
   const auto clip = recordOf<Clip>(R"({"clip_id":3,"virtual_parent_clip_id":2,"asset":{"asset_id":9},"video":[{"file_id":5}]})");
   EXPECT_TRUE(clip->getName().empty());
   EXPECT_TRUE(clip->getMediaFiles().empty());
   EXPECT_TRUE(clip->isVirtualSubclip());
   EXPECT_EQ(clip->getParentClipID().id_, 2);
   // Ids that are missing are written as -1. A sequence writes the same value unsigned.
   EXPECT_EQ(ZbTest::narrow(clip->makePersistableID()), "id=3|capture=-1|asset=9|md=-1") << "signed ids";

   // An empty metadata object counts as present, and that is enough for the attributes to be
   // filled in.
   const auto bare = recordOf<Clip>(R"({"clip_id":4,"metadata":{}})");
   EXPECT_TRUE(bare->getAttributes().contains(LogAttribute(LogAttribute::eType(56)))) << "remote locations kept even when empty";
   EXPECT_EQ(bare->getFrameRate(), Zb::eFrameRateNone);
   // The timecode ends in its rate, here 25/1, which stands in because there is no video row to
   // give one.
   const auto audioOnly =
      recordOf<Clip>(R"({"clip_id":5,"metadata":{"timecode_start":"01:00:00:00:25/1"},"audio":[{"file_id":1}]})");
   EXPECT_EQ(audioOnly->getFrameRate(), Zb::FrameRate(3)) << "an audio-only clip takes the rate of its timecode";
}

// The end timecodes give a clip its length and a virtual subclip the length of its range; a
// record without an end keeps a label without a length.
TEST(SarnAsset, ClipLabelsRunToTheirEndTimecodes)
{
   const auto clip = recordOf<Clip>(
      R"({"clip_id":1,"metadata":{"timecode_start":"10:00:00:00:25/1","timecode_end":"10:00:59:24:25/1"}})");
   EXPECT_TRUE(clip->getStartLabel().hasLength_);
   // From second 0 to second 59, frame 24, is 59 * 25 + 24 = 1499 frames, and the end frame itself
   // makes 1500.
   EXPECT_EQ(clip->getStartLabel().length_, 1500) << "60 s at 25 fps, the end frame included";
   // With no in and out timecodes, the in/out label covers the whole clip.
   EXPECT_EQ(clip->getInOutLabel().length_, 1500);
   const auto subclip = recordOf<Clip>(
      R"({"clip_id":4,"virtual_parent_clip_id":1,"metadata":{"timecode_start":"10:00:00:00:25/1","timecode_end":"10:00:59:24:25/1",)"
      R"("timecode_in":"10:00:10:00:25/1","timecode_out":"10:00:19:24:25/1"}})");
   // The in point is 10 s after the start, 10 * 25 = 250 frames. The out point at 19 s and 24
   // frames is frame 499, so the range has 499 - 250 + 1 = 250 frames.
   EXPECT_EQ(subclip->getInOutLabel().start_ - subclip->getStartLabel().start_, 250);
   EXPECT_EQ(subclip->getInOutLabel().length_, 250);
   const auto open = recordOf<Clip>(R"({"clip_id":2,"metadata":{"timecode_start":"10:00:00:00:25/1"}})");
   // The length must not be used when hasLength_ is false; the start is still valid.
   EXPECT_FALSE(open->getStartLabel().hasLength_);
}

TEST(SarnAsset, SequencesKeepEntriesBlobsAndUnsignedIds)
{
   const auto sequence = recordOf<Sequence>(R"({"sequence_id":-1,"name":"Cut 1","video_frame_rate":"25/1",
      "aaf":"old.aaf","aaf_write_time":"2026-03-01T10:00:00Z",
      "qorv_edit":"cut.edit","qorv_editwrite_time":"2026-03-02T10:00:00Z",
      "xml":"cut.xml","xml_write_time":"2026-03-02T10:00:00Z",
      "owner":{"owner_name":"jane"},"asset":{"asset_id":70},
      "entries":[{"clip_id":12,"sequence_entry_id":100,"start":"10:00:00:00:25/1","end":"10:00:00:24:25/1"},
                 {"clip_id":13,"sequence_entry_id":101,"start":"10:00:01:00:25/1","end":"10:00:01:24:25/1"}]})");
   // The id -1 is written as an unsigned 32-bit number, 2^32 - 1. Reading it back gives -1 again,
   // so a stored id still finds its record.
   EXPECT_EQ(ZbTest::narrow(sequence->makePersistableID()), "id=4294967295|asset=70");
   EXPECT_EQ(DatabaseID(CompoundID::getComponent(sequence->makePersistableID(), L"id")).id_, -1) << "round trip";
   ASSERT_EQ(sequence->getNumSegments(), 2);
   // The JSON names the last frame, 24, while the entry's end is the frame after it, so end minus
   // start is the length of 25.
   EXPECT_EQ(sequence->getEntries()[0].end - sequence->getEntries()[0].start, 25);
   // The result is the entry's position in the list, not an id, and -1 if there is none.
   EXPECT_EQ(sequence->findSegmentWithID(101), 1);
   EXPECT_EQ(sequence->findSegmentWithID(7), -1);
   EXPECT_EQ(ZbTest::narrow(sequence->getOwnerName()), "jane");

   // The shared file and the XML have the same time, so their type decides between them; the AAF
   // is a day older and comes last.
   std::vector<int> order;
   for (const RemoteFileBlob& blob : sequence->getBlobs())
      order.push_back(blob.type);
   EXPECT_EQ(order, (std::vector<int>{RemoteFileBlob::eShared, RemoteFileBlob::eXML, RemoteFileBlob::eAAF}))
      << "newest first, then by type";
   sequence->removeRemoteBlob(RemoteFileBlob::eXML);
   // Asking for a type that is not there gives a blob that is not valid, so valid() has to be
   // checked before its name is used.
   EXPECT_FALSE(sequence->getRemoteBlob(RemoteFileBlob::eXML).valid());
   EXPECT_TRUE(sequence->getRemoteBlob(RemoteFileBlob::eShared).valid());

   EXPECT_EQ(sequence->getSegmentClipRegion(0), (std::pair<double, double>(-1, -1))) << "no clip attached";
   const auto clip =
      recordOf<Clip>(R"({"clip_id":12,"metadata":{"timecode_start":"10:00:00:00:25/1"},"video":[{"frame_rate":"25/1"}]})");
   // Entry 1 refers to clip 13, so attaching clip 12 is refused without an error and the entry
   // stays without a clip.
   sequence->setSegmentClip(1, clip);
   EXPECT_FALSE(sequence->getSegmentClip(1)) << "not that entry's clip";
   sequence->setSegmentClip(0, clip);
   ASSERT_TRUE(sequence->getSegmentClip(0));
   // In seconds from the clip's start: both begin at 10:00:00:00, and 25 frames at 25 fps last 1
   // s.
   EXPECT_EQ(sequence->getSegmentClipRegion(0), (std::pair<double, double>(0, 1)));

   const auto rateless =
      recordOf<Sequence>(R"({"sequence_id":1,"entries":[{"clip_id":12,"start":"10:00:00:00:25/1","end":"10:00:00:24:25/1"}]})");
   // The sequence has no video_frame_rate, so its rate is unknown until a clip with video is
   // attached.
   rateless->setSegmentClip(0, clip);
   EXPECT_EQ(rateless->getFrameRate(), Zb::FrameRate(3)) << "a rateless sequence takes its video clip's rate";
}

TEST(SarnAsset, BlobsOfOneTimeAndTypeAreOne)
{
   const auto sequence = recordOf<Sequence>(R"({"sequence_id":1,"aaf":"first.aaf","xml":""})");
   EXPECT_EQ(sequence->getBlobs().size(), 1u) << "blobs without a name are not kept";
   // Blobs compare by time and type, not by name. These two have the same default time, so the
   // second insert is dropped.
   std::set<RemoteFileBlob> blobs;
   blobs.insert(RemoteFileBlob(L"a.aaf", RemoteFileBlob::eAAF));
   blobs.insert(RemoteFileBlob(L"b.aaf", RemoteFileBlob::eAAF));
   ASSERT_EQ(blobs.size(), 1u);
   EXPECT_EQ(ZbTest::narrow(blobs.begin()->name), "a.aaf") << "the first one read stays";
}

TEST(SarnAsset, DocumentsAndImagesReadTheirOwnBlocks)
{
   const auto document = recordOf<Document>(R"({"display_name":"notes","display_filetype":"pdf","status_text":"online",
      "file":{"file_id":21,"created":"2026-01-02T03:04:05Z","asset":{"asset_id":22,"comment":"read me"}}})");
   // The display name and the file type are joined with a dot. The ids and the comment come from
   // inside the file block.
   EXPECT_EQ(ZbTest::narrow(document->getName()), "notes.pdf");
   // The largest 64-bit value marks a size that is not known, which differs from the 0 of a
   // document without a file block.
   EXPECT_EQ(document->getFileSize(), ~uint64_t(0)) << "a file block without a size";
   EXPECT_EQ(ZbTest::narrow(document->getComment()), "read me");
   EXPECT_EQ(ZbTest::narrow(document->makePersistableID()), "id=21|asset=22");
   // The hour is the one written in the text, 03:04:05Z.
   EXPECT_EQ(document->getCreated().tm_hour, 3);
   EXPECT_EQ(document->getMediaFiles().size(), 1u);

   const auto bare = recordOf<Document>(R"({"display_name":"notes"})");
   EXPECT_EQ(bare->getFileSize(), 0u);
   EXPECT_EQ(bare->getDatabaseID().id_, 0) << "without a file block the id stays as new";

   const auto image = recordOf<Image>(R"({"image_id":31,"width":640,"asset":{"asset_id":32}})");
   EXPECT_EQ(image->getWidth(), 640);
   // A missing dimension reads as -1, so it cannot be taken for a real height.
   EXPECT_EQ(image->getHeight(), -1);
   // This differs from a clip with metadata, which keeps attribute 56 even when it has no
   // locations.
   EXPECT_FALSE(image->getAttributes().contains(LogAttribute(LogAttribute::eType(56)))) << "no media files, no locations";
   EXPECT_EQ(ZbTest::narrow(image->makePersistableID()), "id=31|asset=32");
}
