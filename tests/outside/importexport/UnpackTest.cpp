// Unpacking archive files into a project: where the files go, what is read, and how much
// may be written, over real archives made here and a real project folder.
#include "outside/editing/CurrentProject.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/importexport/ImportTask.h"
#include "outside/importexport/Importer.h"
#include "outside/importexport/UnArchiver.h"
#include "outside/utility/FilespecUtils.h"

#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/GlobalSetting.h"
#include "support/StuckPipe.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ZbTest::narrow;
using ZbTest::wide;
using Files = std::vector<std::pair<std::string, std::string>>;

// An archive of the named files written at path: a zip, or a gzip-compressed tar whatever
// its name says (the archive reader takes any format by its content), whose names may be as
// long as any.
std::string writeArchive(const std::string& path, const Files& files, bool tarGz)
{
   std::error_code ignored;
   std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
   archive* writer = archive_write_new();
   if (tarGz) {
      archive_write_set_format_pax_restricted(writer);
      archive_write_add_filter_gzip(writer);
   } else {
      archive_write_set_format_zip(writer);
   }
   EXPECT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK);
   for (const auto& [name, bytes] : files) {
      archive_entry* entry = archive_entry_new();
      archive_entry_set_pathname(entry, name.c_str());
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, 0644);
      archive_entry_set_size(entry, la_int64_t(bytes.size()));
      EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK);
      EXPECT_EQ(archive_write_data(writer, bytes.data(), bytes.size()), la_ssize_t(bytes.size()));
      archive_entry_free(entry);
   }
   archive_write_close(writer);
   archive_write_free(writer);
   return path;
}

std::string writeZip(const std::string& path, const Files& files)
{
   return writeArchive(path, files, false);
}

// The zip's listing made to lie: every size its headers declare for a file of `size` bytes
// becomes one byte, while the data still inflates to its real size.
void declareTinySize(const std::string& path, uint32_t size)
{
   std::string bytes = ZbTest::readFile(path);
   const auto patch = [&bytes, size](const char* signature, size_t sizeAt) {
      for (size_t at = bytes.find(signature, 0, 4); at != std::string::npos; at = bytes.find(signature, at + 4, 4)) {
         uint32_t declared = 0;
         if (at + sizeAt + 4 <= bytes.size())
            std::memcpy(&declared, &bytes[at + sizeAt], 4);
         if (declared == size)
            std::memcpy(&bytes[at + sizeAt], "\x01\x00\x00\x00", 4);
      }
   };
   patch("PK\x01\x02", 24); // central directory: uncompressed size
   patch("PK\x03\x04", 22); // local header
   patch("PK\x07\x08", 12); // data descriptor
   ZbTest::writeFile(path, bytes);
}

std::vector<std::string> filesUnder(const std::string& folder)
{
   std::vector<std::string> found;
   std::error_code ignored;
   for (auto at = std::filesystem::recursive_directory_iterator(folder, ignored); at != std::filesystem::recursive_directory_iterator();
        at.increment(ignored))
      found.push_back(std::filesystem::relative(at->path(), folder).string());
   std::sort(found.begin(), found.end());
   return found;
}

// The import task, run here on the test's thread.
class RunnableImport : public ImportTask
{
public:
   explicit RunnableImport(const ImportItems& items) : ImportTask(items, MediaSpaceFolder(), ZbImport::RevealLocation()) {}
   using ImportTask::run;
};

ImportItems itemsFor(const std::vector<std::string>& paths)
{
   ImportItems items;
   for (const std::string& path : paths)
      items.push_back(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(wide(path))));
   Importer::gatherMetadata(items, nullptr);
   return items;
}

// A project of the test's own with its summary, current while the fixture lives.
class UnpackIntoProject : public ::testing::Test
{
protected:
   void SetUp() override
   {
      project_ = ZbTest::homeFile(std::string("unpack-") + testing::UnitTest::GetInstance()->current_test_info()->name());
      ZbTest::writeFile(project_ + "/Summary.json", "{\"name\":\"Mine\"}");
      ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(project_)));
   }
   std::string summary() const { return ZbTest::readFile(project_ + "/Summary.json"); }

   ZbTest::CurrentProjectGuard guard_;
   std::string project_;
};

} // namespace

TEST(SafeFileName, OneRuleForEveryNameFromOutside)
{
   const struct {
      const wchar_t* name;
      bool safe;
   } cases[] = {
      {L"clips", true},        {L"take 1.mov", true}, {L"...x", true},  {L"", false},       {L".", false},
      {L"..", false},          {L"a/b", false},       {L"a\\b", false}, {L"/abs", false},   {L"line\nend", false},
      {L"tab\there", false},   {L"del\x7f", false},
   };
   for (const auto& c : cases) {
      EXPECT_EQ(isSafeFileName(c.name), c.safe) << narrow(c.name);
      EXPECT_EQ(joinFileName(L"/dest", c.name).empty(), !c.safe) << narrow(c.name);
   }
   EXPECT_EQ(narrow(joinFileName(L"/dest", L"clips")), "/dest/clips");
   EXPECT_TRUE(joinFileName(L"", L"clips").empty()) << "no folder";
   EXPECT_FALSE(isSafeFileName(std::wstring(256, L'a').c_str())) << "too long";
}

// An archive's name gives the folder it is unpacked into: a name that would make that folder
// the project's own, "Imported" itself or a place elsewhere is not unpacked, and the import
// says it failed.
TEST_F(UnpackIntoProject, HostileArchiveNamesNeverUnpackOutsideTheirFolder)
{
   const Files payload = {{"Summary.json", "{\"name\":\"Replaced\"}"}, {"note.txt", "hello"}};
   const char* hostile[] = {"...zip", "..zip", ".zip", "a\\..\\...zip", "line\n.zip", "..\\...zip"};
   for (const char* name : hostile) {
      SCOPED_TRACE(name);
      const std::string archive = writeZip(ZbTest::homeFile("hostile-archives/") + name, payload);
      const ImportItems items = itemsFor({archive});
      ASSERT_EQ(items.size(), 1u);
      // ".zip" is not even taken for an archive; the others are, and fail at the import.
      if (items[0]->importability() == int(eImportable)) {
         RunnableImport task(items);
         EXPECT_EQ(task.run(), 0) << "the import reports the failure";
      }
      EXPECT_EQ(summary(), "{\"name\":\"Mine\"}") << "the project's summary is untouched";
      EXPECT_EQ(filesUnder(project_), std::vector<std::string>{"Summary.json"}) << "nothing unpacked anywhere";
      EXPECT_FALSE(std::filesystem::exists(ZbTest::home() + "/note.txt"));
      EXPECT_FALSE(std::filesystem::exists(ZbTest::homeFile("hostile-archives/note.txt")));
   }

   // The same archive under a plain name unpacks into its own folder.
   const ImportItems items = itemsFor({writeZip(ZbTest::homeFile("hostile-archives/plain.zip"), payload)});
   RunnableImport task(items);
   EXPECT_EQ(task.run(), 1);
   EXPECT_EQ(ZbTest::readFile(project_ + "/Imported/plain/Summary.json"), "{\"name\":\"Replaced\"}");
   EXPECT_EQ(summary(), "{\"name\":\"Mine\"}");
}

// A pipe named like media or an archive is refused at once, never waited on: listing,
// probing, unpacking and the import itself end with a failure.
TEST_F(UnpackIntoProject, PipesNamedLikeMediaOrArchivesAreRefusedWithoutWaiting)
{
   std::filesystem::create_directories(ZbTest::homeFile("pipes"));
   for (const char* name : {"clip.mov", "pack.zip"}) {
      SCOPED_TRACE(name);
      const ZbTest::StuckPipe pipe(ZbTest::homeFile(std::string("pipes/") + name));
      ASSERT_TRUE(pipe.made());
      std::vector<UnArchiver::Entry> entries;
      EXPECT_FALSE(UnArchiver::listContents(wide(pipe.path()), entries));
      std::vector<LightweightString<wchar_t>> written;
      EXPECT_FALSE(UnArchiver::extract(wide(pipe.path()), wide(project_ + "/Imported/pack"), {}, written));
      const ImportItems items = itemsFor({pipe.path()});
      ASSERT_EQ(items.size(), 1u);
      EXPECT_NE(items[0]->importability(), int(eImportable)) << "unreadable";
      if (std::string(name) == "pack.zip") {
         items[0]->setImportability(eImportable); // as if it had been swapped in after the listing
         RunnableImport task(items);
         EXPECT_EQ(task.run(), 0);
      }
      EXPECT_FALSE(pipe.released()) << "an open of the pipe blocked";
   }
   EXPECT_EQ(summary(), "{\"name\":\"Mine\"}");
}

// Unpacking is held to a size and to an expansion ratio over the archive: by what the listing
// declares before anything is written, and by what is written, so a listing that lies stops
// too; over a bound nothing of the unpack stays.
TEST_F(UnpackIntoProject, ZipBombsStopAtTheirBoundsAndLeaveNothing)
{
   const std::string zeros(3 << 20, '\0'); // deflates to a few KiB
   const std::string folder = project_ + "/Imported/bomb";
   struct Case {
      const char* what;
      const char* megabytes;
      const char* ratio;
      bool lying;
   } cases[] = {
      {"declared size over the size bound", "2", "100000", false},
      {"declared size over the ratio bound", "16384", "2", false},
      {"written size over the size bound", "2", "100000", true},
      {"written size over the ratio bound", "16384", "2", true},
   };
   int made = 0;
   for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string archive = writeZip(ZbTest::homeFile("bombs/" + std::to_string(++made) + ".zip"),
                                           {{"first.txt", "small file written before the bomb"}, {"zeros.bin", zeros}});
      if (c.lying)
         declareTinySize(archive, uint32_t(zeros.size()));
      std::vector<UnArchiver::Entry> entries;
      ASSERT_TRUE(UnArchiver::listContents(wide(archive), entries));
      ASSERT_EQ(entries.size(), 2u);
      EXPECT_EQ(entries[1].size, c.lying ? 1u : zeros.size()) << "what the listing declares";
      const ZbTest::ScopedGlobalSetting size("ArchiveUnpackLimitMb", c.megabytes);
      const ZbTest::ScopedGlobalSetting ratio("ArchiveExpansionRatio", c.ratio);
      std::vector<LightweightString<wchar_t>> written;
      EXPECT_FALSE(UnArchiver::extract(wide(archive), wide(folder), {}, written));
      EXPECT_TRUE(written.empty());
      EXPECT_FALSE(std::filesystem::exists(folder)) << "what the unpack wrote is removed";
      EXPECT_EQ(filesUnder(project_), std::vector<std::string>{"Summary.json"});
   }

   // Within the defaults a file that hardly compresses unpacks whole; so does the bomb when
   // the ratio allows it.
   std::string noise(3 << 20, '\0');
   uint32_t state = 1;
   for (char& c : noise)
      c = char((state = state * 1664525u + 1013904223u) >> 24);
   std::vector<LightweightString<wchar_t>> written;
   EXPECT_TRUE(UnArchiver::extract(wide(writeZip(ZbTest::homeFile("bombs/noise.zip"), {{"noise.bin", noise}})), wide(folder), {},
                                   written));
   EXPECT_EQ(ZbTest::readFile(folder + "/noise.bin"), noise);
   const ZbTest::ScopedGlobalSetting ratio("ArchiveExpansionRatio", "100000");
   EXPECT_TRUE(UnArchiver::extract(wide(writeZip(ZbTest::homeFile("bombs/allowed.zip"), {{"zeros.bin", zeros}})), wide(folder), {},
                                   written));
   EXPECT_EQ(ZbTest::readFile(folder + "/zeros.bin"), zeros);
}

// The bounds are read from the settings, with their defaults.
TEST(UnpackBounds, DefaultsAndSettings)
{
   UnArchiver::UnpackBounds bounds = UnArchiver::getUnpackBounds();
   EXPECT_EQ(bounds.totalBytes, uint64_t(16384) << 20);
   EXPECT_EQ(bounds.ratio, 100u);
   EXPECT_EQ(bounds.entries, 100000u);
   EXPECT_EQ(bounds.folders, 10000u);
   EXPECT_EQ(bounds.depth, 64u);
   EXPECT_EQ(bounds.listingBytes, uint64_t(16384) << 10);
   const ZbTest::ScopedGlobalSetting size("ArchiveUnpackLimitMb", "5");
   const ZbTest::ScopedGlobalSetting ratio("ArchiveExpansionRatio", "7");
   const ZbTest::ScopedGlobalSetting entries("ArchiveEntryLimit", "8");
   const ZbTest::ScopedGlobalSetting folders("ArchiveFolderLimit", "9");
   const ZbTest::ScopedGlobalSetting depth("ArchiveDepthLimit", "0");
   const ZbTest::ScopedGlobalSetting listing("ArchiveListingLimitKb", "3");
   bounds = UnArchiver::getUnpackBounds();
   EXPECT_EQ(bounds.totalBytes, uint64_t(5) << 20);
   EXPECT_EQ(bounds.ratio, 7u);
   EXPECT_EQ(bounds.entries, 8u);
   EXPECT_EQ(bounds.folders, 9u);
   EXPECT_EQ(bounds.depth, 0u) << "0 allows nothing";
   EXPECT_EQ(bounds.listingBytes, 3u << 10);
}

// A second archive of the same name that replaces a file and then goes over a bound leaves
// the file the first one unpacked: an unpack that stops replaces nothing.
TEST_F(UnpackIntoProject, AnUnpackOverItsBoundsKeepsTheFilesItWouldHaveReplaced)
{
   const std::string first = writeZip(ZbTest::homeFile("first/footage.zip"), {{"A.txt", "the user's A"}, {"B.txt", "B"}});
   RunnableImport once(itemsFor({first}));
   ASSERT_EQ(once.run(), 1);
   const std::string folder = project_ + "/Imported/footage";
   ASSERT_EQ(ZbTest::readFile(folder + "/A.txt"), "the user's A");

   const std::string second = writeZip(ZbTest::homeFile("second/footage.zip"),
                                       {{"A.txt", "a new A"}, {"C.txt", "C"}, {"zeros.bin", std::string(3 << 20, '\0')}});
   const ZbTest::ScopedGlobalSetting ratio("ArchiveExpansionRatio", "2");
   RunnableImport again(itemsFor({second}));
   EXPECT_EQ(again.run(), 0);
   EXPECT_EQ(ZbTest::readFile(folder + "/A.txt"), "the user's A");
   EXPECT_EQ(filesUnder(folder), (std::vector<std::string>{"A.txt", "B.txt"})) << "nothing of the second, no temporary";
}

// Archives that cost in entries, folders and depth rather than bytes: each bound stops the
// unpack before it makes much, and nothing of it stays. A path's depth counts its names, the
// file's own among them.
TEST_F(UnpackIntoProject, ArchivesOfManyOrDeepEntriesStopAtTheirBoundsAndLeaveNothing)
{
   const auto deep = [](int depth, const std::string& top) {
      std::string name = top;
      for (int i = 0; i < depth; ++i)
         name += "/d";
      return name + "/f.txt";
   };
   const auto entries = [](int count, const std::function<std::string(int)>& name) {
      Files files;
      for (int i = 0; i < count; ++i)
         files.push_back({name(i), "x"});
      return files;
   };
   struct Case
   {
      const char* what;
      Files files;
      const char* setting;
      const char* value;
      bool unpacks;
   };
   const Case cases[] = {
      {"entries 1,000 folders deep", entries(20, [&](int i) { return deep(1000, "t" + std::to_string(i)); }), nullptr, nullptr,
       false},
      {"a path as deep as allowed", {{deep(62, "t"), "x"}}, nullptr, nullptr, true},
      {"a path one deeper", {{deep(63, "t"), "x"}}, nullptr, nullptr, false},
      {"folders over the ratio on disk", entries(40, [&](int i) { return deep(30, "t" + std::to_string(i)); }),
       "ArchiveExpansionRatio", "2", false},
      // Each folder counts 4 KiB: 165 fit in a mebibyte, 307 do not.
      {"folders within the size bound on disk", entries(4, [&](int i) { return deep(40, "t" + std::to_string(i)); }),
       "ArchiveUnpackLimitMb", "1", true},
      {"folders over the size bound on disk", entries(6, [&](int i) { return deep(50, "t" + std::to_string(i)); }),
       "ArchiveUnpackLimitMb", "1", false},
      {"as many folders as allowed", entries(10, [](int i) { return "f" + std::to_string(i) + "/x"; }), "ArchiveFolderLimit",
       "10", true},
      {"more folders than allowed", entries(11, [](int i) { return "f" + std::to_string(i) + "/x"; }), "ArchiveFolderLimit", "10",
       false},
      {"as many entries as allowed", entries(30, [](int i) { return "e" + std::to_string(i); }), "ArchiveEntryLimit", "30", true},
      {"more entries than allowed", entries(31, [](int i) { return "e" + std::to_string(i); }), "ArchiveEntryLimit", "30", false},
      // A file takes whole 4 KiB blocks: 200 one-byte files and a folder take 804 KiB, 300 take 1,204.
      {"one-byte files within the size bound at their block size", entries(200, [](int i) { return "b" + std::to_string(i); }),
       "ArchiveUnpackLimitMb", "1", true},
      {"one-byte files over the size bound at their block size", entries(300, [](int i) { return "b" + std::to_string(i); }),
       "ArchiveUnpackLimitMb", "1", false},
      // With the folder unpacked into, 255 files take the mebibyte exactly; 256 take a block more.
      {"one-byte files taking the size bound exactly", entries(255, [](int i) { return "b" + std::to_string(i); }),
       "ArchiveUnpackLimitMb", "1", true},
      {"one-byte files taking a block more than the size bound", entries(256, [](int i) { return "b" + std::to_string(i); }),
       "ArchiveUnpackLimitMb", "1", false},
      {"a one-byte file when the ratio is 0", {{"a.txt", "x"}}, "ArchiveExpansionRatio", "0", false},
      {"a one-byte file when the ratio is below 0", {{"a.txt", "x"}}, "ArchiveExpansionRatio", "-3", false},
   };
   int made = 0;
   for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string archive = writeZip(ZbTest::homeFile("costly/" + std::to_string(++made) + ".zip"), c.files);
      std::optional<ZbTest::ScopedGlobalSetting> bound;
      if (c.setting)
         bound.emplace(c.setting, c.value);
      // The folders made are the archive's own and its folder in "Imported", which takes its
      // bytes but is none of the archive's folders.
      std::filesystem::create_directories(project_ + "/Imported");
      const std::string folder = project_ + "/Imported/costly";
      std::vector<LightweightString<wchar_t>> written;
      EXPECT_EQ(UnArchiver::extract(wide(archive), wide(folder), {}, written), c.unpacks);
      EXPECT_EQ(written.size(), c.unpacks ? c.files.size() : 0u);
      std::vector<UnArchiver::Entry> listed;
      EXPECT_EQ(UnArchiver::listContents(wide(archive), listed), std::string(c.what) != "more entries than allowed")
         << "a listing holds no more entries than an unpack may";
      if (!c.unpacks) {
         EXPECT_FALSE(std::filesystem::exists(folder)) << "what the unpack made is removed";
      }
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
      EXPECT_EQ(filesUnder(project_), (std::vector<std::string>{"Imported", "Summary.json"}));
   }
}

// A listing is bounded by what its names take: names the file system cannot take are refused
// as the archive is listed, and the rest of the archive still unpacks; names over
// ArchiveListingLimitKb in all make the archive unreadable. Whatever the names, the log stays
// a few short lines with no control character.
TEST_F(UnpackIntoProject, HostileNamesAreRefusedAtListingAndTheLogStaysShort)
{
   const auto named = [](int count, size_t length, const std::string& head) {
      Files files;
      for (int i = 0; i < count; ++i) {
         const std::string number = std::to_string(i);
         files.push_back({head + number + std::string(length - head.size() - number.size(), 'n'), "x"});
      }
      return files;
   };
   const auto namesOf = [](const Files& files) {
      std::vector<std::string> names;
      for (const auto& file : files)
         names.push_back(file.first);
      return names;
   };
   const auto deepPath = [](size_t names) {
      std::string path;
      for (size_t i = 0; i < names; ++i)
         path += std::string(200, 'd') + "/";
      return path + "f.wav";
   };
   struct Case
   {
      const char* what;
      Files hostile;
      const char* setting;
      const char* value;
      bool listed;     // the listing is whole
      size_t refused;  // names the listing refuses
      // What unpacks besides clip.wav; none: not unpacked here (a name of 255 bytes leaves no
      // room for the temporary it is written through).
      std::optional<std::vector<std::string>> unpacked;
   };
   const Case cases[] = {
      {"300 names of 64 KiB (more than ArchiveListingLimitKb)", named(300, 64 << 10, "\x1b[31m"), nullptr, nullptr, false, 0,
       std::nullopt},
      {"names within ArchiveListingLimitKb (1,008 bytes with clip.wav)", named(10, 100, "n"), "ArchiveListingLimitKb", "1", true,
       0, namesOf(named(10, 100, "n"))},
      {"names over ArchiveListingLimitKb", named(11, 100, "n"), "ArchiveListingLimitKb", "1", false, 0, std::nullopt},
      {"3 names of 64 KiB", named(3, 64 << 10, "line\nfeed"), nullptr, nullptr, true, 3, std::vector<std::string>{}},
      {"a name of 256 bytes", named(1, 256, "\x1b]0;"), nullptr, nullptr, true, 1, std::vector<std::string>{}},
      {"a name of 255 bytes", named(1, 255, "a"), nullptr, nullptr, true, 0, std::nullopt},
      {"a path of 4,226 bytes", {{deepPath(21), "x"}}, nullptr, nullptr, true, 1, std::vector<std::string>{}},
      {"a path of 3,020 bytes", {{deepPath(15), "x"}}, nullptr, nullptr, true, 0, std::vector<std::string>{deepPath(15)}},
   };
   int made = 0;
   for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Files files = c.hostile;
      files.insert(files.begin() + std::ptrdiff_t(files.size() / 2), {"clip.wav", "sound"});
      const std::string archive = writeArchive(ZbTest::homeFile("names/" + std::to_string(++made) + "/footage.zip"), files, true);
      std::optional<ZbTest::ScopedGlobalSetting> bound;
      if (c.setting)
         bound.emplace(c.setting, c.value);
      testing::internal::CaptureStdout();
      std::vector<UnArchiver::Entry> listed;
      const bool whole = UnArchiver::listContents(wide(archive), listed);
      const ImportItems items = itemsFor({archive});
      std::vector<LightweightString<wchar_t>> written;
      const std::string folder = project_ + "/Imported/footage";
      const bool unpacked = c.unpacked && UnArchiver::extract(wide(archive), wide(folder), {}, written);
      const std::string log = testing::internal::GetCapturedStdout();

      EXPECT_EQ(whole, c.listed);
      EXPECT_EQ(items[0]->importability(), c.listed ? int(eImportable) : int(eImportUnreadable));
      size_t refused = 0;
      for (const UnArchiver::Entry& entry : listed)
         refused += entry.name.empty() ? 1 : 0;
      if (c.listed) {
         EXPECT_EQ(listed.size(), files.size());
         EXPECT_EQ(refused, c.refused) << "refused names are not kept";
      }
      if (c.unpacked) {
         EXPECT_TRUE(unpacked) << "the refused names are passed over";
         std::vector<std::string> expected = *c.unpacked;
         expected.push_back("clip.wav");
         std::vector<std::string> got;
         for (const LightweightString<wchar_t>& path : written)
            got.push_back(narrow(path).substr(folder.size() + 1));
         std::sort(expected.begin(), expected.end());
         std::sort(got.begin(), got.end());
         EXPECT_EQ(got, expected);
      }
      size_t lines = 0;
      for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1, ++lines)
         EXPECT_LE(end - at, 512u) << "a log line of " << end - at << " bytes";
      EXPECT_LE(lines, 4u) << log.substr(0, 2000);
      EXPECT_EQ(std::count_if(log.begin(), log.end(), [](char ch) { return ch != '\n' && (unsigned char)ch < 0x20; }), 0)
         << "control characters in the log";
      std::error_code ignored;
      std::filesystem::remove_all(project_ + "/Imported", ignored);
   }
}

namespace {

// One entry of an archive made in memory: a file with its bytes, or a symbolic link to target.
struct MemoryEntry
{
   std::string name;
   std::string bytes;
   std::string target;
};

// A tar archive of the entries, in memory.
std::string archiveInMemory(const std::vector<MemoryEntry>& entries)
{
   std::string buffer(1 << 20, '\0');
   size_t used = 0;
   archive* writer = archive_write_new();
   archive_write_set_format_pax_restricted(writer);
   EXPECT_EQ(archive_write_open_memory(writer, buffer.data(), buffer.size(), &used), ARCHIVE_OK);
   for (const MemoryEntry& e : entries) {
      archive_entry* entry = archive_entry_new();
      archive_entry_set_pathname(entry, e.name.c_str());
      archive_entry_set_perm(entry, 0644);
      if (e.target.empty()) {
         archive_entry_set_filetype(entry, AE_IFREG);
         archive_entry_set_size(entry, la_int64_t(e.bytes.size()));
      } else {
         archive_entry_set_filetype(entry, AE_IFLNK);
         archive_entry_set_symlink(entry, e.target.c_str());
         archive_entry_set_size(entry, 0);
      }
      EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK);
      if (!e.bytes.empty()) {
         EXPECT_EQ(archive_write_data(writer, e.bytes.data(), e.bytes.size()), la_ssize_t(e.bytes.size()));
      }
      archive_entry_free(entry);
   }
   archive_write_close(writer);
   archive_write_free(writer);
   buffer.resize(used);
   return buffer;
}

// A link target of `bytes` bytes inside the archive's folder, in names the file system takes.
std::string targetOf(size_t bytes)
{
   std::string target;
   while (target.size() < bytes)
      target += target.empty() ? "t" : (target.size() % 100 == 99 ? "/" : "t");
   return target;
}

} // namespace

// A listing's bound counts the bytes of names and of link targets, and takes exactly its
// number: 1,024 bytes are listed under a bound of 1 KiB, 1,025 are not.
TEST(UnpackListing, TheListingBoundCountsLinkTargetsAndTakesExactlyItsNumber)
{
   const ZbTest::ScopedGlobalSetting bound("ArchiveListingLimitKb", "1");
   const struct
   {
      const char* what;
      std::vector<MemoryEntry> entries;
      bool listed;
   } cases[] = {
      // Names of 2, 6 and 2 bytes, targets of 500 and 514.
      {"names and targets taking the bound exactly", {{"l1", "", targetOf(500)}, {"a.wave", "x", ""}, {"l2", "", targetOf(514)}}, true},
      {"names and targets taking a byte more", {{"l1", "", targetOf(500)}, {"a.wave", "x", ""}, {"l2", "", targetOf(515)}}, false},
      {"short names, long targets", {{"l1", "", targetOf(800)}, {"l2", "", targetOf(800)}}, false},
      {"names alone taking a byte more", {{std::string(1019, 'n'), "x", ""}, {"b.wave", "x", ""}}, false},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string bytes = archiveInMemory(c.entries);
      std::vector<UnArchiver::Entry> listed;
      EXPECT_EQ(UnArchiver::listContents(bytes.data(), bytes.size(), listed), c.listed);
      if (c.listed) {
         ASSERT_EQ(listed.size(), c.entries.size());
         EXPECT_EQ(narrow(listed[2].linkTarget), c.entries[2].target);
      }
   }
}

// An archive of exactly ArchiveFolderLimit folders (10,000 by default) unpacks; one of a
// folder more does not, and leaves nothing.
TEST_F(UnpackIntoProject, AnArchiveOfExactlyTheFolderBoundUnpacksAndOneFolderMoreDoesNot)
{
   // 200 chains of 50 folders, a file at the end of each: 10,000 folders from 200 files.
   Files files;
   for (int chain = 0; chain < 200; ++chain) {
      std::string name = "c" + std::to_string(chain);
      for (int folder = 1; folder < 50; ++folder)
         name += "/d";
      files.push_back({name + "/x", "x"});
   }
   const std::string folder = project_ + "/Imported/folders";
   // The folders' 40 MiB on disk are far beyond the ratio over so small an archive.
   const ZbTest::ScopedGlobalSetting ratio("ArchiveExpansionRatio", "100000");
   for (const bool oneMore : {false, true}) {
      SCOPED_TRACE(oneMore ? "10,001 folders" : "10,000 folders");
      Files archived = files;
      if (oneMore)
         archived.push_back({"extra/x", "x"});
      const std::string archive = writeZip(ZbTest::homeFile(std::string("folders/") + (oneMore ? "more" : "exact") + ".zip"), archived);
      testing::internal::CaptureStdout();
      std::vector<LightweightString<wchar_t>> written;
      const bool unpacked = UnArchiver::extract(wide(archive), wide(folder), {}, written);
      const std::string log = testing::internal::GetCapturedStdout();
      EXPECT_EQ(unpacked, !oneMore) << log;
      EXPECT_EQ(written.size(), oneMore ? 0u : archived.size());
      if (oneMore) {
         EXPECT_NE(log.find("more than ArchiveFolderLimit folders"), std::string::npos) << log;
         EXPECT_FALSE(std::filesystem::exists(folder));
      } else {
         EXPECT_EQ(ZbTest::readFile(folder + "/" + files.back().first), "x");
      }
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
      EXPECT_EQ(filesUnder(project_ + "/Imported"), std::vector<std::string>{}) << "nothing beside";
   }
}

// Whoever can write the folder that holds an import folder may make folders beside it named
// like an unpack's own, of any process number, this one's too: an unpack there takes nothing
// of them into the import folder and removes none of them, and tells of them once. What an
// unpack of this program left when its process ended is still finished.
TEST_F(UnpackIntoProject, FoldersPlantedBesideTheImportFolderUnderAnUnpacksNamesAreLeftAlone)
{
   const std::string base = project_ + "/Imported/", into = base + "into", own = std::to_string(getpid());
   ZbTest::writeFile(into + "/c.txt", "user's own c");
   ZbTest::writeFile(into + "/kept.txt", "user's own kept");
   const std::vector<std::pair<std::string, Files>> planted = {
      {".into.restored-777-1", {{"c.txt", "PLANTED c"}}},
      {".into.restored-4242-2", {{"d.txt", "PLANTED d"}}},
      {".into.restored-" + own + "-9", {{"e.txt", "PLANTED e"}}},
      {".into.restoring-777-4", {{"theirs.txt", "theirs"}}},
      {".into.restoring-" + own + "-8", {{"theirs.txt", "theirs"}}},
      {".into.deleting-777-3", {{"precious.txt", "precious"}}},
      {".into.deleting-" + own + "-7", {{"precious.txt", "precious"}}},
      // Laid out as an unpack's own, without its record.
      {".into.restored-777-5", {{std::string(ProjectFolders::kUnfinishedHeld) + "/c.txt", "PLANTED c"}}},
   };
   for (const auto& [name, files] : planted)
      for (const auto& [path, bytes] : files)
         ZbTest::writeFile(base + name + "/" + path, bytes);
   // Left by an unpack of this program whose process ended while it moved its files in.
   const std::string cut = base + ".into.restored-999999999-6";
   ZbTest::writeFile(cut + "/" + ProjectFolders::kUnfinishedRecord, "");
   ZbTest::writeFile(cut + "/" + ProjectFolders::kUnfinishedHeld + "/f.txt", "the cut unpack's f");

   const std::string archive = writeZip(ZbTest::homeFile("planted/into.zip"), {{"new.txt", "from the archive"}});
   for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      testing::internal::CaptureStdout();
      std::vector<LightweightString<wchar_t>> written;
      EXPECT_TRUE(UnArchiver::extract(wide(archive), wide(into), {}, written));
      std::fflush(stdout);
      const std::string log = testing::internal::GetCapturedStdout();
      EXPECT_EQ(filesUnder(into), (std::vector<std::string>{"c.txt", "f.txt", "kept.txt", "new.txt"}));
      EXPECT_EQ(ZbTest::readFile(into + "/c.txt"), "user's own c");
      EXPECT_EQ(ZbTest::readFile(into + "/kept.txt"), "user's own kept");
      EXPECT_EQ(ZbTest::readFile(into + "/f.txt"), "the cut unpack's f");
      EXPECT_EQ(ZbTest::readFile(into + "/new.txt"), "from the archive");
      for (const auto& [name, files] : planted)
         for (const auto& [path, bytes] : files)
            EXPECT_EQ(ZbTest::readFile(base + name + "/" + path), bytes) << name << " is left as it was";
      EXPECT_FALSE(std::filesystem::exists(cut)) << "the cut unpack's folder is finished and gone";
      size_t told = 0;
      for (size_t at = log.find("left alone"); at != std::string::npos; at = log.find("left alone", at + 1))
         ++told;
      EXPECT_EQ(told, run == 0 ? 1u : 0u) << "told once, in one line: " << log;
   }
}

// An import folder that is a link when the unpack moves its files in (put there by whoever
// can write the folder holding it) has nothing moved through it: not into an empty folder
// elsewhere, nor over a person's file in another; the log says why.
TEST_F(UnpackIntoProject, AnUnpackMovesNothingThroughALinkInPlaceOfTheImportFolder)
{
   const std::string base = project_ + "/Imported/", into = base + "into";
   const std::string archive = writeZip(ZbTest::homeFile("linked/into.zip"), {{"a.txt", "from the archive"}, {"b.txt", "b"}});
   const struct {
      const char* what;
      Files there;
   } rows[] = {
      {"a stranger's empty folder", {}},
      {"a folder with the person's a.txt", {{"a.txt", "the person's a"}}},
   };
   int row = 0;
   for (const auto& r : rows) {
      SCOPED_TRACE(r.what);
      const std::string elsewhere = ZbTest::homeFile("linked/elsewhere-" + std::to_string(++row));
      std::filesystem::create_directories(elsewhere);
      for (const auto& [name, bytes] : r.there)
         ZbTest::writeFile(elsewhere + "/" + name, bytes);
      const std::vector<std::string> before = filesUnder(elsewhere);
      std::filesystem::create_directories(base);
      std::filesystem::create_directory_symlink(elsewhere, into);
      testing::internal::CaptureStdout();
      std::vector<LightweightString<wchar_t>> written;
      EXPECT_FALSE(UnArchiver::extract(wide(archive), wide(into), {}, written));
      std::fflush(stdout);
      const std::string log = testing::internal::GetCapturedStdout();
      EXPECT_EQ(filesUnder(elsewhere), before) << "nothing written through the link";
      EXPECT_TRUE(written.empty()) << "nor is a file behind it taken as unpacked: " << written.size();
      for (const auto& [name, bytes] : r.there)
         EXPECT_EQ(ZbTest::readFile(elsewhere + "/" + name), bytes);
      EXPECT_NE(log.find(into + " not restored: it is a link"), std::string::npos) << log;
      std::vector<std::string> beside;
      for (const auto& entry : std::filesystem::directory_iterator(base))
         beside.push_back(entry.path().filename().string());
      EXPECT_EQ(beside, std::vector<std::string>{"into"}) << "nothing unpacked stays beside";
      std::filesystem::remove(into);
   }
}
