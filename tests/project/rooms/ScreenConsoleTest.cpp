// The screen console: made only when "Play controls" asks for it, its buttons run their
// commands (another with Shift held for some), and it follows the machines and play state.
#include "RootCanvasFixture.h"
#include "outside/editing/Edit.h"
#include "outside/editing/Vob.h"
#include "outside/media/PlayStateServer.h"
#include "outside/media/TransitStatus.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "platform/AppKit/WindowServer.h"
#include "project/rooms/ScreenConsole.h"

#include "support/FreshProcess.h"
#include "support/GlobalSetting.h"
#include "support/RecordingRenderer.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ZbTest;

namespace {

// The position in this table is the link between registering and recording: a command is
// registered with its index as data, and recordRun uses that index to find the name. Index 3, for
// example, records "TogglePlay".
const char* const kCommands[] = {"Jump back",     "Jump to start", "Nudge back", "TogglePlay",     "TogglePlayReverse",
                                  "Nudge forward", "Jump forward",  "Jump to end", "Mark",         "markOutPlayMachine",
                                  "Unmark",        "Replace",       "ReplaceAndJump", "Insert",    "InsertAndJump",
                                  "Remove",        "Delete"};

// Commands are run through a plain function that knows nothing of the test, so the names are kept
// in one shared list; a test clears it before the press it wants to check.
std::vector<std::string>& ran()
{
   static std::vector<std::string> names;
   return names;
}

void recordRun(const Cmd::Context& context)
{
   ran().push_back(kCommands[context.data_]);
}

class ScreenConsoleTest : public RootCanvasFixture
{
protected:
   void TearDown() override
   {
      prefs().removePreference("Play controls");
      WindowServer::setModifierFlags(0);
      set_console_focus(nullptr);
      Vob::setRecordMachine({});
      Vob::setSourceMachine({});
      Vob::setSourceMachine({});
      TransitStatus::manager()->setState(0);
      RootCanvasFixture::TearDown();
      // Runs what the resets above have queued once the widgets are gone, so that it does not run
      // in the middle of the next test.
      Glib::runPendingCalls();
   }

   // Sets the one choice for which create gives a console; 1 and 3 give none. The preference stays
   // set until TearDown. While another console exists, create returns null and so does this.
   static std::unique_ptr<ScreenConsole> makeConsole()
   {
      prefs().setPreference("Play controls", 2);
      return std::unique_ptr<ScreenConsole>(static_cast<ScreenConsole*>(ScreenConsole::create(nullptr)));
   }

   static Button* button(ScreenConsole& console, const char* message)
   {
      // Null both when the console has nothing under that message and when what it finds is not a
      // Button.
      return dynamic_cast<Button*>(console.find(message));
   }

   static std::vector<bool> active(const std::vector<Button*>& buttons)
   {
      std::vector<bool> states;
      for (Button* b : buttons)
         states.push_back(b->isActive());
      return states;
   }

   // Makes a new clip of the given length at 25 frames a second and wraps its edit in a Vob. A
   // length of 0 gives a machine that exists but has no material, which is not the same as having
   // no machine.
   static Zb::Ptr<Vob> view(double length)
   {
      const EditModifier made = EditManager::makeNewClip(1, 2, length, Zb::eFrameRate25, Cookie());
      return Zb::Ptr<Vob>(new Vob(made.getEdit()));
   }
};

} // namespace

TEST_F(ScreenConsoleTest, ItIsMadeOnlyWhenPlayControlsAskForItAndOnlyOnce)
{
   for (int choice : {1, 3}) {
      prefs().setPreference("Play controls", choice);
      EXPECT_EQ(ScreenConsole::create(nullptr), nullptr) << choice;
   }
   prefs().removePreference("Play controls");
   EXPECT_EQ(ScreenConsole::create(nullptr), nullptr) << "the default is no console";
   std::unique_ptr<ScreenConsole> console = makeConsole();
   ASSERT_NE(console, nullptr);
   EXPECT_EQ(ScreenConsole::create(nullptr), nullptr) << "a second one";
   EXPECT_EQ(console->width(), ScreenConsole::calcWidth());
   // Integer arithmetic: a row height of 21 gives 63 / 2 = 31.
   EXPECT_EQ(console->height(), (3 * UifStd::getRowHeight()) / 2);
   EXPECT_EQ(console->transportButtons().size(), 5u);
   EXPECT_EQ(console->markButtons().size(), 3u);
   EXPECT_EQ(console->editingButtons().size(), 4u);
   // The first console has to go before one is shown by name, since create refuses a second.
   console.reset();
   // makeVisible works with the registered name, so the type must be registered first. The
   // preference set by makeConsole is still in force, and without it create would return null.
   GlobManager::registerUiComponentType("ScreenConsole", &ScreenConsole::create, true);
   ScreenConsole::makeVisible(true);
   EXPECT_NE(findGlob("ScreenConsole"), nullptr) << "shown by name";
   ScreenConsole::makeVisible(false);
   // Hiding removes the console altogether: it can no longer be found, rather than being found
   // invisible.
   EXPECT_EQ(findGlob("ScreenConsole"), nullptr);
}

// In a fresh run: the test's commands stand in for the editing commands of the program.
TEST_F(ScreenConsoleTest, EachButtonRunsItsCommandAndSomeAnotherWithShiftHeld)
{
   inFreshProcess([] {
      // The command map is shared by the process, and another test relies on "Jump forward" being
      // unknown; registering in a process of its own keeps the two apart.
      for (size_t i = 0; i < std::size(kCommands); ++i)
         CommandMap::instance()->registerCommand(CommandMapRec(kCommands[i], Cmd::Function(&recordRun, i)));
      std::unique_ptr<ScreenConsole> console = makeConsole();
      ASSERT_NE(console, nullptr);
      const struct
      {
         const char* button;
         const char* command;
         // The same name in both columns means that Shift makes no difference to that button.
         const char* withShift;
      } rows[] = {
         {"prev", "Jump back", "Jump to start"},      {"backnudge", "Nudge back", "Nudge back"},
         {"play", "TogglePlay", "TogglePlayReverse"}, {"fwdnudge", "Nudge forward", "Nudge forward"},
         {"next", "Jump forward", "Jump to end"},     {"mark", "Mark", "Mark"},
         {"markOut", "markOutPlayMachine", "markOutPlayMachine"},
         {"unmark", "Unmark", "Unmark"},              {"replace", "Replace", "ReplaceAndJump"},
         {"insert", "Insert", "InsertAndJump"},       {"move", "Remove", "Remove"},
         {"delete", "Delete", "Delete"},
      };
      for (const auto& row : rows)
         for (const bool shift : {false, true}) {
            Button* b = button(*console, row.button);
            ASSERT_NE(b, nullptr) << row.button;
            // There is no play, source or record machine here, so the button is switched on by
            // hand for the press to count.
            b->setActive(true);
            WindowServer::setModifierFlags(shift ? NSEventModifierFlags(NSEventModifierFlagShift) : NSEventModifierFlags(0));
            // Cleared before each press, so that the comparison also fails if the button runs two
            // commands or none.
            ran().clear();
            b->activate();
            EXPECT_EQ(ran(), std::vector<std::string>{shift ? row.withShift : row.command}) << row.button << " shift " << shift;
         }
      WindowServer::setModifierFlags(0);
      ran().clear();
      EXPECT_EQ(console->handleMessageEvent("rewind", nullptr), 1) << "taken";
      EXPECT_TRUE(ran().empty());
   });
}

TEST_F(ScreenConsoleTest, AButtonWhoseCommandIsUnknownDoesNothing)
{
   std::unique_ptr<ScreenConsole> console = makeConsole();
   // The test means something only while no such command is registered, so this is checked first.
   ASSERT_FALSE(CommandMap::instance()->exists("Jump forward"));
   Button* next = button(*console, "next");
   next->setActive(true);
   EXPECT_NO_FATAL_FAILURE(next->activate());
}

TEST_F(ScreenConsoleTest, ButtonsAreActiveOnlyWhereTheirCommandCanApply)
{
   openProject(L"Console film");
   std::unique_ptr<ScreenConsole> console = makeConsole();
   // eightOff holds five flags, one for each transport button; none holds three, for the mark
   // buttons.
   const std::vector<bool> none(3, false), eightOff(5, false);
   EXPECT_EQ(active(console->transportButtons()), eightOff) << "no play machine";
   EXPECT_EQ(active(console->markButtons()), none);
   EXPECT_EQ(active(console->editingButtons()), std::vector<bool>(4, false));

   const Zb::Ptr<Vob> player = view(10);
   // The focused Vob acts as the play machine. The console learns of the change through a pending
   // call, so the states are read after these have run.
   set_console_focus(player.get());
   Glib::runPendingCalls();
   EXPECT_EQ(active(console->transportButtons()), std::vector<bool>(5, true)) << "a focus change reaches it";
   EXPECT_EQ(active(console->markButtons()), std::vector<bool>(3, true));

   const struct
   {
      const char* what;
      bool source;
      double recordLength; // < 0: no record machine
      // The first two editing buttons need a source. The last two also come on for a record
      // machine, provided it has material: length 10 is enough, 0 is not.
      std::vector<bool> editing;
   } cases[] = {
      {"nothing", false, -1, {false, false, false, false}},
      {"a source", true, -1, {true, true, true, true}},
      {"a record with material", false, 10, {false, false, true, true}},
      {"an empty record", false, 0, {false, false, false, false}},
   };
   for (const auto& c : cases) {
      // Both machines are set on each turn, an empty pointer standing for none, so nothing carries
      // over from the row before.
      Vob::setSourceMachine(c.source ? view(5) : Zb::Ptr<Vob>());
      Vob::setRecordMachine(c.recordLength >= 0 ? view(c.recordLength) : Zb::Ptr<Vob>());
      Glib::runPendingCalls();
      EXPECT_EQ(active(console->editingButtons()), c.editing) << c.what;
   }
}

TEST_F(ScreenConsoleTest, ANewSourceMachineAloneEnablesTheEditingButtons)
{
   openProject(L"Console source");
   std::unique_ptr<ScreenConsole> console = makeConsole();
   ASSERT_EQ(active(console->editingButtons()), std::vector<bool>(4, false));
   // Neither a focused machine nor a record machine is set, so the change of source must reach the
   // console by itself.
   Vob::setSourceMachine(view(5));
   Glib::runPendingCalls();
   EXPECT_EQ(active(console->editingButtons()), std::vector<bool>(4, true));
}

TEST_F(ScreenConsoleTest, TheButtonsFillTheConsoleWithAGapBetweenGroups)
{
   std::unique_ptr<ScreenConsole> console = makeConsole();
   const int g = UifStd::getWidgetGap();
   // x is where the next button must start: it grows by each button's width, and by one gap before
   // the second and third groups. The console's width is thus all the button widths plus two gaps.
   int x = 0;
   const std::vector<Button*>* groups[] = {&console->transportButtons(), &console->markButtons(), &console->editingButtons()};
   for (size_t i = 0; i < std::size(groups); ++i) {
      if (i > 0)
         x += g;
      for (Button* b : *groups[i]) {
         EXPECT_EQ(b->xpos(), x) << "group " << i;
         x += b->width();
      }
   }
   EXPECT_EQ(x, console->width()) << "the last button ends at the console's right edge";
}

TEST_F(ScreenConsoleTest, ThePlayButtonFollowsThePlayState)
{
   std::unique_ptr<ScreenConsole> console = makeConsole();
   const struct
   {
      int transit;
      int state;
      // The steps build on each other. State 0 means stopped in the third step but playing in the
      // fourth, where the transit state is 1, so the console has to look at both values.
      bool playingAfter;
   } steps[] = {{0, 2, true}, {0, 1, false}, {0, 0, false}, {1, 0, true}, {0, 7, true}, {0, 1, false}};
   for (const auto& s : steps) {
      TransitStatus::manager()->setState(s.transit);
      // The state is issued from a second thread, which is joined at once; the console takes it up
      // when the pending calls run on this thread, so isPlaying is read after that.
      std::thread([&] { PlayStateServer::thePlayStateServer()->issueState(s.state); }).join();
      Glib::runPendingCalls();
      EXPECT_EQ(console->isPlaying(), s.playingAfter) << "state " << s.state << " transit " << s.transit;
   }
   // The console is destroyed before the state is issued, so the notice has no receiver when the
   // pending calls run.
   console.reset();
   std::thread([] { PlayStateServer::thePlayStateServer()->issueState(2); }).join();
   EXPECT_NO_FATAL_FAILURE(Glib::runPendingCalls()) << "dropped for a console that has gone";
}

TEST_F(ScreenConsoleTest, ThePlayButtonShowsStopWhilePlaying)
{
   // Unlike the panels' fixture, this one sets no icon folder, so the test must name it before the
   // console loads its images.
   const ScopedGlobalSetting icons("icon_folder", narrow(ZB_TEST_RESOURCES_W));
   std::unique_ptr<ScreenConsole> console = makeConsole();
   Button* play = button(*console, "play");
   ASSERT_NE(play, nullptr);
   for (const bool playing : {true, false}) {
      console->setPlaying(playing);
      Zb::Ptr<RecordingRenderer> renderer(new RecordingRenderer);
      play->paint(renderer, 1000);
      // The cache is asked for the same path as the button's face, so comparing image pointers is
      // enough to tell which of the two was painted.
      const Zb::Ptr<iHostImage> face = IconCache::instance()->getIcon(getIconPath(playing ? L"stop.png" : L"play.png"), 0);
      ASSERT_TRUE(face);
      ASSERT_EQ(renderer->images.size(), 1u) << playing;
      EXPECT_EQ(renderer->images[0].image.get(), static_cast<iImageBase*>(face.get())) << (playing ? "stop" : "play");
   }
}

TEST_F(ScreenConsoleTest, ItStandsTenPixelsAboveTheBottomOfTheRootWindow)
{
   // The root window is opened first because the console takes its place from the window's size
   // when it is made: centred across and 10 up from the bottom.
   openRoot(1600, 900);
   std::unique_ptr<ScreenConsole> console = makeConsole();
   EXPECT_EQ(console->getY(), 10);
   EXPECT_EQ(console->getX(), (1600 - console->width()) / 2);
   // Moved away first, so that only the notification can bring it back to 10.
   console->setPos(0, 300);
   Glib::issueNotification(Glib::kRootWindowMovedNotification);
   EXPECT_EQ(console->getY(), 10) << "placed again when the root window moves";
}

// Types 1 to 3 each have a text that leads back to the same number. Outside that range the text is
// empty, and an unknown text gives 0, which is therefore not a valid type.
TEST(PlaybackControlsTypes, DisplayTextsRoundTrip)
{
   for (int type : {1, 2, 3})
      EXPECT_EQ(ePlaybackControlsTypes::fromDisplayString(ePlaybackControlsTypes::getDisplayString(type).getString()), type);
   EXPECT_EQ(ePlaybackControlsTypes::fromDisplayString(L"Something else"), 0);
   EXPECT_TRUE(ePlaybackControlsTypes::getDisplayString(0).getString().empty());
   EXPECT_TRUE(ePlaybackControlsTypes::getDisplayString(4).getString().empty());
}
