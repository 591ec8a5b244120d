// What a server project's bin shows of the items its synchronisation brings in.

#include "EntryFixture.h"

#include "fakes/HarbourProject.h"

#include "outside/editorpanels/ContentManager.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/ScrollList.h"

#include <algorithm>
#include <memory>

namespace ZbTest {
namespace {

class ProjectBinTest : public SyncTest
{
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
