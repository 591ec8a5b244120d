/*
 * Checks which changes in a folder reach a watch's handler, and the FSEvents stream underneath.
 * Making a watch blocks in the calling thread's run loop until that loop is stopped, so watches
 * are made on a thread of their own while the test thread changes files and waits. The two threads
 * share the handler, the loop and a finished flag through atomics and a mutex. The stream tests
 * need no second thread: they schedule the stream on the test's own run loop and turn that loop by
 * hand.
 */
#include "OS/Mac/Watchable.h"

#include "FileTestFolder.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreServices/FSEvents.h"
#include "support/RunOnLoop.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using ZbTest::narrow;
using ZbTest::wide;
using ZbTest::writeFile;

namespace {

// Counts notifications; stops the watch's run loop on the first one when asked to.
class CountingHandler : public iWatchHandler
{
public:
   explicit CountingHandler(bool stopOnFirst) : stopOnFirst_(stopOnFirst) {}

   // Runs on the watch's thread. The result and the thread id are stored before the count goes up,
   // so a test that has seen the count rise finds both filled in. Stopping the current loop lets
   // the blocked creation of the watch return.
   void notifyChanged(Zb::Ptr<iWatchable::Result>& result) override
   {
      {
         std::lock_guard<std::mutex> hold(lock_);
         last_ = result;
         thread_ = std::this_thread::get_id();
      }
      count_++;
      if (stopOnFirst_)
         CFRunLoopStop(CFRunLoopGetCurrent());
   }

   int count() const { return count_.load(); }
   // Returns its own reference, taken under the lock, so the result stays valid if a later
   // notification replaces last_.
   Zb::Ptr<iWatchable::Result> last() const
   {
      std::lock_guard<std::mutex> hold(lock_);
      return last_;
   }
   std::thread::id thread() const
   {
      std::lock_guard<std::mutex> hold(lock_);
      return thread_;
   }

private:
   const bool stopOnFirst_;
   std::atomic<int> count_{0};
   // Mutable because the const getters have to lock it too.
   mutable std::mutex lock_;
   Zb::Ptr<iWatchable::Result> last_;
   std::thread::id thread_;
};

// A thread set aside for one watch: it makes the watch, which runs the thread's loop until
// stopped, and keeps it.
class WatchThread
{
public:
   // Returns once the watch is live, so changes made afterwards are seen. It first waits for the
   // thread to publish its loop, then for a block to run on it.
   WatchThread(Zb::Ptr<iWatchHandler> handler, const LightweightString<wchar_t>& path)
      : thread_([this, handler, path] {
           CFRunLoopRef loop = CFRunLoopGetCurrent();
           // Retained so that other threads can still pass the loop to CFRunLoopStop after this
           // thread has ended; the destructor gives it back.
           CFRetain(loop);
           loop_.store(loop);
           // Blocks for as long as the watch runs the loop, so watch_ is assigned after the loop
           // has been stopped.
           watch_ = OS()->fileMgr()->createWatchable(handler, path);
           // Stored after watch_, so whoever sees finished() return true can read the watch.
           done_.store(true);
        })
   {
      ZbTest::waitFor([&] { return loop_.load() != nullptr; });
      // A block runs only once the watch runs the loop, after it started watching.
      runOn([] {});
   }

   // Stops the loop if the watch still runs, as the join would otherwise wait for ever. The watch
   // is then released on the destroying thread, and the loop last, because it is needed up to that
   // point.
   ~WatchThread()
   {
      if (!done_.load())
         CFRunLoopStop(loop_.load());
      thread_.join();
      watch_.reset();
      CFRelease(loop_.load());
   }

   bool finished() const { return done_.load(); }
   std::thread::id id() const { return thread_.get_id(); }
   CFRunLoopRef loop() const { return loop_.load(); }
   // To be read after finished() has returned true; before that the watch's thread may still be
   // writing it.
   const Zb::Ptr<iWatchable>& watch() const { return watch_; }

   // Runs `work` on the watch's thread and waits for it. Inotify queues an event before the
   // call that caused it returns, and the loop calls ready sources before the blocks of the
   // same turn, so every change made before this call has been read by the watch when
   // `work` runs; a first batch after a quiet spell is handed over at once.
   void runOn(std::function<void()> work) const
   {
      ZbTest::runOnLoop(loop(), work);
   }

private:
   std::atomic<CFRunLoopRef> loop_{nullptr};
   std::atomic<bool> done_{false};
   Zb::Ptr<iWatchable> watch_;
   // Declared last so that the members above are initialised before the thread starts and writes
   // to them.
   std::thread thread_;
};

class WatchableTest : public FileTestFolder
{
protected:
   // A fresh folder to watch, with a file, a hidden file and two subfolders in it.
   std::string prepare(const std::string& name)
   {
      const std::string dir = path(name);
      // Everything here is made before the watch exists, so none of it should count as a change.
      mkdir(dir.c_str(), 0755);
      writeFile(dir + "/existing.txt", "old");
      writeFile(dir + "/.hidden", "old");
      mkdir((dir + "/sub").c_str(), 0755);
      mkdir((dir + "/gone").c_str(), 0755);
      return dir;
   }

   // Keeps the existing content. A short text stays in the stdio buffer until fclose, so the file
   // sees a single write.
   static void append(const std::string& file, const char* text)
   {
      FILE* out = fopen(file.c_str(), "a");
      ASSERT_NE(out, nullptr);
      fputs(text, out);
      fclose(out);
   }
};

using Change = std::function<void(const std::string& dir)>;

TEST_F(WatchableTest, ChangesOfDirectEntriesNotifyOnTheWatchThread)
{
   const std::map<std::string, Change> changes = {
      {"a new folder", [](const std::string& dir) { mkdir((dir + "/new").c_str(), 0755); }},
      {"a new written file", [](const std::string& dir) { writeFile(dir + "/new.txt", "data"); }},
      {"a modified file", [](const std::string& dir) { append(dir + "/existing.txt", "more"); }},
      {"a removed file", [](const std::string& dir) { unlink((dir + "/existing.txt").c_str()); }},
      {"a renamed file",
       [](const std::string& dir) { rename((dir + "/existing.txt").c_str(), (dir + "/moved").c_str()); }},
      {"a removed folder", [](const std::string& dir) { rmdir((dir + "/gone").c_str()); }},
   };
   int n = 0;
   // The map iterates in order of its descriptions, so the folder numbers follow the alphabet and
   // not the order written above.
   for (const auto& [what, change] : changes) {
      SCOPED_TRACE(what);
      // A new folder per case keeps one case's changes away from the next one's watch.
      const std::string dir = prepare("case" + std::to_string(++n));
      Zb::Ptr<CountingHandler> handler(new CountingHandler(true));
      WatchThread thread(handler, wide(dir + "/"));
      change(dir);
      // Finishing takes no stop from this thread: the handler's first notification ends the loop.
      ASSERT_TRUE(ZbTest::waitFor([&] { return thread.finished(); })) << "the handler stopped the watch's loop";
      EXPECT_EQ(handler->count(), 1);
      // The id can still be read because the thread is joined in the destructor, not when it
      // finishes.
      EXPECT_EQ(handler->thread(), thread.id());
      EXPECT_TRUE(thread.watch()) << "the watch is handed out once its loop stops";

      Zb::Ptr<iWatchable::Result> result = handler->last();
      ASSERT_TRUE(result);
      EXPECT_EQ(narrow(result->path), dir + "/");
      EXPECT_EQ(result->changeCode, 10u);
      // One blank entry is delivered whatever changed, so a handler has to read the folder again
      // to learn more.
      ASSERT_EQ(result->changes.size(), 1u);
      EXPECT_TRUE(result->changes[0].name.empty()) << "which entry changed is not reported";
      EXPECT_EQ(result->changes[0].code, 0u);
   }
}

TEST_F(WatchableTest, HiddenNestedCreatedOnlyOrRetouchedEntriesDoNotNotify)
{
   const std::map<std::string, Change> changes = {
      {"a hidden file written", [](const std::string& dir) { append(dir + "/.hidden", "more"); }},
      {"a hidden folder made", [](const std::string& dir) { mkdir((dir + "/.cache").c_str(), 0755); }},
      {"a file created and not written",
       [](const std::string& dir) { close(open((dir + "/empty").c_str(), O_CREAT | O_WRONLY, 0644)); }},
      {"a file inside a subfolder", [](const std::string& dir) { writeFile(dir + "/sub/inner.txt", "data"); }},
      {"a file's permissions changed", [](const std::string& dir) { chmod((dir + "/existing.txt").c_str(), 0600); }},
   };
   int n = 0;
   for (const auto& [what, change] : changes) {
      SCOPED_TRACE(what);
      const std::string dir = prepare("case" + std::to_string(++n));
      // This handler lets the loop run on, so an unwanted notification is counted without ending
      // the watch.
      Zb::Ptr<CountingHandler> handler(new CountingHandler(false));
      WatchThread thread(handler, wide(dir)); // without a trailing separator this time
      change(dir); // one system call: one event at most, read and handed over as one batch
      // Counting on the watch's own thread shows that the change was read and ignored, not merely
      // still on its way.
      thread.runOn([&] { EXPECT_EQ(handler->count(), 0); });

      // The watch is live: a change that counts still notifies.
      mkdir((dir + "/visible").c_str(), 0755);
      ASSERT_TRUE(ZbTest::waitFor([&] { return handler->count() == 1; }));
      // The handler does not stop the loop here, so the test has to.
      CFRunLoopStop(thread.loop());
      ASSERT_TRUE(ZbTest::waitFor([&] { return thread.finished(); }));
   }
}

TEST_F(WatchableTest, StoppingTheLoopFromAnotherThreadHandsOutTheWatch)
{
   Zb::Ptr<CountingHandler> handler(new CountingHandler(false));
   {
      WatchThread thread(handler, name(""));
      EXPECT_FALSE(thread.finished()) << "construction blocks in the loop";
      // Nothing has changed in the folder; the stop from outside is the sole reason for the watch
      // to be handed out.
      CFRunLoopStop(thread.loop());
      ASSERT_TRUE(ZbTest::waitFor([&] { return thread.finished(); }));
      EXPECT_TRUE(thread.watch());
   } // the watch is released on this thread, with its loop no longer running
   EXPECT_EQ(handler->count(), 0);
   // The one reference left is this test's own; the watch and the thread's function have both
   // dropped theirs.
   EXPECT_EQ(handler.useCount(), 1) << "the watch let go of its handler";
}

// The stream under the watch ------------------------------------------------------------------

struct Batch
{
   std::map<std::string, FSEventStreamEventFlags> flags; // by entry name, ORed

   // The stream's callback: info is the Batch from the context, and paths is an array of C strings
   // because the stream is created without the CFTypes flag. Flags are ORed per path, so the total
   // is the same whether events arrive merged or in several batches.
   static void record(ConstFSEventStreamRef, void* info, size_t count, void* paths,
                      const FSEventStreamEventFlags flags[], const FSEventStreamEventId ids[])
   {
      auto* self = static_cast<Batch*>(info);
      const auto* const* names = static_cast<const char* const*>(paths);
      for (size_t i = 0; i < count; ++i) {
         self->flags[names[i]] |= flags[i];
         EXPECT_GT(ids[i], 0u);
      }
   }
};

TEST_F(WatchableTest, StreamReportsEntryPathsWithTheirItemFlags)
{
   const std::string dir = prepare("streamed");
   Batch batch;
   // The context has no retain or release callbacks, so batch must outlive the stream, which is
   // released at the end of the test.
   FSEventStreamContext context{0, &batch, nullptr, nullptr, nullptr};
   CFStringRef folder = CFStringCreateWithCString(kCFAllocatorDefault, (dir + "/").c_str(), kCFStringEncodingUTF8);
   const void* paths[] = {folder};
   CFArrayRef list = CFArrayCreate(kCFAllocatorDefault, paths, 1, &kCFTypeArrayCallBacks);
   // The array retains its elements through kCFTypeArrayCallBacks, so the reference from the
   // Create call can go now.
   CFRelease(folder);
   FSEventStreamRef stream =
      FSEventStreamCreate(kCFAllocatorDefault, Batch::record, &context, list, kFSEventStreamEventIdSinceNow, 0.0,
                          kFSEventStreamCreateFlagNoDefer | kFSEventStreamCreateFlagFileEvents);
   CFRelease(list);
   ASSERT_NE(stream, nullptr);
   EXPECT_FALSE(FSEventStreamStart(stream)) << "not scheduled yet";
   // Scheduled on this thread's loop, so the callback runs inside the turns below and batch needs
   // no lock.
   FSEventStreamScheduleWithRunLoop(stream, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
   ASSERT_TRUE(FSEventStreamStart(stream));

   mkdir((dir + "/made").c_str(), 0755);
   append(dir + "/existing.txt", "more");
   // A rename is reported under both names. The unlink that follows adds the removed flag to the
   // new name alone, and the old one keeps just its renamed flag. Hidden entries are reported at
   // this level.
   rename((dir + "/.hidden").c_str(), (dir + "/renamed").c_str());
   unlink((dir + "/renamed").c_str());
   const std::map<std::string, FSEventStreamEventFlags> expected = {
      {dir + "/made", kFSEventStreamEventFlagItemIsDir | kFSEventStreamEventFlagItemCreated},
      {dir + "/existing.txt", kFSEventStreamEventFlagItemIsFile | kFSEventStreamEventFlagItemModified},
      {dir + "/.hidden", kFSEventStreamEventFlagItemIsFile | kFSEventStreamEventFlagItemRenamed},
      {dir + "/renamed",
       kFSEventStreamEventFlagItemIsFile | kFSEventStreamEventFlagItemRenamed | kFSEventStreamEventFlagItemRemoved},
   };
   // Each turn returns after one handled source, so events may need several. The limit of 100
   // turns ends the loop if a path never arrives, and the comparison then fails.
   for (int turns = 0; batch.flags.size() < expected.size() && turns < 100; ++turns)
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, true);
   EXPECT_EQ(batch.flags, expected);

   // A stream is stopped, then invalidated, which takes it off the run loop, and then released.
   FSEventStreamStop(stream);
   FSEventStreamInvalidate(stream);
   FSEventStreamRelease(stream);
}

TEST(FSEventStream, OnlyFileLevelStreamsAreOffered)
{
   CFStringRef folder = CFStringCreateWithCString(kCFAllocatorDefault, ZbTest::home().c_str(), kCFStringEncodingUTF8);
   const void* paths[] = {folder};
   CFArrayRef list = CFArrayCreate(kCFAllocatorDefault, paths, 1, &kCFTypeArrayCallBacks);
   CFRelease(folder);
   // Without the FileEvents flag the stream is refused with a null result, so there is nothing to
   // stop or release, and the null context is never handed to the callback.
   EXPECT_EQ(FSEventStreamCreate(kCFAllocatorDefault, Batch::record, nullptr, list, kFSEventStreamEventIdSinceNow, 1.0,
                                 kFSEventStreamCreateFlagNoDefer),
             nullptr);
   CFRelease(list);
}

} // namespace
