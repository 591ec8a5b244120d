#pragma once

#include "OS/Mac/InputView.h"
#include "OS/Mac/RootWindow.h"
#include "OS/Mac/VideoWindowView.h"
#include "OS/iVideoWindow.h"

#include <atomic>
#include <cstdint>

// The full-screen window's view: takes mouse, wheel, key and input-method input like the root
// window's view (but not the other mouse buttons, and composition only without modifiers),
// and reports the platform's redraw wishes as a PaintEvent without renderer. Main thread only.
class FullscreenVideoWindowView : public InputView<VideoWindowView>
{
public:
   // Adds a tracking area over the bounds, owned by the view.
   explicit FullscreenVideoWindowView(NSRect frame);
   ~FullscreenVideoWindowView() override;

   // NSView
   void drawRect(NSRect dirty) override;
};

// The full-screen window's platform window: borderless, can take the keyboard, and turns the
// user messages posted to it (application-defined events) into UserEvents of its view's
// handler, as the root window does.
class FullscreenVideoWindowImpl : public KeyWindow
{
public:
   using KeyWindow::KeyWindow;

   void sendEvent(NSEvent* event) override;
};

// A borderless window above everything else covering a screen, reporting its input through
// its own handler. Drawn through lock. Main thread only, except postUserMessage.
class FullscreenVideoWindow : public iRootVideoWindow
{
public:
   // The platform window level: above normal windows, the dock and the menu bar.
   static constexpr NSInteger kWindowLevel = 101;

   FullscreenVideoWindow() = default;
   // Closes the platform window and puts the saved presentation options back.
   ~FullscreenVideoWindow() override;
   FullscreenVideoWindow(const FullscreenVideoWindow&) = delete;
   FullscreenVideoWindow& operator=(const FullscreenVideoWindow&) = delete;

   // iVideoWindow: a back buffer of the window's size, without overlay; none before realize.
   Zb::Ptr<iVideoWindowBackBuffer> lock(bool flag) override;

   // iImage
   XY<int> getSize() const override { return size_; }

   // iRootWindow
   bool realize(const InitArgs& args) override;
   XY<int> getPosition() const override { return position_; }
   bool hasFocus() const override;
   void* getID() const override { return window_; }
   bool containsMouse() const override { return true; }
   // Nothing assigns the scale: 0.
   uint8_t getScale() const override { return scale_; }
   // Any thread.
   void postUserMessage() override;
   Zb::Ptr<iFont> createFont(const LightweightString<wchar_t>& name, uint16_t size, uint32_t style,
                             uint16_t extra) const override;
   void requestRepaint(const Zb::Ptr<iRegion>& region) const override;
   void setIMEEnabled(bool enabled) override;

   FullscreenVideoWindowView* getView() const { return view_; }
   NSWindow* getWindow() const { return window_; }
   // A top-down rectangle of the view in the view's bottom-up coordinates.
   NSRect makeBottomUp(const Zb::Rectangle<int>& r) const;

private:
   FullscreenVideoWindowView* view_ = nullptr;
   FullscreenVideoWindowImpl* window_ = nullptr;
   XY<int> size_;
   XY<int> position_;
   uint32_t savedPresentationOptions_ = 0;
   uint8_t scale_ = 0;
   // Written once by realize; read by postUserMessage on any thread.
   std::atomic<NSInteger> cachedWindowNumber_{0};
};
