/*
 * Plays the window server inside the process: it makes input events, carries drags over views,
 * composes the screen's picture and switches display back ends. Shared state sits in the single
 * WindowServerState, where hardwareLock guards the mouse, button, modifier and key fields. An
 * input call updates that hardware state first, then builds an event and either dispatches it or
 * queues it with NSApplication. A drag is tracked by a DragOver, which is moved and then left or
 * dropped; the source hears the result last, through finishDrag.
 */
#include "platform/AppKit/WindowServer.h"

#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSCursor.h"
#include "platform/AppKit/NSImage.h"
#include "platform/AppKit/NSGraphicsContext.h"
#include "platform/AppKit/NSOpenGLView.h"
#include "platform/AppKit/NSScreen.h"
#include "platform/AppKit/NSTextInputClient.h"
#include "platform/AppKit/NSTextInputContext.h"
#include "platform/AppKit/NSView.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/AppKit/WindowServerState.h"
#include "platform/AppKit/X11Display.h"
#include "platform/CoreFoundation/CFRunLoop.h"
#include "platform/CoreFoundation/UTF8.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A source in this process other than a drag in progress: offers a copy everywhere.
class StandInSource : public NSDraggingSource
{
public:
   // The session can be null: dropFiles asks this source when no drag is in progress. The answer
   // uses neither argument.
   NSDragOperation draggingSessionSourceOperationMaskForDraggingContext(NSDraggingSession*,
                                                                       NSDraggingContext) override
   {
      return NSDragOperationCopy;
   }
};

// Another application's drag, as a file browser offers it.
constexpr NSDragOperation kForeignMask = NSDragOperationCopy | NSDragOperationLink | NSDragOperationGeneric;

// Left is 1, right is 2 and the remaining buttons share 4, so those cannot be told apart in the
// mask. Types that are no button event give 0, which changes nothing when it is set or cleared.
NSUInteger buttonBit(NSEventType type)
{
   switch (type) {
   case NSEventTypeLeftMouseDown:
   case NSEventTypeLeftMouseUp:
      return 1;
   case NSEventTypeRightMouseDown:
   case NSEventTypeRightMouseUp:
      return 2;
   case NSEventTypeOtherMouseDown:
   case NSEventTypeOtherMouseUp:
      return 4;
   default:
      return 0;
   }
}

bool isPress(NSEventType type)
{
   return type == NSEventTypeLeftMouseDown || type == NSEventTypeRightMouseDown || type == NSEventTypeOtherMouseDown;
}

bool isRelease(NSEventType type)
{
   return type == NSEventTypeLeftMouseUp || type == NSEventTypeRightMouseUp || type == NSEventTypeOtherMouseUp;
}

// Numbers start at 1 and are shared by mouse() and the button releases that end a drag, so they
// rise across both.
NSInteger nextEventNumber()
{
   static NSInteger next = 0;
   return ++next;
}

void deliver(NSEvent* event, WindowServer::Delivery delivery)
{
   if (delivery == WindowServer::Delivery::Post)
      WindowServer::post(event);
   else
      WindowServer::send(event);
}

// The registered destination under the point: the deepest view there, or its nearest
// ancestor, that takes one of the pasteboard's types and is a dragging destination.
NSView* destinationAt(NSWindow* window, NSPoint point)
{
   // The search starts at the view hit and climbs through its superviews. Only the file name type
   // is looked for, as that is the type dropFiles and endDragInside put on the drag pasteboard.
   NSView* content = window ? window->contentView() : nullptr;
   for (NSView* view = content ? content->hitTest(point) : nullptr; view; view = view->superview()) {
      const auto& types = view->registeredDraggedTypes();
      if (std::find(types.begin(), types.end(), std::string(NSFilenamesPboardType)) != types.end() &&
          dynamic_cast<NSDraggingDestination*>(view))
         return view;
   }
   return nullptr;
}

WindowServer::DropResult runDrop(NSWindow* window, NSPoint point, NSDraggingSource* source, NSDragOperation mask)
{
   // One move comes before the drop, so the destination gets its entered and updated calls first,
   // as in a real drag. With no destination under the point, the result keeps its defaults.
   DragOver drag(source, mask);
   dragMoved(drag, window, point);
   if (!drag.destination)
      return {};
   return dragDropped(drag);
}

// The operation both sides agree on: copy when offered, else the lowest offered.
NSDragOperation agreed(NSDragOperation offered)
{
   if (offered & NSDragOperationCopy)
      return NSDragOperationCopy;
   // Adding one to the complement leaves only the lowest set bit in common. An offer of 12 (binary
   // 1100) gives 4, and an offer of 0 stays 0.
   return offered & (~offered + 1);
}

void setHardwareMouse(NSPoint global, NSEventType type)
{
   auto& state = WindowServerState::get();
   // Location and buttons change under one lock, so a reader that takes it never sees the new
   // place with the old buttons. Only the event's own bit changes: with 5 pressed, releasing the
   // left button leaves 4.
   std::lock_guard<std::mutex> hold(state.hardwareLock);
   state.mouseLocation = global;
   if (isPress(type))
      state.pressedButtons |= buttonBit(type);
   else if (isRelease(type))
      state.pressedButtons &= ~buttonBit(type);
}

// Ends the drag in progress: the source hears where and how.
NSDragOperation finishDrag(NSDraggingSession* session, NSPoint screenPoint, NSDragOperation operation)
{
   auto& state = WindowServerState::get();
   // If another drag has already replaced this session, the server's reference is gone and must
   // not be released again. The state is cleared before the source is called, so a drag the source
   // begins from its callback is not wiped out.
   if (state.dragSession == session) {
      state.dragSession = nullptr;
      session->release(); // the server's; the caller holds its own
   }
   if (NSDraggingSource* source = session->source())
      source->draggingSessionEndedAtPoint(session, screenPoint, operation);
   return operation;
}

// The release goes to the event taps alone and is not dispatched to the application. The button is
// cleared in the hardware state first, so a tap that looks there finds it up. A window number of 0
// means no window, and the event then carries the screen point.
void releaseUpForDrag(NSPoint windowPoint, NSPoint screenPoint, NSInteger windowNumber)
{
   setHardwareMouse(screenPoint, NSEventTypeLeftMouseUp);
   NSEvent* up = NSEvent::mouseEventWithType(NSEventTypeLeftMouseUp, windowNumber ? windowPoint : screenPoint, 0,
                                             NSEvent::systemUptime(), windowNumber, nullptr, nextEventNumber(), 1, 0);
   deliverToEventTaps(up);
   up->release();
}

} // namespace

// Drags over the windows ------------------------------------------------------------------------

DragOver::~DragOver()
{
   // The reference taken in dragMoved is dropped here when the drag was neither left nor dropped.
   // The view gets no draggingExited in that case.
   NSRelease(destination);
}

NSDragOperation dragMoved(DragOver& drag, NSWindow* window, NSPoint point)
{
   NSView* view = destinationAt(window, point);
   // The old view is left before window and point are overwritten, because dragLeft reports them
   // to draggingExited; the view must hear the last point it was given.
   if (view != drag.destination)
      dragLeft(drag);
   drag.window = window;
   drag.point = point;
   if (!view)
      return NSDragOperationNone;
   NSDraggingInfo info(NSPasteboard::pasteboardWithName(NSPasteboardNameDrag), point, drag.source, drag.mask, window);
   auto* destination = dynamic_cast<NSDraggingDestination*>(view);
   // The view is retained and stored before it is called, so it stays alive through its own
   // callbacks. What draggingEntered returns is not used, since draggingUpdated follows at once
   // and gives the answer that counts.
   if (view != drag.destination) {
      view->retain();
      drag.destination = view;
      destination->draggingEntered(&info);
   }
   drag.answered = destination->draggingUpdated(&info);
   // The caller gets only operations the source allows, while the drag keeps the full answer for
   // dragDropped.
   return drag.answered & drag.mask;
}

void dragLeft(DragOver& drag)
{
   NSView* view = drag.destination;
   if (!view)
      return;
   // The field is cleared before the view is called, so a nested dragLeft from draggingExited
   // finds nothing to leave. The local pointer keeps the reference until the release at the end.
   drag.destination = nullptr;
   drag.answered = NSDragOperationNone;
   NSDraggingInfo info(NSPasteboard::pasteboardWithName(NSPasteboardNameDrag), drag.point, drag.source, drag.mask,
                       drag.window);
   dynamic_cast<NSDraggingDestination*>(view)->draggingExited(&info);
   view->release();
}

WindowServer::DropResult dragDropped(DragOver& drag)
{
   WindowServer::DropResult result;
   NSView* view = drag.destination;
   if (!view)
      return result;
   // This is the raw answer, not cut down to the mask, and it is filled in for a refused drop too.
   result.operation = drag.answered;
   // An answer with no bit in common with the mask is a refusal. The view then hears
   // draggingExited instead of the drop calls. With mask 1 and answer 16, for instance, nothing is
   // dropped.
   if (!(drag.answered & drag.mask)) {
      dragLeft(drag);
      return result;
   }
   // The drag gives its reference up to the local pointer, so the destructor of DragOver does not
   // release the view a second time.
   drag.destination = nullptr;
   drag.answered = NSDragOperationNone;
   auto* destination = dynamic_cast<NSDraggingDestination*>(view);
   NSDraggingInfo info(NSPasteboard::pasteboardWithName(NSPasteboardNameDrag), drag.point, drag.source, drag.mask,
                       drag.window);
   result.accepted = true;
   result.prepared = destination->prepareForDragOperation(&info);
   // Each step depends on the one before: a view that refuses to prepare is not asked to perform,
   // and one that fails to perform is not asked to conclude.
   if (result.prepared) {
      result.performed = destination->performDragOperation(&info);
      if (result.performed)
         destination->concludeDragOperation(&info);
   }
   view->release();
   return result;
}

void releaseButtonForDrag(NSPoint screenPoint)
{
   releaseUpForDrag(screenPoint, screenPoint, 0);
}

void endDrag(NSDraggingSession* session, NSPoint screenPoint, NSDragOperation operation)
{
   finishDrag(session, screenPoint, operation);
}

// State -----------------------------------------------------------------------------------------

void WindowServerState::noteKey(NSEventType type, unsigned short keyCode)
{
   if (type != NSEventTypeKeyDown && type != NSEventTypeKeyUp)
      return;
   std::lock_guard<std::mutex> hold(hardwareLock);
   // The code is erased before it is added, so repeated key-downs leave a single entry. With 4 and
   // 7 held, another key-down of 4 gives 7, 4; a key-up just removes the code.
   std::erase(keysDown, keyCode);
   if (type == NSEventTypeKeyDown)
      keysDown.push_back(keyCode);
}

WindowServerState& WindowServerState::get()
{
   // Made on first use and never destroyed. The screens are reset through the new object because
   // calling get() here would enter the initialisation of this static again.
   static WindowServerState* const state = [] {
      auto* made = new WindowServerState;
      made->resetScreens();
      return made;
   }();
   return *state;
}

void WindowServerState::orderFront(NSWindow* window)
{
   // Taking the window out first keeps it in the list at most once. The list runs from back to
   // front and holds plain pointers without retaining the windows, so a window must be forgotten
   // before it is freed.
   forget(window);
   windowOrder.push_back(window);
}

void WindowServerState::forget(NSWindow* window)
{
   std::erase(windowOrder, window);
}

namespace {

// Lays `pixels` (rows `stride` words apart) over the picture at (left, top), premultiplied
// source over what is there, or as they are when opaque.
void lay(std::vector<uint32_t>& picture, size_t width, size_t height, const uint32_t* pixels, size_t stride,
         long left, long top, size_t columns, size_t rows, bool opaque)
{
   for (size_t row = 0; row < rows; ++row) {
      // The picture may start above or left of the target, or run past its far edges. Each pixel
      // is tested by itself, so only the part inside is written.
      const long y = top + long(row);
      if (y < 0 || y >= long(height))
         continue;
      for (size_t column = 0; column < columns; ++column) {
         const long x = left + long(column);
         if (x < 0 || x >= long(width))
            continue;
         const uint32_t source = pixels[row * stride + column];
         uint32_t& target = picture[size_t(y) * width + size_t(x)];
         if (opaque) {
            target = source | 0xFF000000u;
            continue;
         }
         // The source is already multiplied by its alpha, so only what lies under it is scaled,
         // and adding 127 rounds that to nearest. With alpha 128 and a channel of 64 over 255,
         // keep is 127, the lower part is 32512 / 255 = 127 and the result is 191. The cap at 255
         // stops a source brighter than its alpha from carrying into the next channel.
         const uint32_t keep = 255 - (source >> 24);
         uint32_t out = 0;
         for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t under = (target >> shift) & 0xFF;
            out |= std::min<uint32_t>(255, ((source >> shift) & 0xFF) + (under * keep + 127) / 255) << shift;
         }
         target = out;
      }
   }
}

} // namespace

// Paints the visible windows over black, back to front, into one picture of the first screen in
// pixels. Without a screen both sizes are 0 and the picture is empty.
std::vector<uint32_t> WindowServerState::composeMainDisplay(size_t& width, size_t& height) const
{
   width = height = 0;
   if (screens.empty())
      return {};
   const NSScreen* main = screens.front();
   const NSRect frame = main->frame();
   const CGFloat scale = main->backingScaleFactor();
   width = size_t(std::max<CGFloat>(0, std::ceil(frame.size.width * scale)));
   height = size_t(std::max<CGFloat>(0, std::ceil(frame.size.height * scale)));
   std::vector<uint32_t> picture(width * height, 0xFF000000u);
   std::vector<NSWindow*> order = windowOrder;
   // Sorting a copy by level leaves the real order alone. The sort must be stable, so that windows
   // of one level keep the order in which orderFront placed them.
   std::stable_sort(order.begin(), order.end(),
                    [](NSWindow* a, NSWindow* b) { return a->level() < b->level(); });
   const CGFloat screenTop = frame.origin.y + frame.size.height;
   for (NSWindow* window : order) {
      const BackingStore* store = window->backingStore();
      if (!window->isVisible() || !store)
         continue;
      const NSRect content = window->contentRectForFrameRect(window->frame());
      const long left = std::lround((content.origin.x - frame.origin.x) * scale);
      // Screen coordinates grow upwards and picture rows downwards, so the top is measured from
      // the upper edge of the screen. On a 1080-point screen at scale 2, content at y 100 with
      // height 300 starts at row (1080 - 400) * 2 = 1360.
      const long top = std::lround((screenTop - (content.origin.y + content.size.height)) * scale);
      // The store is laid pixel for pixel with no scaling, so its size must already match the
      // scale of the screen.
      lay(picture, width, height, store->pixels(), store->width(), left, top, store->width(), store->height(), false);
      forEachOpenGLView(window->contentView(), [&](NSOpenGLView* view, NSRect rect) {
         if (!view->picture())
            return;
         // The view's rectangle is measured from the bottom of the content and is flipped in the
         // same way. In content 300 high, a view at y 50 with height 100 starts 150 points below
         // the top.
         const long viewTop = top + std::lround((content.size.height - (rect.origin.y + rect.size.height)) * scale);
         // The OpenGL picture is opaque on the screen, whatever its alpha.
         lay(picture, width, height, view->picture(), size_t(view->pictureWidth()),
             left + std::lround(rect.origin.x * scale), viewTop, size_t(view->pictureWidth()),
             size_t(view->pictureHeight()), true);
      });
   }
   return picture;
}

void WindowServerState::resetScreens()
{
   removeScreens();
   screens.push_back(new NSScreen(NSMakeRect(0, 0, 1920, 1080), 1));
}

void WindowServerState::removeScreens()
{
   // Replaced screens are moved aside rather than deleted, so an NSScreen pointer that someone
   // still holds stays valid.
   for (NSScreen* screen : screens)
      retiredScreens.push_back(screen);
   screens.clear();
}

// Screens ---------------------------------------------------------------------------------------

WindowServer::Screen WindowServer::screenWithFrame(NSRect frame, CGFloat scale)
{
   // A temporary NSScreen works out the visible frame, so the rule for it stays in that class.
   const NSScreen shape(frame, scale);
   return Screen{frame, shape.visibleFrame(), scale};
}

void WindowServer::setScreens(const std::vector<Screen>& screens)
{
   auto& state = WindowServerState::get();
   // The old screens are retired as in removeScreens. An empty list is allowed and leaves no main
   // screen, which composeMainDisplay answers with an empty picture.
   for (NSScreen* screen : state.screens)
      state.retiredScreens.push_back(screen);
   state.screens.clear();
   for (const Screen& screen : screens)
      state.screens.push_back(new NSScreen(screen.frame, screen.visibleFrame, screen.scale));
}

// Hardware --------------------------------------------------------------------------------------

void WindowServer::setMouseLocation(NSPoint location)
{
   auto& state = WindowServerState::get();
   std::lock_guard<std::mutex> hold(state.hardwareLock);
   state.mouseLocation = location;
}

void WindowServer::setPressedMouseButtons(NSUInteger buttons)
{
   auto& state = WindowServerState::get();
   std::lock_guard<std::mutex> hold(state.hardwareLock);
   // The whole mask is replaced, unlike in mouse(), where one event changes a single bit.
   state.pressedButtons = buttons;
}

void WindowServer::setModifierFlags(NSEventModifierFlags flags)
{
   auto& state = WindowServerState::get();
   std::lock_guard<std::mutex> hold(state.hardwareLock);
   state.modifierFlags = flags;
}

// Events ----------------------------------------------------------------------------------------

void WindowServer::mouse(NSEventType type, NSWindow* window, NSPoint windowPoint, NSEventModifierFlags flags,
                         Delivery delivery, NSInteger clickCount, NSTimeInterval timestamp)
{
   // Without a window the point is taken as a screen point, and the event carries window number 0.
   const NSPoint global = window ? window->convertPointToScreen(windowPoint) : windowPoint;
   setHardwareMouse(global, type);
   // A negative timestamp stands for the current uptime. Pressure is 1 for a press and 0 for the
   // other types.
   NSEvent* event = NSEvent::mouseEventWithType(type, windowPoint, flags, timestamp < 0 ? NSEvent::systemUptime() : timestamp,
                                                window ? window->windowNumber() : 0, nullptr, nextEventNumber(),
                                                clickCount, isPress(type) ? 1.0f : 0.0f);
   deliver(event, delivery);
   event->release();
}

void WindowServer::scroll(NSWindow* window, NSPoint windowPoint, CGFloat deltaX, CGFloat deltaY,
                          NSEventModifierFlags flags, Delivery delivery, NSTimeInterval timestamp)
{
   // A scroll is neither press nor release, so this moves the mouse and leaves the pressed buttons
   // as they are.
   setHardwareMouse(window ? window->convertPointToScreen(windowPoint) : windowPoint, NSEventTypeScrollWheel);
   NSEvent* event = NSEvent::scrollWheelEventWithLocation(windowPoint, flags, timestamp < 0 ? NSEvent::systemUptime() : timestamp,
                                                          window ? window->windowNumber() : 0, deltaX, deltaY);
   deliver(event, delivery);
   event->release();
}

void WindowServer::key(NSEventType type, NSWindow* window, const std::u16string& characters, unsigned short keyCode,
                       NSEventModifierFlags flags, Delivery delivery, const std::u16string* charactersIgnoringModifiers)
{
   // The key is noted before the event is delivered, so a handler that looks at the keys held
   // already finds this one. The modifier flags go into the event only; the hardware flags change
   // through flagsChanged or setModifierFlags.
   WindowServerState::get().noteKey(type, keyCode);
   const NSPoint location = window ? window->mouseLocationOutsideOfEventStream() : NSEvent::mouseLocation();
   NSEvent* event = NSEvent::keyEventWithType(type, location, flags, NSEvent::systemUptime(),
                                              window ? window->windowNumber() : 0, nullptr, characters,
                                              charactersIgnoringModifiers ? *charactersIgnoringModifiers : characters,
                                              false, keyCode);
   deliver(event, delivery);
   event->release();
}

void WindowServer::flagsChanged(NSWindow* window, NSEventModifierFlags flags, unsigned short keyCode,
                                Delivery delivery)
{
   // Set first, so that handlers of this event see the new flags in the hardware state as well.
   // The key code is not added to the keys held, as noteKey takes only key-down and key-up.
   setModifierFlags(flags);
   const NSPoint location = window ? window->mouseLocationOutsideOfEventStream() : NSEvent::mouseLocation();
   NSEvent* event = NSEvent::keyEventWithType(NSEventTypeFlagsChanged, location, flags, NSEvent::systemUptime(),
                                              window ? window->windowNumber() : 0, nullptr, u"", u"", false, keyCode);
   deliver(event, delivery);
   event->release();
}

void WindowServer::send(NSEvent* event)
{
   if (event)
      NSApplication::sharedApplication()->dispatch(event);
}

void WindowServer::post(NSEvent* event)
{
   // The false puts the event at the back of the queue, so posted events are handled in the order
   // they came.
   NSApplication::sharedApplication()->postEvent(event, false);
}

void WindowServer::processEvents()
{
   NSApplication* application = NSApplication::sharedApplication();
   // Held for the whole call, because a handler may make the shared application go away, as reset
   // does.
   application->retain();
   auto drain = [&] {
      while (NSEvent* event = application->nextQueuedEvent()) {
         application->dispatch(event);
         event->release();
      }
   };
   // The queue is emptied first, then the run loop gets one pass without waiting. Timers and
   // blocks run in that pass may post events, hence the second drain. Windows are drawn last, so
   // they show what all of this changed.
   drain();
   CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
   drain();
   application->displayWindows();
   application->release();
}

bool WindowServer::runApplicationFor(double seconds)
{
   NSApplication* application = NSApplication::sharedApplication();
   bool timedOut = false;
   // An interval of 0 makes the timer fire once. Its block refers to local variables, so the timer
   // has to be invalidated before this function returns, even when the application stopped by
   // itself.
   CFRunLoopTimerRef timer =
      CFRunLoopTimerCreateWithHandler(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + seconds, 0, 0, 0,
                                      [&](CFRunLoopTimerRef) {
                                         timedOut = true;
                                         application->stop(nullptr);
                                      });
   CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
   application->run();
   CFRunLoopTimerInvalidate(timer);
   CFRelease(timer);
   // True means the application ended its run before the time was up.
   return !timedOut;
}

// What windows show -----------------------------------------------------------------------------

void WindowServer::displayAll()
{
   NSApplication::sharedApplication()->displayWindows();
}

uint32_t WindowServer::pixel(NSWindow* window, int x, int y)
{
   const BackingStore* store = window ? window->backingStore() : nullptr;
   // A point outside the store, or a window without one, reads as 0, the same as a fully
   // transparent pixel.
   if (!store || x < 0 || y < 0 || size_t(x) >= store->width() || size_t(y) >= store->height())
      return 0;
   // Drawing may still be pending in the graphics context; the flush brings it into the store
   // before the pixel is read.
   if (NSGraphicsContext* context = window->graphicsContext())
      CGContextFlush(context->CGContext());
   return store->pixels()[size_t(y) * store->width() + size_t(x)];
}

std::vector<uint32_t> WindowServer::openGLPicture(NSWindow* window, int& width, int& height)
{
   width = height = 0;
   // Only a content view that is itself an OpenGL view counts; one nested deeper is not found. The
   // sizes stay 0 when there is no picture.
   auto* view = window ? dynamic_cast<NSOpenGLView*>(window->contentView()) : nullptr;
   if (!view || !view->picture())
      return {};
   width = view->pictureWidth();
   height = view->pictureHeight();
   return std::vector<uint32_t>(view->picture(), view->picture() + size_t(width) * size_t(height));
}

std::vector<NSRect> WindowServer::dirtyRects(NSView* view)
{
   return view ? view->dirtyRects_ : std::vector<NSRect>{};
}

// Display back ends -----------------------------------------------------------------------------

bool WindowServer::useDisplay(const char* name)
{
   auto& state = WindowServerState::get();
   DisplayBackEnd::current(); // the start-up choice is made and done with
   // The new display is connected before the old one is touched, so a failed connection returns
   // false and leaves the current display in use. A null name chooses to have no display.
   std::unique_ptr<DisplayBackEnd> next;
   std::string why;
   if (!name)
      next = std::make_unique<NoDisplay>();
   else if (!(next = X11Display::connect(name, why)))
      return false;
   // The old back end is kept until the function returns, so it still exists while the windows
   // move over to the new one.
   std::unique_ptr<DisplayBackEnd> old = std::move(state.display);
   state.display = std::move(next);
   // Every store is made afresh by the new back end, and what is ordered in shows there.
   if (NSApplication* application = NSApp) {
      // The loop walks a copy of the list and retains each window while it is worked on, so
      // changes made by those calls cannot pull the window away.
      const std::vector<NSWindow*> windows = application->windows();
      for (NSWindow* window : windows) {
         window->retain();
         window->resizeBackingStore();
         if (window->isVisible())
            state.display->windowOrderedIn(window);
         window->release();
      }
   }
   return true;
}

// Cursors ---------------------------------------------------------------------------------------

WindowServer::CursorShown WindowServer::currentCursor()
{
   const NSCursor* cursor = NSCursor::currentCursor();
   CursorShown shown;
   shown.stock = cursor->stock();
   // A cursor without an image reports a size of 0 by 0, so callers can read the size without a
   // check.
   shown.imageSize = cursor->image() ? cursor->image()->size() : NSSize{0, 0};
   shown.hotSpot = cursor->hotSpot();
   return shown;
}

int WindowServer::cursorHideCount()
{
   return WindowServerState::get().cursorHideCount;
}

size_t WindowServer::cursorStackDepth()
{
   return WindowServerState::get().cursorStack.size();
}

// Drags -----------------------------------------------------------------------------------------

WindowServer::DropResult WindowServer::dropFiles(NSWindow* window, NSPoint windowPoint,
                                                 const std::vector<std::string>& paths, bool fromThisProcess)
{
   static StandInSource standIn;
   NSPasteboard* pasteboard = NSPasteboard::pasteboardWithName(NSPasteboardNameDrag);
   pasteboard->clearContents();
   pasteboard->setPropertyList(paths, NSFilenamesPboardType);
   NSDraggingSource* source = nullptr;
   NSDragOperation mask = kForeignMask;
   if (fromThisProcess) {
      NSDraggingSession* session = WindowServerState::get().dragSession;
      source = session && session->source() ? session->source() : &standIn;
      mask = source->draggingSessionSourceOperationMaskForDraggingContext(session,
                                                                          NSDraggingContextWithinApplication);
   }
   return runDrop(window, windowPoint, source, mask);
}

NSDraggingSession* WindowServer::draggingSession()
{
   return WindowServerState::get().dragSession;
}

NSDragOperation WindowServer::endDragInside(NSWindow* window, NSPoint windowPoint)
{
   NSDraggingSession* session = WindowServerState::get().dragSession;
   if (!session || !window)
      return NSDragOperationNone;
   // finishDrag gives up the server's reference and callbacks may end the drag early, so the
   // session is held here until the last use.
   session->retain();
   const NSPoint screenPoint = window->convertPointToScreen(windowPoint);
   // The button goes up before the destination is called, so code that runs during the drop finds
   // it released.
   releaseUpForDrag(windowPoint, screenPoint, window->windowNumber());
   NSDraggingSource* source = session->source();
   const NSDragOperation mask =
      source ? source->draggingSessionSourceOperationMaskForDraggingContext(session, NSDraggingContextWithinApplication)
             : NSDragOperationNone;
   NSPasteboard* pasteboard = NSPasteboard::pasteboardWithName(NSPasteboardNameDrag);
   // The pasteboard is filled again from the session, so the destination reads this drag's files
   // even if something else was put there meanwhile.
   pasteboard->clearContents();
   pasteboard->setPropertyList(session->filenames(), NSFilenamesPboardType);
   const DropResult result = runDrop(window, windowPoint, source, mask);
   // Only a drop that was performed counts, and only with an operation the source offered. With
   // copy and move offered (1 and 16) and move answered, 16 & 17 leaves 16, so the source is told
   // of a move.
   const NSDragOperation operation = result.performed ? agreed(result.operation & mask) : NSDragOperationNone;
   finishDrag(session, screenPoint, operation);
   session->release();
   return operation;
}

NSDragOperation WindowServer::endDragOutside(NSPoint screenPoint)
{
   // No view in this process is called. A source that offers only a move to the outside gets none
   // as the result, since only a copy is taken here.
   NSDraggingSession* session = WindowServerState::get().dragSession;
   if (!session)
      return NSDragOperationNone;
   session->retain();
   releaseUpForDrag(screenPoint, screenPoint, 0);
   NSDraggingSource* source = session->source();
   const NSDragOperation mask =
      source ? source->draggingSessionSourceOperationMaskForDraggingContext(session, NSDraggingContextOutsideApplication)
             : NSDragOperationNone;
   // The other application takes a copy when one is offered.
   const NSDragOperation operation = (mask & NSDragOperationCopy) ? NSDragOperationCopy : NSDragOperationNone;
   finishDrag(session, screenPoint, operation);
   session->release();
   return operation;
}

void WindowServer::beginDrag(NSDraggingSession* session)
{
   auto& state = WindowServerState::get();
   // One drag at a time: a new one replaces the old, which ends unheard.
   NSRelease(state.dragSession);
   // The session is stored without a retain, yet finishDrag, reset and the next beginDrag release
   // it, so the caller must hand over a reference of its own.
   state.dragSession = session;
   DisplayBackEnd::current().dragBegan(session);
}

// The leading colons in the body matter: without them the name would mean this member, and it
// would call itself without end.
void WindowServer::setEventTapsAllowed(bool allowed)
{
   ::setEventTapsAllowed(allowed);
}

size_t WindowServer::eventTapCount()
{
   return liveEventTapCount();
}

void WindowServer::runTaps(NSEvent* event)
{
   deliverToEventTaps(event);
}

// Input method ----------------------------------------------------------------------------------

void WindowServer::composeText(NSView* view, const std::string& markedText)
{
   NSTextInputContext* context = view ? view->inputContext() : nullptr;
   if (!context || !context->client())
      return;
   // The text is remembered before the client is called, so that commitComposition can insert it
   // later.
   context->composition_ = markedText;
   // The caret goes to the end, counted in UTF-16 units and not in bytes: "é" is two bytes in
   // UTF-8 but one unit. NSNotFound names no range to replace, which leaves the choice to the
   // client.
   context->client()->setMarkedText(NSStringOrAttributed(markedText), NSMakeRange(utf8::utf16Length(markedText), 0),
                                    NSMakeRange(NSNotFound, 0));
}

void WindowServer::commitComposition(NSView* view)
{
   NSTextInputContext* context = view ? view->inputContext() : nullptr;
   // With nothing composed there is nothing to insert, so a second commit in a row does nothing.
   if (!context || !context->client() || context->composition_.empty())
      return;
   // The composition is emptied before insertText runs, so a client that commits again from there
   // does not insert the text twice. The clear is needed because a moved-from string has no fixed
   // content.
   const std::string text = std::move(context->composition_);
   context->composition_.clear();
   context->client()->insertText(NSStringOrAttributed(text), NSMakeRange(NSNotFound, 0));
}

// The application -------------------------------------------------------------------------------

void WindowServer::setTerminationHook(std::function<void()> hook)
{
   WindowServerState::get().terminationHook = std::move(hook);
}

void WindowServer::terminateNow()
{
   // The hook is copied before it is called, so it may set another hook or call reset without
   // destroying the function that is running. With a hook set, this call returns when the hook
   // does.
   const std::function<void()> hook = WindowServerState::get().terminationHook;
   if (hook)
      hook();
   else
      std::exit(0);
}

int WindowServer::hideCount()
{
   return WindowServerState::get().hideCount;
}

void WindowServer::noteHide()
{
   ++WindowServerState::get().hideCount;
}

void WindowServer::reset()
{
   NSApplication::forgetSharedApplication();
   auto& state = WindowServerState::get();
   {
      // The lock covers only the input fields and is free again before objects are released below.
      std::lock_guard<std::mutex> hold(state.hardwareLock);
      state.mouseLocation = NSPoint{};
      state.pressedButtons = 0;
      state.modifierFlags = 0;
   }
   state.resetScreens();
   // Each held object is released and its pointer or list cleared at once, so a later reset or
   // beginDrag cannot release it again.
   NSRelease(state.currentCursor);
   state.currentCursor = nullptr;
   for (NSCursor* cursor : state.cursorStack)
      cursor->release();
   state.cursorStack.clear();
   state.cursorHideCount = 0;
   NSRelease(state.dragSession);
   state.dragSession = nullptr;
   state.terminationHook = nullptr;
   state.hideCount = 0;
   forgetEventTaps();
   ::setEventTapsAllowed(true);
   NSGraphicsContext::setCurrentContext(nullptr);
   NSPasteboard::pasteboardWithName(NSPasteboardNameDrag)->clearContents();
   // The list owns no windows, so clearing it only drops the pointers.
   state.windowOrder.clear();
   DisplayBackEnd::current(); // the start-up choice is made and done with
   // The display goes last, so the back end is still there while the application, cursors and drag
   // are given up.
   state.display = std::make_unique<NoDisplay>();
}

NSWindow* WindowServer::keyWindow()
{
   return NSApplication::sharedApplication()->keyWindow();
}
