// Files dropped by XDND on a private X server (Xvfb): from another client's XdndDrop to the
// view's performDragOperation on the main thread (where the OS layer's root window hands the
// drop to the program's import), against a bare xcb client that only takes the same message.
// The counter "turns" is how many turns of the main run loop the drop took once the server had
// passed the message on: one, since the file list is read while the pointer moves.
#include "BareXWindow.h"
#include "fakes/PrivateXServer.h"
#include "fakes/XdndPeer.h"
#include "platform/AppKit/NSDragging.h"
#include "platform/AppKit/NSView.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/AppKit/WindowServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

PrivateXServer* server()
{
   static std::unique_ptr<PrivateXServer> made = [] {
      std::string why;
      auto started = PrivateXServer::start(1280, 800, why);
      if (started)
         WindowServer::useDisplay(started->display().c_str());
      return started;
   }();
   return made.get();
}

class DropView : public NSView, public NSDraggingDestination
{
public:
   explicit DropView(NSRect frame) : NSView(frame) { registerForDraggedTypes({NSFilenamesPboardType}); }
   NSDragOperation draggingEntered(NSDraggingInfo*) override { return NSDragOperationCopy; }
   NSDragOperation draggingUpdated(NSDraggingInfo*) override { return NSDragOperationCopy; }
   bool performDragOperation(NSDraggingInfo*) override
   {
      ++drops;
      return true;
   }
   int drops = 0;
};

template <class Condition>
bool turnUntil(XdndPeer& peer, Condition condition)
{
   const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
   while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline)
         return false;
      WindowServer::processEvents();
      peer.poll();
   }
   return true;
}

void roundTrip(xcb_connection_t* c)
{
   std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void BM_XdndDropToTheView(benchmark::State& state)
{
   if (!server()) {
      state.SkipWithError("Xvfb is not available");
      return;
   }
   auto* window = new NSWindow(NSMakeRect(100, 100, 400, 300), NSWindowStyleMaskTitled, NSBackingStoreBuffered, false);
   auto* view = new DropView(NSMakeRect(0, 0, 400, 300));
   window->setContentView(view);
   view->release();
   window->makeKeyAndOrderFront(nullptr);
   XdndPeer peer(server()->display());
   uint32_t target = 0;
   if (!turnUntil(peer, [&] {
          const auto aware = peer.awareWindows();
          target = aware.empty() ? 0 : aware.front().window;
          return target != 0;
       })) {
      state.SkipWithError("the window does not show");
      return;
   }
   peer.offer({"text/uri-list"}, "file:///media/one.mov\r\nfile:///media/two.mov\r\n");
   int64_t turns = 0;
   for (auto _ : state) {
      state.PauseTiming();
      peer.finished.reset();
      peer.statuses.clear();
      peer.requests = 0;
      peer.enter(target, 5);
      peer.position(target, 300, 600);
      // The list is read while the pointer moves; a second move shows it was.
      turnUntil(peer, [&] { return peer.statuses.size() == 1 && peer.requests > 0; });
      peer.position(target, 310, 600);
      turnUntil(peer, [&] { return peer.statuses.size() == 2; });
      const int before = view->drops;
      state.ResumeTiming();
      peer.drop(target);
      peer.sync(); // the server has passed the message on
      while (view->drops == before) {
         WindowServer::processEvents();
         ++turns;
      }
      state.PauseTiming();
      turnUntil(peer, [&] { return peer.finished.has_value(); });
      state.ResumeTiming();
   }
   state.counters["turns"] = benchmark::Counter(double(turns), benchmark::Counter::kAvgIterations);
   window->close();
}
BENCHMARK(BM_XdndDropToTheView)->Unit(benchmark::kMicrosecond);

// The same message taken by a bare xcb client from its own connection, the source's round
// trip included as above.
void BM_XdndDropToABareClient(benchmark::State& state)
{
   if (!server()) {
      state.SkipWithError("Xvfb is not available");
      return;
   }
   xcb_connection_t* c = xcb_connect(server()->display().c_str(), nullptr);
   const xcb_window_t window = bareXWindow(c, 10, 10);
   roundTrip(c);
   XdndPeer peer(server()->display());
   for (auto _ : state) {
      peer.drop(window);
      peer.sync(); // as above
      bool got = false;
      while (!got) {
         xcb_generic_event_t* event = xcb_wait_for_event(c);
         if (!event)
            break;
         got = (event->response_type & 0x7F) == XCB_CLIENT_MESSAGE;
         std::free(event);
      }
   }
   xcb_disconnect(c);
}
BENCHMARK(BM_XdndDropToABareClient)->Unit(benchmark::kMicrosecond);

} // namespace
