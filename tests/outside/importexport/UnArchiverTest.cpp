// Restoring an archive folder into a project, over a real project folder.
#include "outside/importexport/UnArchiver.h"

#include "outside/utility/AppPaths.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Files = std::map<std::string, std::string>;

Files filesUnder(const std::string& folder)
{
   Files found;
   std::error_code ignored;
   for (auto at = std::filesystem::recursive_directory_iterator(folder, ignored);
        at != std::filesystem::recursive_directory_iterator(); at.increment(ignored))
      if (at->is_regular_file())
         found[std::filesystem::relative(at->path(), folder).string()] = ZbTest::readFile(at->path().string());
   return found;
}

} // namespace

TEST(UnArchiverRestore, TheArchiveIsLaidOverTheProjectWhoseOtherFilesStayAndNothingIsLeftBeside)
{
   const Files archived = {
      {"Edit1.edit", "archived edit"}, {"Edit2.edit", "archived edit 2"}, {"misc/Notes.json", "[1]"},
      {"misc/Deep/Sub.txt", "deep"},   {"Rooms/Count.txt", "4"},
   };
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
      const Cookie project('U', c.number);
      const std::string name = project.asString().c_str();
      for (const auto& [path, bytes] : c.before)
         ZbTest::writeFile(space + name + "/" + path, bytes);
      const std::string archive = ZbTest::homeFile("archives/" + name);
      ZbTest::writeFile(archive + "/Archive.json", "{\"cookie\":\"" + name + "\",\"name\":\"Trip\",\"video_standard\":3}");
      for (const auto& [path, bytes] : archived)
         ZbTest::writeFile(archive + "/" + path, bytes);

      UnArchiver unarchiver{LoggerHandle()};
      EXPECT_EQ(unarchiver.start(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(ZbTest::wide(archive)))), 1);

      Files expected = c.before;
      for (const auto& [path, bytes] : archived)
         expected[path] = bytes;
      EXPECT_EQ(filesUnder(space + name), expected);
      std::vector<std::string> beside;
      for (const auto& entry : std::filesystem::directory_iterator(space))
         if (entry.path().filename().string().rfind("." + name, 0) == 0)
            beside.push_back(entry.path().filename().string());
      EXPECT_EQ(beside, std::vector<std::string>{}) << "what the restore gathered its files in is gone";
   }
}
