#pragma once

#include "OS/Mac/NSEventRedirector.h"
#include "OS/Mac/RootWindow.h"
#include "OS/Mac/VideoWindowView.h"
#include "OS/iVideoWindow.h"
#include "platform/AppKit/NSTextInputClient.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The full-screen window's view: takes mouse, wheel, key and input-method input like the root
// window's view (but not the other mouse buttons, and composition only without modifiers),
// and reports the platform's redraw wishes as a PaintEvent without renderer. Main thread only.
class FullscreenVideoWindowView : public VideoWindowView, public NSTextInputClient
{
public:
   // Adds a tracking area over the bounds, owned by the view.
   explicit FullscreenVideoWindowView(NSRect frame);
   ~FullscreenVideoWindowView() override;

   NSEventRedirector& redirector() { return redirector_; }
   void setIMEEnabled(bool enabled) { textInput_.setAllowCharacterComposition(enabled); }
   const TextInputState& textInput() const { return textInput_; }

   // NSView
   void drawRect(NSRect dirty) override;

   // NSResponder
   void mouseDown(NSEvent* event) override;
   void mouseUp(NSEvent* event) override;
   void mouseDragged(NSEvent* event) override;
   void rightMouseDown(NSEvent* event) override;
   void rightMouseUp(NSEvent* event) override;
   void rightMouseDragged(NSEvent* event) override;
   void mouseMoved(NSEvent* event) override;
   void scrollWheel(NSEvent* event) override;
   void mouseEntered(NSEvent* event) override;
   void mouseExited(NSEvent* event) override;
   void flagsChanged(NSEvent* event) override;
   void keyDown(NSEvent* event) override;
   void keyUp(NSEvent* event) override;
   bool acceptsFirstResponder() override { return true; }
   // deleteBackward: and deleteForward:, sent by the input method through doCommandBySelector.
   bool respondsToSelector(SEL selector) const override;
   void performSelector(SEL selector, NSObject* object) override;

   // NSTextInputClient
   void insertText(const NSStringOrAttributed& text, NSRange replacementRange) override;
   void setMarkedText(const NSStringOrAttributed& text, NSRange selectedRange, NSRange replacementRange) override;
   void unmarkText() override;
   bool hasMarkedText() const override;
   NSRange markedRange() const override;
   NSRange selectedRange() const override;
   std::vector<std::string> validAttributesForMarkedText() const override;
   NSUInteger characterIndexForPoint(NSPoint point) const override;
   NSRect firstRectForCharacterRange(NSRange range, NSRange* actualRange) const override;
   std::optional<NSAttributedString> attributedSubstringForProposedRange(NSRange range,
                                                                          NSRange* actualRange) const override;
   void doCommandBySelector(SEL selector) override;

   void deleteBackward(NSObject* sender);
   void deleteForward(NSObject* sender);

private:
   NSEventRedirector redirector_;
   TextInputState textInput_;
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
