/*
 * Passes messages along the nextResponder_ chain in two ways: an event handler that is not
 * overridden hands its event to the next responder, while tryToPerform looks for a responder that
 * answers for a selector.
 */
#include "platform/AppKit/NSResponder.h"

// Each unhandled message goes on along the chain, as the platform's defaults do.
#define ZB_PASS_ON(message)                                                                                 \
   void NSResponder::message(NSEvent* event)                                                               \
   {                                                                                                        \
      if (nextResponder_)                                                                                   \
         nextResponder_->message(event);                                                                    \
   }

// Each line defines one handler; the forwarding call is virtual, so an override further along the
// chain takes the event.
ZB_PASS_ON(mouseDown)
ZB_PASS_ON(mouseUp)
ZB_PASS_ON(mouseDragged)
ZB_PASS_ON(rightMouseDown)
ZB_PASS_ON(rightMouseUp)
ZB_PASS_ON(rightMouseDragged)
ZB_PASS_ON(otherMouseDown)
ZB_PASS_ON(otherMouseUp)
ZB_PASS_ON(otherMouseDragged)
ZB_PASS_ON(mouseMoved)
ZB_PASS_ON(mouseEntered)
ZB_PASS_ON(mouseExited)
ZB_PASS_ON(scrollWheel)
ZB_PASS_ON(keyDown)
ZB_PASS_ON(keyUp)
ZB_PASS_ON(flagsChanged)
ZB_PASS_ON(cursorUpdate)

#undef ZB_PASS_ON

bool NSResponder::respondsToSelector(SEL) const
{
   return false;
}

void NSResponder::performSelector(SEL, NSObject*)
{
}

bool NSResponder::tryToPerform(SEL action, NSObject* object)
{
   // The walk starts at this responder itself and ends at a null next responder, so the chain must
   // not loop.
   for (NSResponder* responder = this; responder; responder = responder->nextResponder())
      if (responder->respondsToSelector(action)) {
         responder->performSelector(action, object);
         return true;
      }
   return false;
}
