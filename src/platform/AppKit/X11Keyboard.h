#pragma once

#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/X11Compose.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <xcb/xcb.h>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// The X keyboard in the platform's terms: a key of an X key event becomes the platform's key
// code (by the key's place on the keyboard, as the platform numbers places), its characters
// and its modifier flags. The layout is the X server's keyboard map, read through XKB at the
// start and again at the first notice of each change the server announces; events are taken
// in the order they came, so each key is read by the map in force when it was typed, as far as
// the map was read before it changed again.
//
// X modifiers map to the platform's as a Linux user expects the shortcut key: Control is
// Command, Alt is Option, Super is Control, Shift and Caps Lock are themselves.
// Main thread only (the X display's).
class X11Keyboard
{
public:
   struct Key
   {
      unsigned short keyCode = 0;
      std::u16string characters;                // as typed, Command and Control not applied
      std::u16string charactersIgnoringModifiers; // with Shift alone
      NSEventModifierFlags flags = 0;           // held while the key went down
      // A modifier key: its flag, and no characters.
      NSEventModifierFlags modifierFlag = 0;
      bool numericPad = false;
   };

   // Null when the server has no XKB (then keys cannot be read).
   static std::unique_ptr<X11Keyboard> make(xcb_connection_t* connection);
   X11Keyboard(const X11Keyboard&) = delete;
   X11Keyboard& operator=(const X11Keyboard&) = delete;
   ~X11Keyboard();

   // The key of an X key event (its key code and modifier state, pressed or released); none
   // for a key the layout does not know, that has neither characters nor a function of the
   // platform's, or that a compose sequence holds back.
   std::optional<Key> translate(uint8_t keycode, uint16_t state, bool press);
   // The platform's flags of an X modifier state.
   static NSEventModifierFlags flagsOf(uint16_t state);
   // Takes the server's notices of a changed keyboard map (core or XKB), reading the map
   // again unless it was read since that change; false for any other event.
   bool handle(const xcb_generic_event_t* event);

private:
   X11Keyboard(xkb_context* context, xkb_keymap* keymap);
   // Makes the map the one keys are read by (the keyboard takes the reference).
   void adopt(xkb_keymap* keymap);

   xcb_connection_t* connection_ = nullptr;
   int32_t device_ = -1;
   uint8_t eventBase_ = 0; // XKB's first event code
   uint32_t readAfter_ = 0; // the request before the map in use was read
   xkb_context* context_ = nullptr;
   xkb_keymap* keymap_ = nullptr;
   xkb_state* typed_ = nullptr; // the event's modifiers less Control and Super
   xkb_state* plain_ = nullptr; // Shift alone
   std::array<unsigned short, 256> keyCodes_{}; // the platform's code of each X key code
   std::unique_ptr<X11Compose> compose_;        // null without a compose table
   std::bitset<256> held_;                      // keys whose press a sequence took
   std::array<std::optional<Key>, 256> pressed_; // what each key down typed, until its release
};
