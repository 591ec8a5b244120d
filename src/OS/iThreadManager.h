#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/iCriticalSection.h"
#include "OS/iMutex.h"
#include "OS/iSemaphore.h"
#include "OS/iThread.h"
#include "OS/iThreadEvent.h"

#include <utility>
#include <vector>

// Factory of everything thread-related. All operations may be called from any thread.
class iThreadManager : public iObject
{
public:
   // (wait result, index of the satisfying event or 0xFFFFFFFF)
   using WaitResult = std::pair<uint32_t, uint32_t>;
   using ExceptionHandler = void (*)(iThread::Exception&);

   virtual Zb::Ptr<iCriticalSection> createCriticalSection(uint32_t spinCount) const = 0;
   virtual Zb::Ptr<iSemaphore> createSemaphore(uint32_t first, uint32_t initialCount) const = 0;
   // A named event is made once and returned to every later caller of that name, whatever
   // flags they pass.
   virtual Zb::Ptr<iThreadEvent> createEvent(bool manualReset, bool initialState, const char* name) const = 0;
   virtual Zb::Ptr<iMutex> createMutex(const char* name) const = 0;
   virtual Zb::Ptr<iThread> createThread(iThread::InitArgs& args) const = 0;
   virtual WaitResult waitForEvents(const std::vector<Zb::Ptr<iThreadEvent>>& events, bool waitForAll,
                                    unsigned int milliseconds) const = 0;
   virtual int protectedExecute(iThread::EntryFunction function, void* argument, ExceptionHandler handler) const = 0;
   virtual Zb::Ptr<iMutex> openMutex(const char* name) const = 0;
   virtual uint32_t getCurrentThreadID() const = 0;
   [[noreturn]] virtual void exitCurrentThread() const = 0;
   virtual Zb::Ptr<iObject> getObject(const LightweightString<char>& name) = 0;
   virtual void setObject(const LightweightString<char>& name, Zb::Ptr<iObject> object) = 0;
   virtual void sleep(uint32_t milliseconds) const = 0;
};
