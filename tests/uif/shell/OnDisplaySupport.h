#pragma once

// The built program on a private X server, driven as a person drives it (XTEST mouse and
// keys) and read from screenshots: the fixture that starts it, and the readings of what the
// screen shows (widget faces, forms, tiles, lines of text).

#include "fakes/PrivateXServer.h"
#include "fakes/HarbourProject.h"
#include "fakes/RabbitBroker.h"
#include "fakes/SarnServer.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"

#include "support/Files.h"
#include "support/OnExit.h"
#include "support/Text.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace OnDisplay {

using namespace std::chrono_literals;

inline std::string errorLog()
{
   return ZbTest::readFile(ZbTest::narrow(getErrorLogPathname()));
}

struct Geometry
{
   int x = 0, y = 0, width = 0, height = 0;
};

// A colour of the one palette as the screen shows it.
inline uint32_t shown(const NormalisedRGB& c)
{
   auto channel = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
   return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

struct Spot
{
   int x = -1, y = -1, length = 0;
   explicit operator bool() const { return x >= 0; }
};

// Within a step of rounding per channel.
inline bool near(uint32_t shown, uint32_t drawn)
{
   for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((shown >> shift) & 0xFF) - int((drawn >> shift) & 0xFF)) > 2)
         return false;
   return true;
}

// The first horizontal run, top-down then left to right, of `least` to 400 pixels near one of
// the colours (a widget's face, not a band across the screen), inside the window's
// rectangle (window coordinates, top-down).
inline Spot findRun(const PrivateXServer::Picture& shot, const Geometry& g, const std::vector<uint32_t>& colours, int least,
             int x0, int y0, int x1, int y1)
{
   constexpr int most = 400;
   for (int y = std::max(0, y0); y < std::min(y1, g.height); ++y) {
      int start = -1;
      for (int x = std::max(0, x0); x <= std::min(x1, g.width); ++x) {
         bool match = false;
         if (x < std::min(x1, g.width) && g.x + x < shot.width && g.y + y < shot.height)
            for (uint32_t c : colours)
               match = match || near(shot.at(g.x + x, g.y + y), c);
         if (match && start < 0)
            start = x;
         if (!match && start >= 0) {
            if (x - start >= least && x - start <= most)
               return Spot{start, y, x - start};
            start = -1;
         }
      }
   }
   return Spot{};
}

// Pixels of a rectangle of the window that differ from `colour`.
inline int differing(const PrivateXServer::Picture& shot, const Geometry& g, uint32_t colour, int x0, int y0, int x1, int y1)
{
   int count = 0;
   for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
         if (g.x + x < shot.width && g.y + y < shot.height && !near(shot.at(g.x + x, g.y + y), colour))
            ++count;
   return count;
}

// Pixels of a rectangle of the window near `colour`.
inline int matching(const PrivateXServer::Picture& shot, const Geometry& g, uint32_t colour, int x0, int y0, int x1, int y1)
{
   return (x1 - x0) * (y1 - y0) - differing(shot, g, colour, x0, y0, x1, y1);
}

// Pixels of a rectangle of the window that differ between two screenshots.
inline int changed(const PrivateXServer::Picture& before, const PrivateXServer::Picture& now, const Geometry& g, int x0, int y0,
            int x1, int y1)
{
   int count = 0;
   for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
         if (!near(before.at(g.x + x, g.y + y), now.at(g.x + x, g.y + y)))
            ++count;
   return count;
}

// With ZB_KEEP_SHOTS set to a folder, each step's screenshot is written there as a PPM
// file, to see what a failing step saw.
inline void keep(const PrivateXServer::Picture& shot, const std::string& step)
{
   const char* folder = std::getenv("ZB_KEEP_SHOTS");
   if (!folder || shot.pixels.empty())
      return;
   std::ofstream out(std::string(folder) + "/" + step + ".ppm", std::ios::binary);
   out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
   for (uint32_t p : shot.pixels) {
      const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
      out.write(rgb, 3);
   }
}

// Buttons the pointer is not over (under it their face is the current tab's colour).
inline std::vector<uint32_t> buttonFaces()
{
   return {shown(UifStd::getColourScheme().buttonFace(0))};
}

// The lobby's row of buttons: the run of "New project...", the first; none while not shown.
inline Spot lobbyButtons(const PrivateXServer::Picture& shot, const Geometry& g)
{
   return findRun(shot, g, buttonFaces(), 100, 0, 60, g.width / 2, g.height / 2);
}

// A dialogue's first button, in the middle of the screen; none while no dialogue shows.
inline Spot dialogueButton(const PrivateXServer::Picture& shot, const Geometry& g)
{
   return findRun(shot, g, buttonFaces(), 40, g.width / 4, g.height / 3, 3 * g.width / 4, 2 * g.height / 3);
}

// A project's view: the run of "Back to lobby" at the top left, the lobby's buttons gone;
// none otherwise.
inline Spot projectTitle(const PrivateXServer::Picture& shot, const Geometry& g)
{
   const Spot back = findRun(shot, g, buttonFaces(), 40, 0, 0, g.width / 3, 40);
   return back && !lobbyButtons(shot, g) ? back : Spot();
}

// The lobby's "New project..." once the lobby shows (bounded); none otherwise. The last
// screenshot is left in `shot`.
inline Spot awaitLobby(PrivateXServer& server, const Geometry& g, PrivateXServer::Picture& shot)
{
   Spot newProject;
   ZbTest::waitFor(
      [&] {
         shot = server.screenshot();
         return bool(newProject = lobbyButtons(shot, g));
      },
      60s);
   return newProject;
}

// The server spaces a program of this test left in the shared home, and their projects:
// none from here on, so that the next program starts as on a first start. Every fake server
// has one id, so projects an earlier test left in its folder would be listed beside a later
// test's.
inline void forgetServerSpaces()
{
   std::error_code ignored;
   std::filesystem::remove_all(ZbTest::narrow(ProjectSpacesManager::getRepositoriesRoot()), ignored);
}

// The program trusts the server's authority, finds no broker and hears no broadcasts; hints
// are off, so the screen shows the lobby alone. All put back, and the server spaces the
// program made forgotten, when the returned guard goes.
inline auto useServer(const ZbTest::SarnServer& sarn)
{
   forgetServerSpaces();
   const std::vector<std::pair<const char*, std::string>> settings{
      {"HTTPSCAFile", ZbTest::writeFile(ZbTest::homeFile("studio-ca.pem"), sarn.authorityPem())},
      {"AMQPPort", std::to_string(ZbTest::RabbitBroker::reservedPort())},
      {"BroadcastPort", "0"}};
   for (const auto& [key, value] : settings)
      GlobalConfig().setValue("", key, value.c_str());
   GlobalConfig().persist();
   prefs().setPreference("UI : Show hints", false);
   return ZbTest::OnExit([settings] {
      for (const auto& setting : settings)
         GlobalConfig().removeValue("", setting.first);
      GlobalConfig().persist();
      prefs().removePreference("UI : Show hints");
      forgetServerSpaces();
   });
}

// The studio's server as the project tests meet it: jane, who may sign in to this program and
// make projects, and its one project "Harbour Documentary" (41) serving HarbourProject's items.
inline void serveHarbourDocumentary(ZbTest::SarnServer& sarn)
{
   sarn.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects"}, true, false});
   sarn.setProjects(R"([{"project_id":41,"project_uuid":"0a000000-0000-4000-8000-000000000041","name":"Harbour Documentary"}])");
   ZbTest::HarbourProject::serve(sarn, 41);
}

// A screenshot-taker for waits whose condition measures the picture: it answers only frames
// the next screenshot repeats, so a frame caught half presented under load is never measured.
class SettledShots
{
public:
   SettledShots(PrivateXServer& server, const Geometry& g) : server_(server), g_(g) {}

   // The newest screenshot when the one before it was alike; an empty picture otherwise.
   PrivateXServer::Picture take()
   {
      PrivateXServer::Picture now = server_.screenshot();
      const bool same = !last_.pixels.empty() && changed(last_, now, g_, 0, 0, g_.width, g_.height) == 0;
      last_ = now;
      return same ? now : PrivateXServer::Picture();
   }

private:
   PrivateXServer& server_;
   const Geometry& g_;
   PrivateXServer::Picture last_;
};

// The box around the pixels of the window that differ between two screenshots (window
// coordinates, top-down, x1 and y1 past the last); empty (count 0) when none does.
struct ChangedBox
{
   int x0 = 1 << 30, y0 = 1 << 30, x1 = 0, y1 = 0, count = 0;
   bool operator==(const ChangedBox&) const = default;
};

inline ChangedBox changedBox(const PrivateXServer::Picture& before, const PrivateXServer::Picture& now, const Geometry& g, int left = 0,
               int right = 1 << 30)
{
   ChangedBox box;
   for (int y = 0; y < g.height; ++y)
      for (int x = left; x < std::min(right, g.width); ++x)
         if (!near(before.at(g.x + x, g.y + y), now.at(g.x + x, g.y + y))) {
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1), box.count + 1};
         }
   return box;
}

// The box around the changed pixels that hang together with the point (x, y) of the window,
// between `left` and `right`: changes in cells of 16 pixels that touch or lie one cell apart
// belong together, so that a dialogue is taken whole and a change elsewhere on the screen
// (a hover, a title) stays out of its box. Empty when nothing changed near the point.
inline ChangedBox changedRegionAround(const PrivateXServer::Picture& before, const PrivateXServer::Picture& now, const Geometry& g,
                                      int x, int y, int left = 0, int right = 1 << 30)
{
   constexpr int cell = 16;
   right = std::min(right, g.width);
   const int columns = (g.width + cell - 1) / cell, rows = (g.height + cell - 1) / cell;
   std::vector<ChangedBox> cells(size_t(columns) * size_t(rows));
   for (int py = 0; py < g.height; ++py)
      for (int px = std::max(0, left); px < right; ++px)
         if (!near(before.at(g.x + px, g.y + py), now.at(g.x + px, g.y + py))) {
            ChangedBox& c = cells[size_t(py / cell) * size_t(columns) + size_t(px / cell)];
            c = {std::min(c.x0, px), std::min(c.y0, py), std::max(c.x1, px + 1), std::max(c.y1, py + 1), c.count + 1};
         }
   std::vector<char> seen(cells.size(), 0);
   std::vector<std::pair<int, int>> todo;
   const auto visit = [&](int cx, int cy) {
      if (cx < 0 || cy < 0 || cx >= columns || cy >= rows)
         return;
      const size_t at = size_t(cy) * size_t(columns) + size_t(cx);
      if (!seen[at] && cells[at].count) {
         seen[at] = 1;
         todo.emplace_back(cx, cy);
      }
   };
   for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
         visit(x / cell + dx, y / cell + dy);
   ChangedBox box;
   while (!todo.empty()) {
      const auto [cx, cy] = todo.back();
      todo.pop_back();
      const ChangedBox& c = cells[size_t(cy) * size_t(columns) + size_t(cx)];
      box = {std::min(box.x0, c.x0), std::min(box.y0, c.y0), std::max(box.x1, c.x1), std::max(box.y1, c.y1), box.count + c.count};
      for (int dy = -2; dy <= 2; ++dy)
         for (int dx = -2; dx <= 2; ++dx)
            visit(cx + dx, cy + dy);
   }
   return box;
}

// The fields of a form in the middle of the screen, top first: runs of the field colour at
// least as wide as a field (the sign-in fields are 15 rows, the server form's 6 at least).
inline std::vector<Spot> formFields(const PrivateXServer::Picture& picture, const Geometry& g)
{
   const uint32_t field = shown(UifStd::getColourScheme().fieldBackground(0));
   const int row = UifStd::getRowHeight();
   std::vector<Spot> found;
   int y = g.height / 8;
   while (true) {
      const Spot next = findRun(picture, g, {field}, 6 * row - 8, g.width / 4, y, 3 * g.width / 4, 3 * g.height / 4);
      if (!next)
         return found;
      found.push_back(next);
      y = next.y + row;
   }
}

// Bright strokes (a picture's placeholder, a name) in the lobby's tile slot `slot`: the tiles
// lie side by side under "New project...", 392 pixels apart on this screen.
inline int inkedSlot(const PrivateXServer::Picture& picture, const Geometry& g, const Spot& newProject, int slot)
{
   constexpr int pitch = 392, slotWidth = 360;
   int count = 0;
   for (int y = newProject.y + 30; y < newProject.y + 270; ++y)
      for (int x = newProject.x + slot * pitch; x < newProject.x + slot * pitch + slotWidth; ++x) {
         const uint32_t p = picture.at(g.x + x, g.y + y);
         count += std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 0xA0;
      }
   return count;
}

// Whether a pixel of the window is bright ink (text on the panels' dark faces).
inline bool inkAt(const PrivateXServer::Picture& shot, const Geometry& g, int x, int y)
{
   const uint32_t p = shot.at(g.x + x, g.y + y);
   return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 0x90;
}

struct TextRows
{
   int y0, y1;
};

// The lines of bright text in a rectangle of the window, top first.
inline std::vector<TextRows> textLines(const PrivateXServer::Picture& shot, const Geometry& g, int x0, int y0, int x1, int y1)
{
   std::vector<TextRows> found;
   for (int y = y0; y < y1; ++y) {
      bool ink = false;
      for (int x = x0; x < x1 && !ink; ++x)
         ink = inkAt(shot, g, x, y);
      if (ink && (found.empty() || found.back().y1 < y - 1))
         found.push_back(TextRows{y, y + 1});
      else if (ink)
         found.back().y1 = y + 1;
   }
   return found;
}

// The runs of ink of a line between x0 and x1, parted by at least `gap` blank columns; each
// [first column, last column + 1).
inline std::vector<std::pair<int, int>> inkRuns(const PrivateXServer::Picture& shot, const Geometry& g, const TextRows& line, int x0,
                                         int x1, int gap)
{
   std::vector<std::pair<int, int>> runs;
   int blank = gap;
   for (int x = x0; x < x1; ++x) {
      bool ink = false;
      for (int y = line.y0; y < line.y1 && !ink; ++y)
         ink = inkAt(shot, g, x, y);
      if (ink && blank >= gap)
         runs.push_back({x, x + 1});
      else if (ink)
         runs.back().second = x + 1;
      blank = ink ? 0 : blank + 1;
   }
   return runs;
}

// The timecode "hh:mm:ss:ff" a run shows, read against its own first digit (a 0 in every
// length here): the places (0 to 7) of the digits drawn otherwise; {-1} when the run is not
// eight digits and three colons.
inline std::vector<int> digitsOtherThanZero(const PrivateXServer::Picture& shot, const Geometry& g, const TextRows& line,
                                     const std::pair<int, int>& run)
{
   std::vector<std::pair<int, int>> digits;
   const std::vector<std::pair<int, int>> glyphs = inkRuns(shot, g, line, run.first, run.second, 1);
   for (const auto& glyph : glyphs)
      if (glyph.second - glyph.first > 2) // a colon is a column or two wide
         digits.push_back(glyph);
   if (digits.size() != 8 || glyphs.size() != 11)
      return {-1};
   const auto differs = [&](const std::pair<int, int>& a, const std::pair<int, int>& b) {
      if (std::abs((a.second - a.first) - (b.second - b.first)) > 1)
         return true;
      int ink = 0, unlike = 0;
      for (int y = line.y0; y < line.y1; ++y)
         for (int dx = 0; dx < std::max(a.second - a.first, b.second - b.first); ++dx) {
            const bool p = inkAt(shot, g, a.first + dx, y), q = inkAt(shot, g, b.first + dx, y);
            ink += p || q;
            unlike += p != q;
         }
      return unlike * 4 > ink;
   };
   std::vector<int> other;
   for (int n = 1; n < 8; ++n)
      if (differs(digits[0], digits[size_t(n)]))
         other.push_back(n);
   return other;
}

// The lines of a bin, from its first under the bin's name, read against the lines it may show
// ("name    kind" or "name    kind    hh:mm:ss:ff", words parted by four spaces): for each, the
// one of `expected` whose name and kind are as wide as its first two columns and whose length
// has its digits other than 0 in the same places; "?" and what was seen otherwise. The bin lies
// between x 4 and `right`, its name the first line of text under the title row. Each with the
// row at its middle.
struct BinLine
{
   std::string text;
   int middle = 0;
};
inline std::vector<BinLine> binLinesRead(const PrivateXServer::Picture& shot, const Geometry& g, int right,
                                             const std::vector<std::string>& expected)
{
   const int columnGap = UifStd::calcTextWidth(L"   ");
   const auto width = [](const std::string& words) { return UifStd::calcTextWidth(ZbTest::wide(words)); };
   const auto columnsOf = [](const std::string& line) {
      std::vector<std::string> columns;
      for (std::size_t from = 0;;) {
         const std::size_t to = line.find("    ", from);
         columns.push_back(line.substr(from, to - from));
         if (to == std::string::npos)
            return columns;
         from = to + 4;
      }
   };
   std::vector<BinLine> read;
   const std::vector<TextRows> lines = textLines(shot, g, 4, 40, right, g.height / 2);
   for (std::size_t n = 1; n < lines.size(); ++n) {
      const std::vector<std::pair<int, int>> runs = inkRuns(shot, g, lines[n], 4, right, columnGap);
      const auto shows = [&](const std::string& line) {
         const std::vector<std::string> columns = columnsOf(line);
         if (runs.size() != columns.size())
            return false;
         for (std::size_t c = 0; c < 2 && c < columns.size(); ++c)
            if (std::abs(runs[c].second - runs[c].first - width(columns[c])) > 2)
               return false;
         if (columns.size() < 3)
            return true;
         std::vector<int> places;
         for (int place = 0, at = 0; at < int(columns[2].size()); ++at)
            if (columns[2][std::size_t(at)] != ':' && columns[2][std::size_t(at)] != '0')
               places.push_back(place++);
            else if (columns[2][std::size_t(at)] != ':')
               ++place;
         return digitsOtherThanZero(shot, g, lines[n], runs[2]) == places;
      };
      const auto found = std::find_if(expected.begin(), expected.end(), shows);
      std::string seen = "? columns";
      for (const auto& run : runs)
         seen += " " + std::to_string(run.second - run.first);
      read.push_back({found != expected.end() ? *found : seen + " wide", (lines[n].y0 + lines[n].y1) / 2});
   }
   return read;
}

// The texts of the lines, sorted.
inline std::vector<std::string> sortedTexts(const std::vector<BinLine>& lines)
{
   std::vector<std::string> texts;
   for (const BinLine& line : lines)
      texts.push_back(line.text);
   std::sort(texts.begin(), texts.end());
   return texts;
}

// Where a line reads `text`; none when no line does.
inline const BinLine* lineReading(const std::vector<BinLine>& lines, const std::string& text)
{
   const auto found = std::find_if(lines.begin(), lines.end(), [&](const BinLine& line) { return line.text == text; });
   return found == lines.end() ? nullptr : &*found;
}

// Whether a file card right of x0 in the lower half of the window shows each of `texts` as a
// line of its own (a run as wide as the words).
inline bool fileCardShows(const PrivateXServer::Picture& shot, const Geometry& g, int x0, const std::vector<std::string>& texts)
{
   const int columnGap = UifStd::calcTextWidth(L"   ");
   std::size_t found = 0;
   for (const std::string& text : texts)
      for (const TextRows& line : textLines(shot, g, x0, g.height / 2, g.width - 4, g.height - 4)) {
         const std::vector<std::pair<int, int>> runs = inkRuns(shot, g, line, x0, g.width - 4, columnGap);
         if (runs.size() == 1 && std::abs(runs[0].second - runs[0].first - UifStd::calcTextWidth(ZbTest::wide(text))) <= 2) {
            ++found;
            break;
         }
      }
   return found == texts.size();
}

// The page tabs of a project's view along the top right of `back` (its first button), Log,
// Edit, VFX and Audio: the faces of the chosen tab and the others on the chosen one's first
// row under its mark; fewer while they do not show.
inline std::vector<Spot> pageTabs(const PrivateXServer::Picture& shot, const Geometry& g, const Spot& back)
{
   const Palette palette = UifStd::getColourScheme();
   const uint32_t current = shown(palette.tabCurrent()), other = shown(palette.tabOther());
   std::vector<Spot> tabs;
   const Spot mark = findRun(shot, g, {shown(palette.tabMark())}, 40, back.x + back.length, 0, g.width, 40);
   const Spot chosen = mark ? findRun(shot, g, {current}, mark.length - 2, mark.x, mark.y, mark.x + mark.length, 40) : Spot();
   for (Spot next; chosen && tabs.size() < 4 &&
                   (next = findRun(shot, g, {current, other}, 40, tabs.empty() ? back.x + back.length : tabs.back().x + tabs.back().length,
                                   chosen.y, g.width, chosen.y + 1));)
      tabs.push_back(next);
   return tabs;
}

// The pages of a project's view, in the order of their tabs.
enum class Page : std::size_t { Log, Edit, Vfx, Audio };

class FableOnDisplay : public testing::Test
{
protected:
   void SetUp() override
   {
      if (!PrivateXServer::installed())
         GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
      std::string why;
      server_ = PrivateXServer::start(1920, 1080, why);
      ASSERT_TRUE(server_) << why;
      GlobalConfig().setValue("", "icon_folder", std::filesystem::path(ZB_TEST_RESOURCES_W).string().c_str());
   }
   void TearDown() override
   {
      GlobalConfig().removeValue("", "icon_folder");
      if (localProjects_) {
         GlobalConfig().removeValue("", "lp");
         GlobalConfig().persist();
      }
      if (program_ > 0) {
         kill(program_, SIGKILL);
         waitpid(program_, nullptr, 0);
      }
   }

   // Starts the program against the private server, as from a desktop's terminal.
   void startProgram()
   {
      program_ = fork();
      if (program_ == 0) {
         setenv("DISPLAY", server_->display().c_str(), 1);
         unsetenv("ZB_HEADLESS");
         execl(FABLE_PROGRAM, FABLE_PROGRAM, nullptr);
         _exit(127);
      }
   }

   // The program's exit code once it has ended (bounded); -1 otherwise.
   int waitForExit()
   {
      int status = 0;
      const bool ended = ZbTest::waitFor([&] { return waitpid(program_, &status, WNOHANG) == program_; }, 60s);
      if (!ended)
         return -1;
      program_ = 0;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
   }

   uint32_t findWindow(const std::string& title) const
   {
      const std::string found = server_->run("xdotool search --name '^" + title + "$'");
      return found.empty() ? 0 : uint32_t(std::stoul(found));
   }

   Geometry geometry(uint32_t window) const
   {
      std::istringstream lines(server_->run("xdotool getwindowgeometry --shell " + std::to_string(window)));
      Geometry g;
      for (std::string line; std::getline(lines, line);) {
         const size_t equals = line.find('=');
         if (equals == std::string::npos)
            continue;
         const std::string name = line.substr(0, equals);
         const int value = std::atoi(line.c_str() + equals + 1);
         if (name == "X")
            g.x = value;
         else if (name == "Y")
            g.y = value;
         else if (name == "WIDTH")
            g.width = value;
         else if (name == "HEIGHT")
            g.height = value;
      }
      return g;
   }

   // A click of the left button at a point of the window.
   void clickAt(const Geometry& g, int x, int y, int count = 1) const
   {
      ASSERT_TRUE(server_->movePointer(g.x + x, g.y + y));
      ASSERT_TRUE(server_->click(1, count));
   }
   // The cursor the X server shows (XFixes) once `wanted` holds for it (bounded); the last read.
   PrivateXServer::Cursor cursorShowing(const std::function<bool(const PrivateXServer::Cursor&)>& wanted) const
   {
      PrivateXServer::Cursor cursor;
      ZbTest::waitFor([&] { return (cursor = server_->cursor()).width > 0 && wanted(cursor); }, 30s);
      return cursor;
   }
   // With local projects and no hints, the program started at the lobby; the cursor over the
   // lobby's empty middle, the arrow of the X cursor font.
   void startWithTheArrowOverTheLobby(uint32_t& window, Geometry& g, Spot& newProject, PrivateXServer::Cursor& arrow);
   // In the lobby: "New project..." (its run newProject), the name typed in the form (by
   // `typeName` when given), Return to Create and Return to press it.
   void makeProject(const Geometry& g, const Spot& newProject, const std::string& name,
                    const std::function<void()>& typeName = {});

   // Starts the program and waits for its window and the lobby's "New project..." (bounded).
   void startAtTheLobby(uint32_t& window, Geometry& g, Spot& newProject);
   // Started at the lobby, a project `name` made there, and the Edit page's tour offer awaited
   // (kept as `step`): its OK button, none when no offer showed.
   Spot startAndAwaitTheTourOffer(const std::string& name, const std::string& step, uint32_t& window, Geometry& g,
                                  PrivateXServer::Picture& shot);
   // No server space yet: the first-server form (its three fields) once it shows, the fake
   // server's address typed into its second field, Return.
   void addTheServer(const Geometry& g, const ZbTest::SarnServer& sarn);
   // Signed in to a server space: the sign-in page (its two fields) once it shows (kept as
   // `step`), the user and password typed, Return.
   void signInOnThePage(const Geometry& g, const std::string& step);
   // The signed-in lobby (its "New project..." at the left, where the sign-in page has no
   // button) with `tiles` tiles once it settles (kept as `step`); its "New project...".
   Spot serverLobbyWith(const Geometry& g, int tiles, const std::string& step);
   // The program started and its window shown; the window closed and the program ended.
   void startAndFindTheWindow(uint32_t& window, Geometry& g);
   void closeAndAwaitExit(uint32_t window);
   // The project's view once it shows (bounded), kept as `step` when one is given, the pointer
   // then put out of the way: its first button ("Back to lobby"); none when it did not show.
   Spot projectShown(const Geometry& g, PrivateXServer::Picture& shot, const std::string& step = {})
   {
      Spot back;
      ZbTest::waitFor([&] { return bool(back = projectTitle(shot = server_->screenshot(), g)); }, 60s);
      if (!step.empty())
         keep(shot, step);
      EXPECT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
      return back;
   }
   // The bin at the left of the page once it shows `expected` lines, each reading as one of
   // them (bounded): the lines read, the settled picture left in `shot` and kept as `step`.
   std::vector<BinLine> binShowing(const Geometry& g, int right, const std::vector<std::string>& expected, SettledShots& settled,
                                   PrivateXServer::Picture& shot, const std::string& step)
   {
      std::vector<BinLine> lines;
      ZbTest::waitFor(
         [&] {
            if ((shot = settled.take()).pixels.empty())
               return false;
            lines = binLinesRead(shot, g, right, expected);
            return lines.size() == expected.size() &&
                   std::none_of(lines.begin(), lines.end(), [](const BinLine& line) { return line.text[0] == '?'; });
         },
         60s);
      keep(shot, step);
      return lines;
   }

   // The first double click on the line reading `text` on the Log page, and the viewer right of
   // the bin showing its item, its file card naming it and its kind (bounded); kept as `step`.
   bool firstDoubleClickLoads(const Geometry& g, const std::vector<BinLine>& lines, const std::string& text,
                              const std::vector<std::string>& card, SettledShots& settled, PrivateXServer::Picture& shot,
                              const std::string& step)
   {
      const int row = UifStd::getRowHeight();
      const BinLine* line = lineReading(lines, text);
      EXPECT_TRUE(line) << "a line reads " << text;
      if (!line)
         return false;
      const int cardLeft = logBinRight(g) + 3 * row;
      EXPECT_FALSE(fileCardShows(shot, g, cardLeft, card)) << "the viewer shows another item before";
      const PrivateXServer::Picture before = shot;
      clickAt(g, 3 * row, line->middle, 2);
      EXPECT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
      const bool loaded = ZbTest::waitFor(
         [&] {
            if ((shot = settled.take()).pixels.empty())
               return false;
            return changedBox(before, shot, g, viewerLeft(g)).count > 200 && fileCardShows(shot, g, cardLeft, card);
         },
         30s);
      keep(shot, step);
      return loaded;
   }

   // The right edges the bins' lines stay left of: the Log page's bin takes the left half, the
   // Edit page's a quarter.
   static int logBinRight(const Geometry& g) { return g.width / 2 - 3 * UifStd::getRowHeight(); }
   static int editBinRight(const Geometry& g) { return g.width / 4; }
   // Inside the Log page's viewer, right of the bin, which takes 0.6 of the width (the file card
   // under the viewer lies right of logBinRight).
   static int viewerLeft(const Geometry& g) { return 3 * g.width / 5 + 2 * UifStd::getRowHeight(); }
   // In a project's view (`back` its first button): a click on the tab of `page`, and the
   // settled view with that tab chosen, left in `shot`.
   void showPage(const Geometry& g, const Spot& back, Page page, SettledShots& settled, PrivateXServer::Picture& shot);
   // "lp" lets the lobby show local projects without a server space, until the test ends.
   void showLocalProjects()
   {
      GlobalConfig().setValue("", "lp", "1");
      GlobalConfig().persist();
      localProjects_ = true;
   }

   std::unique_ptr<PrivateXServer> server_;
   pid_t program_ = 0;
   bool localProjects_ = false;
};

inline void FableOnDisplay::startAtTheLobby(uint32_t& window, Geometry& g, Spot& newProject)
{
   startProgram();
   ASSERT_TRUE(ZbTest::waitFor([&] { return (window = findWindow("SARN Fable")) != 0; }, 60s)) << errorLog();
   g = geometry(window);
   PrivateXServer::Picture shot;
   newProject = awaitLobby(*server_, g, shot);
   ASSERT_TRUE(newProject) << errorLog();
}

inline void FableOnDisplay::makeProject(const Geometry& g, const Spot& newProject, const std::string& name,
                                 const std::function<void()>& typeName)
{
   // The form shows with its name field focused (a focus border in the middle of the screen).
   clickAt(g, newProject.x + newProject.length / 2, newProject.y + 4);
   const uint32_t focus = shown(UifStd::getColourScheme().focusBorder());
   PrivateXServer::Picture shot;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return matching(shot, g, focus, g.width / 4, g.height / 4, 3 * g.width / 4, 3 * g.height / 4) > 40;
      },
      30s))
      << "the new-project form with its focused name field";
   keep(shot, "2-form");
   if (typeName)
      ASSERT_NO_FATAL_FAILURE(typeName());
   else
      ASSERT_TRUE(server_->type(name));
   ASSERT_TRUE(server_->key(0xff0d));
   ASSERT_TRUE(server_->key(0xff0d));
}

inline void FableOnDisplay::startAndFindTheWindow(uint32_t& window, Geometry& g)
{
   startProgram();
   ASSERT_TRUE(ZbTest::waitFor([&] { return (window = findWindow("SARN Fable")) != 0; }, 60s)) << errorLog();
   g = geometry(window);
}

inline void FableOnDisplay::closeAndAwaitExit(uint32_t window)
{
   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

inline void FableOnDisplay::addTheServer(const Geometry& g, const ZbTest::SarnServer& sarn)
{
   const int row = UifStd::getRowHeight();
   std::vector<Spot> form;
   ASSERT_TRUE(ZbTest::waitFor([&] { return (form = formFields(server_->screenshot(), g)).size() == 3; }, 60s))
      << "the first-server form\n"
      << errorLog();
   clickAt(g, form[1].x + form[1].length / 2, form[1].y + row / 2);
   ASSERT_TRUE(server_->type("127.0.0.1:" + std::to_string(sarn.port())));
   ASSERT_TRUE(server_->key(0xff0d));
}

inline void FableOnDisplay::signInOnThePage(const Geometry& g, const std::string& step)
{
   const int row = UifStd::getRowHeight();
   PrivateXServer::Picture shot;
   std::vector<Spot> fields;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         fields = formFields(shot, g);
         return fields.size() == 2;
      },
      60s))
      << "the sign-in page\n"
      << errorLog();
   keep(shot, step);
   clickAt(g, fields[0].x + fields[0].length / 2, fields[0].y + row / 2);
   ASSERT_TRUE(server_->type("jane"));
   clickAt(g, fields[1].x + fields[1].length / 2, fields[1].y + row / 2);
   ASSERT_TRUE(server_->type("correct horse"));
   ASSERT_TRUE(server_->key(0xff0d));
}

inline Spot FableOnDisplay::serverLobbyWith(const Geometry& g, int tiles, const std::string& step)
{
   PrivateXServer::Picture shot;
   Spot newProject;
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         newProject = lobbyButtons(shot, g);
         if (!newProject || newProject.x >= g.width / 4)
            return false;
         // A tile shows its name in bright ink, or (selected) a picture unlike the inside of
         // the fourth, empty slot.
         constexpr int pitch = 392;
         const uint32_t empty = shot.at(g.x + newProject.x + 3 * pitch + 180, g.y + newProject.y + 150);
         for (int slot = 0; slot < 3; ++slot) {
            const bool shown = inkedSlot(shot, g, newProject, slot) > 50 ||
                               differing(shot, g, empty, newProject.x + slot * pitch + 30, newProject.y + 60,
                                         newProject.x + slot * pitch + 330, newProject.y + 220) > 10000;
            if (shown != (slot < tiles))
               return false;
         }
         return true;
      },
      60s))
      << step << ": " << tiles << " tile(s)\n"
      << errorLog();
   keep(shot, step);
   return newProject;
}

inline void FableOnDisplay::showPage(const Geometry& g, const Spot& back, Page page, SettledShots& settled,
                                     PrivateXServer::Picture& shot)
{
   const std::size_t n = std::size_t(page);
   std::vector<Spot> tabs;
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty() && (tabs = pageTabs(shot, g, back)).size() == 4; },
                               30s))
      << "the page tabs";
   clickAt(g, tabs[n].x + tabs[n].length / 2, tabs[n].y + 4);
   ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
   const uint32_t current = shown(UifStd::getColourScheme().tabCurrent());
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty() || (tabs = pageTabs(shot, g, back)).size() != 4)
            return false;
         return near(shot.at(g.x + tabs[n].x + 2, g.y + tabs[n].y), current);
      },
      30s))
      << "page " << n << " shows\n"
      << errorLog();
}

// The width of the first cluster of ink, clusters parted by at least `gap` blank columns.
inline int firstCluster(const std::vector<bool>& ink, int gap)
{
   int first = -1, last = -1, blank = 0;
   for (int x = 0; x < int(ink.size()); ++x) {
      if (ink[size_t(x)]) {
         if (first < 0)
            first = x;
         last = x;
         blank = 0;
      } else if (first >= 0 && ++blank >= gap) {
         break;
      }
   }
   return first < 0 ? 0 : last - first + 1;
}

} // namespace OnDisplay
