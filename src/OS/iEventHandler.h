#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iObject.h"

#include <cstdint>

// Input and window records that the windows hand to the application's iEventHandler. The
// windows build them on the stack, on the main thread, and pass them by constant reference:
// a handler copies what it wants to keep. Counted, so that a handler may keep one in a Zb::Ptr.

class EventBase : public virtual iObject
{
public:
   EventBase() = default;
   ~EventBase() override = default;

   // The platform event's timestamp in milliseconds since system start, modulo 2^32; 0 in
   // records that the windows make up themselves.
   uint32_t time_ = 0;
};

class MouseEvent : public EventBase
{
public:
   enum eType
   {
      eLeftUp = 1,
      eLeftDown = 2,
      eRightUp = 3,
      eRightDown = 4,
      eOtherUp = 5,
      eOtherDown = 6,
      eWheel = 7,
      eMove = 8
   };
   // Bits of buttons_.
   enum eButton
   {
      eRightButton = 1,
      eLeftButton = 2
   };

   // In the receiving view, top-down.
   XY<int> position_;
   int32_t type_ = 0;
   // The buttons held when the event was translated (not when it happened).
   int32_t buttons_ = 0;
   // +1 or -1 for wheel events, 0 otherwise.
   int32_t wheelDelta_ = 0;
};

class KeyEvent : public EventBase
{
public:
   enum eType
   {
      eKeyUp = 0,
      eKeyDown = 1,
      eTextInsert = 2,
      eTextComposition = 3
   };
   // Bits of modifiers_.
   enum eModifier : uint32_t
   {
      eCommand = 0x100000,
      eShift = 0x1000000,
      eControl = 0x2000000,
      eOption = 0x4000000
   };
   // Special keys are this plus the key's PC scan code; keypad characters carry eKeypad.
   static constexpr uint32_t eSpecialKey = 0x8000000;
   static constexpr uint32_t eKeypad = 0x80000000;

   // Key code or character; 0 for modifier changes. Meaningless in text events.
   uint32_t key_ = 0;
   uint32_t modifiers_ = 0;
   // Committed (type 2) or composed (type 3) text; empty for plain key events.
   LightweightString<wchar_t> text_;
   eType type_ = eKeyUp;
};

class PaintEvent : public EventBase
{
public:
   // Valid only during the call.
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer_;
   // Top-down view coordinates.
   Zb::Rectangle<int> area_;
};

class WindowEvent : public EventBase
{
public:
   enum eType
   {
      eMoved = 2,
      eResized = 3,
      eCloseRequest = 4,
      eActivated = 5,
      eDeactivated = 6,
      eRealised = 7
   };

   int32_t type_ = 0;
};

class TimerEvent : public EventBase
{
};

class UserEvent : public EventBase
{
};

class FileDragDropEvent : public EventBase
{
public:
   // The dropped paths joined by '|'.
   LightweightString<wchar_t> files_;
   // In the window's own coordinates, origin at the bottom-left.
   XY<int> position_;
};

// The records below belong to the receiver interface; no window of this layer produces them.
class CursorEvent : public EventBase
{
public:
   XY<int> position_;
};

class UnhandledOSEvent : public EventBase
{
public:
   void* osEvent_ = nullptr;
};

class InterProcessEvent : public EventBase
{
public:
   LightweightString<wchar_t> message_;
};

// The application's receiver of everything a window reports. Called on the main thread only,
// synchronously from within the platform's event dispatch; other threads reach it only
// through iRootWindow::postUserMessage. Results are ignored except for UserEvent, where 1
// asks the root window to stop the main event loop.
class iEventHandler : public iObject
{
public:
   ~iEventHandler() override = default;

   virtual int handleEvent(const MouseEvent& event) = 0;
   virtual int handleEvent(const KeyEvent& event) = 0;
   virtual int handleEvent(const PaintEvent& event) = 0;
   virtual int handleEvent(const WindowEvent& event) = 0;
   virtual int handleEvent(const TimerEvent& event) = 0;
   virtual int handleEvent(const CursorEvent& event) = 0;
   virtual int handleEvent(const UnhandledOSEvent& event) = 0;
   virtual int handleEvent(const FileDragDropEvent& event) = 0;
   virtual int handleEvent(const InterProcessEvent&) { return 0; }
   virtual int handleEvent(const UserEvent& event) = 0;
   // Called by the application side once its root window exists; never by the windows.
   virtual void init() = 0;
};
