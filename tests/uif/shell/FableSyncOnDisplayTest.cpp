// The built program's synchronisation with a server project as a person meets it on the
// display: what the fake server is asked at each step, what it holds after, and what the screen
// says when a reply goes missing or is slow. Only XTEST input, each step awaited on the screen
// or on the fake's request log.

#include "OnDisplaySupport.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

using namespace OnDisplay;

namespace {

const char* const kProject = "GET database/projects/41";
constexpr uint32_t kControl = 0xffe3;

// Requests of the fake's log by method, from one index to another.
struct Tally
{
   std::map<std::string, std::size_t> byMethod;
   std::size_t operator[](const std::string& method) const
   {
      const auto found = byMethod.find(method);
      return found == byMethod.end() ? 0 : found->second;
   }
};

std::string describe(const Tally& tally)
{
   std::string text;
   for (const char* method : {"GET", "PUT", "POST", "DELETE"})
      text += std::string(text.empty() ? "" : " ") + method + " " + std::to_string(tally[method]);
   return text;
}

std::vector<int> binNameWidths(const PrivateXServer::Picture& shot, const Geometry& g);

class FableSyncOnDisplay : public FableOnDisplay
{
protected:
   void SetUp() override
   {
      FableOnDisplay::SetUp();
      if (IsSkipped() || HasFatalFailure())
         return;
      sarn_.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects", "meta_data_writes"}, true, false});
      sarn_.setProjects(R"([{"project_id":41,"project_uuid":"0a000000-0000-4000-8000-000000000041","name":"Quay"}])");
      std::string contents = "[";
      for (int id = 1; id <= 2; ++id) {
         sarn_.addRecord("clips", id,
                         "{\"clip_id\":" + std::to_string(id) + ",\"asset\":{\"asset_id\":" + std::to_string(100 + id) +
                            ",\"uuid\":\"5a2e0000-0000-4000-8000-00000000000" + std::to_string(id) +
                            "\"},\"capture\":{\"capture_id\":" + std::to_string(200 + id) +
                            "},\"metadata\":{\"metadata_id\":" + std::to_string(500 + id) + ",\"clip_name\":\"" +
                            (id == 1 ? "Quay at dawn" : "Gulls") + "\",\"timecode_start\":\"10:00:00:00:25/1\"}}");
         contents += std::string(id > 1 ? "," : "") + "{\"clip_id\":" + std::to_string(id) +
                     ",\"last_modified\":\"2026-01-01T00:00:00Z\"}";
      }
      sarn_.setProjectContents(41, contents + "]");
      sarn_.setProjectTree(41, R"({"children":[]})");
      // A short lease: renewals every three seconds, so that a wait for one stays short.
      GlobalConfig().setValue("", "sarn_lease_secs", "6");
      GlobalConfig().persist();
   }
   void TearDown() override
   {
      FableOnDisplay::TearDown();
      GlobalConfig().removeValue("", "sarn_lease_secs");
      GlobalConfig().persist();
   }

   // Started, the server added, signed in: the lobby with the project's tile (kept as `step`).
   Spot signedInLobby(const std::string& step)
   {
      startAndFindTheWindow(window_, g_);
      if (HasFatalFailure())
         return {};
      addTheServer(g_, sarn_);
      if (HasFatalFailure())
         return {};
      signInOnThePage(g_, step + "-sign-in");
      if (HasFatalFailure())
         return {};
      return serverLobbyWith(g_, 1, step);
   }

   // A double click on the tile: the project view (its Back to lobby), kept as `step`.
   Spot open(const Spot& tile, const std::string& step)
   {
      clickAt(g_, tile.x + 180, tile.y + 120, 2);
      Spot back;
      PrivateXServer::Picture shot;
      EXPECT_TRUE(ZbTest::waitFor([&] { return bool(back = projectTitle(shot = server_->screenshot(), g_)); }, 60s))
         << step << ": the project opens\n"
         << errorLog();
      keep(shot, step);
      return back;
   }

   // Back to lobby; the lobby's "New project..." once it shows.
   Spot backToTheLobby(const Spot& back)
   {
      clickAt(g_, back.x + back.length / 2, back.y + 4);
      PrivateXServer::Picture shot;
      Spot newProject;
      EXPECT_TRUE(ZbTest::waitFor([&] { return bool(newProject = lobbyButtons(shot = server_->screenshot(), g_)); }, 60s))
         << "the lobby again\n"
         << errorLog();
      return newProject;
   }

   // The folder tree asked for: the project's synchronisation went through its listing.
   std::size_t trees() const
   {
      std::size_t n = 0;
      for (const ZbTest::HTTPTestRequest& request : sarn_.requestsTo(kProject))
         n += request.target.find("tree=true") != std::string::npos;
      return n;
   }

   Tally tally(std::size_t first, std::size_t last = ~std::size_t(0)) const
   {
      Tally counted;
      const std::vector<ZbTest::HTTPTestRequest> requests = sarn_.requests();
      for (std::size_t i = first; i < std::min(last, requests.size()); ++i)
         ++counted.byMethod[requests[i].method];
      return counted;
   }
   // Writes to the server's records from the `first` request on.
   std::vector<std::string> writes(std::size_t first) const
   {
      std::vector<std::string> found;
      const std::vector<ZbTest::HTTPTestRequest> requests = sarn_.requests();
      for (std::size_t i = first; i < requests.size(); ++i)
         if (requests[i].method != "GET" && requests[i].target.find("/database/") != std::string::npos)
            found.push_back(requests[i].method + " " + requests[i].target);
      return found;
   }
   // Where a step began in the request log, and what it asked, printed for the record.
   std::size_t mark() const { return sarn_.requests().size(); }
   // The requests from the `first` on besides those for the server's id, which a session that
   // works offline asks in its tries for the server.
   std::size_t askedBesidesTries(std::size_t first) const
   {
      const std::vector<ZbTest::HTTPTestRequest> requests = sarn_.requests();
      std::size_t n = 0;
      for (std::size_t i = first; i < requests.size(); ++i)
         n += requests[i].target.find("/admin/cluster") == std::string::npos;
      return n;
   }
   void report(const std::string& step, std::size_t first) const
   {
      std::cout << "[requests] " << step << ": before " << describe(tally(0, first)) << "; during " << describe(tally(first))
                << std::endl;
      if (std::getenv("ZB_SHOW_REQUESTS"))
         std::cout << logFrom(first);
   }
   // The requests of the log from `first` on, one a line, for a failure's message.
   std::string logFrom(std::size_t first) const
   {
      std::string text;
      const std::vector<ZbTest::HTTPTestRequest> requests = sarn_.requests();
      for (std::size_t i = first; i < requests.size(); ++i)
         text += requests[i].method + " " + requests[i].target + "\n";
      return text;
   }
   // The program's messages so far, from its log.
   static std::size_t messagesSaying(const std::string& words)
   {
      const std::string log = errorLog();
      std::size_t n = 0;
      for (std::size_t at = log.find("Message : "); at != std::string::npos; at = log.find("Message : ", at + 1)) {
         const std::size_t end = log.find('\n', at);
         n += log.substr(at, end - at).find(words) != std::string::npos;
      }
      return n;
   }
   // A message in the middle of the screen (kept as `step`), closed by its OK.
   void closeTheMessage(const std::string& step)
   {
      SettledShots settled(*server_, g_);
      PrivateXServer::Picture shot;
      Spot ok;
      ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty() && (ok = dialogueButton(shot, g_)); }, 60s))
         << step << ": the message\n"
         << errorLog();
      keep(shot, step);
      clickAt(g_, ok.x + ok.length / 2, ok.y + 4);
      ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty() && !dialogueButton(shot, g_); }, 30s))
         << step << ": the message went";
   }

   // The lobby's status line under the tiles ("Signed in as jane. Sign out"): the lowest line
   // of text in the lower half of the window left of its middle; its ink's left end, a row
   // inside it, and the width from its first to its last inked column.
   Spot statusLine(const PrivateXServer::Picture& shot) const
   {
      const auto inked = [&](int x, int y) {
         const uint32_t p = shot.at(g_.x + x, g_.y + y);
         return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 0x90;
      };
      const int row = UifStd::getRowHeight();
      for (int y = g_.height - 2; y > g_.height / 2; --y)
         for (int x = 0; x < g_.width / 2; ++x)
            if (inked(x, y)) {
               int x0 = g_.width, x1 = -1;
               for (int yy = y - row; yy <= y; ++yy)
                  for (int xx = 0; xx < g_.width / 2; ++xx)
                     if (inked(xx, yy)) {
                        x0 = std::min(x0, xx);
                        x1 = std::max(x1, xx);
                     }
               return Spot{x0, y - row / 3, x1 - x0 + 1};
            }
      return Spot{};
   }

   // The signed-in lobby (its "New project..." at the left) with one tile, its picture of any
   // colour, once it shows (kept as `step`); its "New project...".
   Spot lobbyWithOneTile(const std::string& step)
   {
      constexpr int pitch = 392; // the slots side by side under "New project..."
      PrivateXServer::Picture shot;
      Spot newProject;
      // Pixels of a slot unlike the inside of the third, empty one.
      const auto picture = [&](int slot) {
         const uint32_t empty = shot.at(g_.x + newProject.x + 2 * pitch + 180, g_.y + newProject.y + 150);
         return differing(shot, g_, empty, newProject.x + slot * pitch + 30, newProject.y + 60,
                          newProject.x + slot * pitch + 330, newProject.y + 220);
      };
      EXPECT_TRUE(ZbTest::waitFor(
         [&] {
            newProject = lobbyButtons(shot = server_->screenshot(), g_);
            return newProject && newProject.x < g_.width / 4 && picture(0) > 10000 && picture(1) < 100;
         },
         60s))
         << step << "\n"
         << errorLog();
      keep(shot, step);
      return newProject;
   }

   // On the Log page: a double click on the bin's line of the clip named `name` loads it into
   // the viewer (awaited, unless the viewer shows it already), '/' moves ten frames on that
   // many times, then 'm' adds a marker there, a message it may bring confirmed by Return.
   // Kept as `step`; the pixels right of the bin that 'm' changed.
   int addAMarker(const std::string& name, const std::string& step, bool shownAlready = false, int tens = 0)
   {
      SettledShots settled(*server_, g_);
      PrivateXServer::Picture shot;
      EXPECT_TRUE(server_->movePointer(g_.x + g_.width - 10, g_.y + g_.height - 10));
      EXPECT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty(); }, 30s));
      const int right = logBinRight(g_);
      const std::vector<TextRows> lines = textLines(shot, g_, 4, 40, right, g_.height / 2);
      const int wanted = UifStd::calcTextWidth(ZbTest::wide(name));
      int middle = 0;
      for (std::size_t n = 1; n < lines.size() && !middle; ++n) {
         const std::vector<std::pair<int, int>> runs = inkRuns(shot, g_, lines[n], 4, right, UifStd::calcTextWidth(L"   "));
         if (!runs.empty() && std::abs(runs[0].second - runs[0].first - wanted) <= 2)
            middle = (lines[n].y0 + lines[n].y1) / 2;
      }
      EXPECT_TRUE(middle) << "a bin line names " << name;
      if (!middle)
         return 0;
      PrivateXServer::Picture before = shot;
      clickAt(g_, 3 * UifStd::getRowHeight(), middle, 2);
      EXPECT_TRUE(server_->movePointer(g_.x + g_.width - 10, g_.y + g_.height - 10));
      EXPECT_TRUE(ZbTest::waitFor(
         [&] {
            return !(shot = settled.take()).pixels.empty() &&
                   (shownAlready || changedBox(before, shot, g_, viewerLeft(g_)).count > 200);
         },
         30s))
         << "the viewer shows " << name << "\n"
         << errorLog();
      keep(shot, step + "-loaded");
      for (int n = 0; n < tens; ++n)
         EXPECT_TRUE(server_->key(0x2f));
      if (tens > 0) {
         EXPECT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty(); }, 30s));
      }
      before = shot;
      EXPECT_TRUE(server_->key(0x6d));
      // Settled twice over: what 'm' changes has been drawn.
      for (int n = 0; n < 2; ++n)
         EXPECT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty(); }, 30s));
      if (dialogueButton(shot, g_)) {
         keep(shot, step + "-message");
         EXPECT_TRUE(server_->key(0xff0d));
         EXPECT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty() && !dialogueButton(shot, g_); }, 30s));
      }
      keep(shot, step);
      return changedBox(before, shot, g_, right).count;
   }

   // The Log page's bin once it lists the clips of these name widths (any order), kept as
   // `step`; whether it did.
   bool binListsClips(const std::vector<int>& wanted, const std::string& step)
   {
      SettledShots settled(*server_, g_);
      PrivateXServer::Picture shot;
      std::vector<int> widths;
      EXPECT_TRUE(server_->movePointer(g_.x + g_.width - 10, g_.y + g_.height - 10));
      const bool listed = ZbTest::waitFor(
         [&] {
            if ((shot = settled.take()).pixels.empty())
               return false;
            widths = binNameWidths(shot, g_);
            if (widths.size() != wanted.size() + 1)
               return false;
            std::vector<int> seen(widths.begin() + 1, widths.end()), sorted = wanted;
            std::sort(seen.begin(), seen.end());
            std::sort(sorted.begin(), sorted.end());
            for (std::size_t i = 0; i < seen.size(); ++i)
               if (std::abs(seen[i] - sorted[i]) > 3)
                  return false;
            return true;
         },
         60s);
      keep(shot, step);
      EXPECT_TRUE(listed) << step << ": " << ::testing::PrintToString(widths) << "\n" << errorLog();
      return listed;
   }

   ZbTest::SarnServer sarn_;
   uint32_t window_ = 0;
   Geometry g_;
};

// Bright strokes in a tile's name row right of its (short) name, left of its menu button: where
// a tile says why it is not in step with the server.
int tileStatusInk(const PrivateXServer::Picture& shot, const Geometry& g, const Spot& newProject)
{
   int count = 0;
   for (int y = newProject.y + 235; y < newProject.y + 290; ++y)
      for (int x = newProject.x + 120; x < newProject.x + 335; ++x) {
         const uint32_t p = shot.at(g.x + x, g.y + y);
         count += std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 0x90;
      }
   return count;
}

// Lines of bright text in the Log page's bin (its name first, then a line per item).
int binLines(const PrivateXServer::Picture& shot, const Geometry& g)
{
   const int binRight = g.width / 2 - 3 * UifStd::getRowHeight();
   int lines = 0;
   bool previous = false;
   for (int y = 40; y < g.height / 2; ++y) {
      bool ink = false;
      for (int x = 4; x < binRight && !ink; ++x) {
         const uint32_t p = shot.at(g.x + x, g.y + y);
         ink = std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 0x90;
      }
      lines += ink && !previous;
      previous = ink;
   }
   return lines;
}

// The width of each bin line's first word group (an item's name), top first, the bin's own
// name included.
std::vector<int> binNameWidths(const PrivateXServer::Picture& shot, const Geometry& g)
{
   const int binRight = g.width / 2 - 3 * UifStd::getRowHeight();
   const auto bright = [&](int x, int y) {
      const uint32_t p = shot.at(g.x + x, g.y + y);
      return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 0x90;
   };
   std::vector<int> widths;
   std::vector<bool> ink;
   for (int y = 40; y < g.height / 2; ++y) {
      std::vector<bool> row(size_t(binRight), false);
      bool any = false;
      for (int x = 4; x < binRight; ++x)
         any = (row[size_t(x)] = bright(x, y)) || any;
      if (any) {
         if (ink.empty())
            ink.assign(size_t(binRight), false);
         for (std::size_t x = 0; x < row.size(); ++x)
            ink[x] = ink[x] || row[x];
      } else if (!ink.empty()) {
         widths.push_back(firstCluster(ink, UifStd::calcTextWidth(L"   ")));
         ink.clear();
      }
   }
   return widths;
}

// One "no such project" for the project's record while the server's list still names it: the
// project opens and stays in step, nothing is said and nothing written, and its tile in the
// lobby says nothing of a removal.
TEST_F(FableSyncOnDisplay, OneMissingRecordOfAListedProjectLeavesItInStepAndWritesNothing)
{
   const auto forget = useServer(sarn_);
   Spot tile = signedInLobby("sync-404-1-lobby");
   ASSERT_TRUE(tile) << errorLog();
   PrivateXServer::Picture shot;
   SettledShots settled(*server_, g_);
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty(); }, 30s));
   const int statusBefore = tileStatusInk(shot, g_, tile);

   const std::size_t first = mark();
   const auto listings = [&] { return sarn_.requestsTo("GET database/projects").size() - sarn_.requestsTo("GET database/projects/").size(); };
   const std::size_t listed = listings();
   sarn_.failNext(kProject, ZbTest::replyOf(404, R"({"error":"not found"})"));
   const Spot back = open(tile, "sync-404-2-project");
   ASSERT_TRUE(back);
   ASSERT_TRUE(ZbTest::waitFor([&] { return listings() > listed; }, 60s))
      << "the server's own list asked after the 404\n"
      << logFrom(first);
   ASSERT_TRUE(server_->movePointer(g_.x + g_.width - 10, g_.y + g_.height - 10));
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty(); }, 30s));
   keep(shot, "sync-404-3-project-settled");
   std::cout << "[screen] bin lines after the 404: " << binLines(shot, g_) << std::endl;
   EXPECT_FALSE(dialogueButton(shot, g_)) << "no message";
   EXPECT_TRUE(projectTitle(shot, g_)) << "the project stays open";

   tile = backToTheLobby(back);
   ASSERT_TRUE(tile);
   ASSERT_TRUE(server_->movePointer(g_.x + g_.width - 10, g_.y + g_.height - 10));
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty() && lobbyButtons(shot, g_); }, 30s));
   keep(shot, "sync-404-4-lobby-again");
   EXPECT_EQ(statusBefore, 0);
   EXPECT_EQ(tileStatusInk(shot, g_, tile), 0) << "no word on the tile";
   EXPECT_EQ(messagesSaying("no longer has the project"), 0u) << errorLog();
   report("404 on the project's contents, opened and back", first);
   EXPECT_EQ(writes(first), std::vector<std::string>{}) << "opening and looking write nothing";

   // The next opening lists the project through: its bin shows both clips.
   const std::size_t again = mark();
   const std::size_t listedTrees = trees();
   const Spot backAgain = open(tile, "sync-404-5-project-again");
   ASSERT_TRUE(backAgain);
   ASSERT_TRUE(ZbTest::waitFor([&] { return trees() > listedTrees; }, 60s)) << logFrom(again);
   ASSERT_TRUE(server_->movePointer(g_.x + g_.width - 10, g_.y + g_.height - 10));
   const bool binListed = ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty() && binLines(shot, g_) == 3; }, 60s);
   keep(shot, "sync-404-6-bin-listed");
   EXPECT_TRUE(binListed) << "the bin's name and the two clips: " << binLines(shot, g_) << " line(s)\n" << logFrom(again);
   report("opened again", again);
   EXPECT_EQ(writes(first), std::vector<std::string>{}) << "opening and looking write nothing";
   closeAndAwaitExit(window_);
}

// A reply to the project's record that never comes (the connection dropped): the person is told
// the server cannot be reached and the lobby says it works offline; the session's renewals go
// on, and the first the server takes brings it back, which the person is told. Requests then
// reach the server again, and a sign-out and a sign-in work at the first try.
TEST_F(FableSyncOnDisplay, ADroppedReplyIsToldThenTheSessionComesBackOnItsOwnAndSignsOutAndInAtOnce)
{
   const auto forget = useServer(sarn_);
   Spot tile = signedInLobby("sync-drop-1-lobby");
   ASSERT_TRUE(tile) << errorLog();
   int online = 0;
   {
      SettledShots settled(*server_, g_);
      PrivateXServer::Picture shot;
      ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty(); }, 30s));
      const Spot status = statusLine(shot);
      ASSERT_TRUE(status) << "the lobby's status line";
      online = status.length;
      EXPECT_NEAR(online, UifStd::calcTextWidth(L"Signed in as jane. Sign out"), 4) << "its words";
   }
   const std::string renewal = "PUT admin/login/jane";
   // From the drop on, renewals are held until the lobby has been seen offline.
   std::atomic<bool> release{false};
   std::atomic<std::size_t> dropAt{0};
   const auto holdRenewals = [&] {
      sarn_.whileAnswering(renewal, [&] { ZbTest::waitFor([&] { return release.load(); }, 120s); });
   };
   sarn_.whileAnswering(kProject, [&] {
      dropAt = sarn_.requestCount();
      holdRenewals();
   });
   // Twice: a client may send a request once more on a fresh connection when a kept one closes
   // without a word.
   sarn_.failNext(kProject, ZbTest::replyOf(200, "", ZbTest::HTTPTestReply::eDropBeforeReply), 2);
   const std::size_t first = mark();
   const Spot back = open(tile, "sync-drop-2-project");
   ASSERT_TRUE(back);
   ASSERT_TRUE(ZbTest::waitFor([&] { return messagesSaying("Working offline") == 1; }, 60s))
      << "the loss is told\n"
      << errorLog() << logFrom(first);
   ASSERT_NO_FATAL_FAILURE(closeTheMessage("sync-drop-3-unreachable"));
   report("dropped reply on opening", first);
   EXPECT_EQ(writes(first), std::vector<std::string>{});

   // The lobby says it works offline until the server takes a renewal.
   tile = backToTheLobby(back);
   ASSERT_TRUE(tile);
   PrivateXServer::Picture shot;
   // "Working offline. " between the user's name and "Sign out": the line that much longer.
   const int offlineWords = UifStd::calcTextWidth(L"Working offline. ");
   Spot status;
   const bool offline = ZbTest::waitFor(
      [&] { return (status = statusLine(shot = server_->screenshot())) && std::abs(status.length - online - offlineWords) <= 4; }, 30s);
   keep(shot, "sync-drop-4-lobby-offline");
   EXPECT_TRUE(offline) << "the lobby's status line says it works offline: " << status.length << " wide, " << online
                        << " online\n"
                        << errorLog();
   const std::size_t held = mark();
   release = true;
   ASSERT_TRUE(ZbTest::waitFor([&] { return messagesSaying("can be reached again.") == 1; }, 60s))
      << "back on its own\n"
      << errorLog() << logFrom(first);
   ASSERT_NO_FATAL_FAILURE(closeTheMessage("sync-drop-5-reachable-again"));
   const bool onlineAgain =
      ZbTest::waitFor([&] { return (status = statusLine(shot = server_->screenshot())) && std::abs(status.length - online) <= 2; }, 30s);
   keep(shot, "sync-drop-6-lobby-online");
   EXPECT_TRUE(onlineAgain) << "the status line no longer says offline: " << status.length << " wide, " << online << " online";
   std::size_t renewalsAfterDrop = 0;
   const std::vector<ZbTest::HTTPTestRequest> requests = sarn_.requests();
   for (std::size_t i = dropAt; i < requests.size(); ++i)
      renewalsAfterDrop += requests[i].method + " " + requests[i].target == "PUT /api/v2/admin/login/jane";
   EXPECT_GE(renewalsAfterDrop, 1u) << "renewed after the drop\n" << logFrom(first);
   report("offline lobby until a renewal is taken", held);

   // Requests reach the server again: the project opens and is listed through.
   const std::size_t again = mark();
   const std::size_t listedTrees = trees();
   const Spot backAgain = open(tile, "sync-drop-7-project-again");
   ASSERT_TRUE(backAgain);
   ASSERT_TRUE(ZbTest::waitFor([&] { return trees() > listedTrees; }, 60s)) << logFrom(again);
   EXPECT_EQ(messagesSaying("Working offline"), 1u) << "no second loss";
   report("opened again", again);
   EXPECT_EQ(writes(first), std::vector<std::string>{});

   // Signed out by the status line's link, and in again at the first try.
   tile = backToTheLobby(backAgain);
   ASSERT_TRUE(tile);
   const std::size_t out = mark();
   SettledShots settled(*server_, g_);
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty(); }, 30s));
   const Spot line = statusLine(shot);
   ASSERT_TRUE(line) << "the status line under the tiles";
   clickAt(g_, line.x + line.length - 4, line.y);
   ASSERT_NO_FATAL_FAILURE(signInOnThePage(g_, "sync-drop-8-signed-out"));
   tile = serverLobbyWith(g_, 1, "sync-drop-9-signed-in-again");
   EXPECT_TRUE(tile) << errorLog();
   ASSERT_TRUE(server_->movePointer(g_.x + g_.width - 10, g_.y + g_.height - 10));
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty(); }, 30s));
   EXPECT_FALSE(dialogueButton(shot, g_)) << "no message: in at the first try\n" << errorLog();
   EXPECT_EQ(sarn_.requestsTo("PUT admin/logout/jane").size(), 1u) << logFrom(out);
   report("signed out and in again", out);
   EXPECT_EQ(writes(first), std::vector<std::string>{});
   closeAndAwaitExit(window_);
}

// A reply the server holds back (the project's record, held until a renewal of the session
// arrives): the renewal goes out meanwhile, not behind it, and the project then opens as
// usual, with nothing written.
TEST_F(FableSyncOnDisplay, ASlowReplyDoesNotHoldBackTheSessionsRenewal)
{
   const auto forget = useServer(sarn_);
   const Spot tile = signedInLobby("sync-slow-1-lobby");
   ASSERT_TRUE(tile) << errorLog();
   const std::string renewal = "PUT /api/v2/admin/login/jane";
   std::atomic<bool> holding{false};
   std::atomic<bool> renewedMeanwhile{false};
   std::atomic<std::size_t> heldAt{0};
   sarn_.whileAnswering(kProject, [&] {
      heldAt = sarn_.requestCount();
      holding = true;
      renewedMeanwhile = ZbTest::waitFor(
         [&] {
            const std::vector<ZbTest::HTTPTestRequest> requests = sarn_.requests();
            for (std::size_t i = heldAt; i < requests.size(); ++i)
               if (requests[i].method + " " + requests[i].target == renewal)
                  return true;
            return false;
         },
         60s);
   });
   const std::size_t first = mark();
   const std::size_t listedTrees = trees();
   const Spot back = open(tile, "sync-slow-2-project");
   ASSERT_TRUE(back);
   ASSERT_TRUE(ZbTest::waitFor([&] { return holding.load(); }, 60s)) << logFrom(first);
   ASSERT_TRUE(ZbTest::waitFor([&] { return trees() > listedTrees; }, 90s)) << "listed through once answered\n" << logFrom(first);
   EXPECT_TRUE(renewedMeanwhile.load()) << "a renewal reached the server while the reply was held\n" << logFrom(first);
   // In the log: the held request, then a renewal before the synchronisation's next request.
   const std::vector<ZbTest::HTTPTestRequest> requests = sarn_.requests();
   std::size_t renewedAt = 0, nextAt = 0;
   for (std::size_t i = heldAt; i < requests.size(); ++i) {
      if (!renewedAt && requests[i].method + " " + requests[i].target == renewal)
         renewedAt = i;
      if (!nextAt && requests[i].target.find("/database/projects/41") != std::string::npos)
         nextAt = i;
   }
   EXPECT_GT(renewedAt, 0u) << logFrom(first);
   EXPECT_LT(renewedAt, nextAt) << logFrom(first);
   PrivateXServer::Picture shot;
   SettledShots settled(*server_, g_);
   ASSERT_TRUE(server_->movePointer(g_.x + g_.width - 10, g_.y + g_.height - 10));
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty(); }, 30s));
   keep(shot, "sync-slow-3-project-listed");
   EXPECT_TRUE(projectTitle(shot, g_)) << "the project stays open";
   EXPECT_FALSE(dialogueButton(shot, g_)) << "no message";
   EXPECT_EQ(messagesSaying("Working offline"), 0u) << errorLog();
   report("held reply on opening", first);
   EXPECT_EQ(writes(first), std::vector<std::string>{}) << "opening and looking write nothing";
   closeAndAwaitExit(window_);
}

// The server holds a renewal of the session's lease and answers it only much later: the person
// closes the window meanwhile, and the program ends while the renewal is still held.
TEST_F(FableSyncOnDisplay, AQuitWhileTheServerHoldsARenewalEndsWithoutWaitingForIt)
{
   const auto forget = useServer(sarn_);
   const Spot tile = signedInLobby("sync-held-1-lobby");
   ASSERT_TRUE(tile) << errorLog();
   std::atomic<bool> holding{false};
   std::atomic<bool> release{false};
   struct Release
   {
      std::atomic<bool>& release;
      ~Release() { release = true; }
   } released{release};
   // The session's own renewals, every three seconds: the next one is held for two minutes.
   sarn_.whileAnswering("PUT admin/login/jane", [&] {
      holding = true;
      ZbTest::waitFor([&] { return release.load(); }, 120s);
   });
   ASSERT_TRUE(ZbTest::waitFor([&] { return holding.load(); }, 60s)) << "a renewal reaches the server\n" << logFrom(0);
   const std::size_t first = mark();
   EXPECT_TRUE(server_->closeWindow(window_));
   const int status = waitForExit();
   const bool stillHeld = !release.load();
   release = true;
   EXPECT_EQ(status, 0) << "the program ended\n" << errorLog();
   EXPECT_TRUE(stillHeld) << "before the renewal was answered";
   report("quit with a renewal held", first);
   std::cout << "[requests] sign-outs sent: " << sarn_.requestsTo("PUT admin/logout/jane").size() << std::endl;
   EXPECT_EQ(writes(0), std::vector<std::string>{}) << "looking writes nothing";
}

// Signed in, the project opened and left; signed out; the server out of reach at the next
// sign-in, the person works offline and opens the project's copy here: its clips are there and
// nothing is asked or written; a marker the person adds there to a clip stays here, though the
// program is quit by Ctrl+Q right after. Meanwhile another user renamed the first clip while the
// server's clock ran an hour ahead (then put right), and set the take of the clip the person
// marked. Started again and signed in with the server back: the next opening fetches both
// records, the bin lists both clips, the marker is the one thing written, with its time on the
// clip's timecode, and no field of either clip is written. The other user changes the marked
// clip's scene again, dated before the first clip's date ahead: the next opening fetches it and
// writes nothing, and a second marker is again the one thing written.
TEST_F(FableSyncOnDisplay, AProjectOpenedOfflineKeepsItsClipsAndTheNextOpeningFetchesTheServersChange)
{
   const auto forget = useServer(sarn_);
   Spot tile = signedInLobby("sync-offline-1-lobby");
   ASSERT_TRUE(tile) << errorLog();
   const std::vector<int> names{UifStd::calcTextWidth(L"Quay at dawn"), UifStd::calcTextWidth(L"Gulls")};
   SettledShots settled(*server_, g_);
   PrivateXServer::Picture shot;
   const auto signOut = [&] {
      ASSERT_TRUE(server_->movePointer(g_.x + g_.width - 10, g_.y + g_.height - 10));
      ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty() && lobbyButtons(shot, g_); }, 30s));
      const Spot line = statusLine(shot);
      ASSERT_TRUE(line) << "the status line under the tiles";
      clickAt(g_, line.x + line.length - 4, line.y);
   };

   // Signed in: the opening takes the server's clips, and writes nothing.
   std::size_t first = mark();
   std::size_t listedTrees = trees();
   Spot back = open(tile, "sync-offline-2-project");
   ASSERT_TRUE(back);
   ASSERT_TRUE(ZbTest::waitFor([&] { return trees() > listedTrees; }, 60s)) << logFrom(first);
   binListsClips(names, "sync-offline-3-bin");
   report("signed in, opened", first);
   EXPECT_EQ(writes(first), std::vector<std::string>{});
   ASSERT_TRUE(backToTheLobby(back));

   // Signed out; at the next sign-in the server answers no version: offered to work offline.
   // It stays out of reach for the tries the session makes on its own until the restart.
   first = mark();
   ASSERT_NO_FATAL_FAILURE(signOut());
   EXPECT_TRUE(ZbTest::waitFor([&] { return sarn_.requestsTo("PUT admin/logout/jane").size() == 1; }, 30s)) << logFrom(first);
   for (const char* call : {"GET database/version", "GET admin/cluster"})
      sarn_.failAlways(call, ZbTest::replyOf(503, R"({"error":"maintenance"})"));
   ASSERT_NO_FATAL_FAILURE(signInOnThePage(g_, "sync-offline-4-signed-out"));
   ASSERT_NO_FATAL_FAILURE(closeTheMessage("sync-offline-5-work-offline"));
   tile = serverLobbyWith(g_, 1, "sync-offline-6-offline-lobby");
   ASSERT_TRUE(tile) << errorLog();
   report("signed out, offered to work offline", first);

   // The copy here opens with its clips; nothing of the project is asked, nothing written.
   first = mark();
   back = open(tile, "sync-offline-7-project-offline");
   ASSERT_TRUE(back);
   binListsClips(names, "sync-offline-8-bin-offline");
   EXPECT_EQ(askedBesidesTries(first), 0u) << "offline: nothing asked\n" << logFrom(first);
   report("opened offline", first);
   EXPECT_EQ(writes(first), std::vector<std::string>{});

   // Offline, the person adds a marker to the second clip in the viewer: nothing reaches the
   // server, and nothing is said.
   first = mark();
   const std::size_t saidBefore = messagesSaying("");
   const int markerInk = addAMarker("Gulls", "sync-offline-8b-marker-added");
   std::cout << "[screen] pixels right of the bin that 'm' changed: " << markerInk << std::endl;
   report("a marker added offline", first);
   EXPECT_EQ(askedBesidesTries(first), 0u) << "offline: nothing sent\n" << logFrom(first);
   EXPECT_EQ(messagesSaying(""), saidBefore) << errorLog();
   // Ctrl+Q at once, as a person ends the program.
   ASSERT_TRUE(server_->key('q', {kControl}));
   ASSERT_EQ(waitForExit(), 0) << errorLog();

   // Another user renames the first clip on the server while its clock runs an hour ahead, then
   // sets the take of the clip the person marked, the clock put right.
   sarn_.addRecord("clips", 1,
                   R"({"clip_id":1,"asset":{"asset_id":101,"uuid":"5a2e0000-0000-4000-8000-000000000001"},)"
                   R"("capture":{"capture_id":201},"metadata":{"metadata_id":501,"clip_name":"Quay at first light, wide","timecode_start":"10:00:00:00:25/1"}})");
   sarn_.setClockOffset(3600);
   const std::string ahead = sarn_.date(5);
   sarn_.setClockOffset(0);
   const auto gulls = [&](const std::string& more) {
      sarn_.addRecord("clips", 2,
                      R"({"clip_id":2,"asset":{"asset_id":102,"uuid":"5a2e0000-0000-4000-8000-000000000002"},)"
                      R"("capture":{"capture_id":202},"metadata":{"metadata_id":502,"clip_name":"Gulls","timecode_start":"10:00:00:00:25/1")" +
                         more + "}}");
   };
   const auto listing = [&](const std::string& second) {
      sarn_.setProjectContents(41, R"([{"clip_id":1,"last_modified":")" + ahead + R"("},{"clip_id":2,"last_modified":")" + second +
                                      R"("}])");
   };
   gulls(R"(,"take":"T-OTHER2")");
   listing(sarn_.date(5));
   // The records of a clip fetched from the `first` request on.
   const auto fetchedClips = [&](std::size_t first) {
      std::set<std::string> ids;
      const std::vector<ZbTest::HTTPTestRequest> requests = sarn_.requests();
      for (std::size_t i = first; i < requests.size(); ++i) {
         const std::string& target = requests[i].target;
         const std::size_t at = target.find("ids=");
         if (requests[i].method != "GET" || target.find("/database/clips") == std::string::npos || at == std::string::npos)
            continue;
         std::string list = target.substr(at + 4, target.find('&', at) - at - 4);
         for (std::size_t comma; (comma = list.find("%2C")) != std::string::npos;)
            list.replace(comma, 3, ",");
         std::istringstream items(list);
         for (std::string id; std::getline(items, id, ',');)
            ids.insert(id);
      }
      return ids;
   };

   // Started again and signed in with the server back: the next opening takes the new name.
   for (const char* call : {"GET database/version", "GET admin/cluster"})
      sarn_.stopFailing(call);
   first = mark();
   ASSERT_NO_FATAL_FAILURE(startAndFindTheWindow(window_, g_));
   ASSERT_NO_FATAL_FAILURE(signInOnThePage(g_, "sync-offline-9-sign-in-again"));
   tile = lobbyWithOneTile("sync-offline-10-lobby-online");
   ASSERT_TRUE(tile) << errorLog();
   listedTrees = trees();
   back = open(tile, "sync-offline-11-project-again");
   ASSERT_TRUE(back);
   ASSERT_TRUE(ZbTest::waitFor([&] { return trees() > listedTrees; }, 60s)) << logFrom(first);
   EXPECT_EQ(fetchedClips(first), (std::set<std::string>{"1", "2"})) << "both changed records are fetched\n" << logFrom(first);
   const std::vector<int> renamed{UifStd::calcTextWidth(L"Quay at first light, wide"), names[1]};
   binListsClips(renamed, "sync-offline-12-bin-again");
   // The marker made offline reaches the server once, with the second clip's records.
   const auto markerWrites = [&] {
      std::vector<std::string> found;
      for (const std::string& write : writes(0))
         if (write.find("log_entries") != std::string::npos)
            found.push_back(write);
      return found;
   };
   const std::vector<std::string> markerMade{"POST /api/v2/database/log_entries"};
   EXPECT_TRUE(ZbTest::waitFor([&] { return markerWrites() == markerMade; }, 30s)) << logFrom(first) << errorLog();
   report("signed in again, opened", first);
   std::cout << "[requests] written since the start: " << ::testing::PrintToString(writes(0)) << std::endl;
   EXPECT_EQ(markerWrites(), markerMade) << logFrom(0);
   for (const ZbTest::HTTPTestRequest& posted : sarn_.requestsTo("POST database/log_entries"))
      EXPECT_EQ(nlohmann::json::parse(posted.body, nullptr, false).value("in_time", std::string()), "10:00:00:00:25/1")
         << "the marker's time on the clip's timecode: " << posted.body;
   EXPECT_EQ(writes(0), markerMade) << "no field of either clip is written";
   std::cout << "[server] markers of clip 2: " << ::testing::PrintToString(sarn_.markers(false, 202)) << std::endl;
   EXPECT_EQ(sarn_.markers(false, 202).size(), 1u) << "the server keeps the marker of the second clip's capture";
   EXPECT_EQ(sarn_.markers(false, 201).size(), 0u);

   // The other user sets the marked clip's scene, dated before the first clip's date ahead:
   // opened once more, that record is fetched, and nothing is written.
   ASSERT_TRUE(tile = backToTheLobby(back));
   gulls(R"(,"take":"T-OTHER2","scene":"SC-AFTER-FIX")");
   listing(sarn_.date(10));
   first = mark();
   listedTrees = trees();
   back = open(tile, "sync-offline-13-project-once-more");
   ASSERT_TRUE(back);
   ASSERT_TRUE(ZbTest::waitFor([&] { return trees() > listedTrees; }, 60s)) << logFrom(first);
   binListsClips(renamed, "sync-offline-14-bin-once-more");
   EXPECT_TRUE(ZbTest::waitFor([&] { return fetchedClips(first).count("2") == 1; }, 30s))
      << "the record changed after the one dated ahead is fetched\n"
      << logFrom(first);
   report("opened once more", first);
   EXPECT_EQ(fetchedClips(first), std::set<std::string>{"2"}) << logFrom(first);
   EXPECT_EQ(writes(first), std::vector<std::string>{}) << logFrom(first);

   // A second marker on that clip, signed in: the marker is written, no field of the clip.
   first = mark();
   addAMarker("Gulls", "sync-offline-15-second-marker", true, 1);
   EXPECT_TRUE(ZbTest::waitFor([&] { return writes(first) == markerMade; }, 30s)) << logFrom(first) << errorLog();
   report("a second marker", first);
   const std::vector<ZbTest::HTTPTestRequest> posted = sarn_.requestsTo("POST database/log_entries");
   ASSERT_EQ(posted.size(), 2u);
   EXPECT_EQ(nlohmann::json::parse(posted[1].body, nullptr, false).value("in_time", std::string()), "10:00:00:10:25/1")
      << "ten frames on: " << posted[1].body;
   EXPECT_EQ(sarn_.markers(false, 202).size(), 2u);
   closeAndAwaitExit(window_);
   EXPECT_EQ(writes(first), markerMade) << "nothing more at the quit\n" << logFrom(first);
}

// Out of reach at sign-in, the person works offline, opens the project's copy and adds a marker
// there. The server answers again a while later: without signing in again the person is told
// it can be reached, the marker reaches the server, and back in the lobby the status line no
// longer says the session works offline.
TEST_F(FableSyncOnDisplay, ASessionBegunOfflineComesBackOnItsOwnAndSendsTheMarkerMadeMeanwhile)
{
   const auto forget = useServer(sarn_);
   Spot tile = signedInLobby("sync-return-1-lobby");
   ASSERT_TRUE(tile) << errorLog();
   SettledShots settled(*server_, g_);
   PrivateXServer::Picture shot;
   ASSERT_TRUE(server_->movePointer(g_.x + g_.width - 10, g_.y + g_.height - 10));
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty(); }, 30s));
   const Spot signedIn = statusLine(shot);
   ASSERT_TRUE(signedIn) << "the lobby's status line";
   const std::vector<int> names{UifStd::calcTextWidth(L"Quay at dawn"), UifStd::calcTextWidth(L"Gulls")};

   // Opened once signed in, so that the project's copy is here; then signed out.
   std::size_t listedTrees = trees();
   Spot back = open(tile, "sync-return-2-project");
   ASSERT_TRUE(back);
   ASSERT_TRUE(ZbTest::waitFor([&] { return trees() > listedTrees; }, 60s)) << logFrom(0);
   ASSERT_TRUE(binListsClips(names, "sync-return-3-bin"));
   ASSERT_TRUE(tile = backToTheLobby(back));
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty(); }, 30s));
   const Spot line = statusLine(shot);
   ASSERT_TRUE(line);
   clickAt(g_, line.x + line.length - 4, line.y);

   // Out of reach at the sign-in and for the tries after it: "Work offline?" answered OK.
   for (const char* call : {"GET database/version", "GET admin/cluster"})
      sarn_.failAlways(call, ZbTest::replyOf(503, R"({"error":"maintenance"})"));
   ASSERT_NO_FATAL_FAILURE(signInOnThePage(g_, "sync-return-4-signed-out"));
   ASSERT_NO_FATAL_FAILURE(closeTheMessage("sync-return-5-work-offline"));
   tile = serverLobbyWith(g_, 1, "sync-return-6-offline-lobby");
   ASSERT_TRUE(tile) << errorLog();
   back = open(tile, "sync-return-7-project-offline");
   ASSERT_TRUE(back);
   ASSERT_TRUE(binListsClips(names, "sync-return-8-bin-offline"));
   std::size_t first = mark();
   addAMarker("Gulls", "sync-return-9-marker-added");
   EXPECT_EQ(askedBesidesTries(first), 0u) << "offline: nothing sent\n" << logFrom(first);
   EXPECT_EQ(messagesSaying("can be reached again."), 0u);

   // The server answers again.
   first = mark();
   for (const char* call : {"GET database/version", "GET admin/cluster"})
      sarn_.stopFailing(call);
   const std::vector<std::string> markerMade{"POST /api/v2/database/log_entries"};
   const auto markerWrites = [&] {
      std::vector<std::string> found;
      for (const std::string& write : writes(first))
         if (write.find("log_entries") != std::string::npos)
            found.push_back(write);
      return found;
   };
   EXPECT_TRUE(ZbTest::waitFor([&] { return messagesSaying("can be reached again.") == 1 && markerWrites() == markerMade; }, 60s))
      << "told and sent without signing in again\n"
      << logFrom(first) << errorLog();
   report("the server answers again", first);
   EXPECT_EQ(sarn_.requestsTo("PUT admin/logout/jane").size(), 1u) << "no sign-out meanwhile";
   EXPECT_EQ(sarn_.markers(false, 202).size(), 1u) << "the server keeps the marker of the second clip's capture";
   ASSERT_NO_FATAL_FAILURE(closeTheMessage("sync-return-10-reachable-again"));

   // The lobby's status line no longer says it works offline.
   ASSERT_TRUE(tile = backToTheLobby(back));
   Spot status;
   const bool online = ZbTest::waitFor(
      [&] {
         return !(shot = settled.take()).pixels.empty() && (status = statusLine(shot)) &&
                std::abs(status.length - signedIn.length) <= 2;
      },
      30s);
   keep(shot, "sync-return-11-lobby-online");
   EXPECT_TRUE(online) << "the status line: " << status.length << " wide, " << signedIn.length << " signed in";
   closeAndAwaitExit(window_);
}

} // namespace
