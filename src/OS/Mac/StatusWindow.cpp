/*
 * Shows rows of text from an iContents object in a small titled window. Showing builds the window,
 * its view and, the first time, the delegate; hiding or a close by the user forgets the window,
 * and the next show builds a new one. update() marks the band of modified rows for repainting, and
 * drawRect() later paints them and clears their modified marks. Rows count from the top while the
 * view's coordinates start at the bottom, so both conversions must agree.
 */
#include "OS/Mac/StatusWindow.h"

#include "OS/GraphicPrimitives.h"
#include "OS/Mac/Font.h"
#include "OS/Mac/GraphicPrimitivesRenderer.h"
#include "platform/AppKit/NSGraphicsContext.h"

namespace {

const NormalisedRGB kBackground(0.0f, 0.0f, 0.0f, 1.0f);
const NormalisedRGB kText(0.8f, 0.8f, 0.8f, 1.0f);

// True when the two rectangles share some area: a row that only touches the dirty area is not
// drawn by the platform's clip.
bool overlaps(NSRect a, NSRect b)
{
   return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
          a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

} // namespace

// StatusWindowView -------------------------------------------------------------------------------

StatusWindowView::StatusWindowView(NSRect frame, Zb::Ptr<iStatusWindow::iContents> contents, Zb::Ptr<iFont> font)
   : NSView(frame), font_(std::move(font)), contents_(std::move(contents))
{
}

StatusWindowView::~StatusWindowView() = default;

// In a view 45 high, row 0 lies at y 30 and row 2 at y 0.
NSRect StatusWindowView::rowRect(int row) const
{
   const NSRect b = bounds();
   const int h = StatusWindow::kRowHeight;
   return NSMakeRect(0, b.size.height - CGFloat(h) * (row + 1), b.size.width, h);
}

void StatusWindowView::drawRect(NSRect dirty)
{
   NSGraphicsContext* context = NSGraphicsContext::currentContext();
   if (!context || !contents_)
      return;

   // Without a font the descent is 0, which puts the text's anchor on the bottom edge of the row.
   const int descent = font_ ? iFont::Metrics::unpack(font_->getMetrics()).descent : 0;
   const NSRect b = bounds();
   Zb::Ptr<GraphicPrimitivesRenderer> renderer(new GraphicPrimitivesRenderer(
      context->CGContext(), XY<int>(int(b.size.width), int(b.size.height)), 1, nullptr));

   const int h = StatusWindow::kRowHeight;
   // The contents may change while we draw: the row count is asked again for every row.
   for (int i = 0; i < contents_->getDimensions().y; ++i) {
      // A row outside the dirty area is not repainted, so it stays modified.
      if (!overlaps(rowRect(i), dirty))
         continue;
      // The renderer's coordinates run top-down, unlike rowRect(): row 2 spans 30 to 45, and with
      // a descent of 3 its text is anchored at 42.
      RectDescription background;
      background.bounds = Zb::Rectangle<int>(0, h * i, h * contents_->getDimensions().x, h * i + h);
      background.colour = kBackground;
      background.gradientColour = kBackground;
      background.blendMode = 0;
      background.isGradient = false;
      renderer->renderMulti(&background, 1);

      TextAlignment alignment;
      alignment.horizontal = 0;
      alignment.vertical = 1;
      TextDescription text(contents_->getLineText(i), XY<int>(0, h * i + h - descent), kText, alignment, font_);
      renderer->renderMulti(&text, 1);

      // Cleared only after the row is painted; update() would otherwise have no reason to include
      // it again.
      contents_->clearLineModified(i);
   }
}

// StatusWindowDelegate ---------------------------------------------------------------------------

StatusWindowDelegate::~StatusWindowDelegate()
{
   detach();
}

void StatusWindowDelegate::serve(NSWindow* window)
{
   // The extra reference keeps the window alive after its close, so detach() can still reach it;
   // detach() gives the reference back.
   windows_.push_back(NSRetain(window));
   window->setDelegate(this);
}

void StatusWindowDelegate::detach()
{
   // Cut first, so that nothing set off by the releases below can call back into an owner being
   // destroyed. A second call, as from the destructor, finds an empty list and does nothing.
   owner_ = nullptr;
   for (NSWindow* window : windows_) {
      // A window that has been given another delegate since keeps it.
      if (window->delegate() == this)
         window->setDelegate(nullptr);
      window->release();
   }
   windows_.clear();
}

bool StatusWindowDelegate::windowShouldClose(NSWindow* window)
{
   // An older window that is still on screen may ask too; it must not make the owner forget its
   // current one.
   if (owner_ && owner_->getWindow() == window)
      owner_->handleWindowClose();
   return true;
}

// StatusWindow -----------------------------------------------------------------------------------

StatusWindow::StatusWindow(Zb::Ptr<iStatusWindow::iContents> contents, bool flag, bool visible)
   : contents_(std::move(contents)), flag_(flag)
{
   setVisible(visible);
}

StatusWindow::~StatusWindow()
{
   // The window is closed while the delegate still holds its reference; only then is the delegate
   // detached and released.
   setVisible(false);
   if (delegate_) {
      delegate_->detach();
      delegate_->release();
      delegate_ = nullptr;
   }
}

void StatusWindow::setEventHandler(Zb::Ptr<iStatusWindow::iEventHandler> handler)
{
   handler_ = std::move(handler);
}

void StatusWindow::setVisible(bool visible)
{
   if (visible && !window_) {
      Zb::Ptr<iFont> font(new Font(L"Courier", 15, 1, 15));
      // The width comes from the first line alone; longer lines do not widen the window.
      const int width = contents_ ? font->measure(contents_->getLineText(0), -1).x : 0;
      const int rows = contents_ ? contents_->getDimensions().y : 0;
      // At the origin of the global coordinates: the bottom-left corner of the primary screen.
      const NSRect rect = NSMakeRect(0, 0, width, kRowHeight * rows);

      window_ = new NSWindow(rect, NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable,
                             NSBackingStoreBuffered, false);
      view_ = new StatusWindowView(rect, contents_, font);
      // One delegate serves all windows this object makes, so it survives hiding and showing
      // again.
      if (!delegate_)
         delegate_ = new StatusWindowDelegate(this);
      delegate_->serve(window_);
      window_->setTitle("Status Window");
      window_->setContentView(view_);
      view_->release(); // the window keeps it
      window_->makeKeyAndOrderFront(nullptr);
   }
   else if (!visible && window_) {
      // handleWindowClose() nulls window_, so the pointer is kept here for the close. It is called
      // directly because NSWindow's close() does not ask windowShouldClose().
      NSWindow* window = window_;
      handleWindowClose();
      window->close();
   }
}

bool StatusWindow::isVisible() const
{
   return window_ && window_->isVisible();
}

void StatusWindow::update()
{
   if (!view_ || !contents_)
      return;
   // The band from the first to the last modified row, top-down.
   NSRect band = view_->frame();
   // -1 stands for "no modified row yet", since 0 is a real position, that of the first row.
   band.origin.y = -1;
   band.size.height = 0;
   for (int i = 0; i < contents_->getDimensions().y; ++i) {
      if (!contents_->isLineModified(i))
         continue;
      if (band.origin.y < 0)
         band.origin.y = kRowHeight * i;
      // Unmodified rows in between are included. With 5 rows of which 1 and 3 are modified, the
      // band starts at 15 and is 45 high; flipped in a view 75 high, it starts at 75 - 60 = 15.
      band.size.height = kRowHeight * (i + 1) - band.origin.y;
   }
   if (band.origin.y < 0)
      return;
   // The rows are drawn top-down; the view counts bottom-up.
   band.origin.y = view_->bounds().size.height - (band.origin.y + band.size.height);
   view_->setNeedsDisplayInRect(band);
}

void StatusWindow::handleModifications()
{
   if (view_)
      view_->setNeedsDisplayInRect(view_->frame());
}

// Only drops the pointers and releases nothing; isVisible(), update() and handleModifications()
// then treat the window as hidden.
void StatusWindow::handleWindowClose()
{
   view_ = nullptr;
   window_ = nullptr;
}
