/*
 * Exercises the recursive mutex from several threads: nested acquiring, timed waits and release by
 * a thread that does not own it. Ownership belongs to a thread, so contention has to come from a
 * second one, either a short-lived prober or a Holder that keeps the mutex until told to let go.
 * Holder's constructor returns only once the mutex is held, so a test can rely on finding it
 * taken.
 */
#include "OS/Mac/Mutex.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "Zb/ZbException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

using namespace std::chrono;

namespace {

// Tries the mutex once from a fresh thread and gives it back if acquired, so the probe leaves it
// as it was. The join makes the plain result variable readable here.
unsigned waitFromAnotherThread(const Zb::Ptr<iMutex>& mutex, unsigned ms)
{
   unsigned result = 0;
   std::thread([&] {
      result = mutex->wait(ms);
      if (result == Zb::eWaitSignalled)
         mutex->release();
   }).join();
   return result;
}

// Holds a mutex on its own thread until told to let go.
class Holder
{
public:
   explicit Holder(Zb::Ptr<iMutex> mutex)
      : mutex_(std::move(mutex)), thread_([this] {
           mutex_->wait(Zb::kWaitForever);
           held_ = true;
           while (!letGo_)
              std::this_thread::yield();
           if (delay_.count())
              std::this_thread::sleep_for(delay_); // so that the other side is already waiting
           mutex_->release();
        })
   {
      while (!held_)
         std::this_thread::yield();
   }
   ~Holder()
   {
      letGo_ = true;
      thread_.join();
   }
   void letGoAfter(milliseconds delay)
   {
      // The delay is not atomic, so it must be stored before the flag that lets the other thread
      // read it.
      delay_ = delay;
      letGo_ = true;
   }

private:
   Zb::Ptr<iMutex> mutex_;
   std::atomic<bool> held_{false};
   std::atomic<bool> letGo_{false};
   milliseconds delay_{0};
   // Declared last because members are initialised in this order and the thread uses the others as
   // soon as it starts.
   std::thread thread_;
};

} // namespace

TEST(Mutex, HolderAcquiresItAgainAndOthersWaitUntilEveryLevelIsReleased)
{
   Zb::Ptr<iMutex> mutex = OS()->threadMgr()->createMutex("unused name");
   EXPECT_EQ(mutex->wait(Zb::kWaitForever), Zb::eWaitSignalled);
   EXPECT_EQ(mutex->wait(0), Zb::eWaitSignalled) << "recursive";
   EXPECT_EQ(waitFromAnotherThread(mutex, 0), Zb::eWaitTimedOut);
   mutex->release();
   EXPECT_EQ(waitFromAnotherThread(mutex, 0), Zb::eWaitTimedOut) << "still held once";
   mutex->release();
   EXPECT_EQ(waitFromAnotherThread(mutex, 0), Zb::eWaitSignalled);
}

TEST(Mutex, TimedWaitOnAHeldMutexTimesOutThenSucceedsOnceReleased)
{
   Zb::Ptr<iMutex> mutex = OS()->threadMgr()->createMutex(nullptr);
   Holder holder(mutex);

   const auto start = steady_clock::now();
   EXPECT_EQ(mutex->wait(50), Zb::eWaitTimedOut);
   EXPECT_GE(steady_clock::now() - start, milliseconds(49));

   holder.letGoAfter(milliseconds(30));
   const auto waiting = steady_clock::now();
   // The release comes after about 30 ms, so finishing within 5 s shows that the wait did not sit
   // out its 10 s limit.
   EXPECT_EQ(mutex->wait(10000), Zb::eWaitSignalled);
   EXPECT_LT(steady_clock::now() - waiting, seconds(5)) << "polling notices the release";
   mutex->release();
}

TEST(Mutex, ReleaseByAThreadThatDoesNotHoldItReportsAndThrows)
{
   Mutex mutex("m");
   testing::internal::CaptureStdout();
   try {
      mutex.release();
      ADD_FAILURE() << "expected a throw";
   } catch (const Zb::Exception::RuntimeError& e) {
      EXPECT_STREQ(e.message(), "pthread_mutex_unlock failed.");
      EXPECT_STREQ(e.file(), "OS/Mac/Mutex");
   }
   const std::string printed = testing::internal::GetCapturedStdout();
   // The source line in the message may change, so any digits match; error 1 is EPERM.
   EXPECT_TRUE(std::regex_match(printed, std::regex(R"(OS/Mac/Mutex\(\d+\) : a pthread call failed \(1\)\n)"))) << printed;
}
