#pragma once

// The built program on a private X server, driven as a person drives it (XTEST mouse and
// keys) and read back from screenshots: the fixture that starts it and the readings of the
// screen the display tests share.

#include "ShellTestSupport.h"

#include "fakes/PrivateXServer.h"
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace FableDisplay {

using namespace std::chrono_literals;

inline std::string errorLog()
{
   return ZbTest::readFile(ZbTest::narrow(getErrorLogPathname()));
}

struct Geometry
{
   int x = 0, y = 0, width = 0, height = 0;
};

struct Spot
{
   int x = -1, y = -1, length = 0;
   explicit operator bool() const { return x >= 0; }
};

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

// Within a step of rounding per channel.
inline bool near(uint32_t shown, uint32_t drawn)
{
   for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((shown >> shift) & 0xFF) - int((drawn >> shift) & 0xFF)) > 2)
         return false;
   return true;
}

// A colour of the one palette as the screen shows it.
inline uint32_t shown(const NormalisedRGB& c)
{
   auto channel = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
   return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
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

} // namespace FableDisplay
