// The built program on a private X server, quit and started again with the same home: a
// person finds each project as it was left.

#include "OnDisplaySupport.h"

#include "fakes/HarbourProject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace OnDisplay;

namespace {

constexpr uint32_t kControl = 0xffe3;

class FableRestartOnDisplay : public FableOnDisplay
{
protected:
   // Ctrl+Q, as a person ends the program, and its end awaited.
   void quitByKeys()
   {
      ASSERT_TRUE(server_->key('q', {kControl}));
      EXPECT_EQ(waitForExit(), 0) << errorLog();
   }
};

// The local projects a test left in the shared home: none from here on, so that the lobby's
// first tile is the next test's own project.
void forgetLocalProjects()
{
   std::error_code ignored;
   for (const auto& entry : std::filesystem::directory_iterator(ZbTest::homeFile("SARN Fable/Projects"), ignored))
      std::filesystem::remove_all(entry.path(), ignored);
}

// The requests of the log from `first` to `last`, counted by method ("GET 12 PUT 1").
std::string countedByMethod(const std::vector<ZbTest::HTTPTestRequest>& log, std::size_t first, std::size_t last)
{
   std::map<std::string, int> counts;
   for (std::size_t i = first; i < last && i < log.size(); ++i)
      ++counts[log[i].method];
   std::string text;
   for (const auto& [method, count] : counts)
      text += (text.empty() ? "" : " ") + method + " " + std::to_string(count);
   return text;
}

// What the log from `first` on writes to the server: every request but a GET and the session's
// own (its lease renewals and its sign-out at the end).
std::vector<std::string> writesFrom(const std::vector<ZbTest::HTTPTestRequest>& log, std::size_t first)
{
   std::vector<std::string> writes;
   for (std::size_t i = first; i < log.size(); ++i)
      if (log[i].method != "GET" && log[i].target.find("/admin/login/") == std::string::npos &&
          log[i].target.find("/admin/logout/") == std::string::npos)
         writes.push_back(log[i].method + " " + log[i].target + " " + log[i].body);
   return writes;
}

} // namespace

// A person makes a local project, finds its first sequence in the Edit page's bin, quits by
// Ctrl+Q and starts the program again with the same home: opened from its tile, the bin's line
// still reads the sequence by the same name, of the kind Sequence; on the Log page, reached
// from the Edit page, the first double click on it loads it into the viewer.
TEST_F(FableRestartOnDisplay, ALocalProjectsSequenceIsASequenceByTheSameNameAfterARestart)
{
   showLocalProjects();
   prefs().setPreference("UI : Show hints", false);
   const ZbTest::OnExit hintsBack([] { prefs().removePreference("UI : Show hints"); });
   forgetServerSpaces();
   forgetLocalProjects();
   const ZbTest::OnExit projectsGone(forgetLocalProjects);
   const std::vector<std::string> sequence{"Sequence    Sequence    00:00:00:00"};
   uint32_t window = 0;
   Geometry g;
   Spot newProject;
   PrivateXServer::Picture shot;

   // First start: the project made from the lobby opens on its Edit page, its bin listing the
   // empty sequence the page made.
   ASSERT_NO_FATAL_FAILURE(startAtTheLobby(window, g, newProject));
   ASSERT_NO_FATAL_FAILURE(makeProject(g, newProject, "Restart film"));
   Spot back = projectShown(g, shot);
   ASSERT_TRUE(back) << "the project view\n" << errorLog();
   SettledShots settled(*server_, g);
   ASSERT_NO_FATAL_FAILURE(showPage(g, back, Page::Edit, settled, shot));
   std::vector<BinLine> lines = binShowing(g, editBinRight(g), sequence, settled, shot, "restart-local-1-edit");
   ASSERT_EQ(sortedTexts(lines), sequence) << "the Edit page's bin lists the sequence\n" << errorLog();
   // Its name as drawn, to be drawn alike after the restart.
   const PrivateXServer::Picture named = shot;
   const int row = UifStd::getRowHeight(), nameWidth = UifStd::calcTextWidth(L"Sequence");
   const int nameTop = lines[0].middle - row / 2;
   ASSERT_NO_FATAL_FAILURE(quitByKeys());

   // Second start, the same home: the lobby's tile of the project; a double click opens it.
   ASSERT_NO_FATAL_FAILURE(startAtTheLobby(window, g, newProject));
   ASSERT_TRUE(ZbTest::waitFor([&] { return inkedSlot(shot = server_->screenshot(), g, newProject, 0) > 50; }, 60s))
      << "the project's tile\n"
      << errorLog();
   keep(shot, "restart-local-2-lobby");
   clickAt(g, newProject.x + 180, newProject.y + 120, 2);
   ASSERT_TRUE(back = projectShown(g, shot, "restart-local-3-opened")) << "the project opens again\n" << errorLog();

   // The Edit page's bin: the same line, its name drawn as before.
   ASSERT_NO_FATAL_FAILURE(showPage(g, back, Page::Edit, settled, shot));
   lines = binShowing(g, editBinRight(g), sequence, settled, shot, "restart-local-4-edit");
   ASSERT_EQ(sortedTexts(lines), sequence) << "still a sequence after the restart\n" << errorLog();
   EXPECT_EQ(lines[0].middle, nameTop + row / 2);
   EXPECT_EQ(changed(named, shot, g, 4, nameTop, 4 + 2 * row + nameWidth, nameTop + row), 0) << "by the same name";

   // The Log page, from the Edit page: the first double click on the line loads the sequence
   // (the page made it without a name: the bin names it by its kind, its card by none).
   ASSERT_NO_FATAL_FAILURE(showPage(g, back, Page::Log, settled, shot));
   lines = binShowing(g, logBinRight(g), sequence, settled, shot, "restart-local-5-log");
   ASSERT_EQ(sortedTexts(lines), sequence) << "the Log page's bin\n" << errorLog();
   EXPECT_TRUE(firstDoubleClickLoads(g, lines, sequence[0], {"Type: Sequence"}, settled, shot,
                                     "restart-local-6-loaded"))
      << "the first double click loads the sequence into the viewer\n"
      << errorLog();
   ASSERT_NO_FATAL_FAILURE(quitByKeys());
}

// Signed in to the studio's server, a person opens its project: the Log page's bin lists every
// item the server lists, each by the server's name, kind and length, and the first double click
// on one loads it; the Edit page's bin lists them too. Quit by the close button and started
// again, signed in and the project opened: both bins list the same items, the first double click
// on the Log page (reached from the Edit page) loads one, and from the second start to the end
// the server hears no write.
TEST_F(FableRestartOnDisplay, AServerProjectsItemsAreAllThereAfterARestartAndNothingIsWritten)
{
   ZbTest::SarnServer sarn;
   serveHarbourDocumentary(sarn);
   const auto forget = useServer(sarn);
   const std::vector<std::string> items(std::begin(ZbTest::HarbourProject::kLines), std::end(ZbTest::HarbourProject::kLines));
   std::vector<std::string> all = items;
   std::sort(all.begin(), all.end());
   uint32_t window = 0;
   Geometry g;
   PrivateXServer::Picture shot;
   // Opens the project from the signed-in lobby's tile and waits for its view and for its
   // synchronisation to have listed its folders.
   Spot back;
   const auto trees = [&] {
      std::size_t n = 0;
      for (const ZbTest::HTTPTestRequest& request : sarn.requestsTo("GET database/projects/41"))
         n += request.target.find("tree=true") != std::string::npos;
      return n;
   };
   const auto open = [&](const std::string& step) {
      const Spot tile = serverLobbyWith(g, 1, step + "-lobby");
      ASSERT_TRUE(tile);
      const std::size_t before = trees();
      clickAt(g, tile.x + 180, tile.y + 120, 2);
      ASSERT_TRUE(back = projectShown(g, shot, step + "-opened")) << step << ": the project opens\n" << errorLog();
      ASSERT_TRUE(ZbTest::waitFor([&] { return trees() > before; }, 60s))
         << step << ": its synchronisation lists its contents and folders\n"
         << errorLog();
   };

   // First start: the server added, signed in, the project opened on its Log page.
   const std::size_t firstStart = sarn.requests().size();
   ASSERT_NO_FATAL_FAILURE(startAndFindTheWindow(window, g));
   ASSERT_NO_FATAL_FAILURE(addTheServer(g, sarn));
   ASSERT_NO_FATAL_FAILURE(signInOnThePage(g, "restart-server-1-sign-in"));
   ASSERT_NO_FATAL_FAILURE(open("restart-server-2"));
   SettledShots settled(*server_, g);
   std::vector<BinLine> lines = binShowing(g, logBinRight(g), items, settled, shot, "restart-server-3-log");
   ASSERT_EQ(sortedTexts(lines), all) << "the Log page's bin lists each item once\n" << errorLog();
   EXPECT_TRUE(firstDoubleClickLoads(g, lines, items[0], {"Name: Harbour interview", "Type: Clip"}, settled, shot,
                                     "restart-server-4-loaded"))
      << "the first double click after opening loads the interview\n"
      << errorLog();
   ASSERT_NO_FATAL_FAILURE(showPage(g, back, Page::Edit, settled, shot));
   lines = binShowing(g, editBinRight(g), items, settled, shot, "restart-server-5-edit");
   EXPECT_EQ(sortedTexts(lines), all) << "the Edit page's bin lists them too\n" << errorLog();
   const std::size_t firstQuit = sarn.requests().size();
   ASSERT_NO_FATAL_FAILURE(closeAndAwaitExit(window));

   // Second start: signed in again, the project opened from its tile.
   const std::size_t secondStart = sarn.requests().size();
   ASSERT_NO_FATAL_FAILURE(startAndFindTheWindow(window, g));
   ASSERT_NO_FATAL_FAILURE(signInOnThePage(g, "restart-server-6-sign-in"));
   ASSERT_NO_FATAL_FAILURE(open("restart-server-7"));
   ASSERT_NO_FATAL_FAILURE(showPage(g, back, Page::Edit, settled, shot));
   lines = binShowing(g, editBinRight(g), items, settled, shot, "restart-server-8-edit");
   EXPECT_EQ(sortedTexts(lines), all) << "after the restart, the Edit page's bin lists every item\n" << errorLog();
   ASSERT_NO_FATAL_FAILURE(showPage(g, back, Page::Log, settled, shot));
   lines = binShowing(g, logBinRight(g), items, settled, shot, "restart-server-9-log");
   ASSERT_EQ(sortedTexts(lines), all) << "and the Log page's bin\n" << errorLog();
   EXPECT_TRUE(firstDoubleClickLoads(g, lines, items[1], {"Name: Interview pull quote", "Type: Subclip"}, settled, shot,
                                     "restart-server-10-loaded"))
      << "the first double click after the Edit page loads the subclip\n"
      << errorLog();

   const std::size_t secondQuit = sarn.requests().size();
   ASSERT_NO_FATAL_FAILURE(closeAndAwaitExit(window));

   const std::vector<ZbTest::HTTPTestRequest> log = sarn.requests();
   RecordProperty("first-session", countedByMethod(log, firstStart, firstQuit));
   RecordProperty("first-quit", countedByMethod(log, firstQuit, secondStart));
   RecordProperty("second-session", countedByMethod(log, secondStart, secondQuit));
   RecordProperty("second-quit", countedByMethod(log, secondQuit, log.size()));
   EXPECT_EQ(writesFrom(log, secondStart), std::vector<std::string>{}) << "nothing written from the second start on";
}
