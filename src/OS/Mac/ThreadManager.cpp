#include "OS/Mac/ThreadManager.h"

#include "platform/mach/mach_time.h"

#include <cerrno>
#include <pthread.h>

ThreadManager::ThreadManager() = default;
ThreadManager::~ThreadManager() = default;

Zb::Ptr<iCriticalSection> ThreadManager::createCriticalSection(uint32_t) const { return {}; }
Zb::Ptr<iSemaphore> ThreadManager::createSemaphore(uint32_t, uint32_t) const { return {}; }
Zb::Ptr<iThreadEvent> ThreadManager::createEvent(bool, bool, const char*) const { return {}; }
Zb::Ptr<iMutex> ThreadManager::createMutex(const char*) const { return {}; }
Zb::Ptr<iThread> ThreadManager::createThread(iThread::InitArgs&) const { return {}; }
iThreadManager::WaitResult ThreadManager::waitForEvents(const std::vector<Zb::Ptr<iThreadEvent>>&, bool,
                                                         unsigned int) const
{
   return {2, 0xFFFFFFFFu};
}
int ThreadManager::protectedExecute(iThread::EntryFunction function, void* argument, ExceptionHandler) const
{
   function(argument);
   return 0;
}
Zb::Ptr<iMutex> ThreadManager::openMutex(const char*) const { return {}; }
uint32_t ThreadManager::getCurrentThreadID() const { return mach_thread_self_number(); }
void ThreadManager::exitCurrentThread() const { pthread_exit(nullptr); }
Zb::Ptr<iObject> ThreadManager::getObject(const LightweightString<char>&) { return {}; }
void ThreadManager::setObject(const LightweightString<char>&, Zb::Ptr<iObject>) {}
void ThreadManager::sleep(uint32_t milliseconds) const
{
   timespec ts;
   MsecToTimespec(ts, milliseconds);
   nanosleep(&ts, nullptr);
}
Zb::Ptr<iCriticalSection> ThreadManager::getLock() { return {}; }
void ThreadManager::MsecToTimespec(timespec& ts, unsigned int ms)
{
   ts.tv_sec = ms / 1000;
   ts.tv_nsec = long(ms % 1000) * 1000000L;
}
void ThreadManager::MsecToTimespecAbs(timespec& ts, unsigned int ms)
{
   host_calendar_time(&ts);
   ts.tv_sec += ms / 1000;
   ts.tv_nsec += long(ms % 1000) * 1000000L;
   if (ts.tv_nsec >= 1000000000L) {
      ts.tv_sec += 1;
      ts.tv_nsec -= 1000000000L;
   }
}
