#pragma once

#include "platform/AppKit/NSResponder.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class NSApplication;
class NSDockTile;
class NSEvent;
class NSImage;
class NSMenu;
class NSWindow;

using NSApplicationPresentationOptions = unsigned long;

enum : NSApplicationPresentationOptions
{
   NSApplicationPresentationDefault = 0,
   NSApplicationPresentationAutoHideDock = 1 << 0,
   NSApplicationPresentationHideDock = 1 << 1,
   NSApplicationPresentationAutoHideMenuBar = 1 << 2,
   NSApplicationPresentationHideMenuBar = 1 << 3
};

enum NSApplicationActivationPolicy : NSInteger
{
   NSApplicationActivationPolicyRegular = 0,
   NSApplicationActivationPolicyAccessory = 1,
   NSApplicationActivationPolicyProhibited = 2
};

enum NSApplicationTerminateReply : NSUInteger
{
   NSTerminateCancel = 0,
   NSTerminateNow = 1,
   NSTerminateLater = 2
};

// What the application asks its delegate. The delegate is not retained.
class NSApplicationDelegate
{
public:
   virtual ~NSApplicationDelegate() = default;
   virtual NSApplicationTerminateReply applicationShouldTerminate(NSApplication*) { return NSTerminateNow; }
   virtual bool applicationShouldTerminateAfterLastWindowClosed(NSApplication*) { return false; }
};

// The application object of the simulated window server: the event queue, the event loop, the
// window list, the main menu, the dock tile. There is one per process (NSApp).
//
// Threads: the main thread is the process's first thread. postEvent may be called from any
// thread; everything else belongs on the main thread, as on the platform. The presentation
// options are atomic (the shell sets them from anywhere).
//
// The event loop: run() takes events off the queue in order and hands each to sendEvent;
// between events it runs the main thread's run loop (timers, performed blocks), and after each
// event or turn it displays the dirty windows. stop() ends run() after the event (or run-loop
// call-out) being handled. Before an event is dispatched, the enabled event taps whose run-loop
// source is in the main run loop see it (CGEventTapCreate).
class NSApplication : public NSResponder
{
public:
   // The shared application, made as a plain NSApplication on the first call of any of these.
   static NSApplication* sharedApplication();
   // The shared application, made as a T when this is the first call; otherwise the existing
   // object, whatever its class (as on the platform).
   template <class T>
   static NSApplication* sharedApplicationOfClass()
   {
      return sharedApplicationWithFactory([]() -> NSApplication* { return new T; });
   }
   static NSApplication* sharedApplicationWithFactory(NSApplication* (*make)());
   // The shared application when it exists; null before (the platform's NSApp).
   static NSApplication* existingApplication();

   void setPresentationOptions(NSApplicationPresentationOptions options) { presentationOptions_ = options; }
   NSApplicationPresentationOptions presentationOptions() const { return presentationOptions_; }

   bool setActivationPolicy(NSApplicationActivationPolicy policy);
   NSApplicationActivationPolicy activationPolicy() const { return activationPolicy_; }

   NSApplicationDelegate* delegate() const { return delegate_; }
   void setDelegate(NSApplicationDelegate* delegate) { delegate_ = delegate; }

   // Main thread; see the class comment.
   void run();
   // Main thread. Also wakes the loop, so that a stop from a timer takes effect at once.
   void stop(NSObject* sender);
   bool isRunning() const { return running_; }

   // The platform's dispatch:
   // - key-down with Command: the main menu's key equivalents first; when none takes it, on
   //   to the key window;
   // - key-up with Command: not passed on at all;
   // - other key, modifier-change events: the key window;
   // - mouse, wheel, application-defined events: the window of the event's window number.
   // Events for no window are dropped. The window is retained while it handles the event.
   virtual void sendEvent(NSEvent* event);
   // Any thread. Retains the event; queues it at the end (or the front) and wakes the loop.
   void postEvent(NSEvent* event, bool atStart);
   // The event being dispatched (the last one, between events). Main thread.
   NSEvent* currentEvent() const { return currentEvent_; }

   // In creation order.
   const std::vector<NSWindow*>& windows() const { return windows_; }
   NSWindow* windowWithWindowNumber(NSInteger windowNumber) const;
   NSWindow* keyWindow() const { return keyWindow_; }
   NSWindow* mainWindow() const { return mainWindow_; }

   // Asks the delegate (applicationShouldTerminate); on NSTerminateNow runs the termination
   // hook, which by default ends the process with exit status 0 (WindowServer replaces it).
   // NSTerminateLater waits for replyToApplicationShouldTerminate.
   void terminate(NSObject* sender);
   void replyToApplicationShouldTerminate(bool shouldTerminate);

   void hide(NSObject* sender);
   void unhide(NSObject* sender);
   bool isHidden() const { return hidden_; }
   bool isActive() const { return !hidden_; }
   void activateIgnoringOtherApps(bool flag);

   NSMenu* mainMenu() const { return mainMenu_; }
   // Retains the menu.
   void setMainMenu(NSMenu* menu);
   // Always there: made on first use, owned by the application.
   NSDockTile* dockTile();
   NSImage* applicationIconImage() const { return iconImage_; }
   // Retains the image.
   void setApplicationIconImage(NSImage* image);

   // Actions: "terminate:", "stop:", "hide:", "unhide:".
   bool respondsToSelector(SEL selector) const override;
   void performSelector(SEL selector, NSObject* object) override;

protected:
   NSApplication() = default;
   ~NSApplication() override;

private:
   friend class NSView;
   friend class NSWindow;
   friend class WindowServer;

   // Takes the next queued event (null when none); the caller owns the reference.
   NSEvent* nextQueuedEvent();
   // One event: taps, then sendEvent, then display.
   void dispatch(NSEvent* event);
   void displayWindows();
   void addWindow(NSWindow* window);
   void removeWindow(NSWindow* window);
   void windowClosed(NSWindow* window);
   // After a window lost key (main) status: the last visible listed window that can take it.
   void chooseKeyAndMainWindow();
   // Wakes run() once to display what became dirty.
   void requestDisplay();
   static void forgetSharedApplication();

   std::atomic<NSApplicationPresentationOptions> presentationOptions_{NSApplicationPresentationDefault};
   NSApplicationActivationPolicy activationPolicy_ = NSApplicationActivationPolicyProhibited;
   NSApplicationDelegate* delegate_ = nullptr;
   bool running_ = false;
   bool stopRequested_ = false;
   bool terminationPending_ = false;
   bool hidden_ = false;
   bool displayRequested_ = false;

   std::mutex queueLock_;
   std::deque<NSEvent*> queue_; // each retained
   NSEvent* currentEvent_ = nullptr; // retained

   std::vector<NSWindow*> windows_;
   NSWindow* keyWindow_ = nullptr;
   NSWindow* mainWindow_ = nullptr;
   NSMenu* mainMenu_ = nullptr;        // retained
   NSDockTile* dockTile_ = nullptr;    // owned
   NSImage* iconImage_ = nullptr;      // retained
};

// The shared application; null before it is made.
#define NSApp (NSApplication::existingApplication())
