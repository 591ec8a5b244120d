// The built program on a private X server, as a user on a desktop sees and uses it.

#include "OnDisplaySupport.h"
#include "ShellTestSupport.h"

#include "OS/iHostImage.h"
#include "fakes/PrivateXServer.h"
#include "misc/ResourceStrings.h"
#include "fakes/RabbitBroker.h"
#include "fakes/SarnServer.h"
#include "fakes/HarbourProject.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/UifStd.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/tutorials/TutorialsManager.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Localisation.h"
#include "uif/shell/StartupWallpaper.h"

#include "support/Files.h"
#include "support/OnExit.h"
#include "support/Text.h"
#include "support/WaitFor.h"

#include "project/guide/HintManager.h"
#include "project/lobby/AddRepositoryServerPanel.h"
#include "outside/toolkit/Gauge.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/SymbolButton.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "outside/toolkit/TreeView.h"
#include "project/guide/PhaseWidgets.h"
#include "project/guide/TutorialBuilderPanel.h"
#include "project/guide/TutorialViewerPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace OnDisplay;

namespace {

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

   // Losing the display ends it as an exit request does, saying which display went.
   const std::string display = server_->display();
   server_->stop();
   EXPECT_EQ(waitForExit(), 0);
   const std::string log = errorLog();
   EXPECT_NE(log.find("the connection to the X display \"" + display + "\" was lost ("), std::string::npos) << log;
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

namespace {

// Files named `name` under a folder, at any depth.
int filesNamed(const std::filesystem::path& folder, const std::string& name)
{
   int count = 0;
   std::error_code ignored;
   for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
        it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
      if (it->path().filename() == name)
         ++count;
   return count;
}

// Whether a project in the folder is named `name` (its summary holds the name).
bool aProjectIsNamed(const std::filesystem::path& folder, const std::string& name)
{
   std::error_code ignored;
   for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
        it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
      if (it->path().filename() == "Summary.json" &&
          ZbTest::readFile(it->path().string()).find("\"" + name + "\"") != std::string::npos)
         return true;
   return false;
}

} // namespace

void FableOnDisplay::startWithTheArrowOverTheLobby(uint32_t& window, Geometry& g, Spot& newProject,
                                                   PrivateXServer::Cursor& arrow)
{
   showLocalProjects();
   prefs().setPreference("UI : Show hints", false);
   forgetServerSpaces();
   ASSERT_NO_FATAL_FAILURE(startAtTheLobby(window, g, newProject));
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   arrow = cursorShowing([](const PrivateXServer::Cursor&) { return true; });
   ASSERT_GT(arrow.width, 0) << "the cursor through XFixes";
}

// A new user's session, driven only by the mouse and keys of the X server (XTEST) and
// checked on screenshots: each step waits until the screen shows what the step made.
TEST_F(FableOnDisplay, APersonMakesOpensLeavesAndDeletesAProjectWithMouseAndKeys)
{
   // The edition's own server module is loaded; "lp" lets the lobby show local projects
   // without a server space.
   GlobalConfig().setValue("", "lp", "1");
   GlobalConfig().persist();
   const ZbTest::OnExit forgetLp([] {
      GlobalConfig().removeValue("", "lp");
      GlobalConfig().persist();
   });
   const std::filesystem::path projects = ZbTest::homeFile("SARN Fable/Projects");
   // A new user: hints on, none seen yet (other tests of this program may have shown some).
   HintManager::instance()->setHintsEnabled(true, true);
   startProgram();
   uint32_t window = 0;
   ASSERT_TRUE(ZbTest::waitFor([&] { return (window = findWindow("SARN Fable")) != 0; }, 60s)) << errorLog();
   const Geometry g = geometry(window);
   const std::vector<uint32_t> buttonFaces = ::buttonFaces();
   const uint32_t tab = shown(UifStd::getColourScheme().tabCurrent());
   PrivateXServer::Picture shot;
   auto clickAt = [&](int x, int y, int count = 1) { this->clickAt(g, x, y, count); };

   // The lobby: under the banner, the "Local" tab (the current tab's face with its label's
   // text in it) and the row of buttons, "New project..." first.
   Spot newProject;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         newProject = lobbyButtons(shot, g);
         return bool(newProject);
      },
      60s))
      << "the lobby's buttons show\n"
      << errorLog();
   keep(shot, "1-lobby");
   // A new user's first hint: a tip box just under "New project...", pointing at it, and no
   // other tip on the screen.
   const uint32_t tip = shown(UifStd::getColourScheme().tipBackground());
   const int hintX0 = std::max(0, newProject.x - 150), hintX1 = newProject.x + newProject.length + 150;
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return matching(shot, g, tip, hintX0, newProject.y + 10, hintX1, newProject.y + 90) > 500;
      },
      30s))
      << "the hint under New project...";
   keep(shot, "1-lobby-hint");
   EXPECT_EQ(matching(shot, g, tip, 0, 0, g.width, newProject.y - 10), 0) << "no tip above the buttons";
   const Spot localTab = findRun(shot, g, {tab}, 60, 0, 40, g.width / 2, newProject.y);
   ASSERT_TRUE(localTab) << "the current tab shows above the buttons (window at " << g.x << ", " << g.y
                         << "; New project... at " << newProject.x << ", " << newProject.y << ")";
   EXPECT_GT(differing(shot, g, tab, localTab.x, localTab.y, localTab.x + localTab.length, newProject.y), 20)
      << "with its label";
   // The first tile's slot, empty for now, under "New project...".
   const PrivateXServer::Picture emptyLobby = shot;
   const int tileX0 = newProject.x, tileX1 = newProject.x + 300, tileY0 = newProject.y + 40, tileY1 = newProject.y + 290;
   const int tileX = (tileX0 + tileX1) / 2, tileY = (tileY0 + tileY1) / 2;

   // New project: the form, the name typed, Create.
   ASSERT_NO_FATAL_FAILURE(makeProject(g, newProject, "First film"));

   // The project view: the lobby's buttons go, "Back to lobby" shows at the top left.
   Spot back;
   auto inProject = [&] {
      shot = server_->screenshot();
      back = projectTitle(shot, g);
      return bool(back);
   };
   ASSERT_TRUE(ZbTest::waitFor(inProject, 30s)) << "the project view\n" << errorLog();
   keep(shot, "3-project");
   EXPECT_EQ(filesNamed(projects, "Summary.json"), 1) << "the project was made";
   EXPECT_GT(differing(shot, g, shot.at(g.x + back.x - 2, g.y + back.y), back.x + back.length + 4, 0,
                       back.x + back.length + 300, 40),
             20)
      << "the project's label beside it";

   // The card: the label's button (the next button along the top) drops it down below the
   // label; Escape closes it and the view shows as before.
   const PrivateXServer::Picture view = shot;
   const Spot cardButton = findRun(shot, g, buttonFaces, 40, back.x + back.length + 4, 0, g.width, 40);
   ASSERT_TRUE(cardButton) << "the label's card button";
   clickAt(cardButton.x + cardButton.length / 2, cardButton.y + 4);
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(view, shot, g, 0, 40, g.width, g.height / 2) > 2000;
      },
      30s))
      << "the card shows";
   keep(shot, "3-card");
   EXPECT_EQ(changed(view, shot, g, back.x, back.y, back.x + back.length, back.y + 8), 0) << "not over Back to lobby";
   ASSERT_TRUE(server_->key(0xff1b));
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(view, shot, g, 0, 40, g.width, g.height / 2) < 50;
      },
      30s))
      << "Escape closed it";

   // Back in the lobby, the tile shows the project's picture.
   clickAt(back.x + back.length / 2, back.y + 4);
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return bool(lobbyButtons(shot, g));
      },
      30s))
      << "the lobby again";
   EXPECT_TRUE(ZbTest::waitFor([&] { return filesNamed(projects, "project.png") == 1; }, 30s))
      << "leaving the project stored its picture";
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(emptyLobby, shot, g, tileX0, tileY0, tileX1, tileY1) > 100;
      },
      30s))
      << "its tile shows the picture and the name where the slot was empty";
   keep(shot, "4-lobby-with-tile");

   // A double click on the tile opens it again; back to the lobby.
   clickAt(tileX, tileY, 2);
   ASSERT_TRUE(ZbTest::waitFor(inProject, 30s)) << "a double click opens the project";
   clickAt(back.x + back.length / 2, back.y + 4);
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return bool(lobbyButtons(shot, g));
      },
      30s));

   // Delete asks (a dialogue with two buttons in the middle of the screen); Yes, the first,
   // deletes the project and its tile goes.
   clickAt(tileX, tileY);
   ASSERT_TRUE(server_->key(0xffff));
   Spot yes;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         yes = dialogueButton(shot, g);
         return bool(yes);
      },
      30s))
      << "Delete asks first";
   keep(shot, "5-delete-asks");
   clickAt(yes.x + yes.length / 2, yes.y + 4);
   EXPECT_TRUE(ZbTest::waitFor([&] { return filesNamed(projects, "Summary.json") == 0; }, 30s)) << "deleted";
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(emptyLobby, shot, g, tileX0, tileY0, tileX1, tileY1) < 50;
      },
      30s))
      << "its tile went";

   // Closing the window ends the program.
   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

// A project open in the floating arrangement, as a person sees it: the title at the top
// left over the wallpaper, and the content manager in the middle of the screen after F5.
TEST_F(FableOnDisplay, AProjectInTheFloatingArrangementShowsItsTitleAndF5ItsContentManager)
{
   GlobalConfig().setValue("", "lp", "1");
   GlobalConfig().persist();
   prefs().setPreference("UI : Window Arrangement", 0);
   // A user who switched hints and tour offers off: the screen shows the view alone.
   prefs().setPreference("UI : Show hints", false);
   const ZbTest::OnExit forget([] {
      GlobalConfig().removeValue("", "lp");
      GlobalConfig().persist();
      prefs().removePreference("UI : Window Arrangement");
      prefs().removePreference("UI : Show hints");
   });
   uint32_t window = 0;
   Geometry g;
   Spot newProject;
   ASSERT_NO_FATAL_FAILURE(startAtTheLobby(window, g, newProject));
   PrivateXServer::Picture shot;
   ASSERT_NO_FATAL_FAILURE(makeProject(g, newProject, "Floating"));
   Spot back;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return bool(back = projectTitle(shot, g));
      },
      30s))
      << "the project's title\n"
      << errorLog();
   keep(shot, "floating-1-project");
   // The pointer away from the title, so no button shows its hover face.
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   const PrivateXServer::Picture view = server_->screenshot();
   // Below the title and the logo, the wallpaper and nothing else (one colour along each
   // row, darker downwards): the view itself shows nothing.
   int others = 0;
   for (int y = g.height / 4; y < g.height; ++y)
      others += differing(view, g, view.at(g.x + g.width / 2, g.y + y), 0, y, g.width, y + 1);
   EXPECT_EQ(others, 0) << "no window but the title";
   EXPECT_NE(view.at(g.x + g.width / 2, g.y + g.height / 4), view.at(g.x + g.width / 2, g.y + g.height - 1))
      << "the wallpaper darkens downwards";
   const uint32_t background = view.at(g.x + g.width / 2, g.y + g.height / 2);
   EXPECT_GT(differing(view, g, background, back.x + back.length + 4, 0, back.x + back.length + 300, 40), 20)
      << "the project's label beside Back to lobby";

   // F5: the content manager, a framed panel with its title strip in the middle (a gallery
   // of 4 x 3 tiles, some 660 x 300); the title and the edges stay as they were. F5 again
   // puts it away.
   const int midX0 = g.width / 2 - 340, midX1 = g.width / 2 + 340, midY0 = g.height / 2 - 170, midY1 = g.height / 2 + 170;
   ASSERT_TRUE(server_->key(0xffc2));
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(view, shot, g, midX0, midY0, midX1, midY1) > 5000;
      },
      30s))
      << "the content manager shows in the middle\n"
      << errorLog();
   keep(shot, "floating-2-content-manager");
   EXPECT_EQ(changed(view, shot, g, 0, 0, g.width, 40), 0) << "the title as it was";
   EXPECT_EQ(changed(view, shot, g, 0, g.height - 100, g.width, g.height), 0) << "the bottom of the screen as it was";
   EXPECT_EQ(changed(view, shot, g, 0, 0, midX0, g.height), 0) << "the left of the screen as it was";
   ASSERT_TRUE(server_->key(0xffc2));
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(view, shot, g, 0, 0, g.width, g.height) == 0;
      },
      30s))
      << "F5 again put it away";
   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

// A person at the studio adds its server (on a port of its own, not the default), signs in,
// finds the server's projects in the lobby and opens one: only XTEST input, each step
// checked on a screenshot.
TEST_F(FableOnDisplay, APersonAddsTheStudiosServerSignsInAndOpensOneOfItsProjects)
{
   ZbTest::SarnServer sarn;
   sarn.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects"}, true, false});
   sarn.setProjects(R"([{"project_id":41,"project_uuid":"0a000000-0000-4000-8000-000000000041","name":"Harbour"},
                        {"project_id":42,"project_uuid":"0a000000-0000-4000-8000-000000000042","name":"Mill"},
                        {"project_id":43,"project_uuid":"0a000000-0000-4000-8000-000000000043","name":"Quay"}])");
   const auto forget = useServer(sarn);
   startProgram();
   uint32_t window = 0;
   ASSERT_TRUE(ZbTest::waitFor([&] { return (window = findWindow("SARN Fable")) != 0; }, 60s)) << errorLog();
   const Geometry g = geometry(window);
   const uint32_t field = shown(UifStd::getColourScheme().fieldBackground(0));
   const uint32_t focus = shown(UifStd::getColourScheme().focusBorder());
   const int row = UifStd::getRowHeight();
   // The server form's boxes have their titles at their left; the sign-in fields are 15 rows.
   const int fieldWidth = 6 * row;
   PrivateXServer::Picture shot;
   // The fields of a form in the middle of the screen, top first: runs of the field colour
   // at least as wide as a field.
   auto fields = [&](const PrivateXServer::Picture& picture) {
      std::vector<Spot> found;
      int y = g.height / 8;
      while (true) {
         const Spot next = findRun(picture, g, {field}, fieldWidth - 8, g.width / 4, y, 3 * g.width / 4, 3 * g.height / 4);
         if (!next)
            return found;
         found.push_back(next);
         y = next.y + row;
      }
   };

   // No server space yet: the program asks for the server, a form of three fields (name and
   // two addresses) in the middle of the screen.
   std::vector<Spot> form;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         form = fields(shot);
         return form.size() == 3;
      },
      60s))
      << "the server form with its three fields\n"
      << errorLog();
   keep(shot, "server-1-form");
   // The address: a click into the second field, the address typed, Return.
   clickAt(g, form[1].x + form[1].length / 2, form[1].y + row / 2);
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return matching(shot, g, focus, form[1].x - 4, form[1].y - 4, form[1].x + form[1].length + 4, form[1].y + row) > 40;
      },
      30s))
      << "the address field takes the keys";
   ASSERT_TRUE(server_->type("127.0.0.1:" + std::to_string(sarn.port())));
   ASSERT_TRUE(server_->key(0xff0d));

   // The lobby of the new server: its sign-in form, two fields (user and password).
   std::vector<Spot> signIn;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         signIn = fields(shot);
         return signIn.size() == 2;
      },
      60s))
      << "the sign-in form\n"
      << errorLog();
   keep(shot, "server-2-sign-in");
   clickAt(g, signIn[0].x + signIn[0].length / 2, signIn[0].y + row / 2);
   ASSERT_TRUE(server_->type("jane"));
   clickAt(g, signIn[1].x + signIn[1].length / 2, signIn[1].y + row / 2);
   ASSERT_TRUE(server_->type("correct horse"));
   ASSERT_TRUE(server_->key(0xff0d));

   // Signed in: the form goes, the lobby's buttons show and under them a tile per project of
   // the server, side by side.
   Spot newProject;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         newProject = lobbyButtons(shot, g);
         return bool(newProject);
      },
      60s))
      << "the lobby of the signed-in user\n"
      << errorLog();
   // Text (a picture's placeholder and a name, bright strokes) in a tile's slot.
   const int slotWidth = 360;
   const auto inked = [&](const PrivateXServer::Picture& picture, int slot) { return inkedSlot(picture, g, newProject, slot); };
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         // Where the buttons settle once the lobby is laid out.
         newProject = lobbyButtons(shot, g);
         return newProject && inked(shot, 0) > 50 && inked(shot, 1) > 50 && inked(shot, 2) > 50;
      },
      30s))
      << "a tile with its name for each of the server's three projects";
   EXPECT_EQ(inked(shot, 3), 0) << "and no fourth";
   keep(shot, "server-3-projects");

   // A double click on the first tile opens its project: the lobby goes, Back to lobby and
   // the project's label show at the top.
   clickAt(g, newProject.x + slotWidth / 2, newProject.y + 120, 2);
   Spot back;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         back = projectTitle(shot, g);
         return bool(back);
      },
      60s))
      << "the project opens\n"
      << errorLog();
   keep(shot, "server-4-project");
   EXPECT_GT(differing(shot, g, shot.at(g.x + back.x - 2, g.y + back.y), back.x + back.length + 4, 0,
                       back.x + back.length + 300, 40),
             20)
      << "the project's label beside Back to lobby";
   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

// A new user's first start without a server: the first-server dialog, with its title and a
// visible way to the local projects; there the new-project form goes by Escape and by its
// Cancel, and Return on the notice of a deleted project closes it and opens nothing.
TEST_F(FableOnDisplay, WithoutAServerAPersonReachesTheLocalLobbyCancelsTheFormAndReturnClosesANotice)
{
   const std::filesystem::path projects = ZbTest::homeFile("SARN Fable/Projects");
   prefs().setPreference("UI : Show hints", false);
   const ZbTest::OnExit forget([] { prefs().removePreference("UI : Show hints"); });
   forgetServerSpaces();
   // Projects other tests of this program left in the shared home stay as they are.
   const int before = filesNamed(projects, "Summary.json");
   startProgram();
   uint32_t window = 0;
   ASSERT_TRUE(ZbTest::waitFor([&] { return (window = findWindow("SARN Fable")) != 0; }, 60s)) << errorLog();
   const Geometry g = geometry(window);
   const std::vector<uint32_t> faces = buttonFaces();
   PrivateXServer::Picture shot;

   // The first-server dialog in the middle of the screen: its title in the strip at its top,
   // its boxes' titles at their left, and "Local projects" at the left of its bottom row.
   const XY<int> size = AddRepositoryServerPanel::calcSize();
   const int dx0 = (g.width - size.x) / 2, dy0 = (g.height - size.y) / 2;
   const int dx1 = dx0 + size.x, dy1 = dy0 + size.y;
   const int row = UifStd::getRowHeight();
   Spot local;
   const bool dialog = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         local = findRun(shot, g, faces, 40, dx0, dy1 - 2 * row, (dx0 + dx1) / 2, dy1);
         return bool(local) && bool(findRun(shot, g, faces, 40, (dx0 + dx1) / 2, dy1 - 2 * row, dx1, dy1));
      },
      60s);
   keep(shot, "first-1-dialog");
   ASSERT_TRUE(dialog) << "the first-server dialog with a button at the left of its bottom row\n" << errorLog();
   const uint32_t strip = shot.at(g.x + dx0 + 4, g.y + dy0 + 4);
   const uint32_t panel = shot.at(g.x + (dx0 + dx1) / 2, g.y + local.y + 4);
   EXPECT_NE(strip, panel) << "a title strip";
   EXPECT_GT(differing(shot, g, strip, dx0 + 4, dy0 + 2, dx1 - 4, dy0 + row), 30) << "its title";
   EXPECT_GT(differing(shot, g, panel, dx0 + 4, dy0 + row + 6, dx0 + 60, dy0 + 2 * row + 6), 20)
      << "the first box's title at its left";
   EXPECT_GT(differing(shot, g, faces[0], local.x + 4, local.y, local.x + local.length - 4, local.y + row / 2), 10)
      << "the button's label";
   EXPECT_FALSE(lobbyButtons(shot, g)) << "no lobby yet";

   // "Local projects": the lobby of the local projects, with its tab and "New project...".
   clickAt(g, local.x + local.length / 2, local.y + 4);
   Spot newProject;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         newProject = lobbyButtons(shot, g);
         return bool(newProject) && !findRun(shot, g, faces, 40, dx0, dy1 - 2 * row, (dx0 + dx1) / 2, dy1);
      },
      30s))
      << "the local lobby, the dialog gone\n"
      << errorLog();
   keep(shot, "first-2-local-lobby");
   const uint32_t tab = shown(UifStd::getColourScheme().tabCurrent());
   EXPECT_TRUE(findRun(shot, g, {tab}, 60, 0, 40, g.width / 2, newProject.y)) << "the Local tab above the buttons";

   // The new-project form goes by Escape, then by its Cancel; the lobby shows as before.
   ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
   PrivateXServer::Picture lobby;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         lobby = server_->screenshot();
         shot = server_->screenshot();
         return changed(lobby, shot, g, 0, 0, g.width, g.height) == 0;
      },
      30s));
   const uint32_t focus = shown(UifStd::getColourScheme().focusBorder());
   auto openForm = [&] {
      clickAt(g, newProject.x + newProject.length / 2, newProject.y + 4);
      ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
      ASSERT_TRUE(ZbTest::waitFor(
         [&] {
            shot = server_->screenshot();
            return matching(shot, g, focus, g.width / 4, g.height / 4, 3 * g.width / 4, 3 * g.height / 4) > 40;
         },
         30s))
         << "the new-project form";
   };
   auto lobbyAgain = [&] {
      return ZbTest::waitFor(
         [&] {
            shot = server_->screenshot();
            return changed(lobby, shot, g, g.width / 4, g.height / 4, 3 * g.width / 4, 3 * g.height / 4) < 50;
         },
         30s);
   };
   ASSERT_NO_FATAL_FAILURE(openForm());
   keep(shot, "first-3-form");
   ASSERT_TRUE(server_->type("Unmade"));
   ASSERT_TRUE(server_->key(0xff1b));
   EXPECT_TRUE(lobbyAgain()) << "Escape took the form away";
   keep(shot, "first-4-escaped");

   ASSERT_NO_FATAL_FAILURE(openForm());
   // The form: where this screenshot differs from the lobby in the middle of the screen.
   int fx0 = g.width, fy0 = g.height, fx1 = 0, fy1 = 0;
   for (int y = g.height / 4; y < 3 * g.height / 4; ++y)
      for (int x = g.width / 4; x < 3 * g.width / 4; ++x)
         if (!near(lobby.at(g.x + x, g.y + y), shot.at(g.x + x, g.y + y))) {
            fx0 = std::min(fx0, x), fy0 = std::min(fy0, y), fx1 = std::max(fx1, x + 1), fy1 = std::max(fy1, y + 1);
         }
   ASSERT_LT(fx0, fx1) << "the form's area";
   // Its bottom row: Cancel, then Create (inactive while the name is empty).
   const Spot cancel = findRun(shot, g, faces, 30, fx0, fy1 - 2 * row, fx1, fy1);
   ASSERT_TRUE(cancel) << "Cancel in the form's bottom row (form " << fx0 << "," << fy0 << " - " << fx1 << "," << fy1 << ")";
   EXPECT_LT(cancel.x + cancel.length, fx1 - 40) << "left of Create";
   clickAt(g, cancel.x + cancel.length / 2, cancel.y + 4);
   EXPECT_TRUE(lobbyAgain()) << "Cancel took the form away";
   keep(shot, "first-5-cancelled");
   EXPECT_EQ(filesNamed(projects, "Summary.json"), before) << "no project made";

   // Two projects, each made and left again.
   for (const char* name : {"Kept", "Deleted"}) {
      ASSERT_NO_FATAL_FAILURE(makeProject(g, newProject, name));
      Spot back;
      ASSERT_TRUE(ZbTest::waitFor(
         [&] {
            shot = server_->screenshot();
            return bool(back = projectTitle(shot, g));
         },
         30s))
         << "the project " << name << "\n"
         << errorLog();
      clickAt(g, back.x + back.length / 2, back.y + 4);
      ASSERT_TRUE(ZbTest::waitFor(
         [&] {
            shot = server_->screenshot();
            return bool(lobbyButtons(shot, g));
         },
         30s))
         << "the lobby again";
   }
   ASSERT_EQ(filesNamed(projects, "Summary.json"), before + 2);

   // Delete on the first tile (the last used) asks; Yes deletes; Return on the notice closes it and opens
   // nothing: the lobby stays, with one project.
   const int tileX = newProject.x + 150, tileY = newProject.y + 165;
   clickAt(g, tileX, tileY);
   ASSERT_TRUE(server_->key(0xffff));
   Spot yes;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         yes = findRun(shot, g, faces, 40, g.width / 4, g.height / 3, 3 * g.width / 4, 2 * g.height / 3);
         return bool(yes);
      },
      30s))
      << "Delete asks first";
   clickAt(g, yes.x + yes.length / 2, yes.y + 4);
   ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
   ASSERT_TRUE(ZbTest::waitFor([&] { return filesNamed(projects, "Summary.json") == before + 1; }, 30s)) << "deleted";
   // The notice: a box in the middle with its one button where the question had two.
   const auto buttonsInRow = [&](const PrivateXServer::Picture& picture, int y) {
      int count = 0;
      for (Spot run = findRun(picture, g, faces, 20, g.width / 4, y, 3 * g.width / 4, y + 1); run;
           run = findRun(picture, g, faces, 20, run.x + run.length, y, 3 * g.width / 4, y + 1))
         ++count;
      return count;
   };
   PrivateXServer::Picture notice;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         notice = server_->screenshot();
         const Spot ok = findRun(notice, g, faces, 20, g.width / 4, g.height / 3, 3 * g.width / 4, 2 * g.height / 3);
         return ok && buttonsInRow(notice, ok.y + 2) == 1;
      },
      30s))
      << "the notice that the project was deleted";
   keep(notice, "first-6-notice");
   ASSERT_TRUE(server_->key(0xff0d));
   PrivateXServer::Picture settled;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         const bool gone = changed(notice, shot, g, g.width / 3, g.height / 3, 2 * g.width / 3, 2 * g.height / 3) > 500;
         // Settled: two screenshots alike once the notice went.
         const bool same = gone && !settled.pixels.empty() && changed(settled, shot, g, 0, 0, g.width, g.height) == 0;
         settled = shot;
         return same;
      },
      30s))
      << "Return closed the notice";
   keep(shot, "first-7-after-return");
   EXPECT_TRUE(lobbyButtons(shot, g)) << "the lobby stays: no project opened";
   EXPECT_FALSE(projectTitle(shot, g));
   EXPECT_EQ(filesNamed(projects, "Summary.json"), before + 1);

   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

namespace {

// A rectangle of the window; x1 < 0 for none.
struct Box
{
   int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

// The lowest line of blue text (the selected tile's name, drawn in the selection colour and
// smoothed) inside a rectangle of the window; x1 < 0 for none.
Box lowestBlueLine(const PrivateXServer::Picture& shot, const Geometry& g, int x0, int y0, int x1, int y1)
{
   const auto blue = [](uint32_t p) { return int(p & 0xFF) > int((p >> 16) & 0xFF) + 60; };
   Box box;
   for (int y = std::min(y1, g.height) - 1; y >= std::max(0, y0); --y) {
      bool any = false;
      for (int x = std::max(0, x0); x < std::min(x1, g.width); ++x)
         if (g.x + x < shot.width && g.y + y < shot.height && blue(shot.at(g.x + x, g.y + y))) {
            any = true;
            box.x0 = std::min(box.x0, x);
            box.x1 = std::max(box.x1, x);
         }
      if (any) {
         box.y1 = std::max(box.y1, y);
         box.y0 = y;
      } else if (box.x1 >= 0) {
         break;
      }
   }
   return box;
}

} // namespace

// A rename on a tile as a person makes it: the keys still work the grid after it (Delete asks
// about the project under its new name), a zoom rebuilds the tile with the new name, and the
// tile's menu opens wide enough for its longest label.
TEST_F(FableOnDisplay, ARenameOnATileKeepsTheKeysAndTheNewNameAndTheTileMenuShowsItsLabelsWhole)
{
   GlobalConfig().setValue("", "lp", "1");
   GlobalConfig().persist();
   prefs().setPreference("UI : Show hints", false);
   prefs().removePreference("Project Browser : Num across");
   prefs().removePreference("Project Browser : Num down");
   const ZbTest::OnExit forget([] {
      GlobalConfig().removeValue("", "lp");
      GlobalConfig().persist();
      prefs().removePreference("UI : Show hints");
      prefs().removePreference("Project Browser : Num across");
      prefs().removePreference("Project Browser : Num down");
   });
   const std::filesystem::path projects = ZbTest::homeFile("SARN Fable/Projects");
   // The only project, the first tile: none that other tests of this program made stays.
   std::filesystem::remove_all(projects);
   startProgram();
   uint32_t window = 0;
   ASSERT_TRUE(ZbTest::waitFor([&] { return (window = findWindow("SARN Fable")) != 0; }, 60s)) << errorLog();
   const Geometry g = geometry(window);
   PrivateXServer::Picture shot;
   Spot newProject;
   ASSERT_TRUE(ZbTest::waitFor([&] { return bool(newProject = lobbyButtons(shot = server_->screenshot(), g)); }, 60s))
      << errorLog();
   ASSERT_NO_FATAL_FAILURE(makeProject(g, newProject, "Old name"));
   Spot back;
   ASSERT_TRUE(ZbTest::waitFor([&] { return bool(back = projectTitle(shot = server_->screenshot(), g)); }, 30s))
      << errorLog();
   clickAt(g, back.x + back.length / 2, back.y + 4);
   ASSERT_TRUE(ZbTest::waitFor([&] { return bool(lobbyButtons(shot = server_->screenshot(), g)); }, 30s));

   // The first tile, under "New project...": a click selects it, and its name shows in the
   // selection colour along its bottom row.
   const int tileX0 = newProject.x, tileX1 = newProject.x + 300, tileY0 = newProject.y + 40, tileY1 = newProject.y + 290;
   clickAt(g, (tileX0 + tileX1) / 2, (tileY0 + tileY1) / 2);
   SettledShots settled(*server_, g);
   Box name;
   const bool named = ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         name = lowestBlueLine(shot, g, tileX0, tileY0, tileX1, tileY1);
         return name.x1 - name.x0 > 20;
      },
      30s);
   keep(shot, "rename-1-selected");
   ASSERT_TRUE(named) << "the selected tile's name";
   const Box oldName = name;

   // A click on the name opens it for editing (a focus border round it); the new name typed
   // over it, and Return.
   const uint32_t focus = shown(UifStd::getColourScheme().focusBorder());
   clickAt(g, (name.x0 + name.x1) / 2, (name.y0 + name.y1) / 2);
   ASSERT_TRUE(ZbTest::waitFor(
      [&] { return matching(shot = server_->screenshot(), g, focus, tileX0, name.y0 - 10, tileX1, name.y1 + 10) > 40; }, 30s))
      << "the name's text box";
   keep(shot, "rename-2-editing");
   ASSERT_TRUE(server_->key(0xff57));
   for (int i = 0; i < 8; ++i)
      ASSERT_TRUE(server_->key(0xff08));
   const std::string renamed = "A new and much longer name";
   ASSERT_TRUE(server_->type(renamed));
   ASSERT_TRUE(server_->key(0xff0d));
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         name = lowestBlueLine(shot, g, tileX0, tileY0, tileX1, tileY1);
         return matching(shot, g, focus, tileX0, name.y0 - 10, tileX1, name.y1 + 10) == 0 && name.x1 - oldName.x1 > 40;
      },
      30s))
      << "the tile shows the longer name, not in a text box";
   keep(shot, "rename-3-renamed");
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         return ZbTest::readFile((projects / "projects.txt").string()).find(renamed + " : ") != std::string::npos;
      },
      30s))
      << "projects.txt: " << ZbTest::readFile((projects / "projects.txt").string());

   // Delete, straight after: the question, its first line as wide as it is with the new name.
   const std::vector<uint32_t> buttonFaces = ::buttonFaces();
   ASSERT_TRUE(server_->key(0xffff));
   Spot yes;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         yes = dialogueButton(shot, g);
         return bool(yes);
      },
      30s))
      << "Delete asks, the keys working the grid after the rename\n"
      << errorLog();
   keep(shot, "rename-4-delete-asks");
   // The question's lines in the text colour, between the title strip and the buttons: the
   // first one names the project.
   const auto at = [&](int x, int y) { return shot.at(g.x + x, g.y + y); };
   // Light, smoothed text on the dialogue's face.
   const auto ink = [](uint32_t p) { return (p & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && ((p >> 16) & 0xFF) > 150; };
   const uint32_t face = at(yes.x - 3, yes.y + 4);
   int textX0 = yes.x - 3, top = yes.y;
   while (textX0 > 0 && near(at(textX0 - 1, yes.y + 4), face))
      --textX0;
   while (top > 0 && near(at(textX0 + 2, top - 1), face))
      --top;
   const int textX1 = g.width - textX0;
   // The first line of text from the top of the face down: its extent.
   int lineX0 = g.width, lineX1 = -1;
   bool inLine = false;
   for (int y = top; y < yes.y - 4; ++y) {
      bool any = false;
      for (int x = textX0; x < textX1; ++x)
         if (ink(at(x, y))) {
            any = true;
            lineX0 = std::min(lineX0, x);
            lineX1 = std::max(lineX1, x);
         }
      if (inLine && !any)
         break;
      inLine = inLine || any;
   }
   ASSERT_GE(lineX1, 0) << "the question's first line";
   const std::wstring asked = std::wstring(L"Delete the project ") + std::wstring(renamed.begin(), renamed.end()) + L"?";
   EXPECT_NEAR(lineX1 - lineX0, UifStd::calcTextWidth(asked.c_str()), 4) << "the question names the new name";
   // "Cancel", the second button, answers no.
   const Spot cancel = findRun(shot, g, buttonFaces, 40, yes.x + yes.length + 1, yes.y, 3 * g.width / 4, yes.y + 1);
   ASSERT_TRUE(cancel);
   clickAt(g, cancel.x + cancel.length / 2, cancel.y + 4);
   ASSERT_TRUE(ZbTest::waitFor([&] { return !dialogueButton(shot = server_->screenshot(), g); }, 30s));
   EXPECT_EQ(filesNamed(projects, "Summary.json"), 1) << "kept";

   // Control and the wheel over the grid zoom it out: the tiles are made again, smaller, and
   // the first one still shows the new name.
   ASSERT_TRUE(server_->movePointer(g.x + (tileX0 + tileX1) / 2, g.y + (tileY0 + tileY1) / 2));
   // A wheel step that came before the program saw Control held scrolls instead: the step is
   // made again now and then until the grid has zoomed (one step more still shows the name).
   int looks = 0, steps = 0;
   Box zoomed;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         if (looks++ % 60 == 0) {
            server_->run("xdotool keydown ctrl click 5 keyup ctrl");
            ++steps;
         }
         if ((shot = settled.take()).pixels.empty())
            return false;
         // The grid is centred again: its first tile moved left.
         zoomed = lowestBlueLine(shot, g, 0, tileY0, tileX1, tileY1);
         return zoomed.x1 >= 0 && zoomed.y1 < name.y0 - 20;
      },
      60s))
      << "the zoomed grid's smaller first tile";
   keep(shot, "rename-5-zoomed");
   // Two steps (the first one slow to show) make the tile too small for the whole name.
   if (steps == 1)
      EXPECT_NEAR(zoomed.x1 - zoomed.x0, name.x1 - name.x0, 2) << "the same name, the new one";
   else
      EXPECT_LE(zoomed.x1 - zoomed.x0, name.x1 - name.x0 + 2) << "the new name, or as much as the tile holds";

   // A right click on the tile opens its menu, wide enough for its longest label.
   const uint32_t menuFace = shown(UifStd::getColourScheme().menuBackground());
   const int menuX = zoomed.x0 + 10, menuY = zoomed.y0 - 40;
   ASSERT_TRUE(server_->movePointer(g.x + menuX, g.y + menuY));
   ASSERT_TRUE(server_->click(3));
   Spot menu;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         menu = findRun(shot, g, {menuFace}, 60, menuX, menuY + 2, menuX + 400, menuY + 12);
         return bool(menu);
      },
      30s))
      << "the tile's menu";
   keep(shot, "rename-6-menu");
   int widest = 0;
   for (const LightweightString<wchar_t>& label : {resourceStrW(14483), ellipsisResourceStrW(10873), ellipsisResourceStrW(11993)})
      widest = std::max(widest, UifStd::calcTextWidth(label));
   EXPECT_GE(menu.length, widest + 22) << "every label whole after its indent";
   ASSERT_TRUE(server_->key(0xff1b));
   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

// A new user's way to the guides, with mouse and keys only: the offer of the Edit page's
// tour accepted shows the tour's first stage; in the lobby, the settings menu's "Key
// assignments..." opens a panel whose buttons reach the tutorial viewer and, after
// "Appearance...", the first-run wizard. Each step checked on the screenshot.
namespace {

// The settings menu dropped by its button at the window's top right, over `lobby`, the pointer
// then put out of the way: the menu's box (a count of 0 when it did not show).
ChangedBox dropSettingsMenu(PrivateXServer& server, const Geometry& g, const PrivateXServer::Picture& lobby)
{
   const int row = UifStd::getRowHeight(), gap = UifStd::getWidgetGap();
   ChangedBox menu;
   if (!server.movePointer(g.x + g.width - gap - row / 2, g.y + gap + row / 2) || !server.click(1) ||
       !server.movePointer(g.x + g.width / 2, g.y + g.height - 10))
      return menu;
   ZbTest::waitFor(
      [&] {
         menu = changedBox(lobby, server.screenshot(), g, g.width / 2, g.width - 4 * row);
         return menu.count > 2000;
      },
      30s);
   return menu;
}

} // namespace

Spot FableOnDisplay::startAndAwaitTheTourOffer(const std::string& name, const std::string& step, uint32_t& window, Geometry& g,
                                               PrivateXServer::Picture& shot)
{
   startProgram();
   if (!ZbTest::waitFor([&] { return (window = findWindow("SARN Fable")) != 0; }, 60s))
      return Spot();
   g = geometry(window);
   const Spot newProject = awaitLobby(*server_, g, shot);
   if (!newProject)
      return Spot();
   makeProject(g, newProject, name);
   // The offer: a dialogue in the middle of the screen with two buttons, OK (yes) the first.
   const std::vector<uint32_t> faces = buttonFaces();
   Spot yes;
   ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         yes = projectTitle(shot, g) ? findRun(shot, g, faces, 30, g.width / 4, g.height / 3, 3 * g.width / 4, 2 * g.height / 3)
                                     : Spot();
         return bool(yes);
      },
      60s);
   keep(shot, step);
   return yes;
}

TEST_F(FableOnDisplay, AnAcceptedTourShowsItsFirstStageAndTheLobbyMenuReachesTheTutorialsAndTheWizard)
{
   GlobalConfig().setValue("", "lp", "1");
   GlobalConfig().persist();
   prefs().setPreference("UI : Window Arrangement", 1);
   const ZbTest::OnExit forget([] {
      GlobalConfig().removeValue("", "lp");
      GlobalConfig().persist();
      prefs().removePreference("UI : Window Arrangement");
   });
   // A tutorial for the viewer to show, and hints and offers on, none made yet.
   TutorialsManager& store = TutorialsManager::instance();
   store.reload();
   const Zb::Ptr<Tutorial> tutorial = store.createTutorial(L"First cut", L"Basics");
   ASSERT_TRUE(tutorial);
   const ZbTest::OnExit forgetTutorial([tutorial] { TutorialsManager::instance().deleteTutorial(tutorial); });
   HintManager::instance()->setHintsEnabled(true, true);

   uint32_t window = 0;
   Geometry g;
   PrivateXServer::Picture shot;
   const Spot yes = startAndAwaitTheTourOffer("Guided", "guides-1-offer", window, g, shot);
   ASSERT_TRUE(yes) << "the Edit page's tour is offered\n" << errorLog();
   const std::vector<uint32_t> faces = buttonFaces();
   const PrivateXServer::Picture offer = shot;
   clickAt(g, yes.x + yes.length / 2, yes.y + 4);
   // Accepted: the offer goes and the first stage shows beside its widget, in a panel whose
   // Next button has the keyboard focus (its focus border), not where the offer's OK had it.
   const uint32_t focus = shown(UifStd::getColourScheme().focusBorder());
   const bool staged = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(offer, shot, g, yes.x, yes.y, yes.x + yes.length, yes.y + 8) > 20 &&
                matching(shot, g, focus, 0, 60, g.width, g.height) > 40 &&
                matching(shot, g, focus, yes.x - 4, yes.y - 4, yes.x + yes.length + 4, yes.y + 30) == 0;
      },
      30s);
   keep(shot, "guides-2-stage");
   ASSERT_TRUE(staged) << "the tour's first stage shows\n" << errorLog();

   // Back in the lobby, the settings button at the top right opens the menu.
   const Spot back = projectTitle(shot, g);
   ASSERT_TRUE(back);
   clickAt(g, back.x + back.length / 2, back.y + 4);
   ASSERT_TRUE(awaitLobby(*server_, g, shot)) << "the lobby again";
   keep(shot, "guides-3-lobby");
   const int row = UifStd::getRowHeight(), gap = UifStd::getWidgetGap();
   const PrivateXServer::Picture lobby = shot;
   clickAt(g, g.width - gap - row / 2, gap + row / 2);
   const bool menu = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(lobby, shot, g, g.width / 2, 0, g.width, g.height / 2) > 2000;
      },
      30s);
   keep(shot, "guides-4-menu");
   ASSERT_TRUE(menu) << "the settings menu";

   // "Key assignments...", the fourth row of the menu: after a header, "Manage project
   // spaces..." and a header. A panel in the middle with a button per command shows. The
   // menu drops below the settings button, wider than it on its left (whose column, taking
   // the button's pressed look, is left out). Its rows are one menu entry high.
   const auto pickRow = [&](const PrivateXServer::Picture& before, int index) {
      const ChangedBox opened = changedBox(before, shot, g, g.width / 2, g.width - 4 * row);
      clickAt(g, opened.x0 + 4 * row, opened.y0 + index * Menu::kEntryHeight + Menu::kEntryHeight / 2);
   };
   // A panel that shows over `before`: the box of what changed (with a button in it when
   // `buttons`).
   ChangedBox panel;
   const auto panelShows = [&](const PrivateXServer::Picture& before, int least, bool buttons) {
      return ZbTest::waitFor(
         [&] {
            shot = server_->screenshot();
            panel = changedBox(before, shot, g);
            return panel.count > least && panel.x0 > g.width / 8 && panel.x1 < 7 * g.width / 8 &&
                   (!buttons || findRun(shot, g, faces, 30, panel.x0, panel.y0, panel.x1, panel.y1));
         },
         30s);
   };
   pickRow(lobby, 3);
   const bool keys = panelShows(lobby, 2000, true);
   keep(shot, "guides-5-key-assignments");
   ASSERT_TRUE(keys) << "the key assignments panel\n" << errorLog();
   // Its second button, "Tutorials...": the tutorial viewer, large in the middle.
   const Spot wizardButton = findRun(shot, g, faces, 30, panel.x0, panel.y0, panel.x1, panel.y1);
   const Spot tutorialsButton = findRun(shot, g, faces, 30, panel.x0, wizardButton.y + row, panel.x1, panel.y1);
   ASSERT_TRUE(tutorialsButton) << "a button for the tutorials under the wizard's";
   const PrivateXServer::Picture withKeys = shot;
   clickAt(g, tutorialsButton.x + tutorialsButton.length / 2, tutorialsButton.y + 4);
   const bool viewer = panelShows(withKeys, 40000, false);
   keep(shot, "guides-6-tutorials");
   ASSERT_TRUE(viewer) << "the tutorial viewer\n" << errorLog();

   // The menu again, "Appearance..." (the row under): its panel's button opens the wizard.
   const PrivateXServer::Picture withViewer = shot;
   clickAt(g, g.width - gap - row / 2, gap + row / 2);
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(withViewer, shot, g, g.width / 2, 0, g.width, g.height / 2) > 2000;
      },
      30s))
      << "the settings menu again";
   pickRow(withViewer, 4);
   const bool appearance = panelShows(withViewer, 2000, true);
   keep(shot, "guides-7-appearance");
   ASSERT_TRUE(appearance) << "the appearance panel\n" << errorLog();
   const Spot wizard = findRun(shot, g, faces, 30, panel.x0, panel.y0, panel.x1, panel.y1);
   const PrivateXServer::Picture withAppearance = shot;
   clickAt(g, wizard.x + wizard.length / 2, wizard.y + 4);
   const bool wizardShows = panelShows(withAppearance, 40000, false);
   keep(shot, "guides-8-wizard");
   ASSERT_TRUE(wizardShows) << "the first-run wizard\n" << errorLog();
   // 25 by 17 rows, in the middle.
   EXPECT_NEAR(panel.x1 - panel.x0, 25 * row, 2 * row);
   EXPECT_NEAR(panel.y1 - panel.y0, 17 * row, 2 * row);
   EXPECT_NEAR((panel.x0 + panel.x1) / 2, g.width / 2, row);

   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

// A person whose keyboard layout has dead keys (the international US layout: the apostrophe,
// tilde and double-quote keys are dead) names a new project with accented letters: a dead key
// and the letter after it type one letter, and the project keeps the name as typed.
TEST_F(FableOnDisplay, DeadKeysTypeAccentedLettersIntoAProjectsName)
{
   showLocalProjects();
   prefs().setPreference("UI : Show hints", false);
   const ZbTest::OnExit hintsBack([] { prefs().removePreference("UI : Show hints"); });
   const std::filesystem::path projects = ZbTest::homeFile("SARN Fable/Projects");
   int status = -1;
   server_->run("setxkbmap -layout us -variant intl 2>&1", &status);
   ASSERT_EQ(status, 0) << "the layout with dead keys (setxkbmap, of scripts/setup)";
   forgetServerSpaces();
   uint32_t window = 0;
   Geometry g;
   Spot newProject;
   ASSERT_NO_FATAL_FAILURE(startAtTheLobby(window, g, newProject));

   // "Café niño über": each accented letter a dead key, then its letter.
   constexpr uint32_t kDeadAcute = 0xfe51, kDeadTilde = 0xfe53, kDeadDiaeresis = 0xfe57;
   ASSERT_NO_FATAL_FAILURE(makeProject(g, newProject, "", [&] {
      ASSERT_TRUE(server_->type("Caf"));
      ASSERT_TRUE(server_->key(kDeadAcute));
      ASSERT_TRUE(server_->type("e ni"));
      ASSERT_TRUE(server_->key(kDeadTilde));
      ASSERT_TRUE(server_->type("no "));
      ASSERT_TRUE(server_->key(kDeadDiaeresis));
      ASSERT_TRUE(server_->type("uber"));
   }));
   const std::string name = "Caf\u00e9 ni\u00f1o \u00fcber";
   EXPECT_TRUE(ZbTest::waitFor([&] { return aProjectIsNamed(projects, name); }, 30s))
      << "a project named " << name << "\n" << errorLog();
   keep(server_->screenshot(), "dead-keys-project");

   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

// A person's tool types a letter the keyboard layout lacks: xdotool binds a spare key to "ë",
// presses it, unbinds it and releases it. The project keeps the name as typed. The program
// must read the map between the binding and the unbinding, which xdotool leaves a quarter of
// its delay apart: its default (12 ms) is short beside a test machine's load (a sanitizer build
// among it), so the letters go slower here.
TEST_F(FableOnDisplay, ALetterTheLayoutLacksTypedByAToolNamesAProject)
{
   showLocalProjects();
   prefs().setPreference("UI : Show hints", false);
   const ZbTest::OnExit hintsBack([] { prefs().removePreference("UI : Show hints"); });
   const std::filesystem::path projects = ZbTest::homeFile("SARN Fable/Projects");
   forgetServerSpaces();
   uint32_t window = 0;
   Geometry g;
   Spot newProject;
   ASSERT_NO_FATAL_FAILURE(startAtTheLobby(window, g, newProject));

   const std::string name = "zo\u00eb";
   ASSERT_NO_FATAL_FAILURE(makeProject(g, newProject, "", [&] {
      int status = -1;
      server_->run("LC_ALL=C.UTF-8 xdotool type --delay 2000 '" + name + "' 2>&1", &status);
      ASSERT_EQ(status, 0) << "xdotool";
   }));
   EXPECT_TRUE(ZbTest::waitFor([&] { return aProjectIsNamed(projects, name); }, 30s))
      << "a project named " << name << "\n" << errorLog();
   keep(server_->screenshot(), "spare-key-project");

   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

// Signed in to the studio's server and in one of its projects, a person opens the search card
// with F3, chooses the second clip it lists, right-clicks it and chooses the menu's entry: the
// batch metadata panel shows over the card, and Escape puts it away.
TEST_F(FableOnDisplay, TheSearchCardsMenuOpensTheBatchMetadataPanelForTheChosenClip)
{
   ZbTest::SarnServer sarn;
   sarn.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects"}, true, false});
   sarn.setProjects(R"([{"project_id":41,"project_uuid":"0a000000-0000-4000-8000-000000000041","name":"Harbour"}])");
   std::vector<std::string> hits;
   for (int id = 1; id <= 3; ++id) {
      const std::string record = "{\"clip_id\":" + std::to_string(id) + ",\"asset\":{\"asset_id\":" + std::to_string(100 + id) +
                                 ",\"uuid\":\"5a2e0000-0000-4000-8000-00000000000" + std::to_string(id) +
                                 "\"},\"metadata\":{\"clip_name\":\"Shot " + std::to_string(id) +
                                 "\",\"timecode_start\":\"10:00:00:00:25/1\"}}";
      sarn.addRecord("clips", id, record);
      hits.push_back("{\"clip_id\":" + std::to_string(id) + ",\"data\":" + record + "}");
   }
   sarn.setSearchHitsForGroup("SEARCH_CLIPS", hits);
   const auto forget = useServer(sarn);
   startProgram();
   uint32_t window = 0;
   ASSERT_TRUE(ZbTest::waitFor([&] { return (window = findWindow("SARN Fable")) != 0; }, 60s)) << errorLog();
   const Geometry g = geometry(window);
   const Palette palette = UifStd::getColourScheme();
   const uint32_t field = shown(palette.fieldBackground(0));
   const int row = UifStd::getRowHeight();
   PrivateXServer::Picture shot;
   // The form's fields in the middle of the screen, top first.
   const auto fieldsShown = [&](size_t count) {
      std::vector<Spot> found;
      EXPECT_TRUE(ZbTest::waitFor(
         [&] {
            shot = server_->screenshot();
            found.clear();
            for (int y = g.height / 8;;) {
               const Spot next = findRun(shot, g, {field}, 6 * row - 8, g.width / 4, y, 3 * g.width / 4, 3 * g.height / 4);
               if (!next)
                  break;
               found.push_back(next);
               y = next.y + row;
            }
            return found.size() == count;
         },
         60s))
         << count << " fields\n"
         << errorLog();
      return found;
   };
   // The server's address in the first-server form, then the user's name and password.
   const std::vector<Spot> form = fieldsShown(3);
   ASSERT_EQ(form.size(), 3u);
   clickAt(g, form[1].x + form[1].length / 2, form[1].y + row / 2);
   ASSERT_TRUE(server_->type("127.0.0.1:" + std::to_string(sarn.port())));
   ASSERT_TRUE(server_->key(0xff0d));
   const std::vector<Spot> signIn = fieldsShown(2);
   ASSERT_EQ(signIn.size(), 2u);
   for (const auto& [box, text] : {std::pair{signIn[0], "jane"}, std::pair{signIn[1], "correct horse"}}) {
      clickAt(g, box.x + box.length / 2, box.y + row / 2);
      ASSERT_TRUE(server_->type(text));
   }
   ASSERT_TRUE(server_->key(0xff0d));
   // The project's tile under the lobby's buttons; a double click opens it.
   Spot newProject;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         newProject = lobbyButtons(shot, g);
         if (!newProject)
            return false;
         // Bright strokes (a picture's placeholder and the name) in the first tile's slot.
         int inked = 0;
         for (int y = newProject.y + 30; y < newProject.y + 270; ++y)
            for (int x = newProject.x; x < newProject.x + 360; ++x) {
               const uint32_t p = shot.at(g.x + x, g.y + y);
               inked += std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 0xA0;
            }
         return inked > 50;
      },
      60s))
      << "the server's project in the lobby\n"
      << errorLog();
   clickAt(g, newProject.x + 180, newProject.y + 120, 2);
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return bool(projectTitle(shot, g));
      },
      60s))
      << "the project opens\n"
      << errorLog();
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));

   // F3: the card in the middle, a list whose top row of pixels is the list's colour across
   // the middle; its lines are one row high from there down. The search answers after the
   // card shows, so the lines are measured on a settled picture once they are there.
   const uint32_t list = shown(palette.listBackground(false));
   const int midX = g.width / 2;
   int listTop = -1;
   const auto lineInk = [&](const PrivateXServer::Picture& picture, int line) {
      return differing(picture, g, picture.at(g.x + midX + 150, g.y + listTop + line * row + 2), midX - 200,
                       listTop + line * row + 2, midX + 150, listTop + (line + 1) * row - 2);
   };
   SettledShots settled(*server_, g);
   ASSERT_TRUE(server_->key(0xffc0));
   const bool card = ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         listTop = -1;
         for (int y = g.height / 4; y < g.height / 2 && listTop < 0; ++y)
            if (matching(shot, g, list, midX - 180, y, midX + 180, y + 1) == 360)
               listTop = y;
         return listTop >= 0 && lineInk(shot, 2) > 30;
      },
      30s);
   keep(shot, "search-1-card");
   ASSERT_TRUE(card) << "the search card with its clips\n" << errorLog();
   for (int line = 0; line < 3; ++line)
      EXPECT_GT(lineInk(shot, line), 30) << "the text of clip line " << line;
   EXPECT_EQ(lineInk(shot, 3), 0) << "three clips, no fourth line";

   // A click chooses the second line: it takes the selection's colour.
   const uint32_t chosen = shown(palette.selectionColour(0));
   const int lineY = listTop + row + row / 2;
   clickAt(g, midX, lineY);
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return matching(shot, g, chosen, midX - 150, lineY - 4, midX + 150, lineY + 4) > 1000;
      },
      30s))
      << "the second line chosen";
   keep(shot, "search-2-chosen");

   // A right click on it: the menu at the pointer, its one entry; a click on the entry.
   const uint32_t menuColour = shown(palette.menuBackground());
   ASSERT_TRUE(server_->movePointer(g.x + midX, g.y + lineY));
   ASSERT_TRUE(server_->click(3));
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return matching(shot, g, menuColour, midX + 2, lineY + 2, midX + 60, lineY + 18) > 100;
      },
      30s))
      << "the menu of the chosen clip\n"
      << errorLog();
   keep(shot, "search-3-menu");
   const PrivateXServer::Picture withMenu = shot;
   clickAt(g, midX + 40, lineY + 10);

   // The batch metadata panel, centred over the card: the box of what changed since the menu
   // showed is wider than the card and centred on the screen; the menu gone.
   Zb::Rectangle<int> box(g.width, g.height, 0, 0);
   const bool batchPanel = ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         box = Zb::Rectangle<int>(g.width, g.height, 0, 0);
         for (int y = g.height / 8; y < 7 * g.height / 8; ++y)
            for (int x = g.width / 8; x < 7 * g.width / 8; ++x)
               if (!near(withMenu.at(g.x + x, g.y + y), shot.at(g.x + x, g.y + y)))
                  box = Zb::Rectangle<int>(std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1));
         return box.x1 - box.x0 > 21 * row && box.y1 - box.y0 > 8 * row;
      },
      30s);
   keep(shot, "search-4-batch-metadata");
   ASSERT_TRUE(batchPanel) << "the batch metadata panel\n" << errorLog();
   EXPECT_NEAR((box.x0 + box.x1) / 2, midX, row) << "centred";
   EXPECT_NEAR((box.y0 + box.y1) / 2, g.height / 2, row);
   EXPECT_LT(matching(shot, g, menuColour, midX + 2, lineY + 2, midX + 60, lineY + 18), 100) << "the menu went";

   // Escape closes it, unwritten: the card shows again, its line still chosen.
   ASSERT_TRUE(server_->key(0xff1b));
   EXPECT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return matching(shot, g, chosen, midX - 150, lineY - 4, midX + 150, lineY + 4) > 1000 &&
                matching(shot, g, list, midX - 180, listTop, midX + 180, listTop + 1) == 360;
      },
      30s))
      << "the card again";
   keep(shot, "search-5-card-again");
   for (const ZbTest::HTTPTestRequest& put : sarn.requestsTo("PUT database/assets"))
      ADD_FAILURE() << "nothing written, but: " << put.target << " " << put.body;
   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

// A parent that measures the start names a descriptor in ZB_STARTUP_REPORT_FD: the program
// writes the moment the lobby's first paint was shown there (monotonic nanoseconds and a
// newline) and closes it. Stopped at once when the report comes, the program has the lobby on
// the screen already; it then runs on and ends as usual.
TEST_F(FableOnDisplay, ReportsWhenTheLobbysFirstPaintIsShown)
{
   showLocalProjects();
   int fds[2];
   ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
   const auto since = std::chrono::steady_clock::now().time_since_epoch();
   program_ = fork();
   if (program_ == 0) {
      setenv("DISPLAY", server_->display().c_str(), 1);
      unsetenv("ZB_HEADLESS");
      setenv("ZB_STARTUP_REPORT_FD", std::to_string(dup(fds[1])).c_str(), 1);
      execl(FABLE_PROGRAM, FABLE_PROGRAM, nullptr);
      _exit(127);
   }
   close(fds[1]);
   std::string report;
   pollfd readable = {fds[0], POLLIN, 0};
   char buffer[64];
   while (report.find('\n') == std::string::npos && poll(&readable, 1, 60000) == 1) {
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0)
         break;
      report.append(buffer, size_t(n));
   }
   if (report.find('\n') != std::string::npos)
      kill(program_, SIGSTOP);
   const auto until = std::chrono::steady_clock::now().time_since_epoch();
   // While the program stands still, the X server shows what it had sent (it composes the
   // screen on its own time): the lobby. Under load the server may have cleared the window
   // after the paint, for an exposure the program has not answered yet: one colour, then, and
   // never the start-up's wallpaper; the lobby shows once the program runs on.
   const uint32_t window = findWindow("SARN Fable");
   const Geometry g = geometry(window);
   PrivateXServer::Picture shot;
   bool cleared = false;
   const bool lobby = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         cleared = !shot.pixels.empty() &&
                   std::all_of(shot.pixels.begin(), shot.pixels.end(), [&](uint32_t p) { return p == shot.pixels[0]; });
         return cleared || lobbyButtons(shot, g);
      },
      30s) && !cleared;
   kill(program_, SIGCONT);
   keep(shot, "report-lobby");
   if (cleared) {
      EXPECT_TRUE(ZbTest::waitFor([&] { return bool(lobbyButtons(server_->screenshot(), g)); }, 60s))
         << "the lobby once the program runs on";
   }
   // Nothing more comes: the descriptor is closed.
   while (poll(&readable, 1, 60000) == 1) {
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0)
         break;
      report.append(buffer, size_t(n));
   }
   close(fds[0]);

   ASSERT_NE(report.find('\n'), std::string::npos) << "no report came";
   ASSERT_EQ(report.size(), report.find('\n') + 1) << "one line, then the descriptor closed: " << report;
   const long long at = std::atoll(report.c_str());
   EXPECT_GE(at, std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
   EXPECT_LE(at, std::chrono::duration_cast<std::chrono::nanoseconds>(until).count());
   ASSERT_NE(window, 0u);
   EXPECT_TRUE(lobby || cleared) << "the lobby shown at the report";
   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

// A person opens the first-run wizard from the lobby's settings menu ("Appearance...", then its
// panel's button) and goes forward to its last page: over its video thumbnail the X server
// shows the pointing hand of the program's icons, hot spot at the fingertip, where the lobby
// showed the arrow.
TEST_F(FableOnDisplay, ThePointerOverTheWizardsVideoThumbnailIsThePointingHand)
{
   const ZbTest::OnExit hintsBack([] { prefs().removePreference("UI : Show hints"); });
   uint32_t window = 0;
   Geometry g;
   Spot newProject;
   // Over the lobby's empty middle: the arrow of the X cursor font.
   PrivateXServer::Cursor arrow;
   ASSERT_NO_FATAL_FAILURE(startWithTheArrowOverTheLobby(window, g, newProject, arrow));

   // The settings button at the top right opens the menu; its fifth row, "Appearance...",
   // its panel; the panel's button, the wizard in the middle.
   const int row = UifStd::getRowHeight(), gap = UifStd::getWidgetGap();
   const std::vector<uint32_t> faces = buttonFaces();
   PrivateXServer::Picture shot = server_->screenshot();
   const PrivateXServer::Picture lobby = shot;
   clickAt(g, g.width - gap - row / 2, gap + row / 2);
   ChangedBox box;
   // What changed over `before`, once more than `least` pixels and the same in two pictures
   // in a row: a menu or panel drawn whole, so that a click at its row meets it.
   const auto showsOver = [&](const PrivateXServer::Picture& before, int least, int left = 0) {
      ChangedBox former;
      return ZbTest::waitFor(
         [&] {
            shot = server_->screenshot();
            box = changedBox(before, shot, g, left, left ? g.width - 4 * row : 1 << 30);
            const bool settled = box == former;
            former = box;
            return settled && box.count > least;
         },
         30s);
   };
   ASSERT_TRUE(showsOver(lobby, 2000, g.width / 2)) << "the settings menu\n" << errorLog();
   keep(shot, "cursor-1-menu");
   clickAt(g, box.x0 + 4 * row, box.y0 + 1 + 4 * row + row / 2);
   ASSERT_TRUE(showsOver(lobby, 2000)) << "the appearance panel\n" << errorLog();
   Spot wizardButton;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         box = changedBox(lobby, shot, g);
         return bool(wizardButton = findRun(shot, g, faces, 30, box.x0, box.y0, box.x1, box.y1));
      },
      30s))
      << "the appearance panel's button\n"
      << errorLog();
   keep(shot, "cursor-2-appearance");
   const PrivateXServer::Picture withAppearance = shot;
   clickAt(g, wizardButton.x + wizardButton.length / 2, wizardButton.y + 4);
   ASSERT_TRUE(showsOver(withAppearance, 40000)) << "the first-run wizard\n" << errorLog();
   keep(shot, "cursor-3-wizard");
   // Over the lobby as it was, the wizard alone: the menu and the panel have gone.
   const ChangedBox wizard = changedBox(lobby, shot, g);

   // Forward, the right one of the two buttons at the wizard's bottom right (it stays there),
   // four times: the last page.
   Spot forward;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         for (Spot next; (next = findRun(shot, g, faces, 30, forward ? forward.x + forward.length + 1 : (wizard.x0 + wizard.x1) / 2,
                                       wizard.y1 - 3 * row, wizard.x1, wizard.y1));)
            forward = next;
         return bool(forward);
      },
      30s))
      << "Forward of the wizard at " << wizard.x0 << "," << wizard.y0 << " to " << wizard.x1 << "," << wizard.y1;
   for (int page = 2; page <= 5; ++page) {
      const PrivateXServer::Picture before = shot;
      clickAt(g, forward.x + forward.length / 2, forward.y + 4);
      ASSERT_TRUE(ZbTest::waitFor(
         [&] {
            shot = server_->screenshot();
            return changed(before, shot, g, wizard.x0, wizard.y0, wizard.x1, wizard.y1 - 3 * row) > 500;
         },
         30s))
         << "page " << page << "\n"
         << errorLog();
      keep(shot, "cursor-page-" + std::to_string(page));
   }
   keep(shot, "cursor-4-help-page");

   // Over the thumbnail in the page's middle: the hand, 20 by 20, the fingertip its hot spot,
   // black there and white in the palm.
   ASSERT_TRUE(server_->movePointer(g.x + (wizard.x0 + wizard.x1) / 2, g.y + (wizard.y0 + wizard.y1) / 2));
   const PrivateXServer::Cursor hand =
      cursorShowing([](const PrivateXServer::Cursor& c) { return c.width == 20 && c.height == 20; });
   ASSERT_EQ(hand.width, 20) << "the pointing hand, not the arrow of " << arrow.width << "x" << arrow.height;
   ASSERT_EQ(hand.height, 20);
   EXPECT_EQ(hand.hotX, 5);
   EXPECT_EQ(hand.hotY, 0);
   EXPECT_EQ(hand.at(5, 0), 0xFF000000u) << "the fingertip's outline";
   EXPECT_EQ(hand.at(8, 12), 0xFFFFFFFFu) << "the palm";
   EXPECT_NE(hand.pixels, arrow.pixels);

   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

// The new-project form's name field: the pointer over it is the I-beam of the X cursor font,
// not the arrow it is over the lobby.
TEST_F(FableOnDisplay, ThePointerOverTheNewProjectFormsNameFieldIsTheIBeam)
{
   const ZbTest::OnExit hintsBack([] { prefs().removePreference("UI : Show hints"); });
   uint32_t window = 0;
   Geometry g;
   Spot newProject;
   PrivateXServer::Cursor arrow;
   ASSERT_NO_FATAL_FAILURE(startWithTheArrowOverTheLobby(window, g, newProject, arrow));

   // The form opens with its name field focused: the box of the focus border's colour in the
   // middle of the window.
   clickAt(g, newProject.x + newProject.length / 2, newProject.y + 4);
   const uint32_t focus = shown(UifStd::getColourScheme().focusBorder());
   PrivateXServer::Picture shot;
   int x0 = g.width, y0 = g.height, x1 = -1, y1 = -1;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         x0 = g.width, y0 = g.height, x1 = -1, y1 = -1;
         for (int y = g.height / 4; y < 3 * g.height / 4; ++y)
            for (int x = g.width / 4; x < 3 * g.width / 4; ++x)
               if (g.x + x < shot.width && g.y + y < shot.height && near(shot.at(g.x + x, g.y + y), focus)) {
                  x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
               }
         return x1 - x0 > 40 && y1 - y0 > 8;
      },
      30s))
      << "the new-project form with its focused name field\n"
      << errorLog();
   keep(shot, "ibeam-form");

   ASSERT_TRUE(server_->movePointer(g.x + (x0 + x1) / 2, g.y + (y0 + y1) / 2));
   const PrivateXServer::Cursor ibeam = cursorShowing([&](const PrivateXServer::Cursor& c) { return c.pixels != arrow.pixels; });
   EXPECT_NE(ibeam.pixels, arrow.pixels) << "not the arrow";
   EXPECT_GT(ibeam.height, ibeam.width) << "a tall, narrow beam";
   EXPECT_GT(ibeam.hotY, ibeam.height / 4) << "its hot spot in the middle, not at the tip of an arrow";
   EXPECT_NE(ibeam.width, 20) << "not an image cursor of the toolkit";

   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

// The tutorial shipped with the program, as a person with no tutorials of their own meets it,
// with mouse and keys only: the settings menu's "Key assignments..." panel opens the viewer on
// it; played, its messages show in turn (a tip beside a segment of the sandbox's timeline,
// then the last one) until it ends on its first phase again; the viewer's menu opens it in the
// builder (a tinted row per kind of phase), whose menu saves it. Each step checked on the
// screenshot, at places an in-process twin of the viewer and the builder gives (the same
// layout, fonts and sizes).
namespace {

struct Rect
{
   int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A widget's rectangle on the window (top-down) when `panel`, the twin's top widget, shows at
// the window's (left, top).
Rect placed(const Glob* panel, int left, int top, int x, int y, int width, int height)
{
   const int x0 = left + x - panel->getX();
   const int y0 = top + panel->height() - (y - panel->getY() + height);
   return {x0, y0, x0 + width, y0 + height};
}

Rect placed(const Glob* panel, int left, int top, const Glob* glob)
{
   return placed(panel, left, top, glob->getX(), glob->getY(), glob->width(), glob->height());
}

} // namespace

// A new user follows the Edit page's tour by mouse: Next to its last stage, then Back to its
// first. Each stage shows its panel in a new place or with new content, and each one Back
// returns to looks as it did on the way forward. The panel's focused button (its focus
// border) is the forward one, and Back stands left of it at one gap.
namespace {

// The box of the window's pixels near `colour` below the project's title row (window
// coordinates, top-down); count 0 when none.
ChangedBox colourBox(const PrivateXServer::Picture& shot, const Geometry& g, uint32_t colour)
{
   ChangedBox box;
   for (int y = 60; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
         if (g.x + x < shot.width && g.y + y < shot.height && near(shot.at(g.x + x, g.y + y), colour))
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1), box.count + 1};
   return box;
}

// Local projects in the docked arrangement, hints on and none seen yet: the next project made
// is offered the Edit page's tour. Put back when the returned guard goes.
auto offerTheEditPagesTour()
{
   GlobalConfig().setValue("", "lp", "1");
   GlobalConfig().persist();
   prefs().setPreference("UI : Window Arrangement", 1);
   HintManager::instance()->setHintsEnabled(true, true);
   return ZbTest::OnExit([] {
      GlobalConfig().removeValue("", "lp");
      GlobalConfig().persist();
      prefs().removePreference("UI : Window Arrangement");
   });
}

} // namespace

TEST_F(FableOnDisplay, TheShippedTutorialPlaysToItsEndInTheViewerAndOpensInTheBuilder)
{
   showLocalProjects();
   prefs().setPreference("UI : Show hints", false);
   forgetServerSpaces();
   // No store yet: the program installs the shipped tutorials into it.
   const auto forgetTutorials = [] {
      std::filesystem::remove_all(ZbTest::narrow(TutorialsManager::getLocation()));
      TutorialsManager::instance().reload();
   };
   forgetTutorials();
   const ZbTest::OnExit tidy([forgetTutorials] {
      forgetTutorials();
      prefs().removePreference("UI : Show hints");
   });
   uint32_t window = 0;
   Geometry g;
   Spot newProject;
   ASSERT_NO_FATAL_FAILURE(startAtTheLobby(window, g, newProject));
   const std::vector<uint32_t> faces = buttonFaces();
   const int row = UifStd::getRowHeight(), gap = UifStd::getWidgetGap();
   const uint32_t tip = shown(UifStd::getColourScheme().tipBackground());
   PrivateXServer::Picture shot = server_->screenshot();
   ChangedBox box;
   // The box of what changed over `before` once it is more than `least` pixels and lies right
   // of `left` (bounded).
   const auto changes = [&](const PrivateXServer::Picture& before, int least, int left = 0) {
      return ZbTest::waitFor(
         [&] {
            shot = server_->screenshot();
            box = changedBox(before, shot, g, left);
            return box.count > least;
         },
         30s);
   };

   // The settings menu at the top right; its fourth row, "Key assignments...".
   const PrivateXServer::Picture lobby = shot;
   clickAt(g, g.width - gap - row / 2, gap + row / 2);
   ASSERT_TRUE(changes(lobby, 2000)) << "the settings menu";
   const ChangedBox menu = changedBox(lobby, shot, g, g.width / 2, g.width - 4 * row);
   clickAt(g, menu.x0 + 4 * row, menu.y0 + 1 + 3 * row + row / 2);
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         box = changedBox(lobby, shot, g);
         return box.count > 2000 && box.x0 > g.width / 8 && box.x1 < 7 * g.width / 8 &&
                findRun(shot, g, faces, 30, box.x0, box.y0, box.x1, box.y1);
      },
      30s))
      << "the key assignments panel\n"
      << errorLog();
   keep(shot, "tutorial-1-key-assignments");
   // Its second button, "Tutorials...".
   const Spot wizardButton = findRun(shot, g, faces, 30, box.x0, box.y0, box.x1, box.y1);
   const Spot tutorialsButton = findRun(shot, g, faces, 30, box.x0, wizardButton.y + row, box.x1, box.y1);
   ASSERT_TRUE(tutorialsButton);
   const PrivateXServer::Picture withKeys = shot;
   clickAt(g, tutorialsButton.x + tutorialsButton.length / 2, tutorialsButton.y + 4);
   ASSERT_TRUE(changes(withKeys, 40000)) << "the tutorial viewer, not the message that there are none\n" << errorLog();
   const ChangedBox viewerBox = box;

   // The program installed the shipped tutorial into the person's store; the twin lays out
   // the viewer on it as the program does.
   TutorialsManager& store = TutorialsManager::instance();
   store.reload();
   const Zb::Ptr<Tutorial> shipped = store.getTutorial(L"1");
   ASSERT_TRUE(shipped) << "installed with the program";
   ASSERT_GE(shipped->phases_.size(), 3u);
   TutorialViewerPanel::InitArgs viewerArgs(shipped);
   const GlobHandle<TutorialViewerPanel> twin(GlobManager::create<TutorialViewerPanel>(viewerArgs), true);
   ASSERT_TRUE(twin.valid());
   EXPECT_NEAR(viewerBox.x1 - viewerBox.x0, twin->width(), 2) << "the viewer, whole";
   EXPECT_NEAR(viewerBox.y1 - viewerBox.y0, twin->height(), 2);
   const auto at = [&](const Glob* glob) { return placed(twin.get(), viewerBox.x0, viewerBox.y0, glob); };
   const Rect play = at(twin->getPlayButton());
   const Rect gauge = at(twin->getProgress());
   const Rect tree = at(twin->getTree());
   // Where the program shows the message in force at a phase: where the twin shows it.
   const auto messageAt = [&](size_t index) {
      twin->setPhase(shipped->phases_[index], 0);
      const Glob* m = twin->getMessageWidget();
      return m ? at(m) : Rect{};
   };
   size_t tipIndex = 0;
   while (tipIndex < shipped->phases_.size() && shipped->phases_[tipIndex]->message.target.empty())
      ++tipIndex;
   ASSERT_LT(tipIndex, shipped->phases_.size()) << "a message beside a region of the sandbox";
   const Rect firstRect = messageAt(0), tipRect = messageAt(tipIndex), lastRect = messageAt(shipped->phases_.size() - 1);
   for (const Rect& r : {firstRect, tipRect, lastRect})
      ASSERT_GT(r.x1 - r.x0, 4 * row) << "a message shows";
   // A message box in the tip colours (its text aside) at its place.
   const auto shows = [&](const Rect& r) {
      return 2 * matching(shot, g, tip, r.x0 + gap, r.y0 + gap, r.x1 - gap, r.y1 - gap) > (r.x1 - r.x0 - 2 * gap) * (r.y1 - r.y0 - 2 * gap);
   };
   shot = server_->screenshot();
   keep(shot, "tutorial-2-viewer");
   EXPECT_GT(differing(shot, g, shot.at(g.x + tree.x0 + 2, g.y + tree.y1 - 3), tree.x0, tree.y0, tree.x1, tree.y1), 100)
      << "the tree shows the category and the tutorial";
   EXPECT_TRUE(shows(firstRect)) << "the first phase's message";
   const PrivateXServer::Picture stopped = shot;

   // Played: the tip beside its region of the sandbox, then the last message.
   clickAt(g, (play.x0 + play.x1) / 2, (play.y0 + play.y1) / 2);
   // The pointer out of the way, over the tree's empty part: the buttons show no hover.
   ASSERT_TRUE(server_->movePointer(g.x + tree.x0 + 10, g.y + tree.y1 - 10));
   const bool pointed = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return shows(tipRect) && !shows(firstRect);
      },
      30s);
   keep(shot, "tutorial-3-tip");
   ASSERT_TRUE(pointed) << "the tip beside " << ZbTest::narrow(shipped->phases_[tipIndex]->message.target) << "\n"
                        << errorLog();
   EXPECT_GT(changed(stopped, shot, g, play.x0, play.y0, play.x1, play.y1), 10) << "the pause glyph while playing";
   EXPECT_GT(changed(stopped, shot, g, gauge.x0, gauge.y0, gauge.x1, gauge.y1), 0) << "the progress";
   const bool last = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return shows(lastRect) && !shows(tipRect);
      },
      30s);
   keep(shot, "tutorial-4-last-message");
   ASSERT_TRUE(last) << "the last message\n" << errorLog();
   // The end: stopped on the first phase, as before the start.
   const bool ended = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return shows(firstRect) && changed(stopped, shot, g, play.x0, play.y0, play.x1, play.y1) == 0 &&
                changed(stopped, shot, g, gauge.x0, gauge.y0, gauge.x1, gauge.y1) == 0;
      },
      30s);
   keep(shot, "tutorial-5-ended");
   ASSERT_TRUE(ended) << "the end: the play glyph, an empty gauge and the first message again\n" << errorLog();
   EXPECT_EQ(changed(stopped, shot, g, firstRect.x0, firstRect.y0, firstRect.x1, firstRect.y1), 0)
      << "the first message as at the start";

   // The viewer's menu, by a right click on its face beside the end button: "Edit", its
   // second entry, opens the builder beside it.
   const Rect end = at(twin->getEndButton());
   const PrivateXServer::Picture beforeMenu = shot;
   ASSERT_TRUE(server_->movePointer(g.x + end.x1 + 2, g.y + (end.y0 + end.y1) / 2));
   ASSERT_TRUE(server_->click(3));
   ASSERT_TRUE(changes(beforeMenu, 500)) << "the viewer's menu";
   keep(shot, "tutorial-6-viewer-menu");
   clickAt(g, (box.x0 + box.x1) / 2, box.y0 + Menu::kEntryHeight * 3 / 2);
   const PrivateXServer::Picture withMenu = shot;
   ASSERT_TRUE(changes(withMenu, 40000, viewerBox.x1 - 2 * row)) << "the builder\n" << errorLog();
   keep(shot, "tutorial-7-builder");
   TutorialBuilderPanel::InitArgs builderArgs(store.clone(shipped), twin->getRegions());
   const GlobHandle<TutorialBuilderPanel> twinBuilder(GlobManager::create<TutorialBuilderPanel>(builderArgs), true);
   ASSERT_TRUE(twinBuilder.valid());
   // The builder's own box: what changed right of the viewer.
   const ChangedBox builderBox = changedBox(withMenu, shot, g, viewerBox.x1 + 1);
   EXPECT_NEAR(builderBox.x1 - builderBox.x0, twinBuilder->width(), row) << "the builder, whole";
   EXPECT_NEAR(builderBox.y1 - builderBox.y0, std::min(twinBuilder->height(), g.height), row);
   for (PhaseWidgetBase::eKind kind :
        {PhaseWidgetBase::kPause, PhaseWidgetBase::kMessage, PhaseWidgetBase::kAction, PhaseWidgetBase::kPointerMove})
      EXPECT_GT(matching(shot, g, shown(PhaseWidgetBase::faceColour(kind)), builderBox.x0, builderBox.y0, builderBox.x1,
                         builderBox.y1),
                200)
         << "a row in the tint of phase kind " << int(kind);

   // Its menu, by a right click on its face right of the add button: the save item.
   const Rect add = placed(twinBuilder.get(), builderBox.x1 - twinBuilder->width(), builderBox.y0, twinBuilder->getAddButton());
   const PrivateXServer::Picture withBuilder = shot;
   ASSERT_TRUE(server_->movePointer(g.x + add.x1 + 2 * row, g.y + (add.y0 + add.y1) / 2));
   ASSERT_TRUE(server_->click(3));
   ASSERT_TRUE(changes(withBuilder, 300, viewerBox.x1 + 1)) << "the builder's menu";
   keep(shot, "tutorial-8-builder-menu");
   const ChangedBox saveMenu = box;
   const std::string file = ZbTest::narrow(TutorialsManager::getLocation()) + "1.json";
   std::filesystem::remove(file);
   clickAt(g, (saveMenu.x0 + saveMenu.x1) / 2, saveMenu.y1 - Menu::kEntryHeight / 2);
   ASSERT_TRUE(ZbTest::waitFor([&] { return std::filesystem::exists(file); }, 30s)) << "the save wrote the tutorial";
   // "Save..." says so: a notice over the screen's middle, which Return closes. Its box is
   // what changed around the middle, left of the menu's place, the same in two pictures in a
   // row: the notice alone, drawn whole, whatever else the screen shows meanwhile.
   ChangedBox former;
   const bool noticed = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         box = changedRegionAround(withBuilder, shot, g, g.width / 2, g.height / 2, 0, saveMenu.x0);
         const bool settled = box == former;
         former = box;
         return settled && box.count > 2000 && box.x0 < g.width / 2 && box.x1 > g.width / 2 &&
                findRun(shot, g, faces, 30, box.x0 + (box.x1 - box.x0) / 2, box.y0 + (box.y1 - box.y0) / 2, box.x1, box.y1);
      },
      30s);
   keep(shot, "tutorial-9-saved");
   ASSERT_TRUE(noticed) << "the notice that the tutorial is saved\n" << errorLog();
   // Its OK button closes it.
   const Spot ok = findRun(shot, g, faces, 30, box.x0 + (box.x1 - box.x0) / 2, box.y0 + (box.y1 - box.y0) / 2, box.x1, box.y1);
   ASSERT_TRUE(ok) << "the notice's button";
   const ChangedBox notice = box;
   clickAt(g, ok.x + ok.length / 2, ok.y + 4);
   // The pointer out of the way, over the tree's empty part: nothing shows a hover.
   ASSERT_TRUE(server_->movePointer(g.x + tree.x0 + 10, g.y + tree.y1 - 10));
   const bool closed = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(withBuilder, shot, g, notice.x0, notice.y0, notice.x1, notice.y1) == 0 &&
                changed(withBuilder, shot, g, saveMenu.x0, saveMenu.y0, saveMenu.x1, saveMenu.y1) == 0;
      },
      30s);
   keep(shot, "tutorial-10-notice-closed");
   EXPECT_TRUE(closed) << "the menu and the notice went";
   const std::string installed = ZbTest::readFile(std::filesystem::path(ZB_TEST_RESOURCES_W).append("Tutorials/1.json").string());
   EXPECT_EQ(ZbTest::readFile(file), installed) << "the copy saved reads as the tutorial shipped";

   // The "Components" tab shows the sandbox's widgets, a line of text each, where the phases
   // were; "Phases" brings the phases back.
   const Rect strip = placed(twinBuilder.get(), builderBox.x1 - twinBuilder->width(), builderBox.y0, twinBuilder->getTabs());
   const Rect list = placed(twinBuilder.get(), builderBox.x1 - twinBuilder->width(), builderBox.y0, twinBuilder->getPhaseList());
   const auto tinted = [&](const PrivateXServer::Picture& picture) {
      int count = 0;
      for (PhaseWidgetBase::eKind kind :
           {PhaseWidgetBase::kPause, PhaseWidgetBase::kMessage, PhaseWidgetBase::kAction, PhaseWidgetBase::kPointerMove})
         count += matching(picture, g, shown(PhaseWidgetBase::faceColour(kind)), list.x0, list.y0, list.x1, list.y1);
      return count;
   };
   const PrivateXServer::Picture withPhases = shot;
   ASSERT_GT(tinted(withPhases), 800) << "the phases show first";
   const int tabWidth = (strip.x1 - strip.x0) / 2;
   clickAt(g, strip.x0 + std::min(tabWidth, TabbedDialogue::kTabWidth) / 2, (strip.y0 + strip.y1) / 2);
   const bool components = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return tinted(shot) == 0 && changed(withPhases, shot, g, list.x0, list.y0, list.x1, list.y1) > 500;
      },
      30s);
   keep(shot, "tutorial-11-components");
   ASSERT_TRUE(components) << "the components tab: no phase rows\n" << errorLog();
   // A line of text per component, the first at the list's top, and nothing under the last.
   const uint32_t ground = shot.at(g.x + list.x0 + 2, g.y + list.y1 - 3);
   const int rowStep = UifStd::getRowHeight() + UifStd::getRowGap();
   const int count = int(shipped->components_.size());
   for (int i = 0; i < count; ++i) {
      const int top = list.y0 + i * rowStep;
      EXPECT_GT(differing(shot, g, ground, list.x0 + 2, top, list.x1 - row, top + UifStd::getRowHeight()), 40)
         << "the line of component " << shipped->components_[size_t(i)].name.c_str();
   }
   EXPECT_EQ(differing(shot, g, ground, list.x0 + 2, list.y0 + count * rowStep + row, list.x1 - row, list.y1 - 3), 0)
      << "no more lines";
   clickAt(g, strip.x0 + std::min(tabWidth, TabbedDialogue::kTabWidth) * 3 / 2, (strip.y0 + strip.y1) / 2);
   const bool phasesAgain = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return tinted(shot) > 800;
      },
      30s);
   keep(shot, "tutorial-12-phases-again");
   EXPECT_TRUE(phasesAgain) << "the phases tab brings the phase rows back";

   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

TEST_F(FableOnDisplay, TheEditPagesTourIsFollowedToItsEndAndBackByMouse)
{
   const auto forget = offerTheEditPagesTour();
   // The stages of the Edit page that its tour can show (the Log page's, behind it, and the
   // widgets this layout lacks are left out).
   constexpr int kStages = 2;

   uint32_t window = 0;
   Geometry g;
   PrivateXServer::Picture shot;
   const Spot yes = startAndAwaitTheTourOffer("Followed", "tour-0-offer", window, g, shot);
   ASSERT_TRUE(yes) << "the Edit page's tour is offered\n" << errorLog();
   PrivateXServer::Picture before = shot;
   clickAt(g, yes.x + yes.length / 2, yes.y + 4);

   const uint32_t focus = shown(UifStd::getColourScheme().focusBorder());
   const int gap = UifStd::getWidgetGap();
   // Each stage as first seen: the screenshot and the focused button's box.
   std::vector<PrivateXServer::Picture> seen;
   std::vector<ChangedBox> buttons;
   ChangedBox button;
   // A stage shows: its focused button, and the screen changed where the last one's was; the
   // button where it was on the screenshot before, so that it is clicked where it has settled.
   const auto stageShows = [&](const ChangedBox& last) {
      ChangedBox previous;
      return ZbTest::waitFor(
         [&] {
            shot = server_->screenshot();
            const ChangedBox found = colourBox(shot, g, focus);
            const bool settled = found.count == previous.count && found.x0 == previous.x0 && found.y0 == previous.y0 &&
                                 found.x1 == previous.x1 && found.y1 == previous.y1;
            previous = button = found;
            const bool offerGone = !(button.x0 <= yes.x + yes.length / 2 && yes.x + yes.length / 2 < button.x1 &&
                                     button.y0 <= yes.y + 4 && yes.y + 4 < button.y1);
            return settled && offerGone && button.count > 40 &&
                   changed(before, shot, g, std::max(0, last.x0 - 300), std::max(60, last.y0 - 100),
                           std::min(g.width, last.x1 + 4), std::min(g.height, last.y1 + 4)) > 20;
         },
         30s);
   };
   ChangedBox offerBox{yes.x, yes.y, yes.x + yes.length, yes.y + 8, 1};
   for (int stage = 1; stage <= kStages; ++stage) {
      SCOPED_TRACE(stage);
      const bool shows = stageShows(stage == 1 ? offerBox : buttons.back());
      keep(shot, "tour-" + std::to_string(stage) + "-next");
      ASSERT_TRUE(shows) << "stage " << stage << " shows\n" << errorLog();
      seen.push_back(shot);
      buttons.push_back(button);
      if (stage == kStages)
         break;
      before = shot;
      clickAt(g, (button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2);
   }
   // Back, left of the forward button, to each stage seen before.
   for (int stage = kStages - 1; stage >= 1; --stage) {
      SCOPED_TRACE(stage);
      const ChangedBox forward = buttons[size_t(stage)];
      before = shot;
      const int width = forward.x1 - forward.x0;
      clickAt(g, forward.x0 - gap - width / 2, (forward.y0 + forward.y1) / 2);
      const ChangedBox& was = buttons[size_t(stage - 1)];
      // The panel of that stage again: its button where it was, and its text as it was.
      const bool back = ZbTest::waitFor(
         [&] {
            shot = server_->screenshot();
            button = colourBox(shot, g, focus);
            return button.count > 40 && std::abs(button.x0 - was.x0) <= 1 && std::abs(button.y0 - was.y0) <= 1 &&
                   changed(seen[size_t(stage - 1)], shot, g, std::max(0, was.x0 - 300), std::max(60, was.y0 - 100),
                           was.x1, std::max(60, was.y0 - 4)) <= 10;
         },
         30s);
      keep(shot, "tour-" + std::to_string(stage) + "-back");
      ASSERT_TRUE(back) << "Back returns to stage " << stage << "\n" << errorLog();
   }

   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

namespace {

// The clips of a server project, as the fake serves them: names of clearly different widths.
const char* const kHarbourClips[] = {"Quay at dawn", "Harbour master interview, wide", "Gulls"};

// The fake serves the three clips as the contents of its project `project`.
void serveHarbourClips(ZbTest::SarnServer& sarn, int project)
{
   std::string contents = "[";
   for (int id = 1; id <= 3; ++id) {
      sarn.addRecord("clips", id,
                     "{\"clip_id\":" + std::to_string(id) + ",\"asset\":{\"asset_id\":" + std::to_string(100 + id) +
                        ",\"uuid\":\"5a2e0000-0000-4000-8000-00000000000" + std::to_string(id) +
                        "\"},\"metadata\":{\"clip_name\":\"" + kHarbourClips[id - 1] +
                        "\",\"timecode_start\":\"10:00:00:00:25/1\"}}");
      contents += std::string(id > 1 ? "," : "") + "{\"clip_id\":" + std::to_string(id) + "}";
   }
   sarn.setProjectContents(project, contents + "]");
}

} // namespace

// Signed in to the studio's server and in its project, the bin of the Log page lists the
// clips the synchronisation brought in, each by the server's name; a double click loads one
// into the page's viewer. On the Edit page, the viewer's lock sits beside its close button,
// with its own tooltip, and a click on it shows it locked.
TEST_F(FableOnDisplay, AServerProjectsBinShowsItsClipsByNameAndTheViewersLockAnswers)
{
   ZbTest::SarnServer sarn;
   sarn.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects"}, true, false});
   sarn.setProjects(R"([{"project_id":41,"project_uuid":"0a000000-0000-4000-8000-000000000041","name":"Harbour Documentary"}])");
   serveHarbourClips(sarn, 41);
   const auto forget = useServer(sarn);
   startProgram();
   uint32_t window = 0;
   ASSERT_TRUE(ZbTest::waitFor([&] { return (window = findWindow("SARN Fable")) != 0; }, 60s)) << errorLog();
   const Geometry g = geometry(window);
   const Palette palette = UifStd::getColourScheme();
   const int row = UifStd::getRowHeight(), gap = UifStd::getWidgetGap();
   PrivateXServer::Picture shot;

   // The forms as a person fills them: the server's address, then the name and password.
   const uint32_t field = shown(palette.fieldBackground(0));
   const auto fields = [&](size_t count) {
      std::vector<Spot> found;
      ZbTest::waitFor(
         [&] {
            shot = server_->screenshot();
            found.clear();
            for (Spot next; (next = findRun(shot, g, {field}, 6 * row - 8, g.width / 4,
                                            found.empty() ? g.height / 8 : found.back().y + row, 3 * g.width / 4,
                                            3 * g.height / 4));)
               found.push_back(next);
            return found.size() == count;
         },
         60s);
      return found;
   };
   std::vector<Spot> form = fields(3);
   ASSERT_EQ(form.size(), 3u) << errorLog();
   clickAt(g, form[1].x + form[1].length / 2, form[1].y + row / 2);
   ASSERT_TRUE(server_->type("127.0.0.1:" + std::to_string(sarn.port())));
   ASSERT_TRUE(server_->key(0xff0d));
   form = fields(2);
   ASSERT_EQ(form.size(), 2u) << errorLog();
   for (const auto& [box, text] : {std::pair{form[0], "jane"}, std::pair{form[1], "correct horse"}}) {
      clickAt(g, box.x + box.length / 2, box.y + row / 2);
      ASSERT_TRUE(server_->type(text));
   }
   ASSERT_TRUE(server_->key(0xff0d));
   Spot buttons;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return (buttons = lobbyButtons(shot, g)) && differing(shot, g, shot.at(g.x + buttons.x + 180, g.y + buttons.y + 290),
                                                               buttons.x, buttons.y + 30, buttons.x + 360, buttons.y + 270) > 50;
      },
      60s))
      << "the server's project in the lobby\n"
      << errorLog();
   clickAt(g, buttons.x + 180, buttons.y + 120, 2);
   ASSERT_TRUE(ZbTest::waitFor([&] { return bool(projectTitle(shot = server_->screenshot(), g)); }, 60s))
      << "the project opens\n"
      << errorLog();
   ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));

   // The Log page: the bin at the left, its name ("Clips") over its list; a line of bright
   // text per clip once the synchronisation has brought them in, each beginning with one of
   // the clips' names (never a raw record), each name once, then its kind and length.
   const int binRight = g.width / 2 - 3 * row;
   const auto bright = [&](const PrivateXServer::Picture& picture, int x, int y) {
      const uint32_t p = picture.at(g.x + x, g.y + y);
      return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 0x90;
   };
   struct Band
   {
      int y0, y1;
   };
   const auto bands = [&](const PrivateXServer::Picture& picture) {
      std::vector<Band> found;
      for (int y = 40; y < g.height / 2; ++y) {
         bool ink = false;
         for (int x = 4; x < binRight && !ink; ++x)
            ink = bright(picture, x, y);
         if (ink && (found.empty() || found.back().y1 < y - 1))
            found.push_back(Band{y, y + 1});
         else if (ink)
            found.back().y1 = y + 1;
      }
      return found;
   };
   const auto inkOf = [&](const PrivateXServer::Picture& picture, const Band& band) {
      std::vector<bool> ink(size_t(binRight), false);
      for (int x = 4; x < binRight; ++x)
         for (int y = band.y0; y < band.y1; ++y)
            ink[size_t(x)] = ink[size_t(x)] || bright(picture, x, y);
      return ink;
   };
   SettledShots settled(*server_, g);
   std::vector<Band> lines;
   const bool listed = ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         lines = bands(shot);
         return lines.size() == 4; // the bin's name and three clips
      },
      60s);
   keep(shot, "server-bin-1-listed");
   ASSERT_TRUE(listed) << "the bin lists the project's three clips under its name\n" << errorLog();
   std::vector<int> widths;
   for (const char* name : kHarbourClips)
      widths.push_back(UifStd::calcTextWidth(ZbTest::wide(name)));
   std::vector<int> seen;
   for (size_t line = 1; line < lines.size(); ++line) {
      SCOPED_TRACE(line);
      const std::vector<bool> ink = inkOf(shot, lines[line]);
      const int first = firstCluster(ink, UifStd::calcTextWidth(L"   "));
      for (size_t n = 0; n < widths.size(); ++n)
         if (std::abs(first - widths[n]) <= 3)
            seen.push_back(int(n));
      const auto lastInk = std::find(ink.rbegin(), ink.rend(), true);
      const int span = int(ink.rend() - lastInk) - int(std::find(ink.begin(), ink.end(), true) - ink.begin());
      EXPECT_GT(span, first + UifStd::calcTextWidth(L"    Clip")) << "its kind and length after the name";
   }
   std::sort(seen.begin(), seen.end());
   EXPECT_EQ(seen, (std::vector<int>{0, 1, 2})) << "each clip by its name";
   const int listTop = lines[1].y0 - (row - (lines[1].y1 - lines[1].y0)) / 2;

   // A double click on the second line loads its clip into the preview at the right.
   const PrivateXServer::Picture before = shot;
   clickAt(g, 3 * row, listTop + row + row / 2, 2);
   ChangedBox loaded;
   const bool previewed = ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         loaded = changedBox(before, shot, g, g.width / 2 + 2 * row);
         return loaded.count > 200;
      },
      30s);
   keep(shot, "server-bin-2-loaded");
   EXPECT_TRUE(previewed) << "the viewer shows the clip\n" << errorLog();

   // The viewer's lock: a button face five rows wide at the top of the preview, its right edge
   // one widget gap left of the close button's corner; a click shows it locked (its face
   // pressed), and another unlocked again.
   const Spot lock = findRun(shot, g, buttonFaces(), 4 * row, g.width / 2 + 2 * row, 0, g.width, g.height / 4);
   ASSERT_TRUE(lock) << "the lock button";
   EXPECT_NEAR(lock.length, 5 * row, 4);
   const int closeLeft = lock.x + lock.length + gap;
   EXPECT_GT(differing(shot, g, shot.at(g.x + lock.x + 2, g.y + lock.y), closeLeft, lock.y - 2, closeLeft + row, lock.y + row - 4), 10)
      << "the close button beside it";
   const PrivateXServer::Picture unlocked = shot;
   clickAt(g, lock.x + lock.length / 2, lock.y + row / 2);
   ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
   const bool locked = ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         return changed(unlocked, shot, g, lock.x, lock.y, lock.x + lock.length, lock.y + row - 4) > 5 * row;
      },
      30s);
   keep(shot, "server-bin-3-locked");
   EXPECT_TRUE(locked) << "the lock shows it is locked\n" << errorLog();
   EXPECT_EQ(changed(unlocked, shot, g, closeLeft, lock.y, closeLeft + row, lock.y + row - 4), 0) << "the close button stays";

   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}


namespace {

// The requests to the server's projects that the fake had from the `first` on.
std::vector<std::string> projectCalls(const ZbTest::SarnServer& sarn, std::size_t first)
{
   std::vector<std::string> calls;
   const std::vector<ZbTest::HTTPTestRequest> requests = sarn.requests();
   for (std::size_t i = first; i < requests.size(); ++i)
      if (requests[i].target.find("database/projects") != std::string::npos)
         calls.push_back(requests[i].method + " " + requests[i].target);
   return calls;
}

} // namespace

// A person makes a project in the server's space, quits, starts again: the only tab is the
// server's and under it its sign-in page (not the local projects); signed in, the project
// shows once. A click on its tile and Delete delete it on the server, and the next start lists
// it no more. Only XTEST input, each step checked on a screenshot.
TEST_F(FableOnDisplay, AProjectMadeOnTheServerIsListedOnceAfterARestart)
{
   ZbTest::SarnServer sarn;
   // The studio's administrator: may delete any project.
   sarn.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects"}, true, true});
   const auto forget = useServer(sarn);
   const int row = UifStd::getRowHeight();
   PrivateXServer::Picture shot;
   uint32_t window = 0;
   Geometry g;
   const auto start = [&] { startAndFindTheWindow(window, g); };
   const auto signIn = [&](const std::string& step) { signInOnThePage(g, step); };
   const auto lobbyWith = [&](int tiles, const std::string& step) { return serverLobbyWith(g, tiles, step); };
   const auto quit = [&] { closeAndAwaitExit(window); };

   // First start: the server added (its address in the form's second field), signed in, and
   // "Sarn Trial" made from the lobby; its synchronisation gives it its server project.
   ASSERT_NO_FATAL_FAILURE(start());
   std::vector<Spot> form;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return (form = formFields(shot, g)).size() == 3;
      },
      60s))
      << "the server form\n"
      << errorLog();
   keep(shot, "server-once-1-form");
   clickAt(g, form[1].x + form[1].length / 2, form[1].y + row / 2);
   ASSERT_TRUE(server_->type("127.0.0.1:" + std::to_string(sarn.port())));
   ASSERT_TRUE(server_->key(0xff0d));
   ASSERT_NO_FATAL_FAILURE(signIn("server-once-2-sign-in"));
   const Spot newProject = lobbyWith(0, "server-once-3-lobby");
   ASSERT_TRUE(newProject);
   ASSERT_NO_FATAL_FAILURE(makeProject(g, newProject, "Sarn Trial"));
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return bool(projectTitle(shot, g));
      },
      60s))
      << "the project view\n"
      << errorLog();
   keep(shot, "server-once-4-project");
   ASSERT_TRUE(ZbTest::waitFor([&] { return !sarn.requestsTo("POST database/projects").empty(); }, 60s))
      << "the project gets its server project";
   std::string id;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         // Its contents listed: the synchronisation went past the creation and kept the id.
         for (const std::string& call : projectCalls(sarn, 0))
            if (call.find("?contents=true") != std::string::npos)
               id = call.substr(call.find("database/projects/") + 18, call.find('?') - call.find("database/projects/") - 18);
         return !id.empty();
      },
      60s))
      << errorLog();
   quit();

   // Second start: the server's tab shows its sign-in page, not the local projects. Signed
   // in, the project shows once.
   ASSERT_NO_FATAL_FAILURE(start());
   ASSERT_NO_FATAL_FAILURE(signIn("server-once-5-restart-sign-in"));
   const Spot again = lobbyWith(1, "server-once-6-one-tile");
   ASSERT_TRUE(again);

   // A click on the tile and Delete ask first; Yes deletes it on the server (its DELETE alone,
   // nothing else of it touched) and its tile goes.
   const std::size_t beforeDelete = sarn.requests().size();
   clickAt(g, again.x + 180, again.y + 150);
   ASSERT_TRUE(server_->key(0xffff));
   Spot yes;
   const bool asks = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return bool(yes = dialogueButton(shot, g));
      },
      30s);
   keep(shot, "server-once-7-delete-asks");
   ASSERT_TRUE(asks) << "Delete asks first\n" << errorLog();
   clickAt(g, yes.x + yes.length / 2, yes.y + 4);
   const std::string deletion = "DELETE /api/v2/database/projects/" + id;
   ASSERT_TRUE(ZbTest::waitFor([&] { return !sarn.requestsTo("DELETE database/projects").empty(); }, 30s)) << errorLog();
   lobbyWith(0, "server-once-8-deleted");
   std::vector<std::string> deletions, touched;
   for (const std::string& call : projectCalls(sarn, beforeDelete)) {
      if (call.rfind("DELETE ", 0) == 0)
         deletions.push_back(call);
      if (call.find("projects/-1") != std::string::npos || call.find("projects/" + id + "?") != std::string::npos)
         touched.push_back(call);
   }
   EXPECT_EQ(deletions, std::vector<std::string>{deletion}) << "its own DELETE, once";
   EXPECT_EQ(touched, std::vector<std::string>{}) << "nothing else of it asked for";
   quit();

   // Third start: signed in, the server no longer lists it and no tile shows.
   ASSERT_NO_FATAL_FAILURE(start());
   ASSERT_NO_FATAL_FAILURE(signIn("server-once-9-restart-sign-in"));
   EXPECT_TRUE(lobbyWith(0, "server-once-10-none"));
   quit();
}

// A person signs in, opens the studio's project and changes nothing, quits, starts again, signs
// in and opens it again: the server hears no write to its records, neither at the first opening
// nor after the restart. Only XTEST input, each step checked on a screenshot.
TEST_F(FableOnDisplay, AServerProjectOpenedAgainAfterARestartWritesNothingToTheServer)
{
   ZbTest::SarnServer sarn;
   sarn.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects"}, true, false});
   sarn.setCustomMetadataConfigurations(R"([{"name":"Harbour","is_enabled":true,"is_public":true,"is_default":true,"fields":[
      {"extends":"assets","type":"QString","name":"Location","uuid":"u-location","db_key":"field_1"},
      {"extends":"assets","type":"int","name":"Rating","uuid":"u-rating","db_key":"field_2"}]}])");
   sarn.setProjects(R"([{"project_id":41,"project_uuid":"0a000000-0000-4000-8000-000000000041","name":"Harbour Documentary"}])");
   std::string contents = "[";
   for (int id = 1; id <= 3; ++id) {
      sarn.addRecord("clips", id,
                     "{\"clip_id\":" + std::to_string(id) + ",\"asset\":{\"asset_id\":" + std::to_string(100 + id) +
                        ",\"uuid\":\"5a2e0000-0000-4000-8000-00000000000" + std::to_string(id) +
                        "\",\"custom\":{\"field_1\":\"North pier\",\"field_2\":4}},\"capture\":{\"capture_id\":" +
                        std::to_string(300 + id) + ",\"tape\":\"T" + std::to_string(id) + "\"},\"metadata\":{\"id\":" +
                        std::to_string(500 + id) + ",\"clip_name\":\"" + kHarbourClips[id - 1] +
                        "\",\"timecode_start\":\"10:00:00:00:25/1\"}}");
      contents += std::string(id > 1 ? "," : "") + "{\"clip_id\":" + std::to_string(id) +
                  ",\"last_modified\":\"2026-01-01T00:00:00Z\"}";
   }
   sarn.setProjectContents(41, contents + "]");
   sarn.setProjectTree(41, R"({"children":[]})");
   const auto forget = useServer(sarn);
   const int row = UifStd::getRowHeight();
   PrivateXServer::Picture shot;
   uint32_t window = 0;
   Geometry g;
   // The project opened from its tile, and its synchronisation gone as far as its folders.
   const auto trees = [&] {
      std::size_t n = 0;
      for (const ZbTest::HTTPTestRequest& request : sarn.requestsTo("GET database/projects/41"))
         n += request.target.find("tree=true") != std::string::npos;
      return n;
   };
   const auto openAndSynchronise = [&](const Spot& tile, const std::string& step) {
      const std::size_t before = trees();
      clickAt(g, tile.x + 180, tile.y + 120, 2);
      ASSERT_TRUE(ZbTest::waitFor([&] { return bool(projectTitle(shot = server_->screenshot(), g)); }, 60s))
         << step << ": the project opens\n"
         << errorLog();
      keep(shot, step);
      ASSERT_TRUE(ZbTest::waitFor([&] { return trees() > before; }, 60s))
         << step << ": its synchronisation lists its contents and folders\n"
         << errorLog();
   };
   const auto writes = [&] {
      std::vector<std::string> found;
      for (const ZbTest::HTTPTestRequest& request : sarn.requests())
         if (request.method != "GET" && request.target.find("/database/") != std::string::npos)
            found.push_back(request.method + " " + request.target);
      return found;
   };

   ASSERT_NO_FATAL_FAILURE(startAndFindTheWindow(window, g));
   std::vector<Spot> form;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return (form = formFields(shot, g)).size() == 3;
      },
      60s))
      << "the server form\n"
      << errorLog();
   clickAt(g, form[1].x + form[1].length / 2, form[1].y + row / 2);
   ASSERT_TRUE(server_->type("127.0.0.1:" + std::to_string(sarn.port())));
   ASSERT_TRUE(server_->key(0xff0d));
   ASSERT_NO_FATAL_FAILURE(signInOnThePage(g, "unchanged-1-sign-in"));
   Spot tile = serverLobbyWith(g, 1, "unchanged-2-lobby");
   ASSERT_TRUE(tile);
   ASSERT_NO_FATAL_FAILURE(openAndSynchronise(tile, "unchanged-3-project"));
   closeAndAwaitExit(window);
   EXPECT_EQ(writes(), std::vector<std::string>{}) << "the first opening only takes what the server has";

   ASSERT_NO_FATAL_FAILURE(startAndFindTheWindow(window, g));
   ASSERT_NO_FATAL_FAILURE(signInOnThePage(g, "unchanged-4-restart-sign-in"));
   tile = serverLobbyWith(g, 1, "unchanged-5-lobby");
   ASSERT_TRUE(tile);
   ASSERT_NO_FATAL_FAILURE(openAndSynchronise(tile, "unchanged-6-project-again"));
   closeAndAwaitExit(window);
   EXPECT_EQ(writes(), std::vector<std::string>{}) << "nothing changed: nothing written after the restart either";
}

// A person's way to the wording of the user interface: in the settings menu, the row
// "Language : Edit wording..." lights under the pointer, and a click on it shows the wording
// panel in the middle of the screen (its title strip, the line that names the language in
// use, its button); the panel's close button closes it. Only XTEST input, each step checked
// on a screenshot.
TEST_F(FableOnDisplay, TheSettingsMenusEditWordingRowOpensTheWordingPanelAndItsCloseButtonClosesIt)
{
   showLocalProjects();
   prefs().setPreference("UI : Show hints", false);
   const ZbTest::OnExit hintsBack([] { prefs().removePreference("UI : Show hints"); });
   forgetServerSpaces();
   uint32_t window = 0;
   Geometry g;
   Spot newProject;
   ASSERT_NO_FATAL_FAILURE(startAtTheLobby(window, g, newProject));
   const int row = UifStd::getRowHeight(), gap = UifStd::getWidgetGap(), entry = Menu::kEntryHeight;
   PrivateXServer::Picture shot, lobby;
   // The lobby as it stays with the pointer at the bottom, over nothing.
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   SettledShots settled(*server_, g);
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(lobby = settled.take()).pixels.empty(); }, 30s));

   // The settings button at the top right drops the menu under it; the button's own column
   // (its pressed look) is left out of the menu's box.
   clickAt(g, g.width - gap - row / 2, gap + row / 2);
   // Away from the button, whose tooltip would show over the menu.
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   ChangedBox menu;
   const bool dropped = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         menu = changedBox(lobby, shot, g, g.width / 2, g.width - 4 * row);
         return menu.count > 2000;
      },
      30s);
   keep(shot, "wording-1-menu");
   ASSERT_TRUE(dropped) << "the settings menu\n" << errorLog();

   // Its rows, one entry high from its top: the "Project spaces" header, "Manage project
   // spaces...", the "User interface" header, "Key assignments...", "Appearance...",
   // "Language", one row per language ("Language : English") and "Language : Edit wording...".
   // Pointed at, that row alone lights in the selection's colour.
   const uint32_t lit = shown(UifStd::getColourScheme().selectionColour(0));
   const int wordingTop = menu.y0 + 7 * entry;
   const int middleX = (menu.x0 + menu.x1) / 2;
   ASSERT_TRUE(server_->movePointer(g.x + middleX, g.y + wordingTop + entry / 2));
   const bool lights = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return matching(shot, g, lit, menu.x0, wordingTop + 2, menu.x1, wordingTop + entry - 2) > 100 &&
                matching(shot, g, lit, menu.x0, menu.y0, menu.x1, wordingTop - 2) == 0;
      },
      30s);
   keep(shot, "wording-2-row-lit");
   ASSERT_TRUE(lights) << "the row under the pointer lights, and no other\n" << errorLog();

   // A click on it: the menu goes and the panel shows in the middle.
   ASSERT_TRUE(server_->click(1, 1));
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   ChangedBox panel;
   const std::vector<uint32_t> faces = buttonFaces();
   const bool opened = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         panel = changedBox(lobby, shot, g);
         return panel.count > 2000 && panel.x1 < 3 * g.width / 4 &&
                findRun(shot, g, faces, 4 * row, panel.x0, panel.y0, panel.x1, panel.y1);
      },
      30s);
   keep(shot, "wording-3-panel");
   ASSERT_TRUE(opened) << "the wording panel, the menu gone\n" << errorLog();
   EXPECT_NEAR((panel.x0 + panel.x1) / 2, g.width / 2, row) << "centred across";
   EXPECT_NEAR((panel.y0 + panel.y1) / 2, g.height / 2, row) << "and up and down";
   EXPECT_GE(panel.x1 - panel.x0, 18 * row - 2);
   // The title strip: another colour than the panel's body, with the title's ink in it.
   const Spot button = findRun(shot, g, faces, 4 * row, panel.x0, panel.y0, panel.x1, panel.y1);
   const uint32_t body = shot.at(g.x + button.x - gap / 2, g.y + button.y + 2);
   const uint32_t strip = shot.at(g.x + panel.x0 + 6, g.y + panel.y0 + 4);
   EXPECT_NE(strip, body) << "a title strip";
   EXPECT_GT(differing(shot, g, strip, panel.x0 + 6, panel.y0 + 2, panel.x1 - 2 * row, panel.y0 + row - 2), 30) << "its title";
   // The row above the button: a line of text as wide as the one naming the language in use.
   int first = g.width, last = -1;
   for (int y = button.y - gap - row; y < button.y - gap; ++y)
      for (int x = panel.x0 + 2; x < panel.x1 - 2; ++x)
         if (!near(shot.at(g.x + x, g.y + y), body)) {
            first = std::min(first, x);
            last = std::max(last, x);
         }
   const LightweightString<wchar_t> heading = LightweightString<wchar_t>(L"Wording of the user interface in ") +
                                              Zb::Localisation::getCurrentLanguage().name + L":";
   EXPECT_NEAR(last - first, UifStd::calcTextWidth(heading), row) << "the line naming the language";

   // Its close button, at the strip's right end, closes it: the lobby as it was.
   clickAt(g, panel.x1 - row / 2, panel.y0 + row / 2);
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   const bool closed = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(lobby, shot, g, panel.x0, panel.y0, panel.x1, panel.y1) == 0;
      },
      30s);
   keep(shot, "wording-4-closed");
   EXPECT_TRUE(closed) << "the close button closes the panel\n" << errorLog();

   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

namespace {

// Whether the settled picture (left in `shot`, kept as `step`) shows `under` again in the box
// where a panel was, once it has gone (bounded).
bool shownAgain(SettledShots& settled, PrivateXServer::Picture& shot, const Geometry& g, const PrivateXServer::Picture& under,
                const ChangedBox& b, const std::string& step)
{
   const bool again = ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         return changed(under, shot, g, b.x0, b.y0, b.x1, b.y1) == 0;
      },
      30s);
   keep(shot, step);
   return again;
}

} // namespace

// Signed in to the studio's server and in its project, the Log page's bin lists every item the
// project holds: its clip, subclip, stills, sequences and document, each by its name, its kind
// and, for what plays, its real length (the interview's minute, the pull quote's ten seconds).
// The first double click on the interview loads it into the preview, whose file card follows it
// by name and kind in words.
TEST_F(FableOnDisplay, AServerProjectsBinListsEveryItemByKindAndLengthAndAFirstDoubleClickLoadsIt)
{
   ZbTest::SarnServer sarn;
   serveHarbourDocumentary(sarn);
   const auto forget = useServer(sarn);
   startProgram();
   uint32_t window = 0;
   ASSERT_TRUE(ZbTest::waitFor([&] { return (window = findWindow("SARN Fable")) != 0; }, 60s)) << errorLog();
   const Geometry g = geometry(window);
   const int row = UifStd::getRowHeight();
   PrivateXServer::Picture shot;

   // The server's address, then the name and password, as a person fills the forms.
   const auto fields = [&](size_t count) {
      std::vector<Spot> found;
      ZbTest::waitFor([&] { return (found = formFields(shot = server_->screenshot(), g)).size() == count; }, 60s);
      return found;
   };
   std::vector<Spot> form = fields(3);
   ASSERT_EQ(form.size(), 3u) << errorLog();
   clickAt(g, form[1].x + form[1].length / 2, form[1].y + row / 2);
   ASSERT_TRUE(server_->type("127.0.0.1:" + std::to_string(sarn.port())));
   ASSERT_TRUE(server_->key(0xff0d));
   form = fields(2);
   ASSERT_EQ(form.size(), 2u) << errorLog();
   for (const auto& [box, text] : {std::pair{form[0], "jane"}, std::pair{form[1], "correct horse"}}) {
      clickAt(g, box.x + box.length / 2, box.y + row / 2);
      ASSERT_TRUE(server_->type(text));
   }
   ASSERT_TRUE(server_->key(0xff0d));
   Spot buttons;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return (buttons = lobbyButtons(shot, g)) && inkedSlot(shot, g, buttons, 0) > 50;
      },
      60s))
      << "the server's project in the lobby\n"
      << errorLog();
   clickAt(g, buttons.x + 180, buttons.y + 120, 2);
   ASSERT_TRUE(ZbTest::waitFor([&] { return bool(projectTitle(shot = server_->screenshot(), g)); }, 60s))
      << "the project opens\n"
      << errorLog();
   ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));

   // The Log page's bin, at the left: its name, then a line per item once the synchronisation
   // has brought them in, in columns: name, kind, length.
   const std::vector<std::string> items(std::begin(ZbTest::HarbourProject::kLines), std::end(ZbTest::HarbourProject::kLines));
   SettledShots settled(*server_, g);
   const std::vector<BinLine> lines = binShowing(g, logBinRight(g), items, settled, shot, "server-items-1-listed");
   std::vector<std::string> all = items;
   std::sort(all.begin(), all.end());
   ASSERT_EQ(sortedTexts(lines), all) << "the bin's name and a line per item, each once, by its name, kind and length\n"
                                      << errorLog();

   // A double click on the interview loads it into the preview at the right; its file card
   // under it names it and its kind.
   EXPECT_TRUE(firstDoubleClickLoads(g, lines, items[0], {"Name: Harbour interview", "Type: Clip"}, settled, shot,
                                     "server-items-2-loaded"))
      << "the preview shows the interview and its card says so\n"
      << errorLog();

   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

// Escape closes what a close button closes: the settings menu's Key assignments, Edit wording
// and Output tests panels, each with its first button focused, and the tutorial viewer that
// Key assignments reaches by Tab and Return; each time the lobby shows again as it was.
TEST_F(FableOnDisplay, EscapeClosesTheSettingsPanelsAndTheTutorialViewer)
{
   showLocalProjects();
   prefs().setPreference("UI : Show hints", false);
   const ZbTest::OnExit hintsBack([] { prefs().removePreference("UI : Show hints"); });
   forgetServerSpaces();
   uint32_t window = 0;
   Geometry g;
   Spot newProject;
   ASSERT_NO_FATAL_FAILURE(startAtTheLobby(window, g, newProject));
   const int entry = Menu::kEntryHeight;
   const uint32_t focus = shown(UifStd::getColourScheme().focusBorder());
   PrivateXServer::Picture shot, lobby;
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   SettledShots settled(*server_, g);
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(lobby = settled.take()).pixels.empty(); }, 30s));

   // A settled picture over `before` whose box of change passes `wanted`.
   ChangedBox box;
   const auto shows = [&](const PrivateXServer::Picture& before, const std::function<bool(const ChangedBox&)>& wanted) {
      return ZbTest::waitFor(
         [&] {
            if ((shot = settled.take()).pixels.empty())
               return false;
            box = changedBox(before, shot, g);
            return wanted(box);
         },
         30s);
   };
   // The settings menu's row `index` (from its top; from its bottom when negative) chosen:
   // the box of the panel it opens in the middle.
   const auto openFromMenu = [&](int index, const std::string& step) {
      const ChangedBox menu = dropSettingsMenu(*server_, g, lobby);
      EXPECT_GT(menu.count, 2000) << "the settings menu";
      const int rows = (menu.y1 - menu.y0) / entry;
      const int top = menu.y0 + (index >= 0 ? index : rows + index) * entry;
      clickAt(g, (menu.x0 + menu.x1) / 2, top + entry / 2);
      EXPECT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
      const bool opened = shows(lobby, [&](const ChangedBox& b) {
         return b.count > 2000 && b.x0 > g.width / 8 && b.x1 < 7 * g.width / 8 && b.y1 < 7 * g.height / 8;
      });
      keep(shot, step);
      EXPECT_TRUE(opened) << step << "\n" << errorLog();
      return box;
   };
   // A focus border inside the box: a button of the panel has the keys.
   const auto focusedIn = [&](const ChangedBox& b) { return matching(shot, g, focus, b.x0, b.y0, b.x1, b.y1) > 40; };
   const auto escapeBackTo = [&](const PrivateXServer::Picture& under, const ChangedBox& b, const std::string& step) {
      EXPECT_TRUE(server_->key(0xff1b));
      return shownAgain(settled, shot, g, under, b, step);
   };

   // Key assignments, the menu's fourth row.
   const ChangedBox keys = openFromMenu(3, "escape-1-key-assignments");
   ASSERT_GT(keys.count, 0);
   EXPECT_TRUE(focusedIn(keys)) << "its first button has the focus";
   EXPECT_TRUE(escapeBackTo(lobby, keys, "escape-2-lobby")) << "Escape closes Key assignments\n" << errorLog();

   // Again; Tab to its second button, "Tutorials...", and Return: the tutorial viewer.
   const ChangedBox again = openFromMenu(3, "escape-3-key-assignments");
   const PrivateXServer::Picture opened = shot;
   ASSERT_TRUE(server_->key(0xff09));
   // The focus moved to the second button: Key assignments as the viewer will cover it.
   ASSERT_TRUE(shows(opened, [](const ChangedBox& b) { return b.count > 40; })) << "Tab moves the focus";
   const PrivateXServer::Picture withKeys = shot;
   ASSERT_TRUE(server_->key(0xff0d));
   const bool viewer = shows(withKeys, [&](const ChangedBox& b) { return b.count > 40000; });
   keep(shot, "escape-4-tutorial-viewer");
   ASSERT_TRUE(viewer) << "Tab and Return open the tutorial viewer\n" << errorLog();
   const ChangedBox viewerBox = box;
   EXPECT_TRUE(escapeBackTo(withKeys, viewerBox, "escape-5-key-assignments-again"))
      << "Escape closes the viewer, Key assignments under it stays\n"
      << errorLog();
   EXPECT_TRUE(escapeBackTo(lobby, again, "escape-6-lobby")) << "the next Escape closes Key assignments\n" << errorLog();

   // Edit wording, the eighth row (one language), and Output tests, the fourth from the bottom.
   const ChangedBox wording = openFromMenu(7, "escape-7-wording");
   EXPECT_TRUE(focusedIn(wording)) << "its button has the focus";
   EXPECT_TRUE(escapeBackTo(lobby, wording, "escape-8-lobby")) << "Escape closes Edit wording\n" << errorLog();
   const ChangedBox outputs = openFromMenu(-4, "escape-9-output-tests");
   EXPECT_TRUE(focusedIn(outputs)) << "its close button has the focus";
   EXPECT_TRUE(escapeBackTo(lobby, outputs, "escape-10-lobby")) << "Escape closes Output tests\n" << errorLog();

   EXPECT_TRUE(server_->closeWindow(window));
   EXPECT_EQ(waitForExit(), 0) << errorLog();
}

namespace {

// Pixels of a rectangle of the window in grey ink brighter than a box's ghost label, which is
// drawn dimmed: typed text (smoothed, so few of its pixels are in the text colour itself) and
// a focused box's caret.
int typedInk(const PrivateXServer::Picture& shot, const Geometry& g, int x0, int y0, int x1, int y1)
{
   const int ghost = int(shown(UifStd::getColourScheme().text(1)) & 0xFF);
   int count = 0;
   for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
         const uint32_t p = shot.at(g.x + x, g.y + y);
         const int r = p >> 16 & 0xFF, gr = p >> 8 & 0xFF, b = p & 0xFF;
         count += std::max({r, gr, b}) - std::min({r, gr, b}) <= 8 && b > ghost + 20;
      }
   return count;
}

} // namespace

// What a person types into the card's description is kept when they look at another page of
// the card before it closes: Details, the description typed, the Video tab, Escape; the card
// again and Details: the text is there, and the project's summary holds it.
TEST_F(FableOnDisplay, ADescriptionTypedOnTheCardIsThereAfterAnotherPageAndEscape)
{
   showLocalProjects();
   prefs().setPreference("UI : Show hints", false);
   prefs().setPreference("ProjectCard tab", L"Details");
   const ZbTest::OnExit forget([] {
      prefs().removePreference("UI : Show hints");
      prefs().removePreference("ProjectCard tab");
   });
   forgetServerSpaces();
   const std::filesystem::path projects = ZbTest::homeFile("SARN Fable/Projects");
   uint32_t window = 0;
   Geometry g;
   Spot newProject;
   ASSERT_NO_FATAL_FAILURE(startAtTheLobby(window, g, newProject));
   ASSERT_NO_FATAL_FAILURE(makeProject(g, newProject, "Card notes"));
   const Palette palette = UifStd::getColourScheme();
   const int row = UifStd::getRowHeight();
   PrivateXServer::Picture shot;
   const Spot back = projectShown(g, shot);
   ASSERT_TRUE(back) << "the project view\n" << errorLog();
   SettledShots settled(*server_, g);
   PrivateXServer::Picture view;
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(view = settled.take()).pixels.empty(); }, 30s));
   const Spot cardButton = findRun(view, g, buttonFaces(), 40, back.x + back.length + 4, 0, g.width, 40);
   ASSERT_TRUE(cardButton) << "the label's card button";

   // The card on its Details page: the description, the widest field of the card.
   const auto openCard = [&](ChangedBox& card) {
      clickAt(g, cardButton.x + cardButton.length / 2, cardButton.y + 4);
      ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
      ASSERT_TRUE(ZbTest::waitFor(
         [&] {
            if ((shot = settled.take()).pixels.empty())
               return false;
            card = changedBox(view, shot, g);
            return card.count > 2000;
         },
         30s))
         << "the card shows";
   };
   // The card's chosen tab, the first in the current tab's face below the title row (where
   // the layout's chosen page tab has that face too).
   const auto chosenTab = [&](const ChangedBox& card) {
      return findRun(shot, g, {shown(palette.tabCurrent())}, 20, card.x0, 40, card.x1, card.y1);
   };
   ChangedBox card;
   ASSERT_NO_FATAL_FAILURE(openCard(card));
   keep(shot, "card-1-details");
   const Spot details = chosenTab(card);
   ASSERT_TRUE(details) << "the Details tab, chosen";
   // Below the tabs, whose bar has a dark line of about the fields' colour along its top.
   const uint32_t field = shown(palette.fieldBackground(0));
   const auto description = [&](const ChangedBox& card) {
      return findRun(shot, g, {field}, (card.x1 - card.x0) * 3 / 4, card.x0, details.y + row, card.x1, card.y1);
   };
   Spot notes = description(card);
   ASSERT_TRUE(notes) << "the description field";
   const int notesX1 = notes.x + notes.length, notesY1 = notes.y + 2 * row;
   EXPECT_EQ(typedInk(shot, g, notes.x, notes.y, notesX1, notesY1), 0) << "empty: its ghost label only";

   // Typed: more bright ink than the caret's column alone.
   clickAt(g, notes.x + notes.length / 2, notes.y + row);
   ASSERT_TRUE(server_->type("Local note two"));
   const bool typed = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return typedInk(shot, g, notes.x, notes.y, notesX1, notesY1) > 50;
      },
      30s);
   keep(shot, "card-2-typed");
   ASSERT_TRUE(typed) << "the description typed";

   // The Video tab, the next along; then Escape.
   clickAt(g, details.x + details.length + 2 * row, details.y + 4);
   ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         const Spot chosen = chosenTab(card);
         return chosen && chosen.y < details.y + row && chosen.x > details.x + details.length / 2;
      },
      30s))
      << "the Video page";
   keep(shot, "card-3-video");
   ASSERT_TRUE(server_->key(0xff1b));
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(view, shot, g, 0, 40, g.width, g.height) < 50;
      },
      30s))
      << "Escape closed the card";

   // The card again, on the page it closed on; Details shows the description typed.
   ASSERT_NO_FATAL_FAILURE(openCard(card));
   clickAt(g, details.x + details.length / 2, details.y + 4);
   ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
   const bool kept = ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty() || !(notes = description(card)))
            return false;
         return typedInk(shot, g, notes.x, notes.y, notes.x + notes.length, notes.y + 2 * row) > 50;
      },
      30s);
   keep(shot, "card-4-again");
   EXPECT_TRUE(kept) << "the description is there\n" << errorLog();
   EXPECT_TRUE(ZbTest::waitFor([&] { return aProjectIsNamed(projects, "Local note two"); }, 30s))
      << "and in the project's summary";

   closeAndAwaitExit(window);
}

// Signed in to the studio's server: a clip of one project double-clicked into its Log page's
// viewer, back to the lobby, then another project opened, empty on the server. Its viewer
// shows no clip of the first and its bin no line but its name, this time and the next.
TEST_F(FableOnDisplay, AProjectOpenedAfterAnotherShowsNoneOfTheOthersItems)
{
   ZbTest::SarnServer sarn;
   sarn.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects"}, true, false});
   sarn.setProjects(R"([{"project_id":41,"project_uuid":"0a000000-0000-4000-8000-000000000041","name":"Harbour Documentary"},
                        {"project_id":42,"project_uuid":"0a000000-0000-4000-8000-000000000042","name":"Archive Reels"}])");
   serveHarbourClips(sarn, 41);
   sarn.setProjectContents(42, "[]");
   const auto forget = useServer(sarn);
   // The lobby's tiles by name: Archive Reels first, Harbour Documentary second.
   prefs().setPreference("Project Browser : Sort", 3);
   const ZbTest::OnExit sortBack([] { prefs().removePreference("Project Browser : Sort"); });
   uint32_t window = 0;
   Geometry g;
   ASSERT_NO_FATAL_FAILURE(startAndFindTheWindow(window, g));
   const int row = UifStd::getRowHeight();
   PrivateXServer::Picture shot;

   // The server's address, then the name and password, as a person types them.
   ASSERT_NO_FATAL_FAILURE(addTheServer(g, sarn));
   ASSERT_NO_FATAL_FAILURE(signInOnThePage(g, "projects-sign-in"));

   // The lobby with a tile per project, 392 pixels apart on this screen.
   const int pitch = 392;
   Spot buttons;
   const auto lobbyWithTiles = [&] {
      shot = server_->screenshot();
      if (!(buttons = lobbyButtons(shot, g)))
         return false;
      for (int slot = 0; slot < 2; ++slot)
         if (differing(shot, g, shot.at(g.x + buttons.x + slot * pitch + 180, g.y + buttons.y + 290), buttons.x + slot * pitch,
                       buttons.y + 30, buttons.x + slot * pitch + 360, buttons.y + 270) <= 50)
            return false;
      return true;
   };
   Spot back;
   SettledShots settled(*server_, g);
   // Opens the project of a tile (0 Archive Reels, 1 Harbour Documentary) from the lobby and
   // waits for its view, the pointer out of the way.
   const auto open = [&](int slot) {
      ASSERT_TRUE(ZbTest::waitFor(lobbyWithTiles, 60s)) << "the lobby's tiles\n" << errorLog();
      clickAt(g, buttons.x + slot * pitch + 180, buttons.y + 120, 2);
      ASSERT_TRUE(back = projectShown(g, shot)) << "the project opens\n" << errorLog();
   };
   const auto toLobby = [&] {
      clickAt(g, back.x + back.length / 2, back.y + 4);
      ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
   };
   // The Log page: the bin at the left, its name over a line per item; the viewer in the upper
   // half right of it (the bin takes 0.6 of the width), its file card under it.
   const int binRight = g.width / 2 - 3 * row, viewerLeft = 3 * g.width / 5 + 2 * row;
   const auto viewerChanged = [&](const PrivateXServer::Picture& before, const PrivateXServer::Picture& now) {
      return changed(before, now, g, viewerLeft, 40, g.width, g.height / 2);
   };
   const auto binLines = [&](const PrivateXServer::Picture& picture) {
      return textLines(picture, g, 4, 40, binRight, g.height / 2);
   };
   // The lines after the bin's name that read as one of `names` (their first column as wide).
   const int columnGap = UifStd::calcTextWidth(L"   ");
   const auto linesNaming = [&](const PrivateXServer::Picture& picture, const std::vector<LightweightString<wchar_t>>& names) {
      int count = 0;
      const std::vector<TextRows> lines = binLines(picture);
      for (size_t n = 1; n < lines.size(); ++n) {
         const std::vector<std::pair<int, int>> columns = inkRuns(picture, g, lines[n], 4, binRight, columnGap);
         count += !columns.empty() && std::any_of(names.begin(), names.end(), [&](const LightweightString<wchar_t>& name) {
            return std::abs(columns[0].second - columns[0].first - UifStd::calcTextWidth(name)) <= 2;
         });
      }
      return count;
   };
   std::vector<LightweightString<wchar_t>> harbourClips;
   for (const char* name : kHarbourClips)
      harbourClips.push_back(ZbTest::wide(name));

   // Archive Reels first, left on its VFX page, which has no viewer of a clip of its own.
   ASSERT_NO_FATAL_FAILURE(open(0));
   ASSERT_NO_FATAL_FAILURE(showPage(g, back, Page::Vfx, settled, shot));
   keep(shot, "projects-0-archive-vfx");
   ASSERT_NO_FATAL_FAILURE(toLobby());

   // Harbour Documentary: its three clips listed; a double click on the second loads it into
   // the viewer at the right.
   ASSERT_NO_FATAL_FAILURE(open(1));
   std::vector<TextRows> lines;
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         lines = binLines(shot);
         return lines.size() == 4 && linesNaming(shot, harbourClips) == 3;
      },
      60s))
      << "Harbour Documentary's bin lists its clips\n"
      << errorLog();
   const PrivateXServer::Picture empty = shot;
   keep(empty, "projects-1-harbour");
   const int listTop = lines[1].y0 - (row - (lines[1].y1 - lines[1].y0)) / 2;
   clickAt(g, 3 * row, listTop + row + row / 2, 2);
   ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
   ASSERT_TRUE(ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         return viewerChanged(empty, shot) > 200;
      },
      30s))
      << "the viewer shows the clip\n"
      << errorLog();
   const PrivateXServer::Picture loaded = shot;
   keep(loaded, "projects-2-harbour-loaded");

   // Archive Reels, twice, with Harbour Documentary opened between: on its Log page, its bin
   // lists none of the other's clips and no missing item (its own empty sequence may be listed),
   // and its viewer shows what Harbour Documentary's showed before the double click.
   std::vector<LightweightString<wchar_t>> others = harbourClips;
   others.push_back(L"Missing item");
   for (const char* visit : {"first", "second"}) {
      SCOPED_TRACE(visit);
      if (std::string_view(visit) == "second") {
         ASSERT_NO_FATAL_FAILURE(toLobby());
         ASSERT_NO_FATAL_FAILURE(open(1));
      }
      ASSERT_NO_FATAL_FAILURE(toLobby());
      ASSERT_NO_FATAL_FAILURE(open(0));
      ASSERT_NO_FATAL_FAILURE(showPage(g, back, Page::Log, settled, shot));
      const bool own = ZbTest::waitFor(
         [&] {
            if ((shot = settled.take()).pixels.empty())
               return false;
            return !binLines(shot).empty() && binLines(shot).size() <= 2 && linesNaming(shot, others) == 0 &&
                   viewerChanged(empty, shot) < 50;
         },
         30s);
      keep(shot, std::string("projects-3-archive-") + visit);
      EXPECT_TRUE(own) << "Archive Reels shows only its own: " << binLines(shot).size() << " line(s) in its bin, "
                       << linesNaming(shot, others) << " of them another's or missing, "
                       << viewerChanged(empty, shot) << " pixels of its viewer unlike an empty one, "
                       << viewerChanged(loaded, shot) << " unlike the loaded one\n"
                       << errorLog();
   }

   closeAndAwaitExit(window);
}

// A person on the keyboard alone takes the Edit page's tour: the offer's OK has the focus
// (its focus border) and Tab moves it to Cancel and back; Return accepts; each stage's Next
// has the focus and Return goes on; Tab reaches Back and Return goes back to the stage as it
// was; Escape closes the tour.
TEST_F(FableOnDisplay, TheToursOfferAndStagesAnswerTheKeysAlone)
{
   const auto forget = offerTheEditPagesTour();

   uint32_t window = 0;
   Geometry g;
   PrivateXServer::Picture shot;
   const Spot yes = startAndAwaitTheTourOffer("Keyed", "keys-0-offer", window, g, shot);
   ASSERT_TRUE(yes) << "the Edit page's tour is offered\n" << errorLog();
   // The pointer away from the offer, whose buttons would light under it.
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   const uint32_t focus = shown(UifStd::getColourScheme().focusBorder());
   const int row = UifStd::getRowHeight(), gap = UifStd::getWidgetGap();
   ChangedBox box;
   // The focus border once it stands still where `where` accepts it; the screenshot in `shot`.
   SettledShots settled(*server_, g);
   const auto focusShows = [&](const std::function<bool(const ChangedBox&)>& where) {
      return ZbTest::waitFor(
         [&] {
            if ((shot = settled.take()).pixels.empty())
               return false;
            box = colourBox(shot, g, focus);
            return box.count > 40 && where(box);
         },
         30s);
   };
   const auto around = [](const ChangedBox& b, int x, int y) { return b.x0 <= x && x < b.x1 && b.y0 <= y && y < b.y1; };

   // The offer: OK focused, Tab to Cancel on its right, Tab back to OK.
   const int yesX = yes.x + yes.length / 2, yesY = yes.y + row / 2;
   bool ok = focusShows([&](const ChangedBox& b) { return around(b, yesX, yesY); });
   keep(shot, "keys-1-offer-focused");
   ASSERT_TRUE(ok) << "the offer's OK has the focus\n" << errorLog();
   const ChangedBox yesBox = box;
   ASSERT_TRUE(server_->key(0xff09));
   ok = focusShows([&](const ChangedBox& b) { return b.x0 > yesBox.x1 && std::abs(b.y0 - yesBox.y0) <= 1; });
   keep(shot, "keys-2-offer-tab");
   ASSERT_TRUE(ok) << "Tab moves the focus to Cancel\n" << errorLog();
   ASSERT_TRUE(server_->key(0xff09));
   ok = focusShows([&](const ChangedBox& b) { return b.x0 == yesBox.x0 && b.y0 == yesBox.y0; });
   ASSERT_TRUE(ok) << "and round to OK\n" << errorLog();

   // Return accepts: the offer goes and the first stage shows with its Next focused.
   const PrivateXServer::Picture offer = shot;
   ASSERT_TRUE(server_->key(0xff0d));
   ok = focusShows([&](const ChangedBox& b) {
      return !around(b, yesX, yesY) && changed(offer, shot, g, yesBox.x0, yesBox.y0, yesBox.x1, yesBox.y1) > 20;
   });
   keep(shot, "keys-3-stage-1");
   ASSERT_TRUE(ok) << "the first stage\n" << errorLog();
   const PrivateXServer::Picture first = shot;
   const ChangedBox firstNext = box;

   // Return on Next: the second stage, its Next focused elsewhere or its text changed.
   ASSERT_TRUE(server_->key(0xff0d));
   ok = focusShows([&](const ChangedBox& b) {
      return changed(first, shot, g, std::max(0, b.x0 - 300), std::max(60, b.y0 - 100), std::min(g.width, b.x1 + 4),
                     std::min(g.height, b.y1 + 4)) > 20;
   });
   keep(shot, "keys-4-stage-2");
   ASSERT_TRUE(ok) << "the second stage\n" << errorLog();
   const ChangedBox secondNext = box;

   // Tab: Back, left of Next at one gap, has the focus; Return goes back to the first stage.
   // A button's focus frame lies 3 pixels inside its edges, so the frames are a gap and twice
   // that apart.
   ASSERT_TRUE(server_->key(0xff09));
   const int width = secondNext.x1 - secondNext.x0, inset = 3;
   ok = focusShows([&](const ChangedBox& b) {
      return std::abs(b.x1 - (secondNext.x0 - gap - 2 * inset)) <= 2 && std::abs(b.y0 - secondNext.y0) <= 1 &&
             b.x1 - b.x0 <= width + 1;
   });
   keep(shot, "keys-5-stage-2-back");
   ASSERT_TRUE(ok) << "Tab reaches Back\n" << errorLog();
   ASSERT_TRUE(server_->key(0xff0d));
   ok = focusShows([&](const ChangedBox& b) {
      return b.x0 == firstNext.x0 && b.y0 == firstNext.y0 &&
             changed(first, shot, g, std::max(0, b.x0 - 300), std::max(60, b.y0 - 100), b.x1, std::max(60, b.y0 - 4)) <= 10;
   });
   keep(shot, "keys-6-stage-1-again");
   ASSERT_TRUE(ok) << "Back by Return shows the first stage as it was\n" << errorLog();

   // Escape closes the tour: no focus border is left, and the panel's place has changed.
   ASSERT_TRUE(server_->key(0xff1b));
   const bool closed = ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         return colourBox(shot, g, focus).count == 0 &&
                changed(first, shot, g, std::max(0, firstNext.x0 - 300), std::max(60, firstNext.y0 - 100), firstNext.x1,
                        firstNext.y1) > 200;
      },
      30s);
   keep(shot, "keys-7-closed");
   EXPECT_TRUE(closed) << "Escape closes the tour\n" << errorLog();

   closeAndAwaitExit(window);
}

// At a studio, on the keyboard: the sign-in page takes a name typed before any click, Tab
// goes on to the password and Return signs in; the project-spaces panel closes by its close
// button; in the project, F3's search card closes by Escape.
TEST_F(FableOnDisplay, TheSignInPageTakesKeysAtOnceAndThePanelsCloseByButtonAndEscape)
{
   ZbTest::SarnServer sarn;
   sarn.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects"}, true, false});
   sarn.setProjects(R"([{"project_id":41,"project_uuid":"0a000000-0000-4000-8000-000000000041","name":"Harbour"}])");
   const auto forget = useServer(sarn);
   uint32_t window = 0;
   Geometry g;
   ASSERT_NO_FATAL_FAILURE(startAndFindTheWindow(window, g));
   const int row = UifStd::getRowHeight();
   PrivateXServer::Picture shot;
   ASSERT_NO_FATAL_FAILURE(addTheServer(g, sarn));

   // The sign-in page: its name field has the focus; typed at once, Tab, the password, Return.
   std::vector<Spot> signIn;
   ASSERT_TRUE(ZbTest::waitFor([&] { return (signIn = formFields(shot = server_->screenshot(), g)).size() == 2; }, 60s))
      << "the sign-in page\n"
      << errorLog();
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   const PrivateXServer::Picture empty = shot;
   ASSERT_TRUE(server_->type("jane"));
   const bool typed = ZbTest::waitFor(
      [&] {
         shot = server_->screenshot();
         return changed(empty, shot, g, signIn[0].x, signIn[0].y, signIn[0].x + signIn[0].length, signIn[0].y + row - 2) > 30;
      },
      30s);
   keep(shot, "studio-keys-1-name-typed");
   ASSERT_TRUE(typed) << "the name typed before any click shows in its field\n" << errorLog();
   ASSERT_TRUE(server_->key(0xff09));
   ASSERT_TRUE(server_->type("correct horse"));
   ASSERT_TRUE(server_->key(0xff0d));

   // Signed in: the lobby with "New project..." at the left (where the sign-in page has its
   // button in the middle) and the server's project.
   const Spot newProject = serverLobbyWith(g, 1, "studio-keys-2-signed-in");
   ASSERT_TRUE(newProject) << "signed in by keys alone";

   // "Manage project spaces...", the menu's second row: the panel, then its close button (the
   // top right corner of what changed) closes it.
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   SettledShots settled(*server_, g);
   PrivateXServer::Picture lobby;
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(lobby = settled.take()).pixels.empty(); }, 30s));
   const ChangedBox menu = dropSettingsMenu(*server_, g, lobby);
   ASSERT_GT(menu.count, 2000) << "the settings menu";
   clickAt(g, (menu.x0 + menu.x1) / 2, menu.y0 + Menu::kEntryHeight + Menu::kEntryHeight / 2);
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   ChangedBox panel;
   const bool spaces = ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         panel = changedBox(lobby, shot, g);
         return panel.count > 2000 && panel.x0 > g.width / 8 && panel.x1 < 7 * g.width / 8;
      },
      30s);
   keep(shot, "studio-keys-3-project-spaces");
   ASSERT_TRUE(spaces) << "the project-spaces panel\n" << errorLog();
   // Its close button's cross: ink in the top right row-square of the panel.
   const uint32_t strip = shot.at(g.x + panel.x1 - 2 * row - 4, g.y + panel.y0 + row / 2);
   EXPECT_GT(differing(shot, g, strip, panel.x1 - row + 2, panel.y0 + 2, panel.x1 - 2, panel.y0 + row - 2), 10)
      << "a close button at the top right";
   clickAt(g, panel.x1 - row / 2, panel.y0 + row / 2);
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   ASSERT_TRUE(shownAgain(settled, shot, g, lobby, panel, "studio-keys-4-closed")) << "its close button closes it\n" << errorLog();

   // The project, then F3: the card in the middle; Escape closes it.
   clickAt(g, newProject.x + 180, newProject.y + 120, 2);
   ASSERT_TRUE(ZbTest::waitFor([&] { return bool(projectTitle(shot = server_->screenshot(), g)); }, 60s))
      << "the project opens\n"
      << errorLog();
   ASSERT_TRUE(server_->movePointer(g.x + g.width / 2, g.y + g.height - 10));
   PrivateXServer::Picture project;
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(project = settled.take()).pixels.empty(); }, 30s));
   ASSERT_TRUE(server_->key(0xffc0));
   ChangedBox card;
   const bool cardShows = ZbTest::waitFor(
      [&] {
         if ((shot = settled.take()).pixels.empty())
            return false;
         card = changedBox(project, shot, g);
         return card.count > 20000 && std::abs((card.x0 + card.x1) / 2 - g.width / 2) < row;
      },
      30s);
   keep(shot, "studio-keys-5-search-card");
   ASSERT_TRUE(cardShows) << "F3 shows the search card\n" << errorLog();
   ASSERT_TRUE(server_->key(0xff1b));
   EXPECT_TRUE(shownAgain(settled, shot, g, project, card, "studio-keys-6-card-closed")) << "Escape closes the search card\n" << errorLog();

   closeAndAwaitExit(window);
}

// A person renames a server project on its card (the label's button, the Details page's name
// box, Return): the server's record takes the new name under the server's own uuid. A rename
// the server refuses shows a message, and the project keeps the server's name. Only XTEST
// input, each step checked on a screenshot.
TEST_F(FableOnDisplay, ARenameOnAServerProjectsCardReachesTheServerAndARefusalIsShown)
{
   ZbTest::SarnServer sarn;
   sarn.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects"}, true, false});
   sarn.setProjects(R"([{"project_id":41,"project_uuid":"9ae4cf4a-0000-4000-8000-000000000041",)"
                    R"("name":"Harbour Documentary","owner_name":"ann"}])");
   const auto forget = useServer(sarn);
   prefs().setPreference("ProjectCard tab", L"Details");
   const ZbTest::OnExit tab([] { prefs().removePreference("ProjectCard tab"); });
   uint32_t window = 0;
   Geometry g;
   ASSERT_NO_FATAL_FAILURE(startAndFindTheWindow(window, g));
   const int row = UifStd::getRowHeight();
   PrivateXServer::Picture shot;
   SettledShots settled(*server_, g);

   // The server's address, then the name and password, as a person types them.
   ASSERT_NO_FATAL_FAILURE(addTheServer(g, sarn));
   ASSERT_NO_FATAL_FAILURE(signInOnThePage(g, "server-rename-0-sign-in"));
   const Spot newProject = serverLobbyWith(g, 1, "server-rename-0-lobby");
   ASSERT_TRUE(newProject) << "the server's project in the lobby\n" << errorLog();
   clickAt(g, newProject.x + 180, newProject.y + 120, 2);
   Spot back;
   ASSERT_TRUE(ZbTest::waitFor([&] { return bool(back = projectTitle(shot = server_->screenshot(), g)); }, 60s))
      << "the project opens\n"
      << errorLog();
   ASSERT_TRUE(ZbTest::waitFor([&] { return !sarn.requestsTo("GET database/projects/41").empty(); }, 60s))
      << "its synchronisation";
   ASSERT_TRUE(server_->movePointer(g.x + g.width - 10, g.y + g.height - 10));
   PrivateXServer::Picture view;
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(view = settled.take()).pixels.empty(); }, 30s));

   // The card, dropped down by the label's button, opens on its Details page: the name box is
   // its first field.
   const uint32_t field = shown(UifStd::getColourScheme().fieldBackground(0));
   const auto nameBox = [&] {
      Spot box;
      ZbTest::waitFor(
         [&] {
            if ((shot = settled.take()).pixels.empty())
               return false;
            const ChangedBox card = changedBox(view, shot, g);
            if (card.count <= 2000)
               return false;
            // A box, half a row tall at least: the line under the tabs is of its colour too.
            for (int top = card.y0; (box = findRun(shot, g, {field}, 4 * row, card.x0, top, card.x1, card.y1)); top = box.y + 1)
               if (findRun(shot, g, {field}, box.length, box.x, box.y + row / 2, box.x + box.length, box.y + row / 2 + 1))
                  return true;
            return false;
         },
         30s);
      return box;
   };
   const Spot cardButton = findRun(view, g, buttonFaces(), 40, back.x + back.length + 4, 0, g.width, 40);
   ASSERT_TRUE(cardButton) << "the label's card button";
   const auto rename = [&](const std::string& to, const std::string& step) {
      clickAt(g, cardButton.x + cardButton.length / 2, cardButton.y + 4);
      const Spot name = nameBox();
      keep(shot, step);
      ASSERT_TRUE(name) << "the card's name box\n" << errorLog();
      clickAt(g, name.x + name.length / 2, name.y + row / 2);
      ASSERT_TRUE(server_->key(0xff57));
      for (int i = 0; i < 24; ++i)
         ASSERT_TRUE(server_->key(0xff08));
      ASSERT_TRUE(server_->type(to));
      ASSERT_TRUE(server_->key(0xff0d));
   };
   ASSERT_NO_FATAL_FAILURE(rename("Harbour Doc Two", "server-rename-1-card"));
   ASSERT_TRUE(ZbTest::waitFor([&] { return sarn.project(41).find(R"("name":"Harbour Doc Two")") != std::string::npos; }, 30s))
      << "the server's record takes the new name\n"
      << errorLog();
   const std::vector<ZbTest::HTTPTestRequest> puts = sarn.requestsTo("PUT database/projects/41");
   ASSERT_FALSE(puts.empty());
   EXPECT_NE(puts[0].body.find(R"("project_uuid":"9ae4cf4a-0000-4000-8000-000000000041")"), std::string::npos)
      << "under the server's uuid: " << puts[0].body;
   ASSERT_TRUE(server_->key(0xff1b));
   ASSERT_TRUE(ZbTest::waitFor(
      [&] { return !(shot = settled.take()).pixels.empty() && changed(view, shot, g, 0, 40, g.width, g.height) < 2000; }, 30s))
      << "Escape closed the card";
   EXPECT_FALSE(dialogueButton(shot, g)) << "no message";

   // Refused from now on: a message in the middle of the screen says so, and the card shows
   // the server's name again, so closing it sends nothing more.
   sarn.setReply("PUT database/projects/41", 400, R"({"error":"name taken"})");
   ASSERT_NO_FATAL_FAILURE(rename("Harbour Doc Three", "server-rename-2-card-again"));
   Spot ok;
   const bool told = ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty() && (ok = dialogueButton(shot, g)); }, 30s);
   keep(shot, "server-rename-3-refused");
   ASSERT_TRUE(told) << "the refusal is shown\n" << errorLog();
   EXPECT_NE(sarn.project(41).find(R"("name":"Harbour Doc Two")"), std::string::npos) << sarn.project(41);
   clickAt(g, ok.x + ok.length / 2, ok.y + 4);
   ASSERT_TRUE(ZbTest::waitFor([&] { return !(shot = settled.take()).pixels.empty() && !dialogueButton(shot, g); }, 30s))
      << "the message went";
   ASSERT_TRUE(server_->key(0xff1b));
   ASSERT_TRUE(ZbTest::waitFor(
      [&] { return !(shot = settled.take()).pixels.empty() && changed(view, shot, g, 0, 40, g.width, g.height) < 2000; }, 30s))
      << "Escape closed the card";
   keep(shot, "server-rename-4-closed");
   EXPECT_EQ(sarn.requestsTo("PUT database/projects/41").size(), 2u) << "the accepted rename and the refused one";
   closeAndAwaitExit(window);
   // The project here has the server's name.
   bool serverName = false;
   for (const auto& entry : std::filesystem::recursive_directory_iterator(ZbTest::narrow(ProjectSpacesManager::getRepositoriesRoot())))
      if (entry.path().filename() == "Summary.json" && ZbTest::readFile(entry.path().string()).find("\"Harbour Doc Two\"") != std::string::npos)
         serverName = true;
   EXPECT_TRUE(serverName) << "the local name is the server's";
}
