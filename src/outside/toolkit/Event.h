#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"

#include <cstdint>

class Canvas;
class Glob;

// Type codes of toolkit events.
//  0x1xx  mouse: low nibble 1 release, 2 press; 0x20 left, 0x40 right, 0x80 other button;
//         0x110 move, 0x111 wheel; bit 0x8000 marks the second click of a double click
//  0x200  key press; 0x400 key release; 0x600 committed text
//  0x800  window event; the subtype word holds the window event's type
//  0x1001 the root canvas's time tick
//  0x1002 repaint request
//  0x4001 message: the text is in message_
//  0x4002 files dropped from the desktop: message_ holds the paths joined by '|'
enum eEventType : uint32_t
{
   eMouseLeftRelease = 0x121,
   eMouseLeftPress = 0x122,
   eMouseRightRelease = 0x141,
   eMouseRightPress = 0x142,
   eMouseOtherRelease = 0x181,
   eMouseOtherPress = 0x182,
   eMouseMove = 0x110,
   eMouseWheel = 0x111,
   eDoubleClickBit = 0x8000,
   eKeyPress = 0x200,
   eKeyRelease = 0x400,
   eKeyText = 0x600,
   eWindowEvent = 0x800,
   eTimeTick = 0x1001,
   eRepaint = 0x1002,
   eMessageEvent = 0x4001,
   eFileDropEvent = 0x4002
};

// One toolkit event: the record the event queue hands out and widgets dispatch. A plain
// value: copied into the queue by event_send.
class TOOLKIT_API Event
{
public:
   // The keyboard part of a key event.
   struct Keyboard
   {
      // The key code (OS key code or character) with the modifier bits of KeyEvent or'ed in.
      uint32_t key = 0;
      // Modifier bits alone (KeyEvent::eModifier); mouse events carry those held too.
      uint32_t modifiers = 0;
      // Committed text for eKeyText.
      LightweightString<wchar_t> text;
   };

   // The mouse part of a mouse event.
   struct Mouse
   {
      // In the target widget's own coordinates, bottom-up.
      XY<int> local;
      // In root canvas coordinates, bottom-up.
      XY<int> root;
      // Buttons held: bit 0 left, bit 1 right, bit 2 other.
      uint32_t buttons = 0;
      // +1 or -1 for the wheel.
      int wheel = 0;
   };

   Event() = default;
   explicit Event(uint32_t type) : type_(type) {}

   // Sets the type code and clears the subtype word after it.
   void setType(uint32_t type)
   {
      type_ = type;
      subtype_ = 0;
   }

   uint32_t type_ = 0;
   uint32_t subtype_ = 0;
   // The addressee; null lets dispatch find it (the widget under the pointer, the keyboard
   // focus, or the root).
   Canvas* canvas_ = nullptr;
   LightweightString<char> message_;
   // The counted data of a message event sent with sendMessageWithData; usually none.
   Zb::Ptr<iObject> data_;
   Keyboard keyboard_;
   Mouse mouse_;
   // Set while the interception stacks look at the event.
   bool intercepted_ = false;
   // Of a message event: the widget that sent it, null when unknown.
   Glob* sender_ = nullptr;
   // OS timestamp in milliseconds, 0 for events the toolkit makes.
   uint32_t time_ = 0;
   // Of a mouse event: the root canvas of the window it came from; null for the main root.
   Canvas* root_ = nullptr;
};

TOOLKIT_API bool mouse_event(const Event* event);
TOOLKIT_API bool mouse_event(const Event& event);
TOOLKIT_API bool mouse_up_event(const Event* event);
TOOLKIT_API bool mouse_up_event(const Event& event);
TOOLKIT_API bool mouse_down_event(const Event& event);
TOOLKIT_API bool isKeyPressEvent(const Event& event);
TOOLKIT_API bool isKeyPressEvent(const Event* event);

// The toolkit's event queue, first in first out; any thread may send.
// The next event, or null when the queue is empty; the caller frees it with event_free.
TOOLKIT_API Event* event_receive();
// Queues a copy of the event; `urgent` puts it at the front. Wakes the loop of glib_init.
TOOLKIT_API void event_send(const Event& event, bool urgent);
TOOLKIT_API void event_free(Event* event);
// Events waiting.
TOOLKIT_API unsigned event_queue_size();
// Drops every waiting event (tests).
TOOLKIT_API void event_queue_clear();
