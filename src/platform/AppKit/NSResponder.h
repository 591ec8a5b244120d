#pragma once

#include "platform/Foundation/NSObject.h"

class NSEvent;

// The responder chain. Every event message not overridden passes the event on to the next
// responder, as the platform does; at the end of the chain it is dropped.
//
// Actions by name: a responder that implements an action answers respondsToSelector for its
// selector and does the work in performSelector; tryToPerform walks the chain from this
// responder to the first that responds.
class NSResponder : public NSObject
{
public:
   NSResponder* nextResponder() const { return nextResponder_; }
   // Not retained.
   virtual void setNextResponder(NSResponder* responder) { nextResponder_ = responder; }

   virtual bool acceptsFirstResponder() { return false; }
   virtual bool becomeFirstResponder() { return true; }
   virtual bool resignFirstResponder() { return true; }

   virtual void mouseDown(NSEvent* event);
   virtual void mouseUp(NSEvent* event);
   virtual void mouseDragged(NSEvent* event);
   virtual void rightMouseDown(NSEvent* event);
   virtual void rightMouseUp(NSEvent* event);
   virtual void rightMouseDragged(NSEvent* event);
   virtual void otherMouseDown(NSEvent* event);
   virtual void otherMouseUp(NSEvent* event);
   virtual void otherMouseDragged(NSEvent* event);
   virtual void mouseMoved(NSEvent* event);
   virtual void mouseEntered(NSEvent* event);
   virtual void mouseExited(NSEvent* event);
   virtual void scrollWheel(NSEvent* event);
   virtual void keyDown(NSEvent* event);
   virtual void keyUp(NSEvent* event);
   virtual void flagsChanged(NSEvent* event);
   virtual void cursorUpdate(NSEvent* event);

   virtual bool respondsToSelector(SEL selector) const;
   // Called only for a selector this responder responds to.
   virtual void performSelector(SEL selector, NSObject* object);
   // True when some responder of the chain performed the action.
   bool tryToPerform(SEL action, NSObject* object);

private:
   NSResponder* nextResponder_ = nullptr;
};
