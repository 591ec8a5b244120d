#pragma once

#include "platform/Foundation/NSObject.h"

#include <string>

class NSEvent;
class NSTextInputClient;

// The input system's side of a text-input client: a simple input method.
//
// handleEvent takes key-down events: backspace (character 0x7F) becomes
// doCommandBySelector("deleteBackward:"), forward delete (0xF728) "deleteForward:", Return or
// Enter (0x0D, 0x03) "insertNewline:"; any other key inserts its characters (insertText, no
// replacement range). A composition (marked text) exists only when the simulation starts one
// (WindowServer::composeText), as an input method would; committing it inserts its text.
class NSTextInputContext : public NSObject
{
public:
   // The client is not retained: it is the view that owns this context.
   explicit NSTextInputContext(NSTextInputClient* client) : client_(client) {}

   NSTextInputClient* client() const { return client_; }

   // True when the event was consumed (a key-down with characters).
   bool handleEvent(NSEvent* event);
   // Forgets the composition in progress; the client is not called.
   void discardMarkedText();
   void invalidateCharacterCoordinates();

   // The simulation's input method state, for WindowServer and tests.
   const std::string& composition() const { return composition_; }
   int discardCount() const { return discardCount_; }
   int invalidateCount() const { return invalidateCount_; }

private:
   friend class WindowServer;

   NSTextInputClient* client_;
   std::string composition_;
   int discardCount_ = 0;
   int invalidateCount_ = 0;
};
