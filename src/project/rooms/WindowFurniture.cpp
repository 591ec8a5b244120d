/*
 * Puts minimise and close buttons in the top right corner of a root window that has no title bar.
 * The constructor makes both buttons and runs the move handler once to set visibility and place;
 * later root-window notices run it again. Events pass through handleEvent(), which offers them to
 * the title button dispatch before the base class.
 */
#include "project/rooms/WindowFurniture.h"

#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"

namespace {

// The spacing under a row of panel buttons.
int spacing()
{
   return UifStd::getWidgetGap();
}

XY<int> furnitureSize()
{
   // Two square buttons side by side with the spacing below: a row of 24 and a gap of 5 give
   // 48x29.
   const int row = UifStd::getRowHeight();
   return XY<int>(2 * row, row + spacing());
}

} // namespace

WindowFurniture* WindowFurniture::theOne_ = nullptr;

WindowFurniture::WindowFurniture()
   : RootCanvasGlob(static_cast<unsigned short>(furnitureSize().x), static_cast<unsigned short>(furnitureSize().y))
{
   setIdString("WindowFurniture");
   theOne_ = this;
   const int row = UifStd::getRowHeight();
   GlobCreationInfo button(row, row + spacing());
   // The size button minimises, then the close button at the corner.
   size_ = createChild<SizeButton>(button, Glob::BottomLeft(0, 0));
   size_->setIdString("Minimise");
   size_->setContextString(L"Minimise");
   size_->setAppearance(3);
   close_ = createChild<PootButton>(button, Glob::BottomLeft(row, 0));
   close_->setIdString("Close");
   close_->setContextString(L"Close");
   // Our toolkit's appearance 1 minimises by itself; the cross asks the panel.
   close_->setAppearance(0);
   // Called by hand to settle the starting state without waiting for a notice. Both buttons must
   // exist by now, as glob_tidy() resizes them.
   handleBaseWindowMove(NotifyMsg());
   guards_.push_back(Glib::addListener(makeUIThreadCallback(this, &WindowFurniture::handleBaseWindowMove, true),
                                       Glib::kRootWindowMovedNotification));
}

WindowFurniture::~WindowFurniture()
{
   // Cleared only if it still points here, so destroying another instance leaves the current one
   // registered.
   if (theOne_ == this)
      theOne_ = nullptr;
   guards_.clear();
}

Glob* WindowFurniture::create(GlobCreationInfo*)
{
   return theOne_ ? nullptr : new WindowFurniture;
}

int WindowFurniture::handleBaseWindowMove(const NotifyMsg&)
{
   if (glib_rootWindowHasTitleBar()) {
      setVisible(false);
      return 0;
   }
   setVisible(true);
   glob_tidy();
   return 0;
}

void WindowFurniture::glob_tidy()
{
   // The arguments are ignored; the call takes up the current row height before width() and
   // height() are used below.
   resize(width(), height());
   // Heights count up from the bottom, so this is the top edge. In a 1920 wide window, a width of
   // 48 and a gap of 5 give x = 1867.
   setPos(glib_getRootWindowWidth() - width() - UifStd::getWidgetGap(), glib_getRootWindowHeight() - height());
   redraw();
}

void WindowFurniture::resize(double, double)
{
   const int row = UifStd::getRowHeight();
   Glob::resize(furnitureSize().x, furnitureSize().y);
   size_->resize(row, row + spacing());
   close_->resize(row, row + spacing());
}

void WindowFurniture::handleUIChange(unsigned)
{
   redraw();
   close_->redraw();
   size_->redraw();
}

int WindowFurniture::handlePoot()
{
   Glib::sendShutdownRequestMessage();
   return 0;
}

void WindowFurniture::handleFlipSize()
{
   // Released before minimising, so the button is not still pressed when the window comes back.
   size_->setState(0);
   size_->redraw();
   glib_setRootWindowMinimised(true);
}

int WindowFurniture::handleEvent(Event& event)
{
   // A non-zero result means a title button message was handled; everything else goes on to the
   // base class.
   if (const int taken = dispatchTitleButtonMessage(event, *this))
      return taken;
   return RootCanvasGlob::handleEvent(event);
}
