/*
 * Carries out a device's commands on a thread of its own, through a slot for one command and three
 * counters: issued, taken and completed. post() fills the slot, run() empties it and does the
 * work, and awaitCompletion() picks up the result. issueLock_ orders the callers, while stateLock_
 * guards the slot and is not held during the work itself.
 */
#include "OS/Mac/MidiCommandHandler.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "OS/iWaitable.h"

MidiCommandHandler::MidiCommandHandler()
{
   iThreadManager* threads = OS()->threadMgr();
   commandEvent_ = threads->createEvent(false, false, nullptr);
   doneEvent_ = threads->createEvent(false, false, nullptr);
   iThread::InitArgs args;
   args.function = &MidiCommandHandler::threadMain;
   args.argument = this;
   args.name = "CFRUNMIDI";
   thread_ = threads->createThread(args);
}

MidiCommandHandler::~MidiCommandHandler()
{
   shutdown();
}

iThread::eExecRC MidiCommandHandler::threadMain(void* handler)
{
   static_cast<MidiCommandHandler*>(handler)->run();
   return iThread::eExecOK;
}

void MidiCommandHandler::run()
{
   runLoop_ = CFRunLoopGetCurrent();
   while (running_) {
      commandEvent_->wait(Zb::kWaitForever);
      uint32_t command;
      uint64_t serial;
      {
         std::lock_guard<std::mutex> hold(stateLock_);
         // A wake-up without a new command goes back to the loop test, where a cleared running_
         // ends the thread.
         if (takenSerial_ == issuedSerial_)
            continue; // nothing new
         command = command_;
         serial = takenSerial_ = issuedSerial_;
         taken_.notify_all();
      }
      bool result = true;
      if (command == eRunLoop)
         CFRunLoopRun();
      else if (command != eNothing)
         result = perform(command);
      {
         std::lock_guard<std::mutex> hold(stateLock_);
         result_ = result;
         completedSerial_ = serial;
      }
      doneEvent_->set();
   }
}

// A waiting call keeps issueLock_, which stopRunLoop() needs too, and the thread takes no command
// inside CFRunLoopRun(). The run loop must therefore be stopped before a waiting call, as
// MidiInputDevice::close() does.
bool MidiCommandHandler::issue(uint32_t command, bool wait)
{
   std::lock_guard<std::mutex> issuing(issueLock_);
   const uint64_t serial = post(command);
   return wait ? awaitCompletion(serial) : true;
}

uint64_t MidiCommandHandler::post(uint32_t command)
{
   uint64_t serial;
   {
      std::unique_lock<std::mutex> hold(stateLock_);
      taken_.wait(hold, [this] { return takenSerial_ == issuedSerial_ || !running_; });
      command_ = command;
      result_ = false;
      serial = ++issuedSerial_;
   }
   commandEvent_->set();
   return serial;
}

bool MidiCommandHandler::awaitCompletion(uint64_t serial)
{
   while (true) {
      doneEvent_->wait(Zb::kWaitForever);
      std::lock_guard<std::mutex> hold(stateLock_);
      // An earlier command that nobody awaited may have left the event set: a wait for 4 that
      // finds 3 completed goes round again, and once 4 is stored, 4 >= 4 returns its result.
      if (completedSerial_ >= serial)
         return result_;
   }
}

bool MidiCommandHandler::startRunLoop()
{
   std::lock_guard<std::mutex> issuing(issueLock_);
   if (runSerial_ != 0)
      return true;
   runSerial_ = post(eRunLoop);
   return true;
}

bool MidiCommandHandler::stopRunLoop()
{
   std::lock_guard<std::mutex> issuing(issueLock_);
   if (runSerial_ == 0)
      return true;
   // A stop made before the thread has begun the run is kept by the run loop for that run. The
   // run must have ended before another can start, or two stops could make one.
   CFRunLoopStop(runLoop_);
   awaitCompletion(runSerial_);
   runSerial_ = 0;
   return true;
}

void MidiCommandHandler::shutdown()
{
   if (!thread_)
      return;
   // Cleared before the empty command is posted, so that the thread, once woken by it, finds the
   // loop test false. Setting thread_ to null at the end makes the base destructor's second call
   // return early.
   running_ = false;
   stopRunLoop();
   issue(eNothing, false);
   thread_->waitForCompletion(kShutdownWaitMs);
   thread_ = nullptr;
}
