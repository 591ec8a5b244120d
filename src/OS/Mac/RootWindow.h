#pragma once

#include "OS/Ptr.h"
#include "OS/iRootWindow.h"
#include "OS/iTimer.h"
#include "OS/iVideoWindowBackBuffer.h"
#include "platform/AppKit/NSProgressIndicator.h"
#include "platform/AppKit/NSScreen.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/Foundation/NSNotification.h"
#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSTimer.h"

#include <atomic>

class RootWindowView;

// A window that can take the keyboard even when borderless.
class KeyWindow : public NSWindow
{
public:
   using NSWindow::NSWindow;

   bool canBecomeKeyWindow() override { return true; }
};

// The platform window of the root window. Reports its moves, resizes and key changes to the
// handler, and turns application-defined events (the cross-thread user messages) into
// UserEvents. The window number is cached at creation so that other threads can address
// user messages without touching the window.
class RootWindowImpl : public KeyWindow
{
public:
   RootWindowImpl(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType backing, bool defer,
                  NSScreen* screen);
   ~RootWindowImpl() override;

   void setHandler(const Zb::Ptr<iEventHandler>& handler) { handler_ = handler; }
   NSInteger cachedWindowNumber() const { return cachedWindowNumber_; }

   // NSWindow
   void sendEvent(NSEvent* event) override;
   void becomeKeyWindow() override;
   void resignKeyWindow() override;
   bool canBecomeMainWindow() override { return true; }
   // The window may reach under the menu bar or off screen.
   NSRect constrainFrameRectToScreen(NSRect frame, NSScreen*) override { return frame; }

   // An answer of 1 to a UserEvent stops the application's run loop.
   void checkHandlerResponse(int answer);

private:
   void windowDidMove();
   void windowDidResize();
   void sendWindowEvent(int type);

   Zb::Ptr<iEventHandler> handler_;
   NSInteger cachedWindowNumber_ = 0;
};

// The root window's delegate: a close asked of the window (the close box, or a quit through
// the application delegate) becomes a close request to the handler and is refused.
class RootWindowDelegate : public NSObject, public NSWindowDelegate
{
public:
   explicit RootWindowDelegate(const Zb::Ptr<iEventHandler>& handler) : handler_(handler) {}

   bool windowShouldClose(NSWindow* window) override;

private:
   Zb::Ptr<iEventHandler> handler_;
};

// Sends the TimerEvents of one repeating timer to the handler the root window had when the
// timer was made; each tick first lets the child video windows drop their dead views.
// Invalidating it stops the platform timer for good. Lives on the thread whose run loop ticks
// it (the main thread).
class TimerRedirector : public NSObject
{
public:
   TimerRedirector(const Zb::Ptr<iEventHandler>& handler, double seconds);
   ~TimerRedirector() override;

   void timerFired(NSTimer* timer);
   void invalidate();
   bool isValid() const;

private:
   NSTimer* timer_ = nullptr;
   Zb::Ptr<iEventHandler> handler_;
};

// iTimer over a TimerRedirector. The last reference stops the ticks; let it go on the thread
// that made the timer (a tick may itself let it go).
class Timer : public iTimer
{
public:
   // Takes over the one reference to the redirector.
   explicit Timer(TimerRedirector* redirector);
   ~Timer() override;
   Timer(const Timer&) = delete;
   Timer& operator=(const Timer&) = delete;

   void wait(unsigned ms) override;

   TimerRedirector* getRedirector() const { return redirector_; }

private:
   TimerRedirector* redirector_;
};

// The progress bar on the dock icon: a blue part up to the value, white after it.
class DockIconProgressBar : public NSProgressIndicator
{
public:
   using NSProgressIndicator::NSProgressIndicator;

   void drawRect(NSRect dirty) override;
};

// Posts one user message (an application-defined event, subtype 123) to the window with that
// number, stamped with the host clock; any thread.
void postUserMessageToWindow(NSInteger windowNumber);

// A view's top-down area as the view's own bottom-up rectangle.
NSRect makeViewRectBottomUp(const NSView* view, const Zb::Rectangle<int>& r);
// Marks a top-down region of a view as needing display: its bounds when it is rectangular,
// otherwise each of its rectangles. Nothing for an empty region or no view.
void invalidateViewRegion(NSView* view, const Zb::Ptr<iRegion>& region);

// Where a window goes on the desktop.
class WindowPosition
{
public:
   struct Placement
   {
      NSScreen* screen = nullptr;
      // Global, bottom-up.
      NSRect rect = NSRect();
   };

   // The screen containing the record's top-left point (top-down from the main screen's top)
   // and the window's rectangle there; a size with x = 0 takes that screen's visible frame.
   // On no screen: the first screen's frame (fullScreen) or visible frame.
   static Placement getPositionForWindow(const XY<int>& position, const XY<int>& size, bool fullScreen);
};

// The OS layer's root window. Main thread only, except postUserMessage.
class RootWindow : public iRootWindow
{
public:
   RootWindow() = default;
   ~RootWindow() override;
   RootWindow(const RootWindow&) = delete;
   RootWindow& operator=(const RootWindow&) = delete;

   // iImage
   int getLocation() const override { return 0; }
   XY<int> getSize() const override;
   int getBitsPerPixel() const override { return 32; }
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool flag) override;
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>& size) override;

   // iRootWindow
   bool realize(const InitArgs& args) override;
   XY<int> getPosition() const override;
   Zb::Rectangle<int> getUserArea() const override;
   bool isTitleBarEnabled() const override;
   bool isMinimised() const override;
   bool isMaximised() const override;
   bool isEnabled() const override { return true; }
   bool hasFocus() const override;
   void* getID() const override { return nullptr; }
   bool containsMouse() const override;
   uint8_t getScale() const override;
   // Gives the window the desktop's title bar or takes it away; the frame stays, the content
   // loses or gains the bar's height, and the event handler hears the new size.
   void enableTitleBar(bool enable) override;
   void setEnabled(bool) override {}
   void postUserMessage() override;
   void setTitle(const LightweightString<wchar_t>& title) override;
   void minimise() override;
   void claimFocus() override;
   void dragFiles(const std::vector<Zb::Ptr<iFileHolder>>& files) const override;
   Zb::Ptr<iTimer> createTimer(unsigned ms) override;
   Zb::Ptr<iFont> createFont(const LightweightString<wchar_t>& name, uint16_t size, uint32_t style,
                             uint16_t extra) const override;
   void showProgress(float f) override;
   void requestRepaint(const Zb::Ptr<iRegion>& region) const override;
   void setIMEEnabled(bool enabled) override;
   void reserved() override {}

   // Stores the handler here, in the window and in the view's translator.
   virtual void setEventHandler(Zb::Ptr<iEventHandler> handler);
   // The root window has no back buffer: always empty.
   virtual Zb::Ptr<iVideoWindowBackBuffer> lock();

   RootWindowView* getContentView() const;
   // A top-down rectangle of the content view in the view's bottom-up coordinates.
   NSRect makeBottomUp(const Zb::Rectangle<int>& r) const;
   void initialiseAppMenu();

private:
   // The platform objects live as long as the process: the window stays listed by the
   // application, with its delegate, after this object goes.
   RootWindowImpl* window_ = nullptr;
   RootWindowView* view_ = nullptr;
   RootWindowDelegate* delegate_ = nullptr;
   Zb::Ptr<iEventHandler> handler_;
   // Read by postUserMessage on any thread.
   std::atomic<NSInteger> cachedWindowNumber_{0};
};
