/*
 * Runs the application's event loop and keeps track of its windows, menu, dock tile and icon.
 * Events enter through postEvent and wait in a locked queue until run hands them to dispatch,
 * which routes them with sendEvent and then redraws the visible windows. When the queue is empty,
 * run draws and waits in the run loop until postEvent, stop or requestDisplay queues a block
 * there. Queued events are retained, but the window list holds plain pointers, so a window has to
 * be removed before it is destroyed.
 */
#include "platform/AppKit/NSApplication.h"

#include "platform/AppKit/NSDockTile.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSImage.h"
#include "platform/AppKit/NSMenu.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/AppKit/WindowServer.h"
#include "platform/AppKit/WindowServerState.h"
#include "platform/CoreFoundation/CFRunLoop.h"

#include <algorithm>

namespace {

std::atomic<NSApplication*>& sharedSlot()
{
   static std::atomic<NSApplication*> slot{nullptr};
   return slot;
}

std::mutex& creationLock()
{
   static std::mutex lock;
   return lock;
}

// Makes a waiting run() take a turn: any block that runs ends its wait.
void wakeMainLoop()
{
   CFRunLoopPerformBlock(CFRunLoopGetMain(), kCFRunLoopDefaultMode, [] {});
}

} // namespace

NSApplication* NSApplication::sharedApplication()
{
   return sharedApplicationWithFactory([]() { return new NSApplication; });
}

// The first load avoids the lock once the application exists; the second, under the lock, keeps
// two threads from each making one. Acquire and release make sure that a thread that sees the
// pointer also sees the finished object. The factory runs with the lock held, so it must not ask
// for the shared application itself: the mutex is not recursive.
NSApplication* NSApplication::sharedApplicationWithFactory(NSApplication* (*make)())
{
   if (NSApplication* existing = sharedSlot().load(std::memory_order_acquire))
      return existing;
   std::lock_guard<std::mutex> hold(creationLock());
   if (NSApplication* existing = sharedSlot().load(std::memory_order_acquire))
      return existing;
   NSApplication* made = make();
   sharedSlot().store(made, std::memory_order_release);
   return made;
}

NSApplication* NSApplication::existingApplication()
{
   return sharedSlot().load(std::memory_order_acquire);
}

void NSApplication::forgetSharedApplication()
{
   NSApplication* application = nullptr;
   {
      std::lock_guard<std::mutex> hold(creationLock());
      // The slot is emptied under the lock, but the release comes after it, so a destructor does
      // not run with the lock held. The next request for the shared application makes a new one.
      application = sharedSlot().exchange(nullptr);
   }
   if (application)
      application->release();
}

NSApplication::~NSApplication()
{
   // Events that were never dispatched still hold the reference postEvent took.
   for (NSEvent* event : queue_)
      event->release();
   NSRelease(currentEvent_);
   NSRelease(mainMenu_);
   NSRelease(dockTile_);
   NSRelease(iconImage_);
}

bool NSApplication::setActivationPolicy(NSApplicationActivationPolicy policy)
{
   activationPolicy_ = policy;
   return true;
}

// The event loop ----------------------------------------------------------------------------

void NSApplication::run()
{
   if (running_)
      return;
   // Keeps the application alive through the loop even if a handler gives up the last other
   // reference.
   retain();
   running_ = true;
   while (!stopRequested_) {
      if (NSEvent* event = nextQueuedEvent()) {
         dispatch(event);
         // Balances the retain in postEvent; dispatch holds its own reference for currentEvent_.
         event->release();
         continue;
      }
      displayWindows();
      // Drawing can lead to a call of stop, so the flag is tested again before the wait.
      if (stopRequested_)
         break;
      // Returns after a turn that ran a block: every post, stop and display request queues one.
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0e10, true);
   }
   displayWindows();
   running_ = false;
   // Cleared so that a later run does not end at once.
   stopRequested_ = false;
   release();
}

void NSApplication::stop(NSObject*)
{
   // Without a running loop the request is dropped; kept, it would end the next run before its
   // first event.
   if (!running_)
      return;
   stopRequested_ = true;
   wakeMainLoop();
}

// The queue's reference passes to the caller, who has to release the event.
NSEvent* NSApplication::nextQueuedEvent()
{
   std::lock_guard<std::mutex> hold(queueLock_);
   if (queue_.empty())
      return nullptr;
   NSEvent* event = queue_.front();
   queue_.pop_front();
   return event;
}

void NSApplication::postEvent(NSEvent* event, bool atStart)
{
   if (!event)
      return;
   event->retain();
   bool wasEmpty;
   {
      std::lock_guard<std::mutex> hold(queueLock_);
      wasEmpty = queue_.empty();
      if (atStart)
         queue_.push_front(event);
      else
         queue_.push_back(event);
   }
   // A loop that found the queue empty is waiting or about to; one that has not drained it yet
   // will find this event without a wake.
   if (wasEmpty)
      wakeMainLoop();
}

void NSApplication::dispatch(NSEvent* event)
{
   retain();
   // Retained before the old event is released, because both can be the same object. The event
   // stays current after dispatch, until the next one replaces it.
   event->retain();
   NSRelease(currentEvent_);
   currentEvent_ = event;
   deliverToEventTaps(event);
   sendEvent(event);
   displayWindows();
   release();
}

// Sends key events to the key window and other events to the window whose number they carry. With
// no such window the event is dropped.
void NSApplication::sendEvent(NSEvent* event)
{
   if (!event)
      return;
   NSWindow* window = nullptr;
   const NSEventModifierFlags flags = event->modifierFlags();
   switch (event->type()) {
   case NSEventTypeKeyDown:
      if ((flags & NSEventModifierFlagCommand) && mainMenu_) {
         // Held during the call because a menu action can replace the main menu. A Command key
         // that the menu does not take goes on to the key window.
         NSMenu* menu = NSRetain(mainMenu_);
         const bool taken = menu->performKeyEquivalent(event);
         menu->release();
         if (taken)
            return;
      }
      window = keyWindow_;
      break;
   case NSEventTypeKeyUp:
      if (flags & NSEventModifierFlagCommand)
         return; // the platform keeps these from the windows
      window = keyWindow_;
      break;
   case NSEventTypeFlagsChanged:
      window = keyWindow_;
      break;
   default:
      window = windowWithWindowNumber(event->windowNumber());
      break;
   }
   if (!window)
      return;
   // Handling the event can close the window, so it is held until sendEvent returns.
   window->retain();
   window->sendEvent(event);
   window->release();
}

void NSApplication::displayWindows()
{
   // Cleared before drawing, so that a request made while drawing queues a new turn and is not
   // lost.
   displayRequested_ = false;
   // Drawing can add or remove windows, so the loop walks a retained copy and not windows_ itself.
   std::vector<NSWindow*> visible;
   for (NSWindow* window : windows_)
      if (window->isVisible())
         visible.push_back(NSRetain(window));
   for (NSWindow* window : visible) {
      window->displayIfNeeded();
      window->release();
   }
}

void NSApplication::requestDisplay()
{
   // Requests made before the next drawing share one wake. Before run none is needed, since the
   // loop draws before it first waits.
   if (!running_ || displayRequested_)
      return;
   displayRequested_ = true;
   wakeMainLoop();
}

// Windows -----------------------------------------------------------------------------------

NSWindow* NSApplication::windowWithWindowNumber(NSInteger windowNumber) const
{
   if (windowNumber == 0)
      return nullptr;
   for (NSWindow* window : windows_)
      if (window->windowNumber() == windowNumber)
         return window;
   return nullptr;
}

void NSApplication::addWindow(NSWindow* window)
{
   windows_.push_back(window);
}

void NSApplication::removeWindow(NSWindow* window)
{
   std::erase(windows_, window);
   if (keyWindow_ == window)
      keyWindow_ = nullptr;
   if (mainWindow_ == window)
      mainWindow_ = nullptr;
}

void NSApplication::windowClosed(NSWindow* window)
{
   // Looked up before the removal: closing a window that is no longer listed must not ask the
   // delegate about termination again.
   const bool wasListed = std::find(windows_.begin(), windows_.end(), window) != windows_.end();
   removeWindow(window);
   if (wasListed && windows_.empty() && delegate_ && delegate_->applicationShouldTerminateAfterLastWindowClosed(this))
      terminate(this);
}

// Fills the roles that are empty, walking from the back of the list. Each goes to the first
// visible window that accepts it, so the key and main windows can differ.
void NSApplication::chooseKeyAndMainWindow()
{
   for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
      NSWindow* window = *it;
      if (!window->isVisible())
         continue;
      if (!keyWindow_ && window->canBecomeKeyWindow())
         window->makeKeyWindow();
      if (!mainWindow_ && window->canBecomeMainWindow())
         window->makeMainWindow();
      if (keyWindow_ && mainWindow_)
         return;
   }
}

// Termination, hiding, menus, the dock ------------------------------------------------------

void NSApplication::terminate(NSObject*)
{
   // Without a delegate, termination goes ahead at once.
   const NSApplicationTerminateReply reply = delegate_ ? delegate_->applicationShouldTerminate(this) : NSTerminateNow;
   if (reply == NSTerminateCancel)
      return;
   if (reply == NSTerminateLater) {
      // The decision is left open until replyToApplicationShouldTerminate is called.
      terminationPending_ = true;
      return;
   }
   WindowServer::terminateNow();
}

void NSApplication::replyToApplicationShouldTerminate(bool shouldTerminate)
{
   if (!terminationPending_)
      return;
   // Cleared first, so one postponed request takes one reply; a further reply is ignored.
   terminationPending_ = false;
   if (shouldTerminate)
      WindowServer::terminateNow();
}

void NSApplication::hide(NSObject*)
{
   hidden_ = true;
   WindowServer::noteHide();
}

void NSApplication::unhide(NSObject*)
{
   hidden_ = false;
}

void NSApplication::activateIgnoringOtherApps(bool)
{
   hidden_ = false;
}

void NSApplication::setMainMenu(NSMenu* menu)
{
   // Retained before the release, so that setting the same menu again cannot destroy it in
   // between.
   NSRetain(menu);
   NSRelease(mainMenu_);
   mainMenu_ = menu;
}

// Made on first use and owned by the application, so callers do not release it.
NSDockTile* NSApplication::dockTile()
{
   if (!dockTile_)
      dockTile_ = new NSDockTile;
   return dockTile_;
}

void NSApplication::setApplicationIconImage(NSImage* image)
{
   NSRetain(image);
   NSRelease(iconImage_);
   iconImage_ = image;
}

// Has to list the same selectors as performSelector, which ignores others.
bool NSApplication::respondsToSelector(SEL selector) const
{
   return sel_isEqual(selector, "terminate:") || sel_isEqual(selector, "stop:") || sel_isEqual(selector, "hide:") ||
          sel_isEqual(selector, "unhide:");
}

void NSApplication::performSelector(SEL selector, NSObject* object)
{
   if (sel_isEqual(selector, "terminate:"))
      terminate(object);
   else if (sel_isEqual(selector, "stop:"))
      stop(object);
   else if (sel_isEqual(selector, "hide:"))
      hide(object);
   else if (sel_isEqual(selector, "unhide:"))
      unhide(object);
}
