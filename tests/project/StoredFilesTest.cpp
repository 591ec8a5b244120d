// Damaged and special files where the lobby's listing, the project card and the server
// space list expect their stored files: each reader gives a clear outcome (the file read,
// defaults, or the project listed as damaged), with a log line naming the file, and none
// hangs or crashes.
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"

#include "support/CurrentProjectGuard.h"
#include "support/FilePermissionsBind.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ZbTest;
namespace fs = std::filesystem;

namespace {

// eNoAccess is absent from kFileCases because it means something only while permission bits bind
// the running thread; the last test sets that up and uses it alone.
enum class Shape { eTruncated, eBinary, eWrongTypes, eHuge, eFifo, eDevZero, eLinkOutside, eNoAccess };

struct FileCase
{
   const char* name;
   Shape shape;
};

const FileCase kFileCases[] = {
   {"truncated", Shape::eTruncated}, {"binary", Shape::eBinary},       {"wrong types", Shape::eWrongTypes},
   {"200 MB", Shape::eHuge},         {"FIFO", Shape::eFifo},           {"link to /dev/zero", Shape::eDevZero},
   {"link to a file outside", Shape::eLinkOutside},
};

// One stored file and the reader that takes it, with what it reads from each shape.
struct Reader
{
   const char* name;
   std::string path;
   std::string valid;      // a whole file
   std::string wrongTyped; // the same members, each of another type
   // Members that the log must name, one by one, when the wrongly typed file is read. A member
   // that keeps its right type, such as server_id, is not among them.
   std::vector<const char*> wrongKeys;
   std::function<std::string()> read; // what the reader made of the file, as text
   std::string readsValid;
   std::string readsWrongTyped;
   // Expected for each shape that cannot be read as a whole, whatever the cause: cut short,
   // binary, too large, not a regular file or without permission.
   std::string readsDamaged;
};

// Puts a new file of the given shape at the reader's path. The old one has to go first, since
// mkfifo and create_symlink fail on a path that exists; a path that is already empty is no error.
void shapeFile(const Reader& reader, Shape shape)
{
   const std::string& path = reader.path;
   std::error_code ignored;
   fs::remove(path, ignored);
   switch (shape) {
   case Shape::eTruncated:
      // Half of the text ends before the closing brackets, so it is not whole JSON.
      writeFile(path, reader.valid.substr(0, reader.valid.size() / 2));
      break;
   case Shape::eBinary:
      // The length is given because the bytes include nulls, where a plain C string would end.
      writeFile(path, std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe\x01", 13));
      break;
   case Shape::eWrongTypes:
      writeFile(path, reader.wrongTyped);
      break;
   case Shape::eHuge:
      // Sparse: 200 MB that take no room on the disk.
      writeFile(path, reader.valid);
      // The file still begins with whole, valid JSON, followed by zeros up to 209,715,200 bytes.
      // The outcome expected is nevertheless the damaged one, not the valid text.
      fs::resize_file(path, 200u << 20);
      break;
   case Shape::eFifo:
      // Opening a FIFO for reading normally blocks until a writer comes, so a reader that opened
      // it like a plain file would hang here.
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
      break;
   case Shape::eDevZero:
      // This device never reports an end, so reading until end of file would not finish.
      fs::create_symlink("/dev/zero", path);
      break;
   case Shape::eLinkOutside: {
      // Named after the reader, so the link targets of different readers do not overwrite each
      // other.
      const std::string outside = writeFile(homeFile("outside/") + reader.name, reader.valid);
      fs::create_symlink(outside, path);
      break;
   }
   case Shape::eNoAccess:
      writeFile(path, reader.valid);
      // The file can still be removed afterwards, as that depends on the permissions of its
      // directory.
      fs::permissions(path, fs::perms::none);
      break;
   }
}

class StoredFilesTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // Each test gets a project space named after itself, so the projects of one do not appear in
      // the listing of another.
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      space_ = homeFile("stored/" + name) + "/";
      fs::create_directories(space_);
      // Has to come before the projects are created, as the paths below look for them in this
      // space.
      ProjectSpacesManager::setCurrentProjectSpace(wide(space_));

      Zb::ProjectSummary listed;
      listed.name_ = L"Holiday";
      ASSERT_TRUE(EditManager::createProject(listed, {}));
      // The cookie is filled in by createProject and names the project's folder, from which the
      // path of its summary is built.
      listedFolder_ = listed.cookie_.asString().c_str();
      Zb::ProjectSummary opened;
      opened.name_ = L"Opened";
      ASSERT_TRUE(EditManager::createProject(opened, {}));
      opened_ = opened.cookie_;
      // videoSettings reads through the current project, so the opened one must be set before any
      // reader runs. Holiday is the project whose summary gets damaged; Opened keeps its own.
      Zb::CurrentProject::setFolder(getProjectDirectory(opened_, {}));

      // Built last, because the paths need both project folders. The values follow the order of
      // Reader's fields, ending with the three expected texts: valid, wrongly typed, damaged.
      readers_ = {
         {"Summary.json", space_ + listedFolder_ + "/Summary.json", R"({"name":"Holiday","created":1,"last_used":2})",
          R"({"name":5,"created":"once","last_used":[2]})", {"name", "created", "last_used"},
          [this] { return listedProject(); }, "Holiday", "", listedFolder_ + " (damaged)"},
         {"ServerSpaces.json", narrow(ProjectSpacesManager::getRepositoriesRoot()) + "ServerSpaces.json",
          R"({"repositories":{"Sarn":[{"server_id":"srv-1","addresses":[{"host":"media.example","port":8006}],"option0":true}]}})",
          R"({"repositories":{"Sarn":[{"server_id":"srv-1","addresses":[{"host":7,"port":"eighty"}],"option0":"yes"}]}})",
          {"host", "port", "option0"}, [] { return serverSpaces(); }, "Sarn: srv-1 media.example:8006 1", "Sarn: srv-1 :0 0",
          ""},
         {"VideoSettings.json", narrow(getProjectDirectory(opened_, {})) + "VideoSettings.json",
          R"({"view_lut":"warm","soft_cut":0.5})", R"({"view_lut":["warm"],"soft_cut":"half"})", {"view_lut", "soft_cut"},
          [] { return videoSettings(); }, "warm 0.5", " 0", " 0"},
         {"CustomAssetMetadata.json", narrow(getProjectDirectory(opened_, {})) + "CustomAssetMetadata.json",
          R"([{"name":"Approved","internal":"approved","type":10001,"field":98,"flags":3}])",
          R"([{"name":7,"internal":"approved","type":"ten","field":98,"flags":3}])", {"name", "type"},
          [this] { return customFields(); }, "[Approved]", "[]", ""},
      };
   }

   // The path of the server space list is not built from space_, so the file is removed here
   // rather than left for a later test to find.
   void TearDown() override
   {
      std::error_code ignored;
      fs::remove(narrow(ProjectSpacesManager::getRepositoriesRoot()) + "ServerSpaces.json", ignored);
   }

   // Leaves out the opened project, so the text tells only of the one whose summary is shaped. An
   // unavailable project adds its note in brackets; with an unreadable summary the folder name is
   // expected in place of the project's name.
   std::string listedProject() const
   {
      std::string out;
      const ProjectList list(wide(space_), ProjectList::eNameAscending, 17);
      for (const Zb::ProjectSummary& summary : list.getProjects())
         if (!(summary.cookie_ == opened_))
            out += narrow(summary.name_) + (summary.unavailable_ ? " (" + narrow(summary.note_) + ")" : "");
      return out;
   }

   // Writes each repository's name, then for each space its ID, host:port pairs and option0 as 1
   // or 0. The wrongly typed file gives "Sarn: srv-1 :0 0": the ID is kept, while host, port and
   // flag fall back to empty, 0 and off.
   static std::string serverSpaces()
   {
      std::ostringstream out;
      for (const RepositorySyncer::Repository& repository : RepositorySyncer::getRepositories()) {
         out << narrow(repository.name_) << ":";
         for (const ServerSpace& space : repository.serverSpaces_) {
            out << " " << narrow(space.serverID_);
            for (const ServerSpace::Address& address : space.addresses_)
               out << " " << narrow(address.host_) << ":" << address.port_;
            out << " " << space.option0_;
         }
      }
      return out.str();
   }

   // With defaults this gives " 0": an empty LUT name, the separating space and a duration of
   // zero.
   static std::string videoSettings()
   {
      std::ostringstream out;
      out << narrow(Zb::CurrentProject::getViewLUT()) << " " << EditManager::getSoftCutDuration();
      return out.str();
   }

   // The brackets tell a field with an empty name, "[]", from no field at all, "". The wrongly
   // typed file must give the first and a damaged one the second.
   std::string customFields() const
   {
      std::string out;
      for (const LogAttribute& field : EditManager::getProjectSummary(opened_, {}).assetMetadata_)
         out += "[" + narrow(field.getDisplayName().getString()) + "]";
      return out;
   }

   // Reads each file in each shape: what is read, and what the log says.
   void checkEveryReader(const FileCase& c)
   {
      for (const Reader& reader : readers_) {
         SCOPED_TRACE(std::string(reader.name) + ", " + c.name);
         shapeFile(reader, c.shape);
         // Captures just the one read, so a log line found below cannot come from shaping the file
         // or from another reader.
         testing::internal::CaptureStdout();
         const std::string read = reader.read();
         const std::string log = testing::internal::GetCapturedStdout();
         switch (c.shape) {
         case Shape::eLinkOutside:
            EXPECT_EQ(read, reader.readsValid) << "a link to a regular file is read";
            EXPECT_EQ(log.find("Stored file"), std::string::npos) << log;
            break;
         case Shape::eWrongTypes:
            EXPECT_EQ(read, reader.readsWrongTyped) << "wrong types read as the defaults";
            // Each mistyped member needs its own line with the full path and the quoted key; one
            // general message would not pass.
            for (const char* key : reader.wrongKeys)
               EXPECT_NE(log.find("Stored file " + reader.path + ": \"" + key + "\""), std::string::npos) << key << "\n" << log;
            break;
         default:
            EXPECT_EQ(read, reader.readsDamaged);
            EXPECT_NE(log.find("Stored file " + reader.path + " not read: "), std::string::npos) << log;
            break;
         }
         std::error_code ignored;
         // Clears the path before the next reader runs. For a link this removes the link itself,
         // not its target.
         fs::remove(reader.path, ignored);
      }
   }

   std::string space_;
   std::string listedFolder_;
   Cookie opened_;
   std::vector<Reader> readers_;
   CurrentProjectGuard current_;
};

} // namespace

TEST_F(StoredFilesTest, EveryDamagedOrSpecialFileGivesAClearOutcomeWithALogLine)
{
   for (const Reader& reader : readers_) {
      SCOPED_TRACE(reader.name);
      // Shows first that the valid text gives the expected result, so that a later default or
      // empty result can be put down to the file's shape.
      writeFile(reader.path, reader.valid);
      EXPECT_EQ(reader.read(), reader.readsValid) << "the whole file is read";
   }
   for (const FileCase& c : kFileCases)
      checkEveryReader(c);
}

TEST_F(StoredFilesTest, AProjectWhoseSummaryCannotBeReadStaysListedAsDamagedAndInactive)
{
   writeFile(space_ + listedFolder_ + "/Summary.json", "{\"name\":\"Holi");
   testing::internal::CaptureStdout();
   const ProjectList list(wide(space_), ProjectList::eLastUsed, 17);
   const std::string log = testing::internal::GetCapturedStdout();
   // Stops the test here on a wrong size, since the next line indexes up to element 1.
   ASSERT_EQ(list.size(), 2u) << "the damaged project stays listed";
   // Picks the project that is not the opened one, so the test does not depend on how the list
   // orders a project without a readable date.
   const Zb::ProjectSummary& damaged = list[0].cookie_ == opened_ ? list[1] : list[0];
   EXPECT_EQ(std::string(damaged.cookie_.asString().c_str()), listedFolder_);
   EXPECT_TRUE(damaged.unavailable_) << "its tile is inactive: nothing opens, renames or deletes it";
   EXPECT_NE(log.find("Project folder " + space_ + listedFolder_ + " listed as damaged"), std::string::npos) << log;

   // A folder without any summary is no project: left out, with a line.
   fs::remove(space_ + listedFolder_ + "/Summary.json");
   testing::internal::CaptureStdout();
   // Only the opened project is left. A missing summary therefore differs from an unreadable one,
   // which kept its place in the list above.
   EXPECT_EQ(ProjectList(wide(space_), ProjectList::eLastUsed, 17).size(), 1u);
   EXPECT_NE(testing::internal::GetCapturedStdout().find(listedFolder_ + " skipped: it holds no Summary.json"), std::string::npos);
}

TEST_F(StoredFilesTest, ADamagedServerSpaceListIsKeptAsideNotOverwrittenByTheNextChange)
{
   const std::string store = narrow(ProjectSpacesManager::getRepositoriesRoot()) + "ServerSpaces.json";
   // Cut off inside the array, so srv-1 cannot be read from it, though its text is still worth
   // keeping.
   writeFile(store, "{\"repositories\":{\"Sarn\":[{\"server_id\":\"srv-1\",");
   ServerSpace space;
   space.serverID_ = L"srv-2";
   testing::internal::CaptureStdout();
   ASSERT_TRUE(RepositorySyncer::setServerSpaceDetails(L"Sarn", space));
   EXPECT_NE(testing::internal::GetCapturedStdout().find("kept as " + store + ".damaged"), std::string::npos);
   // The kept file must match the damaged text byte for byte, so nothing it held is lost when the
   // new list is written.
   EXPECT_EQ(readFile(store + ".damaged"), "{\"repositories\":{\"Sarn\":[{\"server_id\":\"srv-1\",");
   EXPECT_EQ(narrow(RepositorySyncer::getServerSpaceDetails(L"Sarn", L"srv-2").serverID_), "srv-2");
   // TearDown removes only ServerSpaces.json, so this test has to clear the kept file itself.
   fs::remove(store + ".damaged");
}

TEST_F(StoredFilesTest, AFileNobodyMayReadIsRefusedWithALogLine)
{
   // The superuser too, as CI runs: the permission bits bind this thread.
   const ZbTest::FilePermissionsBind bind;
   // Tests the premise first: if a file of mode 000 could still be opened, the readers would take
   // its valid content and the case would prove nothing about refusal.
   const std::string probe = writeFile(homeFile("probe-000"), "x");
   fs::permissions(probe, fs::perms::none);
   ASSERT_FALSE(std::ifstream(probe).is_open()) << "mode 000 must bind this test";
   checkEveryReader({"mode 000", Shape::eNoAccess});
}
