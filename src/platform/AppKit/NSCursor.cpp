/*
 * Keeps the current cursor, the stack of pushed cursors and the hide count in WindowServerState,
 * and tells the display back end when what it shows may have changed. push() and pop() both change
 * the current cursor through set(). The state holds one reference to the current cursor and one to
 * each stack entry.
 */
#include "platform/AppKit/NSCursor.h"

#include "platform/AppKit/NSImage.h"
#include "platform/AppKit/WindowServerState.h"

NSCursor::NSCursor(NSImage* image, NSPoint hotSpot) : image_(NSRetain(image)), hotSpot_(hotSpot)
{
}

NSCursor::NSCursor(Stock stock, NSPoint hotSpot) : image_(nullptr), hotSpot_(hotSpot), stock_(stock)
{
}

NSCursor::~NSCursor()
{
   // The image is released only after this call, so image() is still valid while the back end
   // handles it.
   DisplayBackEnd::current().cursorGone(this);
   NSRelease(image_);
}

NSCursor* NSCursor::arrowCursor()
{
   static NSCursor* const cursor = new NSCursor(Stock::Arrow, NSPoint{4, 4});
   return cursor;
}

NSCursor* NSCursor::IBeamCursor()
{
   static NSCursor* const cursor = new NSCursor(Stock::IBeam, NSPoint{4, 9});
   return cursor;
}

NSCursor* NSCursor::operationNotAllowedCursor()
{
   static NSCursor* const cursor = new NSCursor(Stock::OperationNotAllowed, NSPoint{4, 4});
   return cursor;
}

NSCursor* NSCursor::dragCopyCursor()
{
   static NSCursor* const cursor = new NSCursor(Stock::DragCopy, NSPoint{4, 4});
   return cursor;
}

NSCursor* NSCursor::resizeLeftRightCursor()
{
   static NSCursor* const cursor = new NSCursor(Stock::ResizeLeftRight, NSPoint{8, 8});
   return cursor;
}

NSCursor* NSCursor::resizeUpDownCursor()
{
   static NSCursor* const cursor = new NSCursor(Stock::ResizeUpDown, NSPoint{8, 8});
   return cursor;
}

NSCursor* NSCursor::windowResizeNorthEastSouthWestCursor()
{
   static NSCursor* const cursor = new NSCursor(Stock::ResizeNorthEastSouthWest, NSPoint{8, 8});
   return cursor;
}

NSCursor* NSCursor::windowResizeNorthWestSouthEastCursor()
{
   static NSCursor* const cursor = new NSCursor(Stock::ResizeNorthWestSouthEast, NSPoint{8, 8});
   return cursor;
}

NSCursor* NSCursor::currentCursor()
{
   NSCursor* current = WindowServerState::get().currentCursor;
   return current ? current : arrowCursor();
}

void NSCursor::set()
{
   auto& state = WindowServerState::get();
   // Retained before the old one is released: setting the cursor that is already current could
   // otherwise free it.
   retain();
   NSRelease(state.currentCursor);
   state.currentCursor = this;
   DisplayBackEnd::current().cursorChanged();
}

void NSCursor::push()
{
   auto& state = WindowServerState::get();
   // With no cursor set yet, currentCursor() gives the arrow, so the matching pop() brings the
   // arrow back.
   state.cursorStack.push_back(NSRetain(currentCursor()));
   set();
}

void NSCursor::pop()
{
   auto& state = WindowServerState::get();
   if (state.cursorStack.empty())
      return;
   NSCursor* below = state.cursorStack.back();
   state.cursorStack.pop_back();
   below->set();
   // The stack's reference goes only now, after set() has taken its own.
   below->release();
}

void NSCursor::hide()
{
   // Two hides and two unhides give counts 1, 2, 1, 0, and only the first and last steps notify.
   if (++WindowServerState::get().cursorHideCount == 1)
      DisplayBackEnd::current().cursorChanged();
}

void NSCursor::unhide()
{
   int& count = WindowServerState::get().cursorHideCount;
   // The count stops at 0; at -1 the next hide would reach 0, not 1, and go unnoticed.
   if (count > 0 && --count == 0)
      DisplayBackEnd::current().cursorChanged();
}
