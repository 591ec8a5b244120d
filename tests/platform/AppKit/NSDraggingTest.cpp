/*
 * Plays both ends of file dragging: drops onto a view that registered for file names, and drags
 * that start in a view and end inside or outside the application. The destination, the source and
 * an event tap append to one log, so each test can compare the full order of callbacks. A drop
 * goes through entered, updated, prepare, perform and conclude, and stops early when a side
 * declines. The window server drives these steps, so no real pointer is needed.
 */
#include "AppKitTestSupport.h"

#include "platform/AppKit/NSCursor.h"
#include "platform/AppKit/NSDragging.h"
#include "platform/CoreFoundation/CFRunLoop.h"
#include "platform/CoreGraphics/CGEvent.h"

using namespace AppKitTest;

namespace {

// The test sets answer to steer entering and updating alike. acceptOwn decides whether a drag that
// has a source in this process may be prepared.
class DropView : public NSView, public NSDraggingDestination
{
public:
   DropView(NSRect frame, std::vector<std::string>* log) : NSView(frame), log_(log) {}

   NSDragOperation draggingEntered(NSDraggingInfo* info) override
   {
      log_->push_back("entered");
      seen(info);
      return answer;
   }
   NSDragOperation draggingUpdated(NSDraggingInfo*) override
   {
      log_->push_back("updated");
      return answer;
   }
   void draggingExited(NSDraggingInfo*) override { log_->push_back("exited"); }
   bool prepareForDragOperation(NSDraggingInfo* info) override
   {
      log_->push_back("prepare");
      // A null source means the drag came from another application, which is accepted regardless
      // of acceptOwn.
      return info->draggingSource() == nullptr || acceptOwn;
   }
   bool performDragOperation(NSDraggingInfo* info) override
   {
      log_->push_back("perform");
      // If the pasteboard has no file names, the earlier paths stay as they were.
      paths = info->draggingPasteboard()->propertyListForType(NSFilenamesPboardType).value_or(paths);
      return true;
   }
   void concludeDragOperation(NSDraggingInfo*) override { log_->push_back("conclude"); }

   NSDragOperation answer = NSDragOperationCopy;
   bool acceptOwn = false;
   NSPoint location;
   bool hadSource = false;
   std::vector<std::string> paths;

private:
   void seen(NSDraggingInfo* info)
   {
      location = info->draggingLocation();
      hadSource = info->draggingSource() != nullptr;
   }
   std::vector<std::string>* log_;
};

// Offers a copy outside the application and nothing within it, so where the drag ends decides its
// result.
class Source : public NSDraggingSource
{
public:
   explicit Source(std::vector<std::string>* log) : log_(log) {}

   NSDragOperation draggingSessionSourceOperationMaskForDraggingContext(NSDraggingSession*,
                                                                       NSDraggingContext context) override
   {
      return context == NSDraggingContextOutsideApplication ? NSDragOperationCopy : NSDragOperationNone;
   }
   void draggingSessionWillBeginAtPoint(NSDraggingSession*, NSPoint) override
   {
      log_->push_back("willBegin");
      // Balanced by the pop when the session ends; without that the drag cursor would stay on the
      // stack.
      NSCursor::dragCopyCursor()->push();
   }
   void draggingSessionEndedAtPoint(NSDraggingSession* session, NSPoint, NSDragOperation operation) override
   {
      // The operation is logged as a number: NSDragOperationCopy gives "ended:1",
      // NSDragOperationNone "ended:0".
      log_->push_back("ended:" + std::to_string(operation));
      endedItems = session->items().size();
      NSCursor::pop();
   }

   size_t endedItems = 0;

private:
   std::vector<std::string>* log_;
};

CGEventRef noteRelease(CGEventTapProxy, CGEventType, CGEventRef event, void* info)
{
   static_cast<std::vector<std::string>*>(info)->push_back("tap");
   return event;
}

} // namespace

class DraggingTest : public Fixture
{
protected:
   // A window whose content holds a drop view in its left half.
   void SetUp() override
   {
      Fixture::SetUp();
      window = titledWindow();
      // The view covers x from 0 to 150 of the 300-wide content. The plain pointer stays usable
      // after the release because the content view retains its subview.
      drop = new DropView(NSMakeRect(0, 0, 150, 200), &log);
      window->contentView()->addSubview(drop);
      drop->release();
   }

   std::vector<std::string> log;
   Owned<NSWindow> window;
   DropView* drop = nullptr;
};

TEST_F(DraggingTest, FilesFromAnotherApplicationAreDroppedOnTheRegisteredView)
{
   // The point lies inside the drop view, so only the missing registration can make it refuse.
   WindowServer::DropResult result = WindowServer::dropFiles(window.get(), NSPoint{20, 30}, {"/a", "/b|c"}, false);
   EXPECT_FALSE(result.accepted) << "not registered yet";
   EXPECT_TRUE(log.empty());

   drop->registerForDraggedTypes({NSFilenamesPboardType});
   // The half points show that the location arrives without being rounded.
   result = WindowServer::dropFiles(window.get(), NSPoint{20.5, 30.5}, {"/a", "/b|c"}, false);
   EXPECT_TRUE(result.performed);
   EXPECT_EQ(log, (std::vector<std::string>{"entered", "updated", "prepare", "perform", "conclude"}));
   EXPECT_EQ(drop->paths, (std::vector<std::string>{"/a", "/b|c"}));
   EXPECT_FALSE(drop->hadSource);
   EXPECT_EQ(drop->location.x, 20.5) << "window coordinates";

   log.clear();
   // x = 200 is to the right of the drop view's edge at 150, so no registered view lies under the
   // point.
   EXPECT_FALSE(WindowServer::dropFiles(window.get(), NSPoint{200, 30}, {"/a"}, false).accepted)
      << "nothing registered there";
   EXPECT_TRUE(log.empty());
}

TEST_F(DraggingTest, ADropAnsweredWithNoOperationEndsWithExitAndADropFromThisProcessHasASource)
{
   drop->registerForDraggedTypes({NSFilenamesPboardType});
   // The view is still entered and updated, but with no operation agreed it gets an exit and is
   // never asked to prepare.
   drop->answer = NSDragOperationNone;
   WindowServer::DropResult result = WindowServer::dropFiles(window.get(), NSPoint{20, 30}, {"/a"}, false);
   EXPECT_FALSE(result.accepted);
   EXPECT_EQ(log, (std::vector<std::string>{"entered", "updated", "exited"}));

   drop->answer = NSDragOperationCopy;
   log.clear();
   // True makes this process the source of the drag. The view agrees to a copy but then returns
   // false from prepare, so the log ends there, with neither perform nor exit.
   result = WindowServer::dropFiles(window.get(), NSPoint{20, 30}, {"/a"}, true);
   EXPECT_TRUE(drop->hadSource);
   EXPECT_FALSE(result.prepared) << "the destination refuses its own drags";
   EXPECT_EQ(log, (std::vector<std::string>{"entered", "updated", "prepare"}));
}

TEST_F(DraggingTest, ADragOutRunsTheTapsOnReleaseThenEndsWithTheOperation)
{
   // The sessions below call back into this object, so it has to outlive them.
   Source source(&log);
   // The tap shares the log with the source, which shows that the release reaches the tap before
   // the source hears of the end.
   CFMachPortRef tap = CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionListenOnly,
                                        CGEventMaskBit(kCGEventLeftMouseUp), noteRelease, &log);
   ASSERT_NE(tap, nullptr);
   CFRunLoopSourceRef tapSource = CFMachPortCreateRunLoopSource(kCFAllocatorDefault, tap, 0);
   CFRunLoopAddSource(CFRunLoopGetCurrent(), tapSource, kCFRunLoopCommonModes);

   auto item = make<NSDraggingItem>(NSURL::fileURLWithPath("/tmp/clip.mov"));
   item->setDraggingFrame(NSMakeRect(0, 0, 10, 10), nullptr);
   NSEvent* down = NSEvent::mouseEventWithType(NSEventTypeLeftMouseDown, NSPoint{5, 5}, 0, 0, 0, nullptr, 0, 1, 0);
   // The source's willBegin callback runs within this call, so the copy cursor is already current
   // when it returns.
   NSDraggingSession* session = drop->beginDraggingSessionWithItems({item.get()}, down, &source);
   down->release();
   ASSERT_EQ(WindowServer::draggingSession(), session);
   EXPECT_EQ(session->filenames(), std::vector<std::string>{"/tmp/clip.mov"});
   EXPECT_EQ(NSCursor::currentCursor(), NSCursor::dragCopyCursor());

   // Outside the application the source's mask allows a copy, and that becomes the result. Its end
   // callback also pops the cursor, which brings the arrow back.
   EXPECT_EQ(WindowServer::endDragOutside(NSPoint{1500, 500}), NSDragOperationCopy);
   EXPECT_EQ(log, (std::vector<std::string>{"willBegin", "tap", "ended:1"}));
   EXPECT_EQ(source.endedItems, 1u);
   EXPECT_EQ(WindowServer::draggingSession(), nullptr);
   EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());
   EXPECT_EQ(WindowServer::endDragOutside(NSPoint{0, 0}), NSDragOperationNone) << "no drag in progress";

   // Within the application the source offers nothing: no drop happens.
   drop->registerForDraggedTypes({NSFilenamesPboardType});
   log.clear();
   // The drop view would take a copy, but the source allows nothing inside the application. The
   // two have no operation in common, so the view sees an exit and the session ends with 0.
   drop->beginDraggingSessionWithItems({item.get()}, nullptr, &source);
   EXPECT_EQ(WindowServer::endDragInside(window.get(), NSPoint{20, 20}), NSDragOperationNone);
   EXPECT_EQ(log, (std::vector<std::string>{"willBegin", "tap", "entered", "updated", "exited", "ended:0"}));

   // Invalidating the port stops the tap before the references to its source and itself are given
   // up.
   CFMachPortInvalidate(tap);
   CFRelease(tapSource);
   CFRelease(tap);
}
