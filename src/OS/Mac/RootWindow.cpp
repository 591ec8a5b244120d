/*
 * Puts an application window on the screen through AppKit and passes what happens to it on to an
 * iEventHandler. RootWindow::realize() picks the screen, builds the native window with its view
 * and delegate, and sends the first events; methods that need the window or the view test for null
 * and otherwise do nothing or give an empty answer. Messages posted with postUserMessage() travel
 * through the application's event queue and come back in RootWindowImpl::sendEvent(). Callers
 * count y downwards from the top, AppKit upwards from the bottom, so positions and rectangles are
 * flipped on the way in and out.
 */
#include "OS/Mac/RootWindow.h"

#include "OS/Mac/ChildVideoWindow.h"
#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/Font.h"
#include "OS/Mac/GraphicPrimitivesRenderer.h"
#include "OS/Mac/RootWindowView.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRegion.h"
#include "OS/iUtils.h"
#include "OS/iVideoWindowBackBuffer.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSDockTile.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSGraphicsContext.h"
#include "platform/AppKit/NSImage.h"
#include "platform/AppKit/NSMenu.h"

#include <cmath>
#include <string>

namespace {

// Cuts towards zero: 10.9 gives 10 and -0.5 gives 0.
int truncated(double v)
{
   return static_cast<int>(v);
}

std::string utf8(const LightweightString<wchar_t>& text)
{
   const LightweightString<char> converted = OS()->utils()->toUTF8(text);
   return std::string(converted.c_str(), converted.size());
}

} // namespace

// RootWindowImpl --------------------------------------------------------------------------------

RootWindowImpl::RootWindowImpl(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType backing, bool defer,
                               NSScreen* screen)
   : KeyWindow(contentRect, style, backing, defer, screen), cachedWindowNumber_(windowNumber())
{
   // Passing this window as the sender keeps other windows' moves and resizes out. The callbacks
   // hold a bare this, so the destructor has to remove the observer.
   NSNotificationCenter* centre = NSNotificationCenter::defaultCenter();
   centre->addObserver(this, [this](const NSNotification&) { windowDidMove(); }, NSWindowDidMoveNotification, this);
   centre->addObserver(this, [this](const NSNotification&) { windowDidResize(); }, NSWindowDidResizeNotification,
                       this);
}

RootWindowImpl::~RootWindowImpl()
{
   NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// Application-defined events, such as those from postUserMessageToWindow(), go to the handler as a
// UserEvent; the rest take AppKit's normal way. Without a handler the answer counts as 0.
void RootWindowImpl::sendEvent(NSEvent* event)
{
   if (event->type() != NSEventTypeApplicationDefined) {
      KeyWindow::sendEvent(event);
      return;
   }
   // The handler may let the window go while it handles the message.
   const Zb::Ptr<iEventHandler> handler = handler_;
   checkHandlerResponse(handler ? handler->handleEvent(UserEvent()) : 0);
}

// The answer 1 to a user message is the handler's way to end the application's run loop. stop()
// lets the current event finish first.
void RootWindowImpl::checkHandlerResponse(int answer)
{
   if (answer != 1)
      return;
   if (NSApplication* app = NSApp)
      app->stop(nullptr);
}

// AppKit's part runs first here and in resignKeyWindow(), so the change of key window has been
// made by the time the handler hears of it.
void RootWindowImpl::becomeKeyWindow()
{
   KeyWindow::becomeKeyWindow();
   sendWindowEvent(WindowEvent::eActivated);
}

void RootWindowImpl::resignKeyWindow()
{
   KeyWindow::resignKeyWindow();
   sendWindowEvent(WindowEvent::eDeactivated);
}

void RootWindowImpl::windowDidMove()
{
   sendWindowEvent(WindowEvent::eMoved);
}

void RootWindowImpl::windowDidResize()
{
   sendWindowEvent(WindowEvent::eResized);
}

void RootWindowImpl::sendWindowEvent(int type)
{
   if (!handler_)
      return;
   WindowEvent e;
   e.type_ = type;
   handler_->handleEvent(e);
}

// RootWindowDelegate -------------------------------------------------------------------------------

bool RootWindowDelegate::windowShouldClose(NSWindow*)
{
   // The application decides what closing means; the window never closes by itself.
   if (handler_) {
      WindowEvent e;
      e.type_ = WindowEvent::eCloseRequest;
      handler_->handleEvent(e);
   }
   return false;
}

// Timers ------------------------------------------------------------------------------------------

TimerRedirector::TimerRedirector(const Zb::Ptr<iEventHandler>& handler, double seconds)
   : handler_(handler)
{
   // The timer repeats until invalidated, at which point the run loop drops its reference; the one
   // retained here keeps isValid() usable afterwards. The callback holds a bare this, so the
   // destructor invalidates before it releases.
   timer_ = NSRetain(NSTimer::scheduledTimerWithTimeInterval(
      seconds, [this](NSTimer* timer) { timerFired(timer); }, nullptr, true));
}

TimerRedirector::~TimerRedirector()
{
   invalidate();
   NSRelease(timer_);
}

void TimerRedirector::timerFired(NSTimer*)
{
   // The handler may let the last iTimer go from inside its tick.
   retain();
   // Done on every tick, even when there is no handler.
   ChildVideoWindow::removeExtinctViews();
   // A local reference, so that the handler outlives its own call even if handler_ is changed
   // meanwhile.
   const Zb::Ptr<iEventHandler> handler = handler_;
   if (handler)
      handler->handleEvent(TimerEvent());
   // This may be the last reference and destroy the object: touch no member after it.
   release();
}

void TimerRedirector::invalidate()
{
   if (timer_)
      timer_->invalidate();
}

bool TimerRedirector::isValid() const
{
   return timer_ && timer_->isValid();
}

Timer::Timer(TimerRedirector* redirector)
   : redirector_(redirector)
{
}

Timer::~Timer()
{
   // Nobody holds the timer any more: no tick may reach a handler that may be gone.
   redirector_->invalidate();
   // Gives up the reference that came with the redirector's creation. If this happens inside a
   // tick, timerFired() still holds its own and the object lives until the tick ends.
   redirector_->release();
}

void Timer::wait(unsigned)
{
}

// DockIconProgressBar --------------------------------------------------------------------------------

void DockIconProgressBar::drawRect(NSRect)
{
   // Outside a drawing pass there may be no context, and so nothing to draw into.
   NSGraphicsContext* current = NSGraphicsContext::currentContext();
   if (!current)
      return;
   const NSRect f = frame();
   GraphicPrimitivesRenderer renderer(current->CGContext(), XY<int>(truncated(f.size.width), truncated(f.size.height)),
                                      1, nullptr);
   const int x0 = truncated(f.origin.x);
   const int split = truncated(doubleValue() * f.size.width);
   const int x1 = truncated(f.origin.x + f.size.width);
   const int y0 = truncated(f.origin.y);
   const int y1 = truncated(f.origin.y + f.size.height);

   // The done part and the remainder share the edge at split, so there is no gap between them.
   RectDescription parts[2];
   parts[0].bounds = Zb::Rectangle<int>(x0, y0, split, y1);
   parts[0].colour = NormalisedRGB(0, 0.4f, 0.6f, 1);
   parts[1].bounds = Zb::Rectangle<int>(split, y0, x1, y1);
   parts[1].colour = NormalisedRGB(1, 1, 1, 1);
   for (RectDescription& part : parts) {
      part.gradientColour = NormalisedRGB(0, 0, 0, 1);
      part.blendMode = 0;
      part.isGradient = false;
   }
   renderer.renderMulti(parts, 2);
}

// WindowPosition ---------------------------------------------------------------------------------------

WindowPosition::Placement WindowPosition::getPositionForWindow(const XY<int>& position, const XY<int>& size,
                                                               bool fullScreen)
{
   Placement out;
   NSScreen* mainScreen = NSScreen::mainScreen();
   const std::vector<NSScreen*> screens = NSScreen::screens();
   const uint16_t count = uint16_t(screens.size());
   // The placement goes back without a screen, which realize() treats as failure.
   if (count == 0)
      return out;

   // The fallback for a position that lies on none of the screens: the first screen, filled.
   NSScreen* first = screens[0];
   out.screen = first;
   out.rect = fullScreen ? first->frame() : first->visibleFrame();

   // The position is the window's top left corner, measured down from the top of the main screen;
   // AppKit wants the bottom left corner, measured up. With H = 1080, position.y = 100 and a
   // height of 300, y is 1080 - 400 = 680.
   const double H = mainScreen ? mainScreen->frame().size.height : 0;
   const double x = position.x;
   const double y = H - (position.y + size.y);
   for (uint16_t i = 0; i < count; ++i) {
      const NSRect f = screens[i]->frame();
      // The bottom left corner decides which screen is meant. The far edges are excluded, so a
      // point on the border of two adjoining screens belongs to one of them only.
      if (x >= f.origin.x && x < f.origin.x + f.size.width && y >= f.origin.y && y < f.origin.y + f.size.height) {
         out.screen = screens[i];
         // A width of 0 is how realize() asks for a maximised window, which gets the visible area
         // of the screen.
         out.rect = size.x > 0 ? NSMakeRect(x, y, size.x, size.y) : screens[i]->visibleFrame();
         break;
      }
   }
   return out;
}

// RootWindow --------------------------------------------------------------------------------------------

RootWindow::~RootWindow() = default;

// Measures the whole frame, title bar included; getUserArea() gives the size of the view.
XY<int> RootWindow::getSize() const
{
   if (!window_)
      return XY<int>(0, 0);
   const NSRect f = window_->frame();
   return XY<int>(truncated(f.size.width), truncated(f.size.height));
}

Zb::Ptr<iGraphicPrimitivesRenderer> RootWindow::getPrimitivesRenderer(bool)
{
   return view_ ? view_->renderer() : Zb::Ptr<iGraphicPrimitivesRenderer>();
}

Zb::Ptr<iImageBase> RootWindow::createCompatibleImage(const XY<int>& size)
{
   // A window off every screen has no scale; its images still need pixels.
   const uint8_t scale = getScale();
   return Zb::Ptr<iImageBase>(new CocoaImage(size, scale ? scale : 1));
}

bool RootWindow::realize(const InitArgs& args)
{
   const WindowPosition::Placement placement =
      WindowPosition::getPositionForWindow(args.position, args.maximised ? XY<int>(0, 0) : args.size, false);
   if (!placement.screen) {
      // No connection to a display gives no screens.
      OS()->utils()->log("RootWindow::realize() : there is no screen to show the window on\n", nullptr);
      return false;
   }
   const NSRect rect = placement.rect;

   // A maximised window starts out titled even if args.titleBar is off; the last step of this
   // method then takes it to full screen, where isTitleBarEnabled() answers false.
   const NSWindowStyleMask style =
      (args.maximised || args.titleBar)
         ? (NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable |
            NSWindowStyleMaskResizable)
         : NSWindowStyleMaskBorderless;
   // rect is the outer frame, but a window is made from its content area. Passing rect itself
   // would make a titled window too tall by its title bar.
   const NSRect content = NSWindow::contentRectForFrameRect(rect, style);

   window_ = new RootWindowImpl(content, style, NSBackingStoreBuffered, false, placement.screen);
   // The atomic copy lets postUserMessage() read the number without touching the window.
   cachedWindowNumber_.store(window_->cachedWindowNumber());
   window_->setTitle(utf8(args.title));
   window_->setHasShadow(true);
   window_->setCollectionBehavior(NSWindowCollectionBehaviorFullScreenPrimary);

   view_ = new RootWindowView(NSMakeRect(0, 0, rect.size.width, rect.size.height));
   view_->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);

   // Comes after the window and the view are made, because setEventHandler() passes the handler on
   // only to those that exist.
   setEventHandler(args.eventHandler);
   delegate_ = new RootWindowDelegate(args.eventHandler);
   window_->setDelegate(delegate_);
   window_->setContentView(view_);

   // A width of 0 means that the limit is not set; the same goes for the minimum.
   if (args.maxSize.x != 0)
      window_->setMaxSize(NSSize{double(args.maxSize.x), double(args.maxSize.y)});
   if (args.minSize.x != 0)
      window_->setMinSize(NSSize{double(args.minSize.x), double(args.minSize.y)});

   // The size event comes first, so the handler can lay out its area before it is told that the
   // window is realised. Both arrive before the window is shown.
   if (handler_) {
      WindowEvent resized;
      resized.type_ = WindowEvent::eResized;
      handler_->handleEvent(resized);
      WindowEvent realised;
      realised.type_ = WindowEvent::eRealised;
      handler_->handleEvent(realised);
   }

   if (args.icon) {
      // An icon that cannot be converted is skipped, and the window still opens.
      if (CGImageRef cg = CocoaImage::makeCGImage(args.icon, nullptr)) {
         const XY<int> iconSize = args.icon->getSize();
         auto* image = new NSImage(cg, NSSize{double(iconSize.x), double(iconSize.y)});
         NSApplication::sharedApplication()->setApplicationIconImage(image);
         // The application keeps a reference of its own to the icon, so the ones made here are
         // given up.
         image->release();
         CGImageRelease(cg);
      }
   }

   // Keep the top below the top of the visible area (under the menu bar otherwise).
   const NSRect screenFrame = placement.screen ? placement.screen->frame() : NSRect();
   const NSRect visible = placement.screen ? placement.screen->visibleFrame() : NSRect();
   const int x = truncated(rect.origin.x);
   const int top = truncated(rect.origin.y + rect.size.height + screenFrame.origin.y);
   const double v = visible.origin.y + visible.size.height;
   const int y = top <= v ? top : truncated(v);
   window_->setFrameTopLeftPoint(NSPoint{double(x), double(y)});

   // Has to follow setTitle(), as the Quit entry takes its text from the window's title.
   initialiseAppMenu();
   window_->makeKeyAndOrderFront(nullptr);

   // With a title bar, a maximised window just fills the visible area and stays out of full
   // screen.
   if (args.maximised && !args.titleBar)
      window_->toggleFullScreen(nullptr);
   return true;
}

XY<int> RootWindow::getPosition() const
{
   if (!window_)
      return XY<int>(0, 0);
   const NSRect f = window_->frame();
   NSScreen* mainScreen = NSScreen::mainScreen();
   const double H = mainScreen ? mainScreen->frame().size.height : 0;
   // The reverse of the flip in getPositionForWindow(): with H = 1080, a frame at y = 680 and 300
   // high gives 1080 - 980 = 100.
   return XY<int>(truncated(f.origin.x), truncated(H - (f.origin.y + f.size.height)));
}

Zb::Rectangle<int> RootWindow::getUserArea() const
{
   if (!view_)
      return Zb::Rectangle<int>();
   const NSRect f = view_->frame();
   return Zb::Rectangle<int>(0, 0, truncated(f.size.width), truncated(f.size.height));
}

bool RootWindow::isTitleBarEnabled() const
{
   if (!window_)
      return false;
   const NSWindowStyleMask style = window_->styleMask();
   // The titled bit can stay set in full screen, so the full-screen bit has to be tested as well.
   return (style & NSWindowStyleMaskTitled) && !(style & NSWindowStyleMaskFullScreen);
}

void RootWindow::enableTitleBar(bool enable)
{
   // Full screen is left alone: the masks below lack its bit, and AppKit allows that bit to change
   // only during a full-screen transition.
   if (!window_ || isTitleBarEnabled() == enable || (window_->styleMask() & NSWindowStyleMaskFullScreen))
      return;
   window_->setStyleMask(enable ? (NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable |
                                   NSWindowStyleMaskResizable)
                                : NSWindowStyleMaskBorderless);
   // Reported as a resize so that the handler can lay out its area again.
   if (handler_) {
      WindowEvent resized;
      resized.type_ = WindowEvent::eResized;
      handler_->handleEvent(resized);
   }
}

bool RootWindow::isMinimised() const
{
   return window_ && window_->isMiniaturized();
}

bool RootWindow::isMaximised() const
{
   return window_ && window_->isZoomed();
}

bool RootWindow::hasFocus() const
{
   // Asks for the main window, not the key one, so it can stay true while a panel has the
   // keyboard.
   return window_ && window_->isMainWindow();
}

bool RootWindow::containsMouse() const
{
   if (!window_ || !view_)
      return false;
   // The mouse is given in screen coordinates and is taken to the window's, then to the view's; a
   // null source view stands for window coordinates.
   const NSPoint inWindow = window_->convertPointFromScreen(NSEvent::mouseLocation());
   const NSPoint p = view_->convertPoint(inWindow, nullptr);
   const NSRect b = view_->bounds();
   return p.x >= b.origin.x && p.x < b.origin.x + b.size.width && p.y >= b.origin.y &&
          p.y < b.origin.y + b.size.height;
}

uint8_t RootWindow::getScale() const
{
   NSScreen* screen = window_ ? window_->screen() : nullptr;
   // Gives 0 when the window is missing or off every screen, so check before dividing by it or
   // sizing an image with it.
   return screen ? uint8_t(screen->backingScaleFactor()) : 0;
}

// Queues the event behind those already waiting, so the handler is not called from here. The
// window number steers it to the right window, where sendEvent() looks at the event's type alone.
void postUserMessageToWindow(NSInteger windowNumber)
{
   NSApplication* app = NSApp;
   if (!app)
      return;
   NSEvent* event = NSEvent::otherEventWithType(NSEventTypeApplicationDefined, NSEvent::mouseLocation(), 0,
                                                NSEvent::systemUptime(), windowNumber, nullptr, 123, 0, 0);
   app->postEvent(event, false);
   event->release();
}

void RootWindow::postUserMessage()
{
   postUserMessageToWindow(cachedWindowNumber_.load());
}

void RootWindow::setTitle(const LightweightString<wchar_t>& title)
{
   if (window_)
      window_->setTitle(utf8(title));
}

void RootWindow::minimise()
{
   if (window_)
      window_->miniaturize(nullptr);
}

void RootWindow::claimFocus()
{
   if (!window_)
      return;
   window_->makeKeyWindow();
   window_->makeMainWindow();
}

void RootWindow::dragFiles(const std::vector<Zb::Ptr<iFileHolder>>& files) const
{
   if (view_)
      view_->dragFiles(files);
}

Zb::Ptr<iTimer> RootWindow::createTimer(unsigned ms)
{
   // The timer takes the handler set at this moment; a later setEventHandler() does not reach it.
   // Dividing by 1000.0 keeps the fraction: 250 ms gives 0.25 s, where whole numbers would give 0.
   return Zb::Ptr<iTimer>(new Timer(new TimerRedirector(handler_, ms / 1000.0)));
}

Zb::Ptr<iFont> RootWindow::createFont(const LightweightString<wchar_t>& name, uint16_t size, uint32_t style,
                                      uint16_t extra) const
{
   return Zb::Ptr<iFont>(new Font(name, size, style, extra));
}

void RootWindow::showProgress(float f)
{
   // The one bar of the process, made on first use and kept for its life.
   static DockIconProgressBar* indicator = nullptr;

   NSApplication* app = NSApp;
   NSDockTile* tile = app ? app->dockTile() : nullptr;
   if (!tile)
      return;
   if (!indicator) {
      indicator = new DockIconProgressBar(NSMakeRect(0, 0, tile->size().width, 10));
      indicator->setStyle(NSProgressIndicatorStyleBar);
      indicator->setIndeterminate(false);
      indicator->setMinValue(0);
      indicator->setMaxValue(1);
   }
   // Attaches the bar on first use and again if the tile has been given another content view; a
   // tile without one leaves the bar unattached.
   if (tile->contentView() && indicator->superview() != tile->contentView())
      tile->contentView()->addSubview(indicator);

   // The bar shows strictly between 0 and 1, so passing 0 or 1 takes it away.
   if (f > 0 && f < 1) {
      indicator->setDoubleValue(f);
      indicator->setHidden(false);
   }
   else {
      indicator->setHidden(true);
   }
   // The Dock does not redraw the tile by itself; hiding the bar needs this call as much as moving
   // it.
   tile->display();
}

// The lower edge r.y1 becomes the origin: in a view 600 high, y from 50 to 80 gives y = 520 and a
// height of 30.
NSRect makeViewRectBottomUp(const NSView* view, const Zb::Rectangle<int>& r)
{
   const double H = view ? view->frame().size.height : 0;
   return NSMakeRect(r.x0, H - r.y1, std::abs(r.x1 - r.x0), std::abs(r.y1 - r.y0));
}

void invalidateViewRegion(NSView* view, const Zb::Ptr<iRegion>& region)
{
   if (!region || !view)
      return;
   if (region->isRectangular()) {
      view->setNeedsDisplayInRect(makeViewRectBottomUp(view, region->getBounds()));
      return;
   }
   // Marks each rectangle by itself, since the bounds would also redraw the gaps between them.
   iRegion::RectVector rects;
   region->getData(rects);
   for (const Zb::Rectangle<int>& r : rects)
      view->setNeedsDisplayInRect(makeViewRectBottomUp(view, r));
}

void RootWindow::requestRepaint(const Zb::Ptr<iRegion>& region) const
{
   invalidateViewRegion(view_, region);
}

void RootWindow::setIMEEnabled(bool enabled)
{
   if (view_)
      view_->setIMEEnabled(enabled);
}

void RootWindow::setEventHandler(Zb::Ptr<iEventHandler> handler)
{
   handler_ = handler;
   if (window_)
      window_->setHandler(handler);
   if (view_)
      view_->redirector().setHandler(handler);
}

Zb::Ptr<iVideoWindowBackBuffer> RootWindow::lock()
{
   // This window offers no back buffer, so callers must expect null.
   return {};
}

RootWindowView* RootWindow::getContentView() const
{
   return view_;
}

NSRect RootWindow::makeBottomUp(const Zb::Rectangle<int>& r) const
{
   return makeViewRectBottomUp(view_, r);
}

void RootWindow::initialiseAppMenu()
{
   NSApplication* app = NSApplication::sharedApplication();
   auto* mainMenu = new NSMenu();
   auto* appItem = new NSMenuItem(std::string(), nullptr, std::string());
   mainMenu->addItem(appItem);
   app->setMainMenu(mainMenu);

   auto* appMenu = new NSMenu();
   const std::string title = window_ ? window_->title() : std::string();
   // The action names no target, so AppKit looks for one along the responder chain, which ends at
   // the application. The key works together with Command, the default modifier of a menu item.
   appMenu->addItemWithTitle("Quit " + title, "terminate:", "q");
   appItem->setSubmenu(appMenu);

   // The menus and the application hold their own references by now, so the ones from creation are
   // given up.
   appMenu->release();
   appItem->release();
   mainMenu->release();
}
