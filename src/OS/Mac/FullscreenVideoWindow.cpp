#include "OS/Mac/FullscreenVideoWindow.h"

#include "OS/Mac/BackBufferGuard.h"
#include "OS/Mac/GLContext.h"
#include "OS/Mac/GPUFont.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iCriticalSection.h"
#include "OS/iRegion.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSEvent.h"

#include <cstdlib>

// FullscreenVideoWindowView ----------------------------------------------------------------------

FullscreenVideoWindowView::FullscreenVideoWindowView(NSRect frame)
   : InputView(frame, TextInputState::eFullscreenView)
{
   addInputTrackingArea();
}

FullscreenVideoWindowView::~FullscreenVideoWindowView() = default;

void FullscreenVideoWindowView::drawRect(NSRect)
{
   // The application draws through the window's lock; this only says that a redraw is wanted.
   redirector().drawRect(Zb::Ptr<iGraphicPrimitivesRenderer>(), Zb::Rectangle<int>(0, 0, 0, 0));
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
