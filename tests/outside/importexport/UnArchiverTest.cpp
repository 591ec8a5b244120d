// Restoring an archive folder into a project, over a real project folder.
#include "outside/importexport/UnArchiver.h"

#include "outside/utility/AppPaths.h"
#include "outside/utility/LoggerHandle.h"
#include "outside/utility/TaskLog.h"

#include "support/Files.h"
#include "support/GlobalSetting.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Files = std::map<std::string, std::string>;

// Maps each file's path relative to the folder to its bytes, so comparing two maps finds missing,
// extra and changed files alike. Empty folders do not appear in it.
Files filesUnder(const std::string& folder)
{
   Files found;
   // With an error code the iterator does not throw: a folder that is not there gives an empty
   // map.
   std::error_code ignored;
   for (auto at = std::filesystem::recursive_directory_iterator(folder, ignored);
        at != std::filesystem::recursive_directory_iterator(); at.increment(ignored))
      if (at->is_regular_file())
         found[std::filesystem::relative(at->path(), folder).string()] = ZbTest::readFile(at->path().string());
   return found;
}

// A task log that runs `act` once, when the first line naming `trigger` is written.
class TriggeredLog : public TaskLog
{
public:
   // The action runs inside write, on the thread that logs, so a restore waits at that very line
   // until it is done.
   TriggeredLog(std::string trigger, std::function<void()> act) : trigger_(std::move(trigger)), act_(std::move(act)) {}
   void write(const LightweightString<wchar_t>& text, int outputType) override
   {
      // The line is stored first, so it is in the log whatever the action does.
      TaskLog::write(text, outputType);
      // The exchange empties act_ before the call, so the action runs once, even if it writes a
      // matching line itself.
      if (act_ && ZbTest::narrow(text).find(trigger_) != std::string::npos)
         std::exchange(act_, nullptr)();
   }

private:
   std::string trigger_;
   std::function<void()> act_;
};

} // namespace

TEST(UnArchiverRestore, TheArchiveIsLaidOverTheProjectWhoseOtherFilesStayAndNothingIsLeftBeside)
{
   const Files archived = {
      {"Edit1.edit", "archived edit"}, {"Edit2.edit", "archived edit 2"}, {"misc/Notes.json", "[1]"},
      {"misc/Deep/Sub.txt", "deep"},   {"Rooms/Count.txt", "4"},
   };
   // Shares Edit2.edit and Rooms/Count.txt with the archive, where the archive's bytes must win.
   // The files named Kept lie beside archived ones, which shows that folders are merged and not
   // replaced.
   const Files own = {
      {"Summary.json", "{\"name\":\"Mine\"}"},
      {"Edit2.edit", "my edit 2"},
      {"Kept.edit", "mine"},
      {"misc/Kept.txt", "mine"},
      {"Rooms/Count.txt", "1"},
      {"Rooms/Kept.Room", "mine"},
   };
   const struct
   {
      const char* what;
      uint64_t number;
      Files before;
   } cases[] = {
      {"over a project", 0x5a1, own},
      {"where there is no project", 0x5a2, {}},
   };
   const std::string space = ZbTest::narrow(getProjectsBaseDirectory()) + "/";
   for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // The cookie's text is both the project's folder name and the "cookie" in Archive.json,
      // which ties the archive to the project.
      const Cookie project('U', c.number);
      const std::string name = project.asString().c_str();
      for (const auto& [path, bytes] : c.before)
         ZbTest::writeFile(space + name + "/" + path, bytes);
      const std::string archive = ZbTest::homeFile("archives/" + name);
      // Archive.json describes the archive and is not restored: the expected files leave it out,
      // and the project's Summary.json keeps the name "Mine" although this one says "Trip".
      ZbTest::writeFile(archive + "/Archive.json", "{\"cookie\":\"" + name + "\",\"name\":\"Trip\",\"video_standard\":3}");
      for (const auto& [path, bytes] : archived)
         ZbTest::writeFile(archive + "/" + path, bytes);

      UnArchiver unarchiver{LoggerHandle()};
      EXPECT_EQ(unarchiver.start(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(ZbTest::wide(archive)))), 1);

      // The archive's files are laid over the earlier ones: 6 own and 5 archived with 2 in common
      // make 9 for the existing project, and just the 5 where there was none.
      Files expected = c.before;
      for (const auto& [path, bytes] : archived)
         expected[path] = bytes;
      EXPECT_EQ(filesUnder(space + name), expected);
      std::vector<std::string> beside;
      // Entries whose name is a dot followed by the project's name are what a restore could leave
      // in the projects folder; rfind from position 0 tests for that prefix.
      for (const auto& entry : std::filesystem::directory_iterator(space))
         if (entry.path().filename().string().rfind("." + name, 0) == 0)
            beside.push_back(entry.path().filename().string());
      EXPECT_EQ(beside, std::vector<std::string>{}) << "what the restore gathered its files in is gone";
   }
}

// Hostile archive folders: a restore copies plain files and folders only, never through a
// link, and is held to the unpack's bounds, the folder's size being what it takes on disk.
// Over a bound nothing is restored and the project keeps what it had.
TEST(UnArchiverRestore, HostileArchiveFoldersRestoreNothingThroughLinksOrOverTheBounds)
{
   namespace fs = std::filesystem;
   // No name is shared with the plain files, so a restore that succeeds leaves both sets and a
   // refused one leaves exactly this set.
   const Files own = {{"Summary.json", "{\"name\":\"Mine\"}"}, {"Kept.edit", "mine"}};
   const Files plain = {{"Edit1.edit", "archived edit"}, {"misc/Notes.json", "[1]"}};
   const std::string secrets = ZbTest::homeFile("secrets");
   ZbTest::writeFile(secrets + "/key", "private key");
   // Only the path is put together in the loop; the folders come into being when the file at the
   // bottom is written.
   const auto deepFolders = [](const std::string& archive, int depth) {
      std::string path = archive;
      for (int i = 0; i < depth; ++i)
         path += "/d";
      ZbTest::writeFile(path + "/bottom.txt", "deep");
   };
   // Empty folders right under the archive folder. With Edit1.edit, misc and misc/Notes.json there
   // are 3 plain entries, so 13 more reach the limit of 16 and 14 go over it. Archive.json is not
   // in that count.
   const auto addFolders = [](const std::string& archive, int count) {
      for (int i = 0; i < count; ++i)
         fs::create_directory(archive + "/f" + std::to_string(i));
   };
   // The target is relative and names an archived file that exists, so these links are refused for
   // being links and not for leading nowhere or outside.
   const auto addLinks = [](const std::string& archive, int count) {
      for (int i = 0; i < count; ++i)
         fs::create_symlink("Edit1.edit", archive + "/l" + std::to_string(i));
   };
   // Each file adds a single byte of content, so only counting whole blocks can bring a few
   // hundred of them over a mebibyte.
   const auto addFiles = [](const std::string& archive, int count) {
      for (int i = 0; i < count; ++i)
         ZbTest::writeFile(archive + "/misc/b" + std::to_string(i), "x");
   };
   const struct
   {
      const char* what;
      // Called once the plain files are written, since it may change Edit1.edit or add to misc.
      std::function<void(const std::string& archive)> add;
      // Null leaves the bounds as they are by default.
      const char* setting;
      const char* value;
      bool restored;  // the plain files are restored (only the hostile part is refused)
      // Stays 0 when any entry was refused, even if the plain files were restored; so the link
      // cases have restored true with result 0.
      int result = 0; // 1: every file restored
   } cases[] = {
      {"two links to the folder itself",
       [](const std::string& a) {
          fs::create_directory_symlink(".", a + "/loop");
          fs::create_directory_symlink(a, a + "/misc/back");
       },
       nullptr, nullptr, true},
      {"a link to a folder outside", [&](const std::string& a) { fs::create_directory_symlink(secrets, a + "/misc/keys"); },
       nullptr, nullptr, true},
      {"a link to a file outside", [&](const std::string& a) { fs::create_symlink(secrets + "/key", a + "/Edit2.edit"); },
       nullptr, nullptr, true},
      {"a sparse file", [](const std::string& a) { fs::resize_file(a + "/Edit1.edit", uint64_t(256) << 20); }, nullptr, nullptr,
       false},
      {"folders 1,000 deep", [&](const std::string& a) { deepFolders(a, 1000); }, nullptr, nullptr, false},
      // With "misc": as many folders and entries as allowed, then one more.
      {"as many folders as allowed", [&](const std::string& a) { addFolders(a, 9); }, "ArchiveFolderLimit", "10", true, 1},
      {"one folder more than allowed", [&](const std::string& a) { addFolders(a, 10); }, "ArchiveFolderLimit", "10", false},
      {"as many entries as allowed", [&](const std::string& a) { addFolders(a, 13); }, "ArchiveEntryLimit", "16", true, 1},
      {"one entry more than allowed", [&](const std::string& a) { addFolders(a, 14); }, "ArchiveEntryLimit", "16", false},
      // Refused entries count too.
      {"as many entries as allowed, links among them", [&](const std::string& a) { addLinks(a, 13); }, "ArchiveEntryLimit", "16",
       true},
      {"one entry more than allowed, a link", [&](const std::string& a) { addLinks(a, 14); }, "ArchiveEntryLimit", "16", false},
      // A file takes whole 4 KiB blocks: with the plain ones 200 one-byte files take 812 KiB, 300 take 1,212.
      {"one-byte files within the size bound at their block size", [&](const std::string& a) { addFiles(a, 200); },
       "ArchiveUnpackLimitMb", "1", true, 1},
      {"one-byte files over the size bound at their block size", [&](const std::string& a) { addFiles(a, 300); },
       "ArchiveUnpackLimitMb", "1", false},
      // Each folder counts 4 KiB: 201 folders fit in a mebibyte, 301 do not.
      {"folders within the size bound on disk", [&](const std::string& a) { addFolders(a, 200); }, "ArchiveUnpackLimitMb", "1",
       true, 1},
      {"folders over the size bound on disk", [&](const std::string& a) { addFolders(a, 300); }, "ArchiveUnpackLimitMb", "1",
       false},
   };
   const std::string space = ZbTest::narrow(getProjectsBaseDirectory()) + "/";
   uint64_t number = 0x6a0;
   for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Raised before use, so each case has a project and an archive of its own, beginning at
      // 0x6a1.
      const Cookie project('U', ++number);
      const std::string name = project.asString().c_str();
      for (const auto& [path, bytes] : own)
         ZbTest::writeFile(space + name + "/" + path, bytes);
      const std::string archive = ZbTest::homeFile("hostile/" + name);
      ZbTest::writeFile(archive + "/Archive.json", "{\"cookie\":\"" + name + "\",\"name\":\"Trip\",\"video_standard\":3}");
      for (const auto& [path, bytes] : plain)
         ZbTest::writeFile(archive + "/" + path, bytes);
      c.add(archive);
      // Filled only for a case with a setting, and destroyed at the end of the pass, so one case's
      // bound does not reach the next.
      std::optional<ZbTest::ScopedGlobalSetting> bound;
      if (c.setting)
         bound.emplace(c.setting, c.value);

      UnArchiver unarchiver{LoggerHandle()};
      EXPECT_EQ(unarchiver.start(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(ZbTest::wide(archive)))), c.result);

      // Read from the archive itself after the case has changed it. symlink_status does not follow
      // links and the walk does not enter linked folders, so only real files are expected.
      Files expected = own;
      std::error_code ignored;
      if (c.restored)
         for (auto at = fs::recursive_directory_iterator(archive, ignored); at != fs::recursive_directory_iterator();
              at.increment(ignored))
            if (at->symlink_status().type() == fs::file_type::regular && at->path().filename() != "Archive.json")
               expected[at->path().lexically_relative(archive).string()] = ZbTest::readFile(at->path().string());
      EXPECT_EQ(filesUnder(space + name), expected);
      // Looked for apart from the files, because filesUnder follows a link to a file and would
      // take it for a regular one.
      std::vector<std::string> links;
      for (auto at = fs::recursive_directory_iterator(space, ignored); at != fs::recursive_directory_iterator();
           at.increment(ignored))
         if (at->is_symlink())
            links.push_back(at->path().string());
      EXPECT_EQ(links, std::vector<std::string>{}) << "no link is restored";
      // Needs its own check, as empty folders left by a broken-off restore would not show in
      // filesUnder.
      EXPECT_FALSE(fs::exists(space + name + "/d")) << "no folder of the deep tree";
      EXPECT_EQ(ZbTest::readFile(secrets + "/key"), "private key");
      // Holds for refused archives too: the folder in which a restore gathers its files must be
      // gone after a failure.
      for (const auto& entry : fs::directory_iterator(space))
         EXPECT_NE(entry.path().filename().string().rfind("." + name, 0), 0u) << "left beside: " << entry.path();
   }
}

// However many entries a restore refuses, they are told in one log line and one task-log line:
// their count and the first few names, escaped.
TEST(UnArchiverRestore, RefusedEntriesAreToldInOneLineWithTheirCountAndFirstNames)
{
   namespace fs = std::filesystem;
   const std::string space = ZbTest::narrow(getProjectsBaseDirectory()) + "/";
   const std::string name = Cookie('U', 0x7a1).asString().c_str();
   const std::string archive = ZbTest::homeFile("refusing/" + name);
   ZbTest::writeFile(archive + "/Archive.json", "{\"cookie\":\"" + name + "\",\"name\":\"Trip\",\"video_standard\":3}");
   ZbTest::writeFile(archive + "/Edit1.edit", "archived edit");
   // Holds an escape character and a newline, which would clear a terminal or split the log line
   // if written as they are; the line must show them as %1B and %0A. It sorts before the other
   // names and so is among the first told.
   fs::create_symlink("Edit1.edit", archive + "/\x1b[2J\nlink");
   for (int i = 0; i < 2000; ++i)
      fs::create_symlink("Edit1.edit", archive + "/link" + std::to_string(i));

   // Held here as well as by the logger, so that its items can be read after the restore.
   const Zb::Ptr<TaskLog> taskLog(new TaskLog);
   UnArchiver unarchiver{LoggerHandle(taskLog)};
   testing::internal::CaptureStdout();
   EXPECT_EQ(unarchiver.start(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(ZbTest::wide(archive)))), 0) << "not every file";
   const std::string log = testing::internal::GetCapturedStdout();

   // The plain file is restored although the result is 0 because of the refused links.
   EXPECT_EQ(filesUnder(space + name), (Files{{"Edit1.edit", "archived edit"}}));
   std::vector<std::string> logged, told;
   // Goes through the log line by line. A match in a later line lies beyond end, and npos is
   // greater than any end, so only the current line counts.
   for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
      if (log.find("not restored", at) < end)
         logged.push_back(log.substr(at, end - at));
   for (const auto& item : taskLog->getItems())
      if (ZbTest::narrow(item.text).find("Not restored") == 0)
         told.push_back(ZbTest::narrow(item.text));
   // Both counts are asserted before the first elements are used. The message is cut to 2000
   // characters in case the log is very long.
   ASSERT_EQ(logged.size(), 1u) << log.substr(0, 2000);
   ASSERT_EQ(told.size(), 1u);
   for (const std::string& line : {logged[0], told[0]}) {
      // 2000 numbered links and the one with control characters make 2001, of which three are
      // named.
      EXPECT_NE(line.find("2001 entries, the first: %1B[2J%0Alink (a link), link0 (a link), link1 (a link)"), std::string::npos)
         << line;
      // The names of all the links would take more than 14,000 characters, so this bound shows
      // that the rest are left out.
      EXPECT_LT(line.size(), 400u);
   }
}

// A folder of the archive put out of it and replaced by a link to where it went, after the
// restore has surveyed it and before it copies: the restore reads what it surveyed through
// the folders it surveyed, so nothing is read through the link. The swap is made when the
// survey refuses "zz", a link listed after the folder.
TEST(UnArchiverRestore, AFolderSwappedForALinkAfterTheSurveyIsNotReadThroughTheLink)
{
   namespace fs = std::filesystem;
   const std::string space = ZbTest::narrow(getProjectsBaseDirectory()) + "/";
   const struct
   {
      const char* what;
      const char* folder; // the folder swapped, in the archive
   } cases[] = {
      {"a folder of the archive folder", "clips"},
      {"a folder within one", "clips/day1"},
   };
   uint64_t number = 0x7a0;
   for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const Cookie project('U', ++number);
      const std::string name = project.asString().c_str();
      ZbTest::writeFile(space + name + "/Summary.json", "{\"name\":\"Mine\"}");
      const std::string archive = ZbTest::homeFile("swapped/" + name), outside = ZbTest::homeFile("swapped-out/" + name);
      ZbTest::writeFile(archive + "/Archive.json", "{\"cookie\":\"" + name + "\",\"name\":\"Trip\",\"video_standard\":3}");
      ZbTest::writeFile(archive + "/Edit1.edit", "archived edit");
      ZbTest::writeFile(archive + "/clips/day1/take.txt", "take");
      fs::create_symlink("Edit1.edit", archive + "/zz");
      // Has to exist before the swap, because rename does not create the folder it moves into.
      fs::create_directories(outside);
      const std::string swapped = archive + "/" + c.folder;
      // The action holds these locals by reference, so it may run only within this pass; the
      // restore below starts and ends in it.
      const Zb::Ptr<TaskLog> log(new TriggeredLog("zz", [&] {
         // The move frees the name for the link. take.txt can then still be reached by its old
         // path through the link, so a restore that opened files by path would copy it.
         fs::rename(swapped, outside + "/moved");
         fs::create_directory_symlink(outside + "/moved", swapped);
      }));

      UnArchiver unarchiver{LoggerHandle(log)};
      // 0 because zz was refused and take.txt was not restored.
      EXPECT_EQ(unarchiver.start(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(ZbTest::wide(archive)))), 0);
      // Proves that the action ran; without the swap the checks below would say nothing about
      // links.
      ASSERT_TRUE(fs::is_symlink(swapped)) << "swapped during the restore";

      // Edit1.edit lies outside the swapped folder and is still restored, so the swap costs only
      // what was in that folder.
      const Files expected = {{"Summary.json", "{\"name\":\"Mine\"}"}, {"Edit1.edit", "archived edit"}};
      EXPECT_EQ(filesUnder(space + name), expected) << "nothing of the folder that became a link";
      for (const auto& entry : fs::directory_iterator(space))
         EXPECT_NE(entry.path().filename().string().rfind("." + name, 0), 0u) << "left beside: " << entry.path();
   }
}
