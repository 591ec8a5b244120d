#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/iMouseCursor.h"
#include "OS/iObject.h"
#include "OS/iStatusWindow.h"
#include "Zb/StdAllocator.h"

#include <set>
#include <vector>

class iChildVideoWindow;
class iHostImage;
class iRegion;
class iRootVideoWindow;
class iRootWindow;

// Makes the windows, regions and mouse cursors, answers about fonts, the keyboard and the
// pointer, and runs the platform's event loop. The first window made turns the process into
// a platform application. Main thread only, except isKeyPressed, getDefaultFont,
// getDefaultFixedWidthFont and getCaps.
class iWindowManager : public iObject
{
public:
   using RectVector = std::vector<Zb::Rectangle<int>, StdAllocator<Zb::Rectangle<int>>>;
   using FontNameSet = std::set<LightweightString<wchar_t>, LightweightString<wchar_t>::ICompare>;

   ~iWindowManager() override = default;

   // A new root window, not yet realised; it becomes the parent of later child video windows.
   virtual Zb::Ptr<iRootWindow> createRootWindow() = 0;
   // A new full-screen video window, not yet realised.
   virtual Zb::Ptr<iRootVideoWindow> createVideoWindowFullscreen() = 0;
   // A child video window inside the root window made last.
   virtual Zb::Ptr<iChildVideoWindow> createVideoWindow(const XY<int>& size, const XY<int>& position) = 0;
   virtual Zb::Ptr<iStatusWindow> createStatusWindow(Zb::Ptr<iStatusWindow::iContents> contents, bool flag,
                                                     bool visible) = 0;
   virtual Zb::Ptr<iRegion> createRegion(const RectVector& rects) = 0;
   // Adds every font family the platform lists; the set ignores letter case.
   virtual void getAvailableFonts(FontNameSet& fonts) const = 0;
   virtual LightweightString<wchar_t> getDefaultFont() const = 0;
   virtual LightweightString<wchar_t> getDefaultFixedWidthFont() const = 0;
   virtual Zb::Ptr<iMouseCursor> createMouseCursor(Zb::Ptr<iHostImage> image, const XY<int>& hotSpot) = 0;
   virtual Zb::Ptr<iMouseCursor> createMouseCursor(iMouseCursor::eStockCursor kind) = 0;
   // An empty pointer, or a cursor this window manager did not make, is ignored.
   virtual void setMouseCursor(Zb::Ptr<iMouseCursor> cursor) = 0;
   // Global screen coordinates as the platform gives them: bottom-left origin, y up.
   virtual XY<int> getMousePosition() const = 0;
   // The platform counts these: every hide needs its own show.
   virtual void showMouseCursor(bool show) const = 0;
   virtual void heartbeat() const = 0;
   // One of KeyEvent's modifier bits, alone, or a lower-case letter or digit key's
   // character (a key held with another, such as k held while l is typed); anything else
   // answers false.
   virtual bool isKeyPressed(unsigned modifier) const = 0;
   // Runs the platform event loop on the main thread until a UserEvent answered with 1.
   virtual void startEventLoop() = 0;
   virtual void despatchPendingEvents() = 0;
   // Capability bits of getCaps; the others have no meaning here.
   enum eCaps : unsigned
   {
      eCapsKeepsTitleBar = 2, // the title bar is the window manager's, not the user's to toggle
      eCapsSizeButton = 8     // windows offer a size button
   };
   virtual unsigned getCaps() const = 0;
   virtual void shutdown() = 0;
};
