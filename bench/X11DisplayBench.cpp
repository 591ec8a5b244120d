// The window server on a private X server (Xvfb).
// - Presenting a full 1920x1080 backing store through the X11 back end, against a bare
//   MIT-SHM put of the same pixels from a segment of one's own; both wait until the server
//   has read the pixels (a round trip), as the back end must before the next drawing.
// - Input latency: a button press injected with xdotool, from starting xdotool to the view's
//   mouseDown on the main thread (the handler the OS layer's views implement). Each iteration
//   is one press; the aggregates give the median.
#include "BareXWindow.h"
#include "fakes/PrivateXServer.h"
#include "platform/AppKit/DisplayBackEnd.h"
#include "platform/AppKit/NSView.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/AppKit/WindowServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// One private server for the program's whole run.
PrivateXServer* server()
{
   static std::unique_ptr<PrivateXServer> made = [] {
      std::string why;
      auto started = PrivateXServer::start(kWidth, kHeight, why);
      if (started)
         WindowServer::useDisplay(started->display().c_str());
      return started;
   }();
   return made.get();
}

class Recorder : public NSView
{
public:
   using NSView::NSView;
   void mouseDown(NSEvent*) override { ++presses; }
   int presses = 0;
};

// A full-screen window shown and mapped, its store painted.
NSWindow* shownWindow(Recorder** view)
{
   auto* window = new NSWindow(NSMakeRect(0, 0, kWidth, kHeight), NSWindowStyleMaskBorderless,
                               NSBackingStoreBuffered, false);
   auto* recorder = new Recorder(NSMakeRect(0, 0, kWidth, kHeight));
   window->setContentView(recorder);
   recorder->release();
   BackingStore* store = window->backingStore();
   for (size_t i = 0; i < store->width() * store->height(); ++i)
      store->pixels()[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
   window->orderFront(nullptr);
   // Until the server has mapped it: a press lands once it is there.
   const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
   while (std::chrono::steady_clock::now() < deadline &&
          server()->run("xdotool search --onlyvisible --class fable").empty())
      WindowServer::processEvents();
   for (int i = 0; i < 50; ++i)
      WindowServer::processEvents();
   if (view)
      *view = recorder;
   return window;
}

void BM_PresentThroughTheBackEnd(benchmark::State& state)
{
   if (!server()) {
      state.SkipWithError("Xvfb is not available");
      return;
   }
   NSWindow* window = shownWindow(nullptr);
   const std::vector<NSRect> all{NSMakeRect(0, 0, kWidth, kHeight)};
   for (auto _ : state)
      DisplayBackEnd::current().present(window, all);
   state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
   window->close();
}
BENCHMARK(BM_PresentThroughTheBackEnd)->Unit(benchmark::kMillisecond);

void BM_PresentBareShmPutImage(benchmark::State& state)
{
   if (!server()) {
      state.SkipWithError("Xvfb is not available");
      return;
   }
   xcb_connection_t* c = xcb_connect(server()->display().c_str(), nullptr);
   xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
   const xcb_window_t window = bareXWindow(c, kWidth, kHeight);
   const xcb_gcontext_t gc = xcb_generate_id(c);
   xcb_create_gc(c, gc, window, 0, nullptr);
   const size_t bytes = size_t(kWidth) * kHeight * 4;
   const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
   auto* pixels = static_cast<uint32_t*>(shmat(id, nullptr, 0));
   for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
      pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
   const xcb_shm_seg_t segment = xcb_generate_id(c);
   xcb_shm_attach(c, segment, uint32_t(id), 1);
   std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
   shmctl(id, IPC_RMID, nullptr);
   for (auto _ : state) {
      xcb_shm_put_image(c, window, gc, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0, screen->root_depth,
                        XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
      std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
   }
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
   xcb_shm_detach(c, segment);
   shmdt(pixels);
   xcb_disconnect(c);
}
BENCHMARK(BM_PresentBareShmPutImage)->Unit(benchmark::kMillisecond);

void BM_ButtonPressToHandler(benchmark::State& state)
{
   if (!server()) {
      state.SkipWithError("Xvfb is not available");
      return;
   }
   Recorder* view = nullptr;
   NSWindow* window = shownWindow(&view);
   server()->run("xdotool mousemove 500 500");
   const std::string display = "DISPLAY=" + server()->display();
   std::vector<char*> env;
   for (char** e = environ; *e; ++e)
      env.push_back(*e);
   env.push_back(const_cast<char*>(display.c_str()));
   env.push_back(nullptr);
   char program[] = "xdotool", click[] = "click", one[] = "1";
   char* argv[] = {program, click, one, nullptr};
   for (auto _ : state) {
      const int before = view->presses;
      const auto start = std::chrono::steady_clock::now();
      pid_t pid = 0;
      if (posix_spawnp(&pid, program, nullptr, nullptr, argv, env.data()) != 0) {
         state.SkipWithError("xdotool cannot be started");
         break;
      }
      const auto deadline = start + std::chrono::seconds(10);
      while (view->presses == before && std::chrono::steady_clock::now() < deadline)
         WindowServer::processEvents();
      state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      waitpid(pid, nullptr, 0);
   }
   window->close();
}
BENCHMARK(BM_ButtonPressToHandler)
   ->UseManualTime()
   ->Iterations(20)
   ->Repetitions(5)
   ->ReportAggregatesOnly(true)
   ->Unit(benchmark::kMillisecond);

} // namespace
