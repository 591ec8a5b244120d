// Waking the main thread from a worker: the root window's user message, which travels through
// the application's event queue to the handler on the main thread, against a hand-off through
// a std::condition_variable. One round trip: the worker posts, the main thread handles the
// message and acknowledges, the worker sees the acknowledgement. The acknowledgement goes back
// the same way in both, through a condition variable.
#include "OS/iOperatingSystem.h"
#include "OS/iRootWindow.h"
#include "OS/iWindowManager.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace {

constexpr int64_t kBatch = 1000;

// The acknowledgements from the main thread, and the batches handed to the worker.
struct Channel
{
   std::mutex lock;
   std::condition_variable changed;
   int64_t posted = 0;   // alternative only: what the worker sent
   int64_t acked = 0;    // what the main thread has handled
   int64_t ordered = 0;  // round trips the worker is asked to make in all
   bool quit = false;

   void ack(int64_t count)
   {
      {
         std::lock_guard<std::mutex> hold(lock);
         acked = count;
      }
      changed.notify_all();
   }
   void order(int64_t more)
   {
      {
         std::lock_guard<std::mutex> hold(lock);
         ordered += more;
      }
      changed.notify_all();
   }
   void stop()
   {
      {
         std::lock_guard<std::mutex> hold(lock);
         quit = true;
      }
      changed.notify_all();
   }
};

// A worker that makes the round trips it is ordered, each with `send` and then a wait for
// the acknowledgement.
class Worker
{
public:
   Worker(Channel& channel, std::function<void()> send)
      : thread_([&channel, send = std::move(send)] {
           int64_t done = 0;
           for (;;) {
              {
                 std::unique_lock<std::mutex> hold(channel.lock);
                 channel.changed.wait(hold, [&] { return channel.quit || channel.ordered > done; });
                 if (channel.quit)
                    return;
              }
              send();
              ++done;
              std::unique_lock<std::mutex> hold(channel.lock);
              channel.changed.wait(hold, [&] { return channel.quit || channel.acked >= done; });
              if (channel.quit)
                 return;
           }
        }),
        channel_(channel)
   {
   }
   ~Worker()
   {
      channel_.stop();
      thread_.join();
   }

private:
   std::thread thread_;
   Channel& channel_;
};

// Acknowledges every user message; the last of a batch stops the event loop.
class AckingHandler : public iEventHandler
{
public:
   explicit AckingHandler(Channel& channel) : channel_(channel) {}

   int handleEvent(const MouseEvent&) override { return 0; }
   int handleEvent(const KeyEvent&) override { return 0; }
   int handleEvent(const PaintEvent&) override { return 0; }
   int handleEvent(const WindowEvent&) override { return 0; }
   int handleEvent(const TimerEvent&) override { return 0; }
   int handleEvent(const CursorEvent&) override { return 0; }
   int handleEvent(const UnhandledOSEvent&) override { return 0; }
   int handleEvent(const FileDragDropEvent&) override { return 0; }
   int handleEvent(const UserEvent&) override
   {
      ++seen_;
      channel_.ack(seen_);
      return seen_ == stopAt ? 1 : 0;
   }
   void init() override {}

   int64_t stopAt = 0;

private:
   Channel& channel_;
   int64_t seen_ = 0;
};

// Goal: at most 1.5 x BM_ConditionVariableRoundTrip (median of several runs: the ratio swings
// with the machine's load).
void BM_PostUserMessageRoundTrip(benchmark::State& state)
{
   Channel channel;
   Zb::Ptr<AckingHandler> handler(new AckingHandler(channel));
   iWindowManager* windows = OS()->windowMgr();
   Zb::Ptr<iRootWindow> root = windows->createRootWindow();
   iRootWindow::InitArgs args;
   args.size = XY<int>(800, 600);
   args.position = XY<int>(100, 50);
   args.maximised = false;
   args.eventHandler = handler;
   root->realize(args);

   Worker worker(channel, [root] { root->postUserMessage(); });
   while (state.KeepRunningBatch(kBatch)) {
      handler->stopAt += kBatch;
      channel.order(kBatch);
      windows->startEventLoop();
   }
}
BENCHMARK(BM_PostUserMessageRoundTrip)->UseRealTime();

void BM_ConditionVariableRoundTrip(benchmark::State& state)
{
   Channel channel;
   Worker worker(channel, [&channel] {
      {
         std::lock_guard<std::mutex> hold(channel.lock);
         ++channel.posted;
      }
      channel.changed.notify_all();
   });
   int64_t handled = 0;
   while (state.KeepRunningBatch(kBatch)) {
      channel.order(kBatch);
      for (int64_t i = 0; i < kBatch; ++i) {
         {
            std::unique_lock<std::mutex> hold(channel.lock);
            channel.changed.wait(hold, [&] { return channel.posted > handled; });
         }
         channel.ack(++handled);
      }
   }
}
BENCHMARK(BM_ConditionVariableRoundTrip)->UseRealTime();

} // namespace
