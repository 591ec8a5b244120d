#pragma once

#include "OS/iThreadManager.h"

#include <ctime>
#include <map>

// The facade's thread manager. Built with the facade, so its constructor must not call
// OS() or allocate; the table of named events starts empty.
class ThreadManager : public iThreadManager
{
public:
   ThreadManager();
   ~ThreadManager() override;

   Zb::Ptr<iCriticalSection> createCriticalSection(uint32_t spinCount) const override;
   Zb::Ptr<iSemaphore> createSemaphore(uint32_t first, uint32_t initialCount) const override;
   Zb::Ptr<iThreadEvent> createEvent(bool manualReset, bool initialState, const char* name) const override;
   Zb::Ptr<iMutex> createMutex(const char* name) const override;
   Zb::Ptr<iThread> createThread(iThread::InitArgs& args) const override;
   WaitResult waitForEvents(const std::vector<Zb::Ptr<iThreadEvent>>& events, bool waitForAll,
                            unsigned int milliseconds) const override;
   int protectedExecute(iThread::EntryFunction function, void* argument, ExceptionHandler handler) const override;
   Zb::Ptr<iMutex> openMutex(const char* name) const override;
   uint32_t getCurrentThreadID() const override;
   [[noreturn]] void exitCurrentThread() const override;
   // The calling thread's own registry: no lock, and no thread sees another's objects.
   // Entries are never removed, not even when the thread ends.
   Zb::Ptr<iObject> getObject(const LightweightString<char>& name) override;
   void setObject(const LightweightString<char>& name, Zb::Ptr<iObject> object) override;
   // One nanosleep; a signal ends it early.
   void sleep(uint32_t milliseconds) const override;

   // The process-wide lock, made on first use.
   static Zb::Ptr<iCriticalSection> getLock();
   // Relative time of ms milliseconds.
   static void MsecToTimespec(timespec& ts, unsigned int ms);
   // The monotonic clock now plus ms milliseconds: a deadline for timed waits on that clock,
   // which a change of the wall clock does not move.
   static void MsecToTimespecAbs(timespec& ts, unsigned int ms);

private:
   using Registry = std::map<LightweightString<char>, Zb::Ptr<iObject>>;

   static Registry& registry();

   // Named events live as long as the process; guarded by getLock().
   mutable std::map<LightweightString<char>, Zb::Ptr<iThreadEvent>> namedEvents_;
   // The calling thread's registry, made on first use.
   static thread_local Registry* storage_;
};
