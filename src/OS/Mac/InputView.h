#pragma once

#include "OS/Mac/NSEventRedirector.h"
#include "platform/AppKit/NSTextInputClient.h"
#include "platform/AppKit/NSTrackingArea.h"

#include <optional>
#include <string>
#include <vector>

// The input side that the two views taking the editor's input share (the root window's view
// over NSView, the full-screen window's view over VideoWindowView): the left and right mouse
// buttons, movement, the wheel, entry, exit, modifier changes and keys go to the view's
// translator, and the view is the input method's text-input client through its TextInputState.
// The other mouse buttons are each view's own choice, as is drawing. Main thread only.
template <class Base> class InputView : public Base, public NSTextInputClient
{
public:
   NSEventRedirector& redirector() { return redirector_; }
   void setIMEEnabled(bool enabled) { textInput_.setAllowCharacterComposition(enabled); }
   const TextInputState& textInput() const { return textInput_; }

   // NSResponder
   void mouseDown(NSEvent* event) override { redirector_.handleMouseButtonEvent(event, this); }
   void mouseUp(NSEvent* event) override { redirector_.handleMouseButtonEvent(event, this); }
   void mouseDragged(NSEvent* event) override { redirector_.handleMouseButtonEvent(event, this); }
   void rightMouseDown(NSEvent* event) override { redirector_.handleMouseButtonEvent(event, this); }
   void rightMouseUp(NSEvent* event) override { redirector_.handleMouseButtonEvent(event, this); }
   void rightMouseDragged(NSEvent* event) override { redirector_.handleMouseButtonEvent(event, this); }
   void mouseMoved(NSEvent* event) override { redirector_.handleMouseButtonEvent(event, this); }
   void scrollWheel(NSEvent* event) override { redirector_.scrollWheel(event, this); }
   void mouseEntered(NSEvent* event) override { redirector_.mouseEntered(event, this); }
   void mouseExited(NSEvent* event) override { redirector_.mouseExited(event, this); }
   void flagsChanged(NSEvent* event) override { redirector_.flagsChanged(event); }
   void keyDown(NSEvent* event) override { textInput_.keyDown(event); }
   void keyUp(NSEvent* event) override { textInput_.keyUp(event); }
   bool acceptsFirstResponder() override { return true; }
   // deleteBackward: and deleteForward:, sent by the input method through doCommandBySelector.
   bool respondsToSelector(SEL selector) const override
   {
      return sel_isEqual(selector, "deleteBackward:") || sel_isEqual(selector, "deleteForward:") ||
             Base::respondsToSelector(selector);
   }
   void performSelector(SEL selector, NSObject* object) override
   {
      if (sel_isEqual(selector, "deleteBackward:"))
         deleteBackward(object);
      else if (sel_isEqual(selector, "deleteForward:"))
         deleteForward(object);
      else
         Base::performSelector(selector, object);
   }

   // NSTextInputClient
   void insertText(const NSStringOrAttributed& text, NSRange) override
   {
      textInput_.insertText(TextInputState::plainText(text));
   }
   void setMarkedText(const NSStringOrAttributed& text, NSRange, NSRange) override
   {
      textInput_.setMarkedText(TextInputState::plainText(text));
   }
   void unmarkText() override { textInput_.unmarkText(); }
   bool hasMarkedText() const override { return textInput_.hasMarkedText(); }
   NSRange markedRange() const override { return textInput_.markedRange(); }
   NSRange selectedRange() const override { return NSMakeRange(NSNotFound, 0); }
   std::vector<std::string> validAttributesForMarkedText() const override
   {
      return {NSMarkedClauseSegmentAttributeName, NSGlyphInfoAttributeName};
   }
   NSUInteger characterIndexForPoint(NSPoint) const override { return NSNotFound; }
   NSRect firstRectForCharacterRange(NSRange, NSRange*) const override { return NSRect(); }
   std::optional<NSAttributedString> attributedSubstringForProposedRange(NSRange, NSRange*) const override
   {
      return std::nullopt;
   }
   void doCommandBySelector(SEL selector) override { textInput_.doCommandBySelector(selector); }

   void deleteBackward(NSObject*) { textInput_.deleteBackward(); }
   void deleteForward(NSObject*) { textInput_.deleteForward(); }

protected:
   InputView(NSRect frame, TextInputState::eViewKind kind) : Base(frame), textInput_(this, redirector_, kind) {}

   // Tracks entry, exit and movement over the bounds while the application is active.
   void addInputTrackingArea()
   {
      auto* area = new NSTrackingArea(this->bounds(),
                                      NSTrackingMouseEnteredAndExited | NSTrackingMouseMoved |
                                         NSTrackingActiveInActiveApp | NSTrackingInVisibleRect,
                                      this, nullptr);
      this->addTrackingArea(area);
      area->release();
   }

private:
   NSEventRedirector redirector_;
   TextInputState textInput_;
};
