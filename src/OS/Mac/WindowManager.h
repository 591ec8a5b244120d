#pragma once

#include "OS/Ptr.h"
#include "OS/iRootWindow.h"
#include "OS/iWindowManager.h"
#include "platform/AppKit/NSApplication.h"

class AppDelegate;

// The OS layer's window manager. The first root, full-screen or status window makes the
// process a platform application of class CustomApp with an AppDelegate. A member of the OS
// object: its constructor allocates nothing.
class WindowManager : public iWindowManager
{
public:
   WindowManager() = default;
   ~WindowManager() override;
   WindowManager(const WindowManager&) = delete;
   WindowManager& operator=(const WindowManager&) = delete;

   Zb::Ptr<iRootWindow> createRootWindow() override;
   Zb::Ptr<iRootVideoWindow> createVideoWindowFullscreen() override;
   Zb::Ptr<iChildVideoWindow> createVideoWindow(const XY<int>& size, const XY<int>& position) override;
   Zb::Ptr<iStatusWindow> createStatusWindow(Zb::Ptr<iStatusWindow::iContents> contents, bool flag,
                                             bool visible) override;
   Zb::Ptr<iRegion> createRegion(const RectVector& rects) override;
   void getAvailableFonts(FontNameSet& fonts) const override;
   LightweightString<wchar_t> getDefaultFont() const override;
   LightweightString<wchar_t> getDefaultFixedWidthFont() const override;
   Zb::Ptr<iMouseCursor> createMouseCursor(Zb::Ptr<iHostImage> image, const XY<int>& hotSpot) override;
   Zb::Ptr<iMouseCursor> createMouseCursor(iMouseCursor::eStockCursor kind) override;
   void setMouseCursor(Zb::Ptr<iMouseCursor> cursor) override;
   XY<int> getMousePosition() const override;
   void showMouseCursor(bool show) const override;
   void heartbeat() const override;
   bool isKeyPressed(unsigned modifier) const override;
   void startEventLoop() override;
   void despatchPendingEvents() override;
   unsigned getCaps() const override;
   void shutdown() override;

   // Makes the platform application once (main thread).
   void init();
   bool isInitialised() const { return initialised_; }

private:
   Zb::Ptr<iRootWindow> rootWindow_;
   bool initialised_ = false;
   AppDelegate* appDelegate_ = nullptr;
};

// The process's application object. A key release with Command held goes straight to the
// key window, which the platform would not pass on, so that Command+Q and Command+H releases
// reach the views.
class CustomApp : public NSApplication
{
public:
   void sendEvent(NSEvent* event) override;
};

// Answers the application's termination questions: a quit asks every window's delegate, and
// the root window's refuses (it turns the quit into a close request).
class AppDelegate : public NSObject, public NSApplicationDelegate
{
public:
   NSApplicationTerminateReply applicationShouldTerminate(NSApplication* sender) override;
   bool applicationShouldTerminateAfterLastWindowClosed(NSApplication* sender) override;
};
