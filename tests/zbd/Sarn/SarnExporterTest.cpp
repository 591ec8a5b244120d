/*
 * Exports sequences to the fake Sarn server and checks the requests it recorded, the status
 * returned and the files left on disk. A test makes a sequence, sets options on a
 * SarnSequenceExporter and runs it. The fake's request log keeps growing through a test, so a
 * count taken just before an export marks where its own requests begin. Failures are armed in the
 * fakes ahead of the export that is to meet them, and progress is read back from a TaskLog given
 * to the exporter.
 */
#include "OS/iShell.h"
#include "SarnExporterFixture.h"
#include "outside/importexport/ExportVideo.h"
#include "outside/importexport/ProxyTask.h"
#include "outside/media/SystemCache.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/SarnSequence.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace ZbTest;

namespace {

// The whole line must match, so callers give the number in front of the text too, as in "0 Export
// complete"; a longer line that contains it does not count.
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
   return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

// Each row starts from a new exporter's default options, changes what it names and lists the
// requests expected. The lists are compared as whole vectors, so a missing, extra or reordered
// request fails the row.
TEST_F(SarnExporterTest, EachOptionSetSendsItsRequestsInOrder)
{
   const std::string movies = narrow(OS()->shell()->getFolderLocation(iShell::eMovies));
   const std::string renders = homeFile("renders");
   std::filesystem::create_directories(renders);
   const struct Case
   {
      const char* what;
      std::function<void(SarnExportOptions&)> set;
      std::vector<std::string> calls;
      // A row without a range gets 0 to 4; the first passes NumRange() to cover the whole
      // sequence. Rows two and three share 0 to 4 but differ in files: none is expected with the
      // proxy off, all three with it on.
      NumRange range = NumRange(0, 4);
   } cases[] = {
      {"the sequence files alone, for the whole sequence",
       [](SarnExportOptions& o) { o.sequenceProxy = false; },
       {"POST database/sequences/5/aaf", "POST database/sequences/5/xml", "POST database/sequences/5/qorv_edit"},
       NumRange()},
      {"no sequence files for part of a sequence", [](SarnExportOptions& o) { o.sequenceProxy = false; }, {}},
      {"the sequence exporter's defaults: the files, then the proxy",
       [](SarnExportOptions&) {},
       {"POST database/sequences/5/aaf", "POST database/sequences/5/xml", "POST database/sequences/5/qorv_edit",
        "POST transfer/upload", "POST transfer/upload_chunked/<id>", "POST transfer/upload_chunked/<id>/finalise",
        "PUT database/sequences/5"}},
      {"a media render into a folder of a media space, then its scan",
       [&renders](SarnExportOptions& o) {
          o.sequenceProxy = o.sequenceFiles = false;
          o.exportMedia = true;
          o.outputFolder_ = wide(renders);
          o.mediaSpaceFolder = MediaSpaceFolder(L"0a000000-0000-4000-8000-00000000000a", L"Alpha", L"day1");
       },
       {"POST scan/asset"}},
      {"a media render with no media space mounted: rendered locally and uploaded",
       [](SarnExportOptions& o) {
          // No outputFolder_ is set here, so the render is made locally and its content travels
          // through the three transfer requests; no scan is expected after them.
          o.sequenceProxy = o.sequenceFiles = false;
          o.exportMedia = true;
          o.mediaSpaceFolder = MediaSpaceFolder(L"0a000000-0000-4000-8000-00000000000a", L"Alpha", L"day1");
       },
       {"POST transfer/upload", "POST transfer/upload_chunked/<id>", "POST transfer/upload_chunked/<id>/finalise"}},
   };
   for (const Case& c : cases) {
      const Cookie sequence = makeSequence(L"Cut", 5);
      SarnSequenceExporter exporter;
      Zb::Ptr<TaskLog> log(new TaskLog);
      exporter.getOptions().progressLogger_ = LoggerHandle(log);
      c.set(exporter.getOptions());
      const std::size_t first = sarn_.requests().size();
      const int status = exporter.doExport(sequence, c.range).status;
      EXPECT_EQ(calls(first), c.calls) << c.what;
      if (!c.calls.empty()) {
         EXPECT_EQ(status, 1) << c.what;
         EXPECT_TRUE(contains(lines(log), "0 Export complete")) << c.what;
      }
   }
   EXPECT_FALSE(sarn_.sequenceFile(5, "qorv_edit").empty()) << "the edit file is sent compressed";
   EXPECT_TRUE(std::filesystem::is_empty(movies) || !std::filesystem::exists(movies))
      << "rendered and proxy files are removed once sent";
}

// One render must lead to one scan that lists the picture file and both audio files. The folder
// has a backslash and the range is reversed, so that both conversions show in the result.
TEST_F(SarnExporterTest, TheScanNamesTheRenderedFileInItsFolderAndItsAudioCompanions)
{
   const Cookie sequence = makeSequence(L"Cut", 5);
   SarnSequenceExporter exporter;
   SarnExportOptions& o = exporter.getOptions();
   o.sequenceProxy = o.sequenceFiles = false;
   o.exportMedia = true;
   // OP-Atom keeps each track in a file of its own, which is why Cut.a1.mxf and Cut.a2.mxf stand
   // beside Cut.mxf and have to be named in the scan.
   o.mediaFormat = "MXF OP-Atom";
   o.outputFolder_ = wide(homeFile("renders-atom"));
   // The render is written to outputFolder_, while the scan names it by this folder within the
   // space, with forward slashes: day1/cuts/Cut.mxf.
   o.mediaSpaceFolder = MediaSpaceFolder(L"0a000000-0000-4000-8000-00000000000a", L"Alpha", L"day1\\cuts");
   ASSERT_EQ(exporter.doExport(sequence, NumRange(4, 0)).status, 1);
   const std::vector<HTTPTestRequest> scans = sarn_.requestsTo("POST scan/asset");
   ASSERT_EQ(scans.size(), 1u);
   EXPECT_NE(scans[0].body.find("\"mediaspace\":\"Alpha\",\"files\":[\"day1/cuts/Cut.mxf\",\"day1/cuts/Cut.a1.mxf\","
                                "\"day1/cuts/Cut.a2.mxf\"]"),
             std::string::npos)
      << scans[0].body;
   EXPECT_NE(scans[0].body.find("\"createproxy\":true,\"fullscan\":false"), std::string::npos);
   // The rendered file holds its range as text: (4, 0) was asked for, and start 0 and end 4 are
   // found.
   EXPECT_TRUE(readFile(homeFile("renders-atom/Cut.mxf")).find(" 0.000000 4.000000") != std::string::npos)
      << "a reversed range is used with its ends swapped";
}

// A row passes only if the armed failure decides the status and the log has no completion line.
// The status differs by step: 2001 for a failed AAF or XML export, 6 for the 401 reply, 0 for the
// render, proxy and scan failures.
TEST_F(SarnExporterTest, TheFirstFailureIsTheResultAndDoneIsLoggedOnlyOnSuccess)
{
   const struct Case
   {
      const char* what;
      std::function<void(SarnExportOptions&)> set;
      // Arms a failure meant for one use. The row's own export has to use it up, or it would reach
      // the next row's.
      std::function<void()> fail;
      int status;
   } cases[] = {
      {"an AAF export that fails, though the XML and edit file succeed after it",
       [](SarnExportOptions& o) { o.sequenceProxy = false; }, [this] { resources_.aaf().failNextExports(1); }, 2001},
      {"an XML export that fails", [](SarnExportOptions& o) { o.sequenceProxy = false; },
       [this] { resources_.xml().failNextExports(1); }, 2001},
      {"a refused AAF upload (401)", [](SarnExportOptions& o) { o.sequenceProxy = false; },
       [this] { sarn_.failNext("POST database/sequences/5/aaf", replyOf(401, "no")); }, 6},
      {"a failed sequence proxy render", [](SarnExportOptions&) {}, [] { ProxyTask::failNextRenders(1); }, 0},
      {"a refused proxy upload job", [](SarnExportOptions&) {},
       [this] { sarn_.failNext("POST transfer/upload", replyOf(500, "full")); }, 0},
      {"a render that reports success and writes nothing",
       [](SarnExportOptions& o) {
          o.sequenceProxy = o.sequenceFiles = false;
          o.exportMedia = true;
          o.outputFolder_ = wide(homeFile("renders-none"));
          o.mediaSpaceFolder = MediaSpaceFolder(L"0a000000-0000-4000-8000-00000000000a", L"Alpha");
       },
       [] { ExportVideo::setNextRenders(1, 1, false); }, 0},
      {"a refused scan",
       [](SarnExportOptions& o) {
          o.sequenceProxy = o.sequenceFiles = false;
          o.exportMedia = true;
          o.outputFolder_ = wide(homeFile("renders-scan"));
          o.mediaSpaceFolder = MediaSpaceFolder(L"0a000000-0000-4000-8000-00000000000a", L"Alpha");
       },
       [this] { sarn_.failNext("POST scan/asset", replyOf(503, "busy")); }, 0},
   };
   for (const Case& c : cases) {
      const Cookie sequence = makeSequence(L"Cut", 5);
      SarnSequenceExporter exporter;
      Zb::Ptr<TaskLog> log(new TaskLog);
      exporter.getOptions().progressLogger_ = LoggerHandle(log);
      c.set(exporter.getOptions());
      c.fail();
      const std::size_t first = sarn_.requests().size();
      EXPECT_EQ(exporter.doExport(sequence, NumRange()).status, c.status) << c.what;
      EXPECT_FALSE(contains(lines(log), "0 Export complete")) << c.what;
      // The row is found by the words "writes nothing" in its description; keep them when
      // rewording it, or this check no longer runs.
      if (c.status == 0 && std::string(c.what).find("writes nothing") != std::string::npos) {
         EXPECT_TRUE(calls(first).empty()) << "nothing scanned, uploaded or deleted";
      }
   }
}

// Two files belong to one clip on the sequence. The first export is refused for the empty one, the
// second succeeds once it has content, and the rest reuse the same exporter with other upload
// folders.
TEST_F(SarnExporterTest, ALocalFileOfNoSizeStopsTheExportBeforeAnyUpload)
{
   const Cookie clip('E', 0x51);
   ASSERT_TRUE(EditManager::makeNewClip(1, 2, 4, Zb::eFrameRate25, clip));
   const EditModifier sequence = createEmptyEdit(Cookie(), L"Cut", 1, 2, 10, Zb::eFrameRate25);
   ASSERT_TRUE(sequence);
   sequence->addStripEvent(0, clip, 0);
   // The file with content is listed first. As the refused export sends no request at all, the
   // sizes must be checked for both files before the first upload starts.
   const std::string full = writeFile(homeFile("media/full.mov"), "picture");
   const std::string empty = writeFile(homeFile("media/empty.mov"), "");
   SystemCache::instance()->setClipMediaFiles(clip, {Zb::Ptr<FsysDirectoryEntry>(new FsysDirectoryEntry(wide(full), true)),
                                                     Zb::Ptr<FsysDirectoryEntry>(new FsysDirectoryEntry(wide(empty), true))});

   SarnSequenceExporter exporter;
   Zb::Ptr<TaskLog> log(new TaskLog);
   SarnExportOptions& o = exporter.getOptions();
   o.progressLogger_ = LoggerHandle(log);
   o.uploadLocalMedia = true;
   o.uploadMediaTypes = 1;
   o.uploadFolder = MediaSpaceFolder(L"0a000000-0000-4000-8000-00000000000a", L"Alpha", L"in");
   const std::size_t first = sarn_.requests().size();
   EXPECT_EQ(exporter.doExport(sequence->getCookie(), NumRange()).status, 7);
   EXPECT_TRUE(calls(first).empty()) << "nothing is uploaded, rendered or exported";
   EXPECT_TRUE(contains(lines(log), "4 " + empty + " is empty and cannot be exported.")) << "the text names the file through $FILE$";

   writeFile(empty, "sound");
   EXPECT_EQ(exporter.doExport(sequence->getCookie(), NumRange()).status, 1);
   EXPECT_EQ(sarn_.uploadedFile("in/full.mov"), "picture");
   EXPECT_EQ(sarn_.uploadedFile("in/empty.mov"), "sound");

   // Only a folder below "Cobaltrine MediaFiles", in exactly that case, asks the server to update its media files.
   const std::pair<const wchar_t*, const char*> folders[] = {{L"Cobaltrine MediaFiles/a", "\"update_pmr\":true"},
                                                             {L"cobaltrine mediafiles/b", "\"update_pmr\":false"},
                                                             {L"Other/Cobaltrine MediaFiles", "\"update_pmr\":false"}};
   for (const auto& [folder, flag] : folders) {
      SCOPED_TRACE(narrow(folder));
      o.uploadFolder = MediaSpaceFolder(L"0a000000-0000-4000-8000-00000000000a", L"Alpha", folder);
      const std::size_t before = sarn_.requests().size();
      EXPECT_EQ(exporter.doExport(sequence->getCookie(), NumRange()).status, 1);
      const std::vector<HTTPTestRequest> sent = sarn_.requests();
      // The job is the first POST to transfer/upload after the mark. That text is also part of
      // transfer/upload_chunked, so the chunk and finalise requests are ruled out by name.
      const auto job = std::find_if(sent.begin() + long(before), sent.end(), [](const HTTPTestRequest& r) {
         return r.method == "POST" && r.target.find("transfer/upload") != std::string::npos &&
                r.target.find("upload_chunked") == std::string::npos;
      });
      ASSERT_NE(job, sent.end());
      EXPECT_NE(job->body.find(flag), std::string::npos) << job->body;
   }
}

// Runs the same clip without and then with an external id, so that the id is the only difference
// between the refusal and the upload.
TEST_F(SarnExporterTest, AClipProxyIsSentOnlyForAClipTheServerKnows)
{
   const std::string proxy = writeFile(homeFile("proxies/p.mp4"), "small picture");
   iFileManager::DirectoryItem item = OS()->fileMgr()->getInfo(wide(proxy));
   item.name = wide(proxy);
   SarnSequenceExporter exporter;

   const std::size_t first = sarn_.requests().size();
   EXPECT_EQ(exporter.uploadClipProxy(Cookie('E', 0x77), {item}), 0) << "no external id";
   EXPECT_TRUE(calls(first).empty()) << "nothing is sent for it";
   // An empty list gives 16 even though this clip still has no external id, so the list is checked
   // before the id.
   EXPECT_EQ(exporter.uploadClipProxy(Cookie('E', 0x77), {}), 16);

   ASSERT_TRUE(ExtIDMgr::associate(Cookie('E', 0x77), L"Sarn", L"id=7|asset=70"));
   EXPECT_EQ(exporter.uploadClipProxy(Cookie('E', 0x77), {item}), 1);
   const std::vector<std::string> expected{"POST transfer/upload", "POST transfer/upload_chunked/<id>",
                                           "POST transfer/upload_chunked/<id>/finalise", "PUT database/clips/7"};
   EXPECT_EQ(calls(first), expected);
   std::vector<HTTPTestRequest> jobs = sarn_.requestsTo("POST transfer/upload");
   // The chunk and finalise requests fit the text asked for too; once they are taken out, back()
   // is the upload job.
   jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                             [](const HTTPTestRequest& r) { return r.target.find("upload_chunked") != std::string::npos; }),
              jobs.end());
   ASSERT_FALSE(jobs.empty());
   // The proxy's content, "small picture", is 5 + 1 + 7 = 13 bytes long.
   EXPECT_NE(jobs.back().body.find("\"file_size_bytes\":\"13\""), std::string::npos) << "the size goes as text";
   EXPECT_NE(jobs.back().body.find("\"resource_type\":\"proxy\""), std::string::npos);
}

// The user's file sits in the documents folder under the sequence's cookie plus .edit, so an
// exporter that used that name would overwrite it. Two exports in a row must leave its text as it
// was and no other file beside it.
TEST_F(SarnExporterTest, TheEditFileHasANameOfItsOwnAndLeavesTheUsersFilesAlone)
{
   const Cookie sequence = makeSequence(L"Cut", 5);
   const std::filesystem::path documents = narrow(OS()->shell()->getFolderLocation(iShell::eDocuments));
   const std::string mine = writeFile((documents / (narrow(sequence.asWString()) + ".edit")).string(), "my own work");
   SarnSequenceExporter exporter;
   EXPECT_EQ(exporter.exportNativeEdit(sequence), 1);
   EXPECT_EQ(exporter.exportNativeEdit(sequence), 1);
   EXPECT_EQ(readFile(mine), "my own work");
   std::size_t left = 0;
   for (const auto& entry : std::filesystem::directory_iterator(documents))
      left += entry.path().string() != mine;
   EXPECT_EQ(left, 0u) << "each temporary edit file is removed";
   EXPECT_EQ(exporter.exportNativeEdit(Cookie('E', 0x4444)), 2008);
}

// A cached file may carry the sequence's name or its cookie. Of the nine files written, five fit
// and go: Cut with .aaf, .xml and .fcpxml, and the cookie with .aaf and .xml. The other four stay,
// such as Cut.xml.bak, which merely begins with a match.
TEST_F(SarnExporterTest, CachedExportsAreDeletedByExactNameOnly)
{
   const Cookie sequence = makeSequence(L"Cut", 5);
   const Cookie other = makeSequence(L"../Cut", 6);
   const std::string c = narrow(sequence.asWString());
   for (const std::string& name : std::vector<std::string>{"Cut.aaf", "Cut.xml", "Cut.fcpxml", "Cut.xml.bak", "Cut (2).xml",
                                                           "Other.aaf", c + ".aaf", c + ".xml", c + ".txt"})
      writeFile(aafFolder_ + "/" + name, "x");
   const std::string outside = writeFile(homeFile("Cut.aaf"), "keep");

   SarnSequenceExporter exporter;
   exporter.deleteLocalCachedExports(sequence);
   const std::set<std::string> left{"Cut (2).xml", "Cut.xml.bak", "Other.aaf", c + ".txt"};
   EXPECT_EQ(aafFiles(), left);
   exporter.deleteLocalCachedExports(other);
   EXPECT_EQ(aafFiles(), left) << "a name leaving the folder deletes nothing";
   EXPECT_EQ(readFile(outside), "keep");

   exporter.handleProjectEntry();
   EXPECT_TRUE(aafFiles().empty());
}

// The copy has record 8 and its source has record 5. Files, association and asset id must all
// follow the source, so that separate exports of one sequence share them.
TEST_F(SarnExporterTest, AnExportedSequenceCachesUnderItsSourceAndJoinsItsRenders)
{
   const Cookie source = makeSequence(L"Master", 5);
   const Cookie copy = makeSequence(L"Master export", 8);
   // This value is what ties the copy to its source; without it the exporter would have just the
   // copy's own cookie to go by.
   EditManager::openEdit(copy)->setConfigValue("ExportSource", source.asString());
   sarn_.addRecord("sequences", 5, "{\"id\":5,\"asset\":{\"asset_id\":55}}");

   SarnSequenceExporter exporter;
   EXPECT_EQ(exporter.exportAAF(copy, false), 1);
   EXPECT_EQ(exporter.exportXML(copy, false), 1);
   const std::string s = narrow(source.asWString());
   EXPECT_EQ(aafFiles(), (std::set<std::string>{s + ".aaf", s + ".xml"}));

   exporter.createAssetAssociationIfNeeded(copy);
   const std::string uuid = narrow(Zb::UUIDToWString(SarnExporter::cookieUUID(source)));
   EXPECT_TRUE(sarn_.hasAssociation(uuid));
   EXPECT_EQ(exporter.getAssetAssociationUUID(), SarnExporter::cookieUUID(source));
   const std::vector<HTTPTestRequest> posts = sarn_.requestsTo("POST database/assets/associations");
   ASSERT_EQ(posts.size(), 1u);
   EXPECT_EQ(posts[0].body, "{\"asset_collection_uuid\":\"" + uuid +
                               "\",\"name\":\"sequence_renders\",\"members\":[{\"asset_id\":55,\"name\":"
                               "\"sequence_asset_id\",\"type\":\"sequence\"}]}");

   // A new exporter remembers nothing of the first, so it has to learn from the server that the
   // association exists.
   SarnSequenceExporter again;
   again.createAssetAssociationIfNeeded(copy);
   EXPECT_EQ(sarn_.requestsTo("POST database/assets/associations").size(), 1u) << "an existing one is joined";
   EXPECT_EQ(again.getAssetAssociationUUID(), SarnExporter::cookieUUID(source));
}

// Sets what the record holds against the kind of change. A stored AAF is cleared by a name change
// as well as by a content change, a proxy by a content change only. What is absent is not cleared,
// and with nothing to clear no request is sent.
TEST_F(SarnExporterTest, ASequenceChangeClearsWhatItInvalidates)
{
   const struct Case
   {
      bool aaf;
      bool proxy;
      bool invalidates;
      const char* body; // nullptr: nothing sent
   } cases[] = {
      {true, false, false, "{\"aaf\":\"\"}"},
      {false, true, true, "{\"proxy_filename\":\"\"}"},
      {true, true, true, "{\"aaf\":\"\",\"proxy_filename\":\"\"}"},
      {false, true, false, nullptr},
      {false, false, true, nullptr},
   };
   for (const Case& c : cases) {
      // Closed where it is parsed; the third row gives
      // {"sequence_id":5,"aaf":"blob-1","proxy_path":"p.mp4"}. The proxy is read from proxy_path
      // but cleared through proxy_filename.
      std::string json = "{\"sequence_id\":5";
      if (c.aaf)
         json += ",\"aaf\":\"blob-1\"";
      if (c.proxy)
         json += ",\"proxy_path\":\"p.mp4\"";
      Zb::Ptr<ZbSarn::Sequence> record(new ZbSarn::Sequence(JSON::parse(LightweightString<char>((json + "}").c_str()))));
      const std::size_t before = sarn_.requestsTo("PUT database/sequences/5").size();
      SarnSequenceExporter exporter;
      EditModifications mods;
      mods.add(EditModification(c.invalidates ? EditModification::eContentChange : EditModification::eNameChange));
      exporter.handleLocalSequenceModification(EditPtr(), record, mods);
      const std::vector<HTTPTestRequest> puts = sarn_.requestsTo("PUT database/sequences/5");
      if (!c.body) {
         EXPECT_EQ(puts.size(), before) << json;
         continue;
      }
      ASSERT_EQ(puts.size(), before + 1) << json;
      EXPECT_EQ(puts.back().body, c.body) << json;
      // The local record must lose its AAF as well as the server's. In the second row it had none
      // from the start.
      EXPECT_FALSE(record->getRemoteBlob(ZbSarn::RemoteFileBlob::eAAF).valid());
   }
}

// Only audio files are written here, not the picture file itself, so the search goes by the given
// name alone: its .mxf ending gives way to .a1.mxf, .a2.mxf and so on until one is not found.
TEST(SarnExporterFiles, OpAtomAudioIsFoundUpToTheFirstGap)
{
   const std::string folder = homeFile("atom");
   for (const char* name : {"a.a1.mxf", "a.a2.mxf", "a.a4.mxf", "B.a1.MXF", "c.a1.mxf"})
      writeFile(folder + "/" + name, "x");
   EXPECT_EQ(SarnExporter::findOpAtomAudio(wide(folder + "/a.mxf")).size(), 2u) << "a3 is missing: a4 is not listed";
   EXPECT_EQ(SarnExporter::findOpAtomAudio(wide(folder + "/c.MXF")).size(), 1u) << "any letter case of .mxf";
   EXPECT_TRUE(SarnExporter::findOpAtomAudio(wide(folder + "/c.mov")).empty());
}
