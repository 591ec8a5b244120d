/*
 * Creates threads and synchronisation objects behind their interfaces, and adds sleeping, time
 * conversion and a table of named objects. Named events are shared between threads through one
 * table under the lock from getLock, whereas setObject and getObject use a registry reached
 * through a thread-local pointer, so an object set by one thread is not found by another. List
 * waits pass to ThreadEvent, which takes its deadlines from MsecToTimespecAbs.
 */
#include "OS/Mac/ThreadManager.h"

#include "OS/Mac/CriticalSection.h"
#include "OS/Mac/Mutex.h"
#include "OS/Mac/Semaphore.h"
#include "OS/Mac/Thread.h"
#include "OS/Mac/ThreadEvent.h"
#include "platform/mach/mach_time.h"

#include <atomic>
#include <pthread.h>

thread_local ThreadManager::Registry* ThreadManager::storage_ = nullptr;

ThreadManager::ThreadManager() = default;
ThreadManager::~ThreadManager() = default;

Zb::Ptr<iCriticalSection> ThreadManager::createCriticalSection(uint32_t spinCount) const
{
   return Zb::Ptr<iCriticalSection>(new OSInternal::CriticalSection(spinCount));
}

Zb::Ptr<iSemaphore> ThreadManager::createSemaphore(uint32_t first, uint32_t initialCount) const
{
   return Zb::Ptr<iSemaphore>(new Semaphore(first, initialCount));
}

Zb::Ptr<iThreadEvent> ThreadManager::createEvent(bool manualReset, bool initialState, const char* name) const
{
   if (!name)
      return Zb::Ptr<iThreadEvent>(new ThreadEvent(manualReset, initialState, name));

   // Lookup and insertion share one hold of the lock, so two threads asking for the same new name
   // get the same event. For a name already present, manualReset and initialState are ignored.
   CriticalSectionLock hold(getLock());
   const LightweightString<char> key(name);
   auto found = namedEvents_.find(key);
   if (found != namedEvents_.end())
      return found->second;
   Zb::Ptr<iThreadEvent> event(new ThreadEvent(manualReset, initialState, name));
   namedEvents_.emplace(key, event);
   return event;
}

Zb::Ptr<iMutex> ThreadManager::createMutex(const char* name) const
{
   return Zb::Ptr<iMutex>(new Mutex(name));
}

Zb::Ptr<iThread> ThreadManager::createThread(iThread::InitArgs& args) const
{
   return Zb::Ptr<iThread>(new Thread(args));
}

iThreadManager::WaitResult ThreadManager::waitForEvents(const std::vector<Zb::Ptr<iThreadEvent>>& events,
                                                         bool waitForAll, unsigned int milliseconds) const
{
   return ThreadEvent::waitForEvents(events, waitForAll, milliseconds);
}

// The handler is not used: an exception from the function passes on to the caller, and 0 follows
// only a normal return.
int ThreadManager::protectedExecute(iThread::EntryFunction function, void* argument, ExceptionHandler) const
{
   function(argument);
   return 0;
}

Zb::Ptr<iMutex> ThreadManager::openMutex(const char*) const
{
   return {};
}

uint32_t ThreadManager::getCurrentThreadID() const
{
   return mach_thread_self_number();
}

void ThreadManager::exitCurrentThread() const
{
   pthread_exit(nullptr);
}

ThreadManager::Registry& ThreadManager::registry()
{
   // Registries are never released, not even when their thread ends: every one stays on
   // this list for the life of the process.
   struct Kept
   {
      Registry objects;
      Kept* next;
   };
   static std::atomic<Kept*> kept{nullptr};
   if (!storage_) {
      Kept* node = new Kept{{}, kept.load()};
      // A failed exchange puts the current head into node->next, so the retry needs no loop body.
      while (!kept.compare_exchange_weak(node->next, node)) {
      }
      storage_ = &node->objects;
   }
   return *storage_;
}

Zb::Ptr<iObject> ThreadManager::getObject(const LightweightString<char>& name)
{
   Registry& objects = registry();
   // Searched with find, since operator[] would add an empty entry for an unknown name.
   auto found = objects.find(name);
   return found == objects.end() ? Zb::Ptr<iObject>() : found->second;
}

void ThreadManager::setObject(const LightweightString<char>& name, Zb::Ptr<iObject> object)
{
   registry()[name] = object;
}

void ThreadManager::sleep(uint32_t milliseconds) const
{
   timespec ts;
   MsecToTimespec(ts, milliseconds);
   nanosleep(&ts, nullptr);
}

Zb::Ptr<iCriticalSection> ThreadManager::getLock()
{
   // Initialisation of a local static is thread-safe, so concurrent first callers get the same
   // lock.
   static const Zb::Ptr<iCriticalSection> lock(new OSInternal::CriticalSection(0));
   return lock;
}

void ThreadManager::MsecToTimespec(timespec& ts, unsigned int ms)
{
   ts.tv_sec = ms / 1000;
   ts.tv_nsec = long(ms % 1000) * 1000000L;
}

void ThreadManager::MsecToTimespecAbs(timespec& ts, unsigned int ms)
{
   // Must be the clock ThreadEvent names in its timed condition waits, or the deadline would mean
   // nothing there.
   clock_gettime(CLOCK_MONOTONIC, &ts);
   ts.tv_sec += ms / 1000;
   ts.tv_nsec += long(ms % 1000) * 1000000L;
   // Both parts are below one second, so one carry is enough: 10 s 700000000 ns plus 1500 ms gives
   // 11 s 1200000000 ns, then 12 s 200000000 ns.
   if (ts.tv_nsec >= 1000000000L) {
      ts.tv_sec += 1;
      ts.tv_nsec -= 1000000000L;
   }
}
