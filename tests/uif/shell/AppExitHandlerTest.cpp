/*
 * Checks the key filter that AppExitHandler::init() puts into the low event intercept stack and
 * the ExitApp command that goes with it. An event meets the filter before the widgets: the answer
 * 0 lets it pass, 3 means the exit may go on and 1 that a widget refused it. The tests ask the
 * stack directly through filterAnswer() or send the event the whole way with processEvent(). Key
 * bindings are shared by the process, so the fixture puts the defaults back after a test.
 */
#include "uif/shell/AppExitHandler.h"

#include "outside/toolkit/Event.h"
#include "outside/toolkit/FilterStack.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/KeybindingManager.h"
#include "uif/shell/MainEventHandler.h"

#include <gtest/gtest.h>

namespace {

// A widget that refuses to go while the editor exits, so the exit is refused.
class RefusingWidget : public Glob
{
public:
   RefusingWidget() : Glob(10, 10) {}
   bool canBeDestroyed(int) const override { return false; }
};

class KeyCountingWidget : public Glob
{
public:
   // Has the keyboard focus, so a key press that passes the filter is counted here.
   KeyCountingWidget() : Glob(10, 10) { claimKbdFocus(); }
   int handleEvent(Event&) override
   {
      ++handled;
      return 1;
   }
   int handled = 0;
};

Event key(uint32_t type, uint32_t code)
{
   Event event(type);
   event.keyboard_.key = code;
   return event;
}

constexpr uint32_t kOtherKey = 0x8000000u + 0x3B; // a function key

class AppExitHandlerTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      Glib::resetForTesting();
      AppExitHandler::init();
   }
   void TearDown() override { KeybindingManager::instance()->resetToDefault(); }

   static int filterAnswer(const Event& event)
   {
      // The event comes in as const, so the filter is given a copy to work on.
      Event copy = event;
      return getEventInterceptStack(eInterceptStackLow).filterThis(copy);
   }
};

TEST_F(AppExitHandlerTest, ExitKeyAsksTheProjectWhetherItMayBeLeft)
{
   struct Case
   {
      const char* what;
      uint32_t type;
      uint32_t code;
      const char* boundTo; // bind the key to this command first, when set
      bool refuse;
      int answer;
   };
   // The exit key answers 3 even when bound to another command, while any other key needs a
   // binding to ExitApp, its default key included. Releases and text events pass with 0.
   const Case cases[] = {
      {"exit key, exit allowed", eKeyPress, AppExitHandler::kExitKey, nullptr, false, 3},
      {"exit key, exit refused", eKeyPress, AppExitHandler::kExitKey, nullptr, true, 1},
      {"release of the exit key", eKeyRelease, AppExitHandler::kExitKey, nullptr, false, 0},
      {"text of the exit key", eKeyText, AppExitHandler::kExitKey, nullptr, false, 0},
      {"exit key bound to another command", eKeyPress, AppExitHandler::kExitKey, "SomeOtherCommand", false, 3},
      {"another key bound to ExitApp", eKeyPress, kOtherKey, "ExitApp", false, 3},
      {"another key bound to ExitApp, refused", eKeyPress, kOtherKey, "ExitApp", true, 1},
      {"another key, unbound", eKeyPress, kOtherKey, nullptr, false, 0},
      {"the default key of ExitApp", eKeyPress, 0x04000007u, nullptr, false, 3},
   };
   // The command has to be known before a key is bound to it; its function is empty because it is
   // not meant to run.
   CommandMap::instance()->registerCommand(CommandMapRec("SomeOtherCommand", Cmd::Function()));
   for (const Case& c : cases) {
      // Removes the binding made by the previous case.
      KeybindingManager::instance()->resetToDefault();
      if (c.boundTo)
         KeybindingManager::instance()->bindKey(ComplexKeyboardEvent(0, c.code), c.boundTo);
      // Without a refusing widget the handle holds null and nothing stands in the way of the exit.
      const GlobHandle<RefusingWidget> refusing(c.refuse ? new RefusingWidget : nullptr, true);
      EXPECT_EQ(filterAnswer(key(c.type, c.code)), c.answer) << c.what;
   }
}

TEST_F(AppExitHandlerTest, FilterIsInPlaceOnceAndTakesTheKeyBeforeTheWidgets)
{
   AppExitHandler::init(); // a second call makes no second filter
   KeyCountingWidget widget;
   Event exit = key(eKeyPress, AppExitHandler::kExitKey);
   EXPECT_EQ(processEvent(&exit), 3);
   EXPECT_EQ(widget.handled, 0) << "the exit key never reaches the widgets";

   Event other = key(eKeyPress, 'a');
   EXPECT_EQ(processEvent(&other), 1);
   EXPECT_EQ(widget.handled, 1);

   Event mouse(eMouseLeftPress);
   EXPECT_EQ(filterAnswer(mouse), 0) << "mouse events are not the filter's";
}

TEST_F(AppExitHandlerTest, ExitAppIsRegisteredWithItsPresentationAndDefaultKey)
{
   CommandMapRec rec;
   ASSERT_TRUE(CommandMap::instance()->findCommand("ExitApp", rec));
   EXPECT_EQ(rec.presentation_.name_.getResId(), 10432);
   EXPECT_EQ(rec.presentation_.description_.getResId(), 10402);
   EXPECT_EQ(rec.presentation_.group_.getResId(), kNoResId);
   EXPECT_EQ(rec.scope_, 2u);
   ASSERT_EQ(rec.defaultKeys_.size(), 1u);
   EXPECT_EQ(rec.defaultKeys_[0].flag_, 0);
   EXPECT_EQ(rec.defaultKeys_[0].key_, ComplexKeyboardEvent(0x80000000u, 0x04000007u, 0));
   EXPECT_EQ(rec.function_.fn_, &Cmd::Function::contextlessCommandRedirector);
   // The redirector is the registered function and the real one travels as its data, stored as an
   // integer, so the address is compared in that form.
   EXPECT_EQ(rec.function_.data_, reinterpret_cast<uint64_t>(&AppExitHandler::dummyCommandFunction));
}

TEST_F(AppExitHandlerTest, RunningExitAppByItselfDoesNothing)
{
   // The command is found and called, yet no shutdown is requested: the exit is decided in the key
   // filter, not in the command's function.
   EXPECT_TRUE(CommandMap::instance()->callCommand("ExitApp", Cmd::Context()));
   EXPECT_FALSE(Glib::shutdownRequested());
}

} // namespace
