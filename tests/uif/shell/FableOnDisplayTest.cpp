// The built program on a private X server, as a user on a desktop sees and uses it.

#include "ShellTestSupport.h"

#include "OS/iHostImage.h"
#include "fakes/PrivateXServer.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/GlobalConfig.h"
#include "uif/shell/StartupWallpaper.h"

#include "support/Files.h"
#include "support/Text.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::string errorLog()
{
   return ZbTest::readFile(ZbTest::narrow(getErrorLogPathname()));
}

struct Geometry
{
   int x = 0, y = 0, width = 0, height = 0;
};

class FableOnDisplay : public testing::Test
{
protected:
   void SetUp() override
   {
      std::string why;
      server_ = PrivateXServer::start(1920, 1080, why);
      if (!server_)
         GTEST_SKIP() << why;
      GlobalConfig().setValue("", "icon_folder", std::filesystem::path(ZB_TEST_RESOURCES_W).string().c_str());
   }
   void TearDown() override
   {
      GlobalConfig().removeValue("", "icon_folder");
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

   std::unique_ptr<PrivateXServer> server_;
   pid_t program_ = 0;
};

// Within a step of rounding per channel.
bool near(uint32_t shown, uint32_t drawn)
{
   for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((shown >> shift) & 0xFF) - int((drawn >> shift) & 0xFF)) > 2)
         return false;
   return true;
}

TEST_F(FableOnDisplay, ShowsWhatItDrewFollowsAResizeAndEndsCleanlyWhenTheDisplayGoes)
{
   startProgram();
   uint32_t window = 0;
   ASSERT_TRUE(ZbTest::waitFor([&] { return (window = findWindow("SARN Fable")) != 0; }, 60s)) << errorLog();

   // The top of the window shows the start-up wallpaper with the logo, as the program draws it.
   const int R = UifStd::getRowHeight();
   const int band = 2 * R + 2 * UifStd::getWidgetGap() + 40; // the logo is 40 high
   Geometry g;
   bool matched = false;
   std::string mismatch;
   ZbTest::waitFor(
      [&] {
         g = geometry(window);
         const Zb::Ptr<iHostImage> drawn = StartupWallpaper().load(XY<int>(g.width, g.height));
         const PrivateXServer::Picture shot = server_->screenshot();
         if (!drawn || shot.pixels.empty() || g.width < 200 || g.x + g.width > shot.width ||
             g.y + band > shot.height)
            return false;
         const Zb::Ptr<iPixelGuard> pixels = drawn->lock();
         for (int y = 0; y < band; ++y)
            for (int x = 0; x < 200; ++x) {
               uint32_t p = 0;
               std::memcpy(&p, static_cast<const uint8_t*>(pixels->getPixels()) + y * pixels->getStride() + x * 4, 4);
               if (!near(shot.at(g.x + x, g.y + y), p)) {
                  mismatch = "at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                  return false;
               }
            }
         return matched = true;
      },
      60s);
   EXPECT_TRUE(matched) << "the screen differs from the program's picture " << mismatch;

   // A click and a key into the window reach a program that keeps running.
   server_->run("xdotool mousemove " + std::to_string(g.x + g.width / 2) + " " + std::to_string(g.y + g.height / 2) +
                " click 1 key a");

   // Resized from outside, smaller and then wider again: the part that comes back shows what
   // the program drew at the new size (a new backing store starts black).
   const int width = g.width / 2, height = g.height / 2;
   server_->run("xdotool windowsize " + std::to_string(window) + " " + std::to_string(width) + " " +
                std::to_string(height));
   ASSERT_TRUE(ZbTest::waitFor([&] { return geometry(window).width == width; }, 60s));
   server_->run("xdotool windowsize " + std::to_string(window) + " " + std::to_string(width + 200) + " " +
                std::to_string(height));
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         const PrivateXServer::Picture shot = server_->screenshot();
         return !shot.pixels.empty() && shot.at(g.x + width + 100, g.y + height - 10) != 0;
      },
      60s))
      << "the view was told of its new size and drew it";

   // Losing the display ends it as an exit request does.
   server_->stop();
   EXPECT_EQ(waitForExit(), 0);
   const std::string log = errorLog();
   EXPECT_NE(log.find("the connection to the X display was lost"), std::string::npos) << log;
   EXPECT_NE(log.find("<<<< Exiting at : "), std::string::npos) << log;
}

// Each way out a person finds ends the program in full, with exit code 0; the log says
// what asked.
TEST_F(FableOnDisplay, TheCloseButtonCtrlQAndAltF4EndTheProgram)
{
   struct Case
   {
      const char* way;
      const char* command; // xdotool; empty: the window manager's close
   };
   const Case cases[] = {
      {"the close button", ""},
      {"Ctrl+Q", "xdotool key ctrl+q"},
      {"Alt+F4", "xdotool key alt+F4"},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.way);
      startProgram();
      uint32_t window = 0;
      ASSERT_TRUE(ZbTest::waitFor([&] { return (window = findWindow("SARN Fable")) != 0; }, 60s)) << errorLog();
      const Geometry g = geometry(window);
      server_->run("xdotool mousemove " + std::to_string(g.x + g.width / 2) + " " + std::to_string(g.y + g.height / 2));
      if (*c.command == 0)
         EXPECT_TRUE(server_->closeWindow(window));
      else
         server_->run(c.command);
      EXPECT_EQ(waitForExit(), 0) << errorLog();
      const std::string log = errorLog();
      EXPECT_NE(log.find("Close requested"), std::string::npos) << log;
      EXPECT_NE(log.find("<<<< Exiting at : "), std::string::npos) << log;
   }
}

} // namespace
