#include "OS/Mac/Thread.h"

#include "OS/iWaitable.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <sched.h>

namespace {

std::atomic<uint32_t> threadsMade{0};

} // namespace

Thread::Thread(const iThread::InitArgs& args)
   : function_(args.function), userData_(args.userData), argument_(args.argument),
     // Numbered before the thread starts, so the entry function may read its own number.
     id_(threadsMade.fetch_add(1, std::memory_order_relaxed) + 1), name_(args.name)
{
   int rc;
   if (args.stackSize == 0) {
      rc = pthread_create(&handle_, nullptr, &Thread::start, this);
   } else {
      pthread_attr_t attr;
      pthread_attr_init(&attr);
      pthread_attr_setstacksize(&attr, std::max(args.stackSize, kMinimumStackSize));
      rc = pthread_create(&handle_, &attr, &Thread::start, this);
      pthread_attr_destroy(&attr);
   }
   running_ = rc == 0;
}

Thread::~Thread()
{
   if (!running_)
      return;
   // A thread dropping the last reference to its own object cannot wait for itself.
   if (pthread_equal(handle_, pthread_self()))
      pthread_detach(handle_);
   else
      pthread_join(handle_, nullptr);
}

void* Thread::start(void* self)
{
   Thread* thread = static_cast<Thread*>(self);
   if (!thread->name_.empty()) {
      // Longer names are refused by the platform: keep the first bytes, ending on a whole
      // UTF-8 character.
      char name[kMaxNameLength + 1] = {};
      size_t n = std::min<size_t>(thread->name_.size(), kMaxNameLength);
      const char* text = thread->name_.c_str();
      while (n > 0 && n < thread->name_.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
         --n;
      std::memcpy(name, text, n);
      pthread_setname_np(pthread_self(), name);
   }
   // The object may be gone once the entry function returns.
   EntryFunction function = thread->function_;
   void* argument = thread->argument_;
   // Told however the entry function ends, by a return or by the thread's exit.
   struct Tell
   {
      std::shared_ptr<Completion> completion;
      ~Tell()
      {
         {
            const std::lock_guard<std::mutex> held(completion->lock);
            completion->done = true;
         }
         completion->ended.notify_all();
      }
   } tell{thread->completion_};
   function(argument);
   return nullptr;
}

uint32_t Thread::getID() const
{
   return id_;
}

int Thread::getPriority() const
{
   return ePriorityNormal;
}

bool Thread::setPriority(ePriority priority)
{
   if (!running_)
      return false;
   const int min = sched_get_priority_min(SCHED_OTHER);
   const int max = sched_get_priority_max(SCHED_OTHER);
   sched_param param{};
   param.sched_priority = min + static_cast<int>(static_cast<float>(max - min) * (static_cast<float>(priority) / 5.0f));
   return pthread_setschedparam(handle_, SCHED_OTHER, &param) == 0;
}

bool Thread::setAffinity(unsigned int)
{
   return false;
}

void Thread::resume() {}

void Thread::suspend() {}

bool Thread::waitForCompletion(unsigned int milliseconds) const
{
   if (!running_)
      return true;
   if (milliseconds != Zb::kWaitForever) {
      if (pthread_equal(handle_, pthread_self()))
         return false;
      // Timed on the monotonic clock, which the platform's timed join does not offer; the
      // join below then waits only for the thread's last steps.
      std::unique_lock<std::mutex> held(completion_->lock);
      if (!completion_->ended.wait_for(held, std::chrono::milliseconds(milliseconds), [this] { return completion_->done; }))
         return false;
   }
   if (pthread_join(handle_, nullptr) != 0)
      return false; // e.g. the thread waiting for itself
   running_ = false;
   handle_ = pthread_t{};
   return true;
}
