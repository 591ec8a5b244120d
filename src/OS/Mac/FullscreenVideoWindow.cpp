#include "OS/Mac/FullscreenVideoWindow.h"

#include "OS/Mac/BackBufferGuard.h"
#include "OS/Mac/GLContext.h"
#include "OS/Mac/GPUFont.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iCriticalSection.h"
#include "OS/iRegion.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSTrackingArea.h"

#include <cstdlib>
#include <variant>

namespace {

std::string plainText(const NSStringOrAttributed& text)
{
   if (const auto* attributed = std::get_if<NSAttributedString>(&text))
      return attributed->string();
   return std::get<std::string>(text);
}

} // namespace

// FullscreenVideoWindowView ----------------------------------------------------------------------

FullscreenVideoWindowView::FullscreenVideoWindowView(NSRect frame)
   : VideoWindowView(frame), textInput_(this, redirector_, TextInputState::eFullscreenView)
{
   auto* area = new NSTrackingArea(bounds(),
                                   NSTrackingMouseEnteredAndExited | NSTrackingMouseMoved |
                                      NSTrackingActiveInActiveApp | NSTrackingInVisibleRect,
                                   this, nullptr);
   addTrackingArea(area);
   area->release();
}

FullscreenVideoWindowView::~FullscreenVideoWindowView() = default;

void FullscreenVideoWindowView::drawRect(NSRect)
{
   // The application draws through the window's lock; this only says that a redraw is wanted.
   redirector_.drawRect(Zb::Ptr<iGraphicPrimitivesRenderer>(), Zb::Rectangle<int>(0, 0, 0, 0));
}

void FullscreenVideoWindowView::mouseDown(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void FullscreenVideoWindowView::mouseUp(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void FullscreenVideoWindowView::mouseDragged(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void FullscreenVideoWindowView::rightMouseDown(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void FullscreenVideoWindowView::rightMouseUp(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void FullscreenVideoWindowView::rightMouseDragged(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void FullscreenVideoWindowView::mouseMoved(NSEvent* event)
{
   redirector_.handleMouseButtonEvent(event, this);
}

void FullscreenVideoWindowView::scrollWheel(NSEvent* event)
{
   redirector_.scrollWheel(event, this);
}

void FullscreenVideoWindowView::mouseEntered(NSEvent* event)
{
   redirector_.mouseEntered(event, this);
}

void FullscreenVideoWindowView::mouseExited(NSEvent* event)
{
   redirector_.mouseExited(event, this);
}

void FullscreenVideoWindowView::flagsChanged(NSEvent* event)
{
   redirector_.flagsChanged(event);
}

void FullscreenVideoWindowView::keyDown(NSEvent* event)
{
   textInput_.keyDown(event);
}

void FullscreenVideoWindowView::keyUp(NSEvent* event)
{
   textInput_.keyUp(event);
}

bool FullscreenVideoWindowView::respondsToSelector(SEL selector) const
{
   return sel_isEqual(selector, "deleteBackward:") || sel_isEqual(selector, "deleteForward:") ||
          VideoWindowView::respondsToSelector(selector);
}

void FullscreenVideoWindowView::performSelector(SEL selector, NSObject* object)
{
   if (sel_isEqual(selector, "deleteBackward:"))
      deleteBackward(object);
   else if (sel_isEqual(selector, "deleteForward:"))
      deleteForward(object);
   else
      VideoWindowView::performSelector(selector, object);
}

void FullscreenVideoWindowView::insertText(const NSStringOrAttributed& text, NSRange)
{
   // The shared text-input code invalidates the character coordinates for this kind of view.
   textInput_.insertText(plainText(text));
}

void FullscreenVideoWindowView::setMarkedText(const NSStringOrAttributed& text, NSRange, NSRange)
{
   textInput_.setMarkedText(plainText(text));
}

void FullscreenVideoWindowView::unmarkText()
{
   textInput_.unmarkText();
}

bool FullscreenVideoWindowView::hasMarkedText() const
{
   return textInput_.hasMarkedText();
}

NSRange FullscreenVideoWindowView::markedRange() const
{
   return textInput_.markedRange();
}

NSRange FullscreenVideoWindowView::selectedRange() const
{
   return NSMakeRange(NSNotFound, 0);
}

std::vector<std::string> FullscreenVideoWindowView::validAttributesForMarkedText() const
{
   return {NSMarkedClauseSegmentAttributeName, NSGlyphInfoAttributeName};
}

NSUInteger FullscreenVideoWindowView::characterIndexForPoint(NSPoint) const
{
   return NSNotFound;
}

NSRect FullscreenVideoWindowView::firstRectForCharacterRange(NSRange, NSRange*) const
{
   return NSMakeRect(0, 0, 0, 0);
}

std::optional<NSAttributedString> FullscreenVideoWindowView::attributedSubstringForProposedRange(NSRange,
                                                                                                 NSRange*) const
{
   return std::nullopt;
}

void FullscreenVideoWindowView::doCommandBySelector(SEL selector)
{
   textInput_.doCommandBySelector(selector);
}

void FullscreenVideoWindowView::deleteBackward(NSObject*)
{
   textInput_.deleteBackward();
}

void FullscreenVideoWindowView::deleteForward(NSObject*)
{
   textInput_.deleteForward();
}

// FullscreenVideoWindowImpl ----------------------------------------------------------------------

void FullscreenVideoWindowImpl::sendEvent(NSEvent* event)
{
   // User messages posted to this window reach its handler, as the root window's do.
   auto* view = dynamic_cast<FullscreenVideoWindowView*>(contentView());
   if (view && view->redirector().dispatchUserEvent(event))
      return;
   KeyWindow::sendEvent(event);
}

// FullscreenVideoWindow --------------------------------------------------------------------------

FullscreenVideoWindow::~FullscreenVideoWindow()
{
   if (!window_)
      return;
   NSWindow* window = window_;
   window_ = nullptr;
   view_ = nullptr;
   window->close();
   // Only a realised window saved the options it puts back.
   NSApplication::sharedApplication()->setPresentationOptions(savedPresentationOptions_);
}

Zb::Ptr<iVideoWindowBackBuffer> FullscreenVideoWindow::lock(bool)
{
   if (!view_ || !view_->openGLContext())
      return {};
   return Zb::Ptr<iVideoWindowBackBuffer>(
      new BackBufferGuard(Zb::Ptr<iOpenGLContext>(new GLContext(view_->openGLContext())), size_));
}

bool FullscreenVideoWindow::realize(const InitArgs& args)
{
   // The view's context is made and prepared here; no other thread's OpenGL work may overlap.
   CriticalSectionLock glLock(OpenGLUtils::instance()->getLock());
   size_ = args.size;
   position_ = args.position;
   NSApplication* app = NSApplication::sharedApplication();
   savedPresentationOptions_ = uint32_t(app->presentationOptions());

   const WindowPosition::Placement placement = WindowPosition::getPositionForWindow(position_, size_, true);
   const NSRect rect = placement.rect;
   window_ = new FullscreenVideoWindowImpl(rect, NSWindowStyleMaskBorderless, NSBackingStoreBuffered, false,
                                           placement.screen);

   view_ = new FullscreenVideoWindowView(NSMakeRect(0, 0, rect.size.width, rect.size.height));
   view_->redirector().setHandler(args.eventHandler);
   window_->setContentView(view_);
   view_->release(); // the window keeps it

   window_->setHasShadow(false);
   window_->setLevel(kWindowLevel);

   NSPoint topLeft{0, 0};
   if (placement.screen) {
      const NSRect screen = placement.screen->frame();
      topLeft = NSPoint{screen.origin.x, screen.origin.y + screen.size.height};
   }
   window_->setFrameTopLeftPoint(topLeft);
   cachedWindowNumber_.store(window_->windowNumber());
   window_->makeKeyAndOrderFront(nullptr);
   return true;
}

bool FullscreenVideoWindow::hasFocus() const
{
   return window_ && window_->isMainWindow();
}

void FullscreenVideoWindow::postUserMessage()
{
   // Stamped with the host clock, as the root window's messages: the application's current
   // event belongs to the main thread and may be gone by the time another thread reads it.
   postUserMessageToWindow(cachedWindowNumber_.load());
}

Zb::Ptr<iFont> FullscreenVideoWindow::createFont(const LightweightString<wchar_t>& name, uint16_t size,
                                                 uint32_t style, uint16_t extra) const
{
   return Zb::Ptr<iFont>(new GPUFont(name, size, style, extra));
}

NSRect FullscreenVideoWindow::makeBottomUp(const Zb::Rectangle<int>& r) const
{
   return makeViewRectBottomUp(view_, r);
}

void FullscreenVideoWindow::requestRepaint(const Zb::Ptr<iRegion>& region) const
{
   invalidateViewRegion(view_, region);
}

void FullscreenVideoWindow::setIMEEnabled(bool enabled)
{
   if (view_)
      view_->setIMEEnabled(enabled);
}
