#include "OS/Mac/RootWindowView.h"

#include "OS/Mac/GraphicPrimitivesRenderer.h"
#include "platform/AppKit/NSColorSpace.h"
#include "platform/AppKit/NSGraphicsContext.h"
#include "platform/AppKit/NSScreen.h"
#include "platform/AppKit/NSTrackingArea.h"
#include "platform/AppKit/NSWindow.h"

namespace {

int truncated(double v)
{
   return static_cast<int>(v);
}

} // namespace

RootWindowView::RootWindowView(NSRect frame)
   : NSView(frame), textInput_(this, redirector_, TextInputState::eRootView)
{
}

RootWindowView::~RootWindowView() = default;

// Drawing ---------------------------------------------------------------------------------------

void RootWindowView::drawRect(NSRect d)
{
   NSGraphicsContext* current = NSGraphicsContext::currentContext();
   if (!current)
      return;
   const NSRect b = bounds();
   CGColorSpaceRef space = nullptr;
   if (window() && window()->screen())
      if (NSColorSpace* colourSpace = window()->screen()->colorSpace())
         space = colourSpace->CGColorSpace();
   renderer_ = Zb::Ptr<iGraphicPrimitivesRenderer>(new GraphicPrimitivesRenderer(
      current->CGContext(), XY<int>(truncated(b.size.width), truncated(b.size.height)), 1, space));

   Zb::Rectangle<int> area;
   area.x0 = truncated(d.origin.x);
   area.x1 = truncated(d.origin.x + d.size.width);
   area.y1 = truncated(b.size.height - d.origin.y);
   area.y0 = truncated(area.y1 - d.size.height);
   redirector_.drawRect(renderer_, area);

   // Outside a paint the application has nothing to draw with.
   renderer_ = nullptr;
}

void RootWindowView::viewWillMoveToWindow(NSWindow* newWindow)
{
   NSView::viewWillMoveToWindow(newWindow);
   if (!newWindow)
      return;
   auto* area = new NSTrackingArea(bounds(),
                                   NSTrackingMouseEnteredAndExited | NSTrackingMouseMoved |
                                      NSTrackingActiveInActiveApp | NSTrackingInVisibleRect,
                                   this, nullptr);
   addTrackingArea(area);
   area->release();
   registerForDraggedTypes({NSFilenamesPboardType});
}

// Input routing -----------------------------------------------------------------------------------

void RootWindowView::mouseDown(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void RootWindowView::mouseUp(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void RootWindowView::mouseDragged(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void RootWindowView::rightMouseDown(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void RootWindowView::rightMouseUp(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void RootWindowView::rightMouseDragged(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void RootWindowView::otherMouseDown(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void RootWindowView::otherMouseUp(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void RootWindowView::otherMouseDragged(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void RootWindowView::mouseMoved(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void RootWindowView::scrollWheel(NSEvent* event)
{
   redirector_.scrollWheel(event, this);
}

void RootWindowView::mouseEntered(NSEvent* event)
{
   redirector_.mouseEntered(event, this);
}

void RootWindowView::mouseExited(NSEvent* event)
{
   redirector_.mouseExited(event, this);
}

void RootWindowView::flagsChanged(NSEvent* event)
{
   redirector_.flagsChanged(event);
}

void RootWindowView::keyDown(NSEvent* event)
{
   textInput_.keyDown(event);
}

void RootWindowView::keyUp(NSEvent* event)
{
   textInput_.keyUp(event);
}

bool RootWindowView::respondsToSelector(SEL selector) const
{
   return sel_isEqual(selector, "deleteBackward:") || sel_isEqual(selector, "deleteForward:") ||
          NSView::respondsToSelector(selector);
}

void RootWindowView::performSelector(SEL selector, NSObject* object)
{
   if (sel_isEqual(selector, "deleteBackward:"))
      deleteBackward(object);
   else if (sel_isEqual(selector, "deleteForward:"))
      deleteForward(object);
   else
      NSView::performSelector(selector, object);
}

// Text-input client ---------------------------------------------------------------------------------

void RootWindowView::insertText(const NSStringOrAttributed& text, NSRange)
{
   textInput_.insertText(TextInputState::plainText(text));
}

void RootWindowView::setMarkedText(const NSStringOrAttributed& text, NSRange, NSRange)
{
   textInput_.setMarkedText(TextInputState::plainText(text));
}

void RootWindowView::unmarkText()
{
   textInput_.unmarkText();
}

bool RootWindowView::hasMarkedText() const
{
   return textInput_.hasMarkedText();
}

NSRange RootWindowView::markedRange() const
{
   return textInput_.markedRange();
}

NSRange RootWindowView::selectedRange() const
{
   return NSMakeRange(NSNotFound, 0);
}

std::vector<std::string> RootWindowView::validAttributesForMarkedText() const
{
   return {NSMarkedClauseSegmentAttributeName, NSGlyphInfoAttributeName};
}

NSUInteger RootWindowView::characterIndexForPoint(NSPoint) const
{
   return NSNotFound;
}

NSRect RootWindowView::firstRectForCharacterRange(NSRange, NSRange*) const
{
   return NSRect();
}

std::optional<NSAttributedString> RootWindowView::attributedSubstringForProposedRange(NSRange, NSRange*) const
{
   return std::nullopt;
}

void RootWindowView::doCommandBySelector(SEL selector)
{
   textInput_.doCommandBySelector(selector);
}

void RootWindowView::deleteBackward(NSObject*)
{
   textInput_.deleteBackward();
}

void RootWindowView::deleteForward(NSObject*)
{
   textInput_.deleteForward();
}
