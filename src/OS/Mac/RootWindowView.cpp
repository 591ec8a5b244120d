/*
 * Paints the view and passes its input on to the redirector. Each drawRect wraps the current
 * graphics context in a new renderer, hands it over with the area to paint and lets it go before
 * returning. Mouse tracking and file drops are set up when the view enters a window.
 */
#include "OS/Mac/RootWindowView.h"

#include "OS/Mac/GraphicPrimitivesRenderer.h"
#include "platform/AppKit/NSColorSpace.h"
#include "platform/AppKit/NSGraphicsContext.h"
#include "platform/AppKit/NSScreen.h"
#include "platform/AppKit/NSWindow.h"

namespace {

int truncated(double v)
{
   return static_cast<int>(v);
}

} // namespace

RootWindowView::RootWindowView(NSRect frame) : InputView(frame, TextInputState::eRootView)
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

   // The dirty rectangle is bottom-up and the area top-down, so y is mirrored on the view's
   // height: in a view 600 high, origin y 100 with height 50 gives y1 = 500 and y0 = 450.
   Zb::Rectangle<int> area;
   area.x0 = truncated(d.origin.x);
   area.x1 = truncated(d.origin.x + d.size.width);
   area.y1 = truncated(b.size.height - d.origin.y);
   area.y0 = truncated(area.y1 - d.size.height);
   redirector().drawRect(renderer_, area);

   // Outside a paint the application has nothing to draw with.
   renderer_ = nullptr;
}

void RootWindowView::viewWillMoveToWindow(NSWindow* newWindow)
{
   NSView::viewWillMoveToWindow(newWindow);
   // AppKit also calls this with null when the view leaves its window, and then there is nothing
   // to set up.
   if (!newWindow)
      return;
   addInputTrackingArea();
   registerForDraggedTypes({NSFilenamesPboardType});
}

// Input routing -----------------------------------------------------------------------------------

void RootWindowView::otherMouseDown(NSEvent* event)
{
   redirector().handleMouseButtonEvent(event, this);
}

void RootWindowView::otherMouseUp(NSEvent* event)
{
   redirector().handleMouseButtonEvent(event, this);
}

void RootWindowView::otherMouseDragged(NSEvent* event)
{
   redirector().handleMouseButtonEvent(event, this);
}
