// Files dragged between the window server's X windows and another X client by XDND: a file
// manager's drag is taken where a registered view is and dropped on it; the program's own drag
// is dropped on the other client's window, which reads the files as "text/uri-list".

#include "AppKitTestSupport.h"

#include "fakes/PrivateXServer.h"
#include "fakes/XdndPeer.h"
#include "platform/AppKit/NSDragging.h"
#include "platform/AppKit/X11Dnd.h"
#include "platform/CoreFoundation/CFRunLoop.h"
#include "platform/CoreGraphics/CGEvent.h"
#include "support/WaitFor.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace AppKitTest;

namespace {

// The buffer is zero-filled and gethostname gets one byte less than its size, so the name ends in
// a null byte even if it was cut short.
std::string thisHost()
{
   char name[256] = {};
   gethostname(name, sizeof name - 1);
   return name;
}

TEST(X11Dnd, AUriListGivesTheLocalPathsOfItsFileAddresses)
{
   struct Case
   {
      std::string list;
      std::vector<std::string> paths;
      size_t refused;
   };
   // In the third case the comment and the blank line count neither as path nor as refusal,
   // "localhost" means this machine, "FILE:" matches in capitals and a bare "\n" ends a line too.
   // The list with a raw null byte is built with its length, 43, because a plain literal would be
   // cut at that byte.
   const Case cases[] = {
      {"file:///media/one.mov\r\nfile:///media/two.wav\r\n", {"/media/one.mov", "/media/two.wav"}, 0},
      {"file:///media/caf%C3%A9%20one.mov", {"/media/caf\xc3\xa9 one.mov"}, 0},
      {"# a comment\r\n\r\nfile://localhost/a%7Cb.mov\nFILE:/c.mov\r\n", {"/a|b.mov", "/c.mov"}, 0},
      {"file://" + thisHost() + "/here.mov\r\n", {"/here.mov"}, 0},
      {"https://example.org/a.mov\r\nfile://elsewhere/b.mov\r\nfile:///ok.mov\r\n", {"/ok.mov"}, 2},
      {"file:///bad%zz.mov\r\nfile:///nul%00.mov\r\nfile:///cut%4\r\nfile:///a.mov#part\r\nfile:relative\r\n", {}, 5},
      {std::string("file:///raw\0nul.mov\r\nfile:///tab\there.mov\r\n", 43), {}, 2},
      {"file:///line%0Afeed.mov\r\nfile:///esc%1B.mov\r\nfile:///del%7f.mov\r\nfile:///tab%09.mov\r\n", {}, 4},
      {"", {}, 0},
   };
   for (const Case& c : cases) {
      std::vector<std::string> refused;
      EXPECT_EQ(X11Dnd::pathsOfUriList(c.list, &refused), c.paths) << c.list;
      EXPECT_EQ(refused.size(), c.refused) << c.list;
   }
   const std::vector<std::string> paths = {"/media/one.mov", "/media/a|b c.mov"};
   EXPECT_EQ(X11Dnd::uriListOf(paths), "file:///media/one.mov\r\nfile:///media/a%7Cb%20c.mov\r\n");
   EXPECT_EQ(X11Dnd::pathsOfUriList(X11Dnd::uriListOf(paths)), paths) << "what is offered reads back";
}

TEST(X11Dnd, TheAddressesADropLeavesOutAreSaidInOneLine)
{
   // A list of the largest size a drop may bring, of other addresses only.
   std::string list;
   // Each address carries the list's size so far, so no two are alike and the first is 0.mov. The
   // loop ends at 1,048,576 bytes or just above, which takes over thirty thousand addresses.
   while (list.size() < (1u << 20))
      list += "https://example.org/" + std::to_string(list.size()) + ".mov\r\n";
   std::vector<std::string> refused;
   EXPECT_TRUE(X11Dnd::pathsOfUriList(list, &refused).empty());
   const std::string line = X11Dnd::refusalLine(refused);
   EXPECT_EQ(line.find('\n'), std::string::npos) << line;
   EXPECT_LT(line.size(), 400u) << line;
   EXPECT_NE(line.find(std::to_string(refused.size()) + " dropped addresses"), std::string::npos) << line;
   EXPECT_NE(line.find("https://example.org/0.mov"), std::string::npos) << line;

   // A lone refusal has its own wording, without a count. Control characters in the address come
   // out escaped, "\r" as %0D and ESC as %1B, so an address cannot break the line.
   const std::string one = X11Dnd::refusalLine({"file://elsewhere/a\rb\x1b.mov"});
   EXPECT_EQ(one, "WindowServer: a dropped address that is no file of this machine is left out: file://elsewhere/a%0Db%1B.mov");
   // A C1 control in UTF-8 (CSI, U+009B) starts an escape sequence as ESC [ does; other text stays.
   const std::string c1 = X11Dnd::refusalLine({"file://elsewhere/a\xc2\x9b" "2Jb\xc2\xa0\xc3\xa9.mov"});
   // U+009B, the bytes C2 9B, comes out as %9B, its code point, while U+00A0 and "é" pass as they
   // are. The input literal is split after \x9b because a hex escape would take the following "2"
   // as one more digit.
   EXPECT_EQ(c1, "WindowServer: a dropped address that is no file of this machine is left out: "
                 "file://elsewhere/a%9B2Jb\xc2\xa0\xc3\xa9.mov");
}

// A view registered for file names that records what it hears.
class DropView : public NSView, public NSDraggingDestination
{
public:
   explicit DropView(NSRect frame) : NSView(frame) { registerForDraggedTypes({NSFilenamesPboardType}); }

   NSDragOperation draggingEntered(NSDraggingInfo*) override
   {
      log.push_back("entered");
      return NSDragOperationCopy;
   }
   // Updates are not logged: their number follows the pointer's moves, and a test compares the
   // whole log.
   NSDragOperation draggingUpdated(NSDraggingInfo*) override { return NSDragOperationCopy; }
   void draggingExited(NSDraggingInfo*) override { log.push_back("exited"); }
   // A drag from another client has no source object in this program, so the drop goes on only
   // when the source is null.
   bool prepareForDragOperation(NSDraggingInfo* info) override { return info->draggingSource() == nullptr; }
   bool performDragOperation(NSDraggingInfo* info) override
   {
      log.push_back("perform");
      // If the pasteboard has no file names, paths keeps its former value; a test that cleared it
      // then finds it empty.
      paths = info->draggingPasteboard()->propertyListForType(NSFilenamesPboardType).value_or(paths);
      location = info->draggingLocation();
      return true;
   }

   std::vector<std::string> log;
   std::vector<std::string> paths;
   NSPoint location;
};

// A view that starts dragging files out when pressed, as the toolkit does on a drag.
class SourceView : public NSView, public NSDraggingSource
{
public:
   using NSView::NSView;

   void mouseDown(NSEvent*) override
   {
      std::vector<NSDraggingItem*> items;
      for (const std::string& path : files)
         items.push_back(new NSDraggingItem(NSURL::fileURLWithPath(path)));
      beginDraggingSessionWithItems(items, nullptr, this);
      for (NSDraggingItem* item : items)
         item->release();
   }
   NSDragOperation draggingSessionSourceOperationMaskForDraggingContext(NSDraggingSession*,
                                                                       NSDraggingContext context) override
   {
      return context == NSDraggingContextOutsideApplication ? NSDragOperationCopy : NSDragOperationNone;
   }
   void draggingSessionEndedAtPoint(NSDraggingSession*, NSPoint, NSDragOperation operation) override
   {
      ended = operation;
   }

   std::vector<std::string> files;
   // Empty until the session ends, which lets a test tell "not over yet" from an end with
   // NSDragOperationNone.
   std::optional<NSDragOperation> ended;
};

// Holds one private X server with two clients on it, the window server under test and the peer. A
// test calls show first, since that makes the window the peer aims at, and then lets pumpUntil
// give each side its turns.
class X11DndTest : public Fixture
{
protected:
   // The server has to run before WindowServer or the peer can connect to its display. When Xvfb
   // is missing, the skip leaves the members empty and the resets in TearDown do nothing.
   void SetUp() override
   {
      Fixture::SetUp();
      if (!PrivateXServer::installed())
         GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
      std::string why;
      server_ = PrivateXServer::start(1920, 1080, why);
      ASSERT_TRUE(server_) << why;
      ASSERT_TRUE(WindowServer::useDisplay(server_->display().c_str()));
      peer_ = std::make_unique<XdndPeer>(server_->display());
      ASSERT_TRUE(peer_->connected());
   }
   void TearDown() override
   {
      // The window and the peer depend on the X server, so they go first, and the base fixture is
      // torn down while it still runs.
      window_.reset();
      peer_.reset();
      Fixture::TearDown();
      server_.reset();
   }

   // A window whose content (300 x 200) is at (100, 780) of the X screen, holding `view`.
   uint32_t show(NSView* view)
   {
      // Gives the X window's id, or 0 if the wait runs out. The content's bottom edge is at 780 +
      // 200 = 980 in X, whose y grows downwards, while the view's y grows upwards from that edge.
      window_ = titledWindow();
      window_->setContentView(view);
      view->release();
      window_->makeKeyAndOrderFront(nullptr);
      uint32_t id = 0;
      pumpUntil([&] {
         const std::vector<XdndPeer::Aware> aware = peer_->awareWindows();
         if (aware.size() == 1 && aware[0].version == 5)
            id = aware[0].window;
         return id != 0;
      });
      return id;
   }

   // Turns the main loop and lets the peer answer until the condition holds (bounded).
   template <class Condition>
   bool pumpUntil(Condition condition)
   {
      // Both sides are served in turn on the test's thread, so a test must wait through here and
      // not block on an answer from either.
      return ZbTest::waitFor([&] {
         WindowServer::processEvents();
         peer_->poll();
         return condition();
      });
   }

   std::unique_ptr<PrivateXServer> server_;
   std::unique_ptr<XdndPeer> peer_;
   Owned<NSWindow> window_;
};

TEST_F(X11DndTest, AFileManagersDragIsTakenWhereARegisteredViewIsAndDroppedThere)
{
   // The drop view fills the content's left half; the right half takes nothing.
   auto* content = new NSView(NSMakeRect(0, 0, 300, 200));
   // On the screen the drop view spans x from 100 to 250, so x = 300 falls in the empty right half
   // and x = 150 in the view.
   auto* view = new DropView(NSMakeRect(0, 0, 150, 200));
   content->addSubview(view);
   view->release();
   const uint32_t window = show(content);
   ASSERT_NE(window, 0u) << "the top-level window is XdndAware, version 5";

   peer_->offer({"text/uri-list"}, "file:///media/one.mov\r\nfile://localhost/media/caf%C3%A9%20two.mov\r\n");
   for (const uint32_t version : {3u, 4u, 5u}) {
      // The view and the peer gather records across rounds; uncleared, they would meet the waits
      // below with what the former version's drag left behind.
      view->log.clear();
      view->paths.clear();
      peer_->statuses.clear();
      peer_->finished.reset();
      peer_->requests = 0;
      peer_->enter(window, version);
      peer_->position(window, 300, 880);
      ASSERT_TRUE(pumpUntil([&] { return peer_->statuses.size() == 1; })) << version;
      EXPECT_FALSE(peer_->statuses[0].accepted) << "no view takes files there";
      EXPECT_EQ(peer_->statuses[0].action, "");
      peer_->position(window, 150, 880, "XdndActionMove");
      ASSERT_TRUE(pumpUntil([&] { return peer_->statuses.size() == 2; })) << version;
      EXPECT_TRUE(peer_->statuses[1].accepted) << "the view takes them";
      EXPECT_EQ(peer_->statuses[1].action, "XdndActionCopy") << "files are copied in, never moved";
      peer_->drop(window);
      ASSERT_TRUE(pumpUntil([&] { return peer_->finished.has_value(); })) << version;
      EXPECT_EQ(view->log, (std::vector<std::string>{"entered", "perform"})) << version;
      EXPECT_EQ(view->paths, (std::vector<std::string>{"/media/one.mov", "/media/caf\xc3\xa9 two.mov"})) << version;
      // The screen point (150, 880) less the content's left edge, 100, gives x = 50; y is 980 -
      // 880 = 100, measured up from the bottom.
      EXPECT_EQ(view->location.x, 50);
      EXPECT_EQ(view->location.y, 100) << "the window's base coordinates";
      EXPECT_EQ(peer_->requests, 1) << "the list is asked for once";
      // Version 5 tells the source whether and how the drop was taken.
      EXPECT_EQ(peer_->finished->accepted, version == 5) << version;
      EXPECT_EQ(peer_->finished->action, version == 5 ? "XdndActionCopy" : "") << version;
   }
}

TEST_F(X11DndTest, ADragWithoutLocalFilesOrOfAnOldVersionIsRefusedAndALeaveIsHeard)
{
   auto* view = new DropView(NSMakeRect(0, 0, 300, 200));
   const uint32_t window = show(view);
   ASSERT_NE(window, 0u);

   struct Case
   {
      const char* name;
      std::vector<std::string> types;
      std::string data;
   };
   const Case cases[] = {
      {"no file list", {"text/plain", "UTF8_STRING", "STRING", "text/x-moz-url"}, "/media/one.mov"},
      {"no local file", {"text/uri-list"}, "https://example.org/a.mov\r\nfile://elsewhere/b.mov\r\n"},
   };
   for (const Case& c : cases) {
      view->log.clear();
      peer_->statuses.clear();
      peer_->finished.reset();
      peer_->offer(c.types, c.data);
      peer_->enter(window, 5);
      // Until the list is read, the drag may look taken; once it is, it is not.
      bool refused = false;
      // The list is fetched while the drag goes on, so early answers may still accept. Each turn
      // sends one position and awaits one more status, and ten moves bound the loop.
      for (int move = 0; move < 10 && !refused; ++move) {
         const size_t before = peer_->statuses.size();
         peer_->position(window, 150, 880);
         ASSERT_TRUE(pumpUntil([&] { return peer_->statuses.size() > before; })) << c.name;
         refused = !peer_->statuses.back().accepted;
      }
      EXPECT_TRUE(refused) << c.name;
      // The peer drops in spite of the refusal, to show that the drop itself is turned down and
      // still answered with a finish.
      peer_->drop(window);
      ASSERT_TRUE(pumpUntil([&] { return peer_->finished.has_value(); })) << c.name;
      EXPECT_FALSE(peer_->finished->accepted) << c.name;
      EXPECT_TRUE(view->paths.empty()) << c.name;
      EXPECT_EQ(std::count(view->log.begin(), view->log.end(), "perform"), 0) << c.name;
   }

   // A source older than version 3 is not answered.
   peer_->statuses.clear();
   peer_->offer({"text/uri-list"}, "file:///media/one.mov\r\n");
   // Both drags come from the same peer in order, so an answer to the version 2 position would be
   // counted along with the version 5 one. The version 5 drag is left open for the leave that
   // follows.
   peer_->enter(window, 2);
   peer_->position(window, 150, 880);
   peer_->enter(window, 5);
   peer_->position(window, 150, 880);
   ASSERT_TRUE(pumpUntil([&] { return !peer_->statuses.empty(); }));
   EXPECT_EQ(peer_->statuses.size(), 1u) << "only the version 5 drag was answered";
   EXPECT_TRUE(peer_->statuses[0].accepted);

   // The drag leaves: the view hears it, and nothing is dropped.
   view->log.clear();
   peer_->leave(window);
   ASSERT_TRUE(pumpUntil([&] { return !view->log.empty(); }));
   EXPECT_EQ(view->log, std::vector<std::string>{"exited"});
}

// Runs as the tap's call-out, with the peer as info. The mark goes into offeredTypes, after the
// types the target was offered, so one comparison shows both what was offered and that the release
// came before the drop.
CGEventRef noteRelease(CGEventTapProxy, CGEventType, CGEventRef event, void* info)
{
   auto* peer = static_cast<XdndPeer*>(info);
   // What the target has when the release is seen: it must not have the drop yet.
   peer->offeredTypes.push_back(peer->received ? "dropped before the release" : "released");
   return event;
}

TEST_F(X11DndTest, FilesDraggedOutAreDroppedOnTheOtherClientsWindowAfterTheTapsSawTheRelease)
{
   auto* view = new SourceView(NSMakeRect(0, 0, 300, 200));
   view->files = {"/media/one.mov", "/media/caf\xc3\xa9 two.mov"};
   ASSERT_NE(show(view), 0u);
   peer_->showTarget(800, 300, 200, 200);
   CFMachPortRef tap = CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionListenOnly,
                                        CGEventMaskBit(kCGEventLeftMouseUp), noteRelease, peer_.get());
   ASSERT_NE(tap, nullptr);
   CFRunLoopSourceRef tapSource = CFMachPortCreateRunLoopSource(kCFAllocatorDefault, tap, 0);
   CFRunLoopAddSource(CFRunLoopGetCurrent(), tapSource, kCFRunLoopCommonModes);

   server_->run("xdotool mousemove 150 880 mousedown 1");
   ASSERT_TRUE(pumpUntil([&] { return WindowServer::draggingSession() != nullptr; })) << "the drag began";
   // Both points lie in the target, which covers 800 to 1000 across and 300 to 500 down; the
   // second move is already inside and must not count as another enter.
   server_->run("xdotool mousemove 850 350 mousemove 900 400");
   ASSERT_TRUE(pumpUntil([&] { return peer_->positions >= 1; })) << "the target hears the drag";
   EXPECT_EQ(peer_->entered, 1);
   // Compared before the button goes up, since noteRelease adds to the same list.
   EXPECT_EQ(peer_->offeredTypes, std::vector<std::string>{"text/uri-list"});
   server_->run("xdotool mouseup 1");
   ASSERT_TRUE(pumpUntil([&] { return view->ended.has_value(); })) << "the drag ends";

   EXPECT_EQ(*view->ended, NSDragOperationCopy) << "the target took a copy";
   ASSERT_TRUE(peer_->received.has_value());
   EXPECT_EQ(*peer_->received, "file:///media/one.mov\r\nfile:///media/caf%C3%A9%20two.mov\r\n");
   EXPECT_EQ(peer_->offeredTypes, (std::vector<std::string>{"text/uri-list", "released"}))
      << "the taps saw the release before the drop";
   EXPECT_EQ(WindowServer::draggingSession(), nullptr);

   // Released where no window takes files, or over the program's own window (a drag within
   // the application, which offers nothing), a drag ends with nothing done.
   for (const char* release : {"mousemove 1500 200 mouseup 1", "mousemove 250 850 mouseup 1"}) {
      // ended still holds the last drag's result; without the reset the wait for the end would be
      // over at once.
      view->ended.reset();
      server_->run("xdotool mousemove 150 880 mousedown 1");
      ASSERT_TRUE(pumpUntil([&] { return WindowServer::draggingSession() != nullptr; })) << release;
      // (1500, 200) is outside both windows and (250, 850) is in the program's own. The tap is
      // still on and adds to offeredTypes, so that list is not compared here.
      server_->run(std::string("xdotool ") + release);
      ASSERT_TRUE(pumpUntil([&] { return view->ended.has_value(); })) << release;
      EXPECT_EQ(*view->ended, NSDragOperationNone) << release;
      EXPECT_EQ(peer_->entered, 1) << "the target heard nothing of it";
      EXPECT_EQ(WindowServer::draggingSession(), nullptr) << release;
   }

   // The tap holds a plain pointer to the peer, which TearDown destroys, so it is taken off the
   // loop and invalidated before the test ends.
   CFRunLoopRemoveSource(CFRunLoopGetCurrent(), tapSource, kCFRunLoopCommonModes);
   CFRelease(tapSource);
   CFMachPortInvalidate(tap);
   CFRelease(tap);
}

} // namespace
