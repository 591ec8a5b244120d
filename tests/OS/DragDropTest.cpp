/*
 * Tests dragging files into and out of the editor's window, with the window server called directly
 * to play the user. Files dropped on the window reach the event handler as one event whose text
 * joins the paths with bars. Files dragged out may not exist yet, so the drag manager uses an
 * event tap to hold the mouse release until each file holder reports its file or a time bound
 * passes. A gated holder lets a test decide when a file appears.
 */
#include "OS/Mac/DragManager.h"
#include "OS/Mac/RootWindow.h"
#include "OS/Mac/RootWindowView.h"
#include "OS/iUtils.h"
#include "RecordingEventHandler.h"
#include "support/Files.h"
#include "support/Text.h"
#include "support/WaitFor.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSCursor.h"
#include "platform/AppKit/WindowServer.h"
#include "platform/Foundation/NSURL.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using ZbTest::RecordedEvent;
using ZbTest::RecordingEventHandler;
using ZbTest::narrow;

namespace {

// Gives one item more than there are bars, so "a|b" yields "a" and "b", and an empty text yields a
// single empty item.
std::vector<std::string> splitAtBars(const std::string& text)
{
   std::vector<std::string> items;
   size_t start = 0;
   for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
      items.push_back(text.substr(start, bar - start));
   items.push_back(text.substr(start));
   return items;
}

// A file that a producer writes later: waitForAvailability blocks until the test opens the gate.
class GatedFileHolder : public iFileHolder
{
public:
   explicit GatedFileHolder(std::string path) : path_(std::move(path)) {}

   LightweightString<wchar_t> getFileName() const override
   {
      return ZbTest::wide(path_);
   }
   // Blocks the calling thread without a time limit of its own. It announces itself through
   // started_ before waiting, so a test can react to the wait; if the gate is already open, it
   // goes straight on.
   bool waitForAvailability() const override
   {
      std::unique_lock<std::mutex> lock(mutex_);
      started_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
      // Counted after the gate opened, so waits() tells of finished waits, while started() tells
      // of begun ones.
      ++waits_;
      return std::ifstream(path_).good();
   }

   // Writes the file and lets the wait return.
   void produce()
   {
      // The file is written before the gate opens, so a woken waiter finds it.
      ZbTest::writeFile(path_, "media");
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
      changed_.notify_all();
   }
   bool started() const
   {
      std::lock_guard<std::mutex> lock(mutex_);
      return started_;
   }
   int waits() const { return waits_; }
   const std::string& path() const { return path_; }

private:
   std::string path_;
   mutable std::mutex mutex_;
   mutable std::condition_variable changed_;
   mutable bool started_ = false;
   bool open_ = false;
   // Atomic because waits() reads it without taking the mutex.
   mutable std::atomic<int> waits_{0};
};

class DragDropTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // The window server's state is shared by all tests, so it is reset before the application
      // and the window are set up.
      WindowServer::reset();
      NSApplication::sharedApplication();
      iRootWindow::InitArgs args;
      args.size = XY<int>(800, 622);
      args.position = XY<int>(0, 25);
      args.maximised = false;
      args.eventHandler = handler_;
      root_ = Zb::Ptr<RootWindow>(new RootWindow());
      ASSERT_TRUE(root_->realize(args));
      window_ = root_->getContentView()->window();
      folder_ = ZbTest::home() + "/";
   }

   // The drag manager is a single shared instance, so a bound shortened by one test would
   // otherwise carry over to the next.
   void TearDown() override { DragManager::instance()->setReleaseWaitBound(std::chrono::seconds(30)); }

   Zb::Ptr<GatedFileHolder> holder(const std::string& name)
   {
      return Zb::Ptr<GatedFileHolder>(new GatedFileHolder(folder_ + name));
   }

   std::vector<RecordedEvent> drops() const { return handler_->of(RecordedEvent::eDrop); }

   Zb::Ptr<RecordingEventHandler> handler_{new RecordingEventHandler};
   Zb::Ptr<RootWindow> root_;
   NSWindow* window_ = nullptr;
   std::string folder_;
};

TEST_F(DragDropTest, DroppedPathsArriveAsOneEventJoinedByBars)
{
   struct Case
   {
      std::vector<std::string> paths;
      std::string files;
   };
   // Dropping no paths at all still produces one event, with an empty text.
   const Case cases[] = {
      {{}, ""},
      {{"/media/one.mov"}, "/media/one.mov"},
      {{"/media/one.mov", "/media/two.wav", "/media/caf\xc3\xa9.mxf"}, "/media/one.mov|/media/two.wav|/media/caf\xc3\xa9.mxf"},
   };
   for (const Case& c : cases) {
      // The handler is shared by the cases; clearing it leaves drops() with this case's event
      // alone.
      handler_->events.clear();
      const WindowServer::DropResult result = WindowServer::dropFiles(window_, NSPoint{100.7, 50.2}, c.paths, false);
      EXPECT_EQ(result.operation, NSDragOperationCopy);
      EXPECT_TRUE(result.prepared);
      EXPECT_TRUE(result.performed);
      const std::vector<RecordedEvent> events = drops();
      ASSERT_EQ(events.size(), 1u) << c.files;
      EXPECT_EQ(narrow(events[0].drop.files_), c.files);
      EXPECT_EQ(events[0].drop.position_, XY<int>(100, 50)) << "window coordinates, bottom-up, truncated";
   }
}

TEST_F(DragDropTest, APathHoldingABarReachesTheHandlerWhole)
{
   // Joined as they are, these paths would hold four bars and split into five items instead of
   // three.
   const std::vector<std::string> paths = {"/media/a|b.mov", "/media/plain.mov", "/media/|"};
   WindowServer::dropFiles(window_, NSPoint{10, 10}, paths, false);

   const std::vector<RecordedEvent> events = drops();
   ASSERT_EQ(events.size(), 1u);
   const std::vector<std::string> items = splitAtBars(narrow(events[0].drop.files_));
   ASSERT_EQ(items.size(), paths.size()) << "splitting at the bars gives one item per path";
   for (size_t i = 0; i < paths.size(); ++i) {
      const bool address = items[i].rfind("file://", 0) == 0;
      // An address is decoded back to a path, which must equal the original, bar included.
      const std::string path = address ? NSURL::URLWithString(items[i]).path() : items[i];
      EXPECT_EQ(path, paths[i]);
      EXPECT_EQ(address, paths[i].find('|') != std::string::npos) << "only a path with a bar is given as an address";
   }
}

TEST_F(DragDropTest, ADropOfTheEditorsOwnDragIsRefused)
{
   // The last argument marks the drop as coming from the editor's own drag. It is turned down at
   // the preparing step, so nothing is performed and no event is sent.
   const WindowServer::DropResult result = WindowServer::dropFiles(window_, NSPoint{10, 10}, {"/media/one.mov"}, true);
   EXPECT_FALSE(result.prepared);
   EXPECT_FALSE(result.performed);
   EXPECT_TRUE(drops().empty());
}

TEST_F(DragDropTest, DraggingOutWaitsAtTheReleaseForEveryFileThenCleansUp)
{
   Zb::Ptr<GatedFileHolder> first = holder("first.mov");
   Zb::Ptr<GatedFileHolder> second = holder("second.mov");
   // Returns while neither file exists yet; the waiting comes with the release.
   root_->dragFiles({first, second});

   NSDraggingSession* session = WindowServer::draggingSession();
   ASSERT_NE(session, nullptr);
   EXPECT_EQ(session->filenames(), (std::vector<std::string>{first->path(), second->path()}));
   EXPECT_EQ(session->items()[0]->draggingFrame().size.width, 10) << "no icon: a 10 x 10 frame";
   EXPECT_TRUE(DragManager::instance()->hasReleaseTap());
   EXPECT_EQ(DragManager::instance()->theOne.size(), 2u);
   EXPECT_EQ(NSCursor::currentCursor(), NSCursor::dragCopyCursor());

   // The files appear one after the other while the main thread holds the release.
   std::thread producer([&] {
      ASSERT_TRUE(ZbTest::waitFor([&] { return first->started(); }));
      first->produce();
      ASSERT_TRUE(ZbTest::waitFor([&] { return second->started(); }));
      second->produce();
   });
   const NSDragOperation operation = WindowServer::endDragOutside(NSPoint{3000, 500});
   // Read before joining the producer, so the counts show what had finished when the release
   // returned.
   const int firstWaits = first->waits();
   const int secondWaits = second->waits();
   producer.join();

   EXPECT_EQ(firstWaits, 1) << "the release was held until both files existed";
   EXPECT_EQ(secondWaits, 1);
   EXPECT_EQ(operation, NSDragOperationCopy) << "another application takes a copy";
   EXPECT_FALSE(DragManager::instance()->hasReleaseTap()) << "the tap goes with the drag";
   EXPECT_EQ(WindowServer::eventTapCount(), 0u);
   EXPECT_TRUE(DragManager::instance()->theOne.empty());
   EXPECT_EQ(WindowServer::cursorStackDepth(), 0u);
   EXPECT_EQ(WindowServer::draggingSession(), nullptr);

   // A second drag installs a tap of its own; within the editor it offers nothing.
   Zb::Ptr<GatedFileHolder> third = holder("third.mov");
   // Produced beforehand, so its wait returns at once and no second thread is needed.
   third->produce();
   root_->dragFiles({third});
   EXPECT_TRUE(DragManager::instance()->hasReleaseTap());
   EXPECT_EQ(WindowServer::eventTapCount(), 1u);
   EXPECT_EQ(WindowServer::endDragInside(window_, NSPoint{10, 10}), NSDragOperationNone);
   EXPECT_FALSE(DragManager::instance()->hasReleaseTap());
   EXPECT_TRUE(drops().empty()) << "the editor's own drop is refused";
}

TEST_F(DragDropTest, AFileThatNeverAppearsHoldsTheReleaseOnlyUpToTheBound)
{
   // Short enough for the bound to pass while the file is still missing.
   DragManager::instance()->setReleaseWaitBound(std::chrono::milliseconds(50));
   Zb::Ptr<GatedFileHolder> late = holder("late.mov");
   root_->dragFiles({late});

   const auto start = std::chrono::steady_clock::now();
   const NSDragOperation operation = WindowServer::endDragOutside(NSPoint{3000, 500});
   const auto waited = std::chrono::steady_clock::now() - start;

   EXPECT_EQ(operation, NSDragOperationCopy) << "the release went on";
   // Only the lower limit is checked, as a busy machine may take longer.
   EXPECT_GE(waited, std::chrono::milliseconds(50));
   EXPECT_FALSE(DragManager::instance()->hasReleaseTap());

   // The wait is still blocked in the holder after the release went on; opening the gate lets it
   // finish.
   late->produce();
   EXPECT_TRUE(ZbTest::waitFor([&] { return late->waits() == 1; })) << "the wait finishes on its own";
}

TEST_F(DragDropTest, WithoutAnEventTapTheDragGoesOnWithoutWaiting)
{
   // Should anything wait for the file after all, this bound ends the wait after a second.
   DragManager::instance()->setReleaseWaitBound(std::chrono::seconds(1));
   WindowServer::setEventTapsAllowed(false);
   Zb::Ptr<GatedFileHolder> file = holder("file.mov");
   root_->dragFiles({file});

   EXPECT_NE(WindowServer::draggingSession(), nullptr);
   EXPECT_FALSE(DragManager::instance()->hasReleaseTap());
   // Without a tap nothing can hold the release, so the drop completes although the file does not
   // exist.
   EXPECT_EQ(WindowServer::endDragOutside(NSPoint{3000, 500}), NSDragOperationCopy);
   EXPECT_FALSE(file->started()) << "nothing waited for the file";
   file->produce();
}

} // namespace
