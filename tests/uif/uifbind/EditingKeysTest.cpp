/*
 * Sends key presses through the path a real one takes and checks which command results. press()
 * hands a key event to the root window's handler, then drains the event queue through
 * processEvent, where the key bindings get their turn. Results are read from the journal, the
 * nudge panel or the record's time. Bindings with a second key held are tested on
 * KeybindingManager directly.
 */
#include "EditingWorld.h"
#include "OS/iEventHandler.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/RootWindowEventHandler.h"
#include "outside/utility/KeybindingManager.h"
#include "uif/shell/MainEventHandler.h"
#include "uif/uifbind/NudgePanel.h"

#include <gmock/gmock.h>

using namespace ZbTest;

class EditingKeys : public EditingWorld
{
protected:
   // A key pressed in the root window as the OS layer reports it, run through the main loop's
   // handling of events (widgets first, then the key bindings).
   void press(uint32_t key, uint32_t modifiers)
   {
      KeyEvent event;
      event.type_ = KeyEvent::eKeyDown;
      event.key_ = key;
      event.modifiers_ = modifiers;
      handler_->handleEvent(event);
      // Runs until the queue is empty, so events queued while handling the key are also dealt with
      // before press() returns. Each event is freed here after use.
      while (Event* e = event_receive()) {
         processEvent(e);
         event_free(e);
      }
   }

   Zb::Ptr<RootWindowEventHandler> handler_{new RootWindowEventHandler};
};

TEST_F(EditingKeys, KeysPressedInTheRootWindowRunTheirCommands)
{
   Zb::Ptr<Vob> record = view(L"Record");
   machines(nullptr, record, record);
   const struct
   {
      uint32_t key;
      uint32_t modifiers;
      const char* effect; // a journal line the command makes
   } cases[] = {
      {'z', KeyEvent::eControl, "Vob::undoRequest"},
      {'z', KeyEvent::eCommand | KeyEvent::eShift, "Vob::redoRequest"},
      {'m', KeyEvent::eOption, "track_move_edit"},
      {'l', 0, "UifPlayManager::ispeed(1024)"}, // no k held: PlayFasterFwd
      {0x08000053, 0, "cut_edit"},              // forward Delete
   };
   for (const auto& c : cases) {
      // Cleared for each case so that an earlier command's line can't satisfy a later one.
      Journal::clear();
      press(c.key, c.modifiers);
      EXPECT_TRUE(journalHas(c.effect)) << std::hex << c.key << " " << c.modifiers;
   }
   press(0x2B | KeyEvent::eKeypad, 0);
   EXPECT_NE(NudgePanel::openPanel(), nullptr) << "keypad plus asks for a nudge";
   // The same key closes the panel again.
   press(0x2B | KeyEvent::eKeypad, 0);
   EXPECT_EQ(NudgePanel::openPanel(), nullptr);
}

TEST_F(EditingKeys, LWithKHeldNudgesAndWithoutPlaysFaster)
{
   Zb::Ptr<Vob> record = view(L"Record");
   machines(nullptr, record, record);
   record->setCurrentTime(5);
   KeybindingManager* keys = KeybindingManager::instance();
   EXPECT_EQ(std::string(keys->findCommandBoundToKey(0, 'l', 0).c_str()), "PlayFasterFwd");
   EXPECT_EQ(std::string(keys->findCommandBoundToKey('k', 'l', 0).c_str()), "Nudge forward");
   EXPECT_EQ(std::string(keys->findCommandBoundToKey('k', 'j', 0).c_str()), "Nudge back");
   // An unbound companion falls back to the key's plain binding.
   EXPECT_EQ(std::string(keys->findCommandBoundToKey('x', 'l', 0).c_str()), "PlayFasterFwd") << "another key held";
   keys->tryKey(ComplexKeyboardEvent('k', 'l'), KeybindingManager::eKeyPressed);
   // One nudge from 5, compared with a tolerance because 0.04 has no exact binary form. The speed
   // of 0 below shows that the plain binding didn't run too.
   EXPECT_NEAR(record->getCurrentTime(), 5.04, 1e-9);
   EXPECT_EQ(UifPlayManager::instance()->playSpeed(), 0);
}
