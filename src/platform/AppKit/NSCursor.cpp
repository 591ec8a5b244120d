#include "platform/AppKit/NSCursor.h"

#include "platform/AppKit/NSImage.h"
#include "platform/AppKit/WindowServerState.h"

namespace {

// The stock cursors carry no image here: the window server draws nothing.
NSCursor* stock(NSPoint hotSpot)
{
   return new NSCursor(nullptr, hotSpot);
}

} // namespace

NSCursor::NSCursor(NSImage* image, NSPoint hotSpot) : image_(NSRetain(image)), hotSpot_(hotSpot)
{
}

NSCursor::~NSCursor()
{
   NSRelease(image_);
}

NSCursor* NSCursor::arrowCursor()
{
   static NSCursor* const cursor = stock(NSPoint{4, 4});
   return cursor;
}

NSCursor* NSCursor::IBeamCursor()
{
   static NSCursor* const cursor = stock(NSPoint{4, 9});
   return cursor;
}

NSCursor* NSCursor::operationNotAllowedCursor()
{
   static NSCursor* const cursor = stock(NSPoint{4, 4});
   return cursor;
}

NSCursor* NSCursor::dragCopyCursor()
{
   static NSCursor* const cursor = stock(NSPoint{4, 4});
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
   retain();
   NSRelease(state.currentCursor);
   state.currentCursor = this;
}

void NSCursor::push()
{
   auto& state = WindowServerState::get();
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
   below->release();
}

void NSCursor::hide()
{
   ++WindowServerState::get().cursorHideCount;
}

void NSCursor::unhide()
{
   int& count = WindowServerState::get().cursorHideCount;
   if (count > 0)
      --count;
}
