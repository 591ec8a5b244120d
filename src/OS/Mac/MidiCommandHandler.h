#pragma once

#include "OS/PtrFwd.h"
#include "OS/iThread.h"
#include "OS/iThreadEvent.h"
#include "platform/CoreFoundation/CFRunLoop.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The thread of one MIDI device ("CFRUNMIDI"): it carries out the device's platform calls one
// command at a time and runs its run loop while the device is started.
//
// A caller issues a command by storing it and setting the command event; a waiting command
// then waits on the done event until the thread has completed that very command. Commands are
// numbered, so that a completion left behind by another command can never end the wait of a
// later one. A command is not stored over one the thread has not taken yet.
//
// The thread calls perform() of the derived device, which must therefore call shutdown()
// first thing in its destructor.
class MidiCommandHandler
{
public:
   enum eCommand : uint32_t
   {
      eOpenInput = 0,
      eOpenOutput = 1,
      eRunLoop = 2,
      eCloseInput = 3,
      eCloseOutput = 4,
      eNothing = 5
   };

   // How long the destructor waits for the thread to end.
   static constexpr unsigned int kShutdownWaitMs = 2000;

   MidiCommandHandler(const MidiCommandHandler&) = delete;
   MidiCommandHandler& operator=(const MidiCommandHandler&) = delete;

protected:
   // Starts the thread.
   MidiCommandHandler();
   virtual ~MidiCommandHandler();

   // Carries out an open or close command on the device's thread.
   virtual bool perform(uint32_t command) = 0;

   // Issues the command; a waiting call returns its result, otherwise true at once.
   bool issue(uint32_t command, bool wait);
   // Runs the thread's run loop until stopRunLoop(); true at once. A second start while it
   // runs does nothing.
   bool startRunLoop();
   // Stops a run loop that startRunLoop() started and waits until the thread has left it;
   // true. Nothing to do otherwise.
   bool stopRunLoop();
   // Stops the run loop when it runs and ends the thread, waiting kShutdownWaitMs for it
   // (then as long as it takes: the thread must not outlive the device).
   void shutdown();

private:
   static iThread::eExecRC threadMain(void* handler);
   void run();
   // Both with issueLock_ held: the serial number of the posted command; the result of the
   // command with that number, once completed.
   uint64_t post(uint32_t command);
   bool awaitCompletion(uint64_t serial);

   std::atomic<bool> running_{true};
   Zb::Ptr<iThread> thread_;
   Zb::Ptr<iThreadEvent> commandEvent_;
   Zb::Ptr<iThreadEvent> doneEvent_;
   // Under stateLock_:
   uint32_t command_ = eNothing;
   bool result_ = false;
   std::atomic<CFRunLoopRef> runLoop_{nullptr};

   std::mutex issueLock_; // one issuing caller at a time; the only waiter on doneEvent_
   uint64_t runSerial_ = 0; // under issueLock_: the run loop's command while started, else 0
   std::mutex stateLock_;
   std::condition_variable taken_;
   uint64_t issuedSerial_ = 0;
   uint64_t takenSerial_ = 0;
   uint64_t completedSerial_ = 0;
};
