// What a server project's bin shows of the items its synchronisation brings in.

#include "EntryFixture.h"

#include "fakes/HarbourProject.h"

#include "outside/editorpanels/ContentManager.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/ScrollList.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <memory>

namespace ZbTest {
namespace {

class ProjectBinTest : public SyncTest
{
protected:
   // The bin of every item of the current project, its lines sorted, once it has read the
   // project again and shows `wanted`; what it shows last otherwise.
   static std::vector<std::string> binLinesOnceShowing(const std::vector<std::string>& wanted)
   {
      const std::unique_ptr<ContentManager> bin(new ContentManager(ContentManager::InitArgs(3, 600, 400)));
      std::vector<std::string> shown;
      waitFor([&] {
         EventTimeServer::instance().tick();
         shown.clear();
         for (const LightweightString<wchar_t>& line : bin->getList()->getItems())
            shown.push_back(narrow(line));
         std::sort(shown.begin(), shown.end());
         return shown == wanted;
      });
      return shown;
   }

   static std::vector<std::string> harbourLines()
   {
      std::vector<std::string> lines(std::begin(HarbourProject::kLines), std::end(HarbourProject::kLines));
      std::sort(lines.begin(), lines.end());
      return lines;
   }

   // A restart keeps the project's files and nothing held in memory: the project opened again
   // is a copy of its folder, which no item of this process has been kept for.
   static void restartInCopyOfProject(const std::string& name)
   {
      const std::string copy = homeFile(name + "-" + std::to_string(::getpid()));
      std::filesystem::copy(narrow(Zb::CurrentProject::getFolder()), copy, std::filesystem::copy_options::recursive);
      ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(copy)));
      removeAllBins();
   }

   // The requests since `first` that would change something on the server; the renewals of
   // the sign-in's lease change nothing of the project.
   std::vector<std::string> writesSince(std::size_t first) const
   {
      std::vector<std::string> writes;
      const std::vector<HTTPTestRequest> all = sarn_.requests();
      for (std::size_t i = first; i < all.size(); ++i)
         if ((all[i].method == "PUT" || all[i].method == "POST" || all[i].method == "DELETE") &&
             all[i].target.find("/admin/login/") == std::string::npos)
            writes.push_back(all[i].method + " " + all[i].target);
      return writes;
   }
};

// The bin of a server project (every item of the project) is open before the synchronisation
// runs, and reads the project again by itself: the items brought in appear, each by its name,
// its kind and, for what plays, its real length.
TEST_F(ProjectBinTest, ListsEveryItemTheSynchronisationBringsInByNameKindAndLength)
{
   signInToProject();
   const std::unique_ptr<ContentManager> bin(new ContentManager(ContentManager::InitArgs(3, 600, 400)));
   std::vector<std::string> shown;
   const auto lines = [&] {
      shown.clear();
      for (const LightweightString<wchar_t>& line : bin->getList()->getItems())
         shown.push_back(narrow(line));
      std::sort(shown.begin(), shown.end());
      return shown;
   };
   // What it lists before: at most documents that earlier tests of the process left.
   std::vector<std::string> wanted = lines();
   HarbourProject::serve(sarn_, kProject);
   repository_->synchroniseProjectContents(NotifyMsg(), Zb::Ptr<iTaskLog>());

   wanted.insert(wanted.end(), std::begin(HarbourProject::kLines), std::end(HarbourProject::kLines));
   std::sort(wanted.begin(), wanted.end());
   // The bin reads the project again on the toolkit's time events, at most once a second.
   const bool listed = waitFor([&] {
      EventTimeServer::instance().tick();
      return lines() == wanted;
   });
   EXPECT_TRUE(listed) << testing::PrintToString(shown);
}

} // namespace
} // namespace ZbTest

namespace ZbTest {
namespace {

// A server project opened, left and opened again after a restart: the bin holds every item the
// server lists, the document included, by the server's kinds and lengths, and neither opening
// writes anything to the server. The server lists the entries as unchanged since the last
// synchronisation, so only what the project really holds counts as here.
TEST_F(ProjectBinTest, AfterARestartTheBinHoldsEveryItemTheServerListsAndNothingIsWritten)
{
   signInToProject();
   HarbourProject::serve(sarn_, kProject);
   const std::size_t first = sarn_.requests().size();
   repository_->synchroniseProjectContents(NotifyMsg(), Zb::Ptr<iTaskLog>());
   EXPECT_EQ(binLinesOnceShowing(harbourLines()), harbourLines()) << "at the first opening";
   ASSERT_NE(RepositorySyncer::getLastSyncTime(), 0);

   restartInCopyOfProject("restarted-harbour");
   sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":"2000-01-01T00:00:00Z"},)"
                                      R"({"clip_id":4,"last_modified":"2000-01-01T00:00:00Z"},)"
                                      R"({"image_id":6,"last_modified":"2000-01-01T00:00:00Z"},)"
                                      R"({"image_id":7,"last_modified":"2000-01-01T00:00:00Z"},)"
                                      R"({"sequence_id":8,"last_modified":"2000-01-01T00:00:00Z"},)"
                                      R"({"sequence_id":10,"last_modified":"2000-01-01T00:00:00Z"},)"
                                      R"({"file_id":9,"last_modified":"2000-01-01T00:00:00Z"}])");
   repository_->synchroniseProjectContents(NotifyMsg(), Zb::Ptr<iTaskLog>());
   EXPECT_EQ(binLinesOnceShowing(harbourLines()), harbourLines()) << "after the restart";
   EXPECT_EQ(writesSince(first), std::vector<std::string>{}) << "opening and looking write nothing";
}

} // namespace
} // namespace ZbTest
