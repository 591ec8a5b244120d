#pragma once

#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/iEventHandler.h"
#include "platform/AppKit/NSTextInputClient.h"
#include "platform/Foundation/NSObject.h"

#include <cstdint>
#include <string>

class NSEvent;
class NSView;

// Turns the platform's input events, received by an input view, into the event records of
// the view's handler: positions top-down in the view, buttons, wheel steps, key codes and
// modifier bits; applies the layer's own shortcuts (Command+Q asks to close on release,
// Command+H hides the application). A plain value inside each input view.
//
// Main thread only, inside the platform's event dispatch; the handler is called
// synchronously. Without a handler everything is dropped. Two values are process-wide (the
// Control+click state and the last modifier bits), so that a Control+click begun in one view
// and ended in another still pairs up.
class NSEventRedirector
{
public:
   void setHandler(const Zb::Ptr<iEventHandler>& handler) { handler_ = handler; }
   const Zb::Ptr<iEventHandler>& getHandler() const { return handler_; }

   // The event's location in the view, top-down, truncated; (0, 0) without a view.
   static XY<int> getMousePosTopDown(NSView* view, NSEvent* event);
   // The buttons held now: (left << 1) | right.
   static int getMouseState();
   // The system key code of a special key, a keypad character with bit 31, else 0.
   static uint32_t mapKeyCode(const NSEvent* event);
   // The system modifier bits of the event's flags (Caps Lock reads as Shift).
   static uint32_t getKeyModifiers(NSEvent* event);
   // The system modifier bits of platform flags, Caps Lock ignored: the layer's own shortcuts
   // read these, so that they keep working with Caps Lock on.
   static uint32_t getShortcutModifiers(uint64_t platformFlags);
   // The event's timestamp in whole milliseconds, modulo 2^32.
   static uint32_t getEventTime(NSEvent* event);

   void drawRect(const Zb::Ptr<iGraphicPrimitivesRenderer>& renderer, const Zb::Rectangle<int>& area);
   // Makes the view's window key, then reports the entry.
   void mouseEntered(NSEvent* event, NSView* view);
   void mouseExited(NSEvent* event, NSView* view);
   void scrollWheel(NSEvent* event, NSView* view);
   void handleMouseButtonEvent(NSEvent* event, NSView* view);
   void handleKeyEvent(NSEvent* event, KeyEvent::eType type);
   void keyDown(NSEvent* event);
   void keyUp(NSEvent* event);
   void flagsChanged(NSEvent* event);
   // Ready records: text events of the views, file drops.
   void keyEvent(const KeyEvent& event);
   void dropFiles(const FileDragDropEvent& event);
   // A window record, made up by the layer (time 0).
   void windowEvent(int type);
   // The handler's answer to a UserEvent; 0 without a handler.
   int userEvent();

   // The dispatch of application-defined events (type 15) of the windows that translate
   // them: one UserEvent per event; an answer of 1 stops the application's run loop after
   // the current event. False for events of other types, which are left to the caller.
   bool dispatchUserEvent(NSEvent* event);

private:
   Zb::Ptr<iEventHandler> handler_;
};

// The text-input (input method) client behaviour shared by the input views: the view
// forwards its key messages and its text-input client messages here. Keeps the view's
// composition switch, the one key record reused for all text events and the marked range.
// Main thread only.
class TextInputState
{
public:
   // Which modifiers still let a key go to the input method: the root view lets Shift or
   // Option alone through, the full-screen view none.
   enum eViewKind
   {
      eRootView,
      eFullscreenView
   };

   TextInputState(NSView* view, NSEventRedirector& redirector, eViewKind kind);
   TextInputState(const TextInputState&) = delete;
   TextInputState& operator=(const TextInputState&) = delete;

   void setAllowCharacterComposition(bool allow) { allowCharacterComposition_ = allow; }
   bool getAllowCharacterComposition() const { return allowCharacterComposition_; }

   // The view's keyDown: and keyUp:.
   void keyDown(NSEvent* event);
   void keyUp(NSEvent* event);

   // The plain UTF-8 text of what the input method hands over.
   static std::string plainText(const NSStringOrAttributed& text);

   // The client messages; text arrives as UTF-8 (an attributed string gives its plain text).
   void insertText(const std::string& text);
   void setMarkedText(const std::string& text);
   void unmarkText();
   void deleteBackward();
   void deleteForward();
   bool hasMarkedText() const { return markedRange_.location != NSNotFound; }
   NSRange markedRange() const { return markedRange_; }
   // Asks the view to perform the selector with itself as argument.
   void doCommandBySelector(SEL selector);

private:
   void send(KeyEvent::eType type);

   NSView* view_;
   NSEventRedirector& redirector_;
   eViewKind kind_;
   bool allowCharacterComposition_ = false;
   KeyEvent keyEvent_;
   NSRange markedRange_{NSNotFound, 0};
};
