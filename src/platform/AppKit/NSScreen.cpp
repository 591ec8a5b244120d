/*
 * Answers which screens exist and which is the main one, from the list in WindowServerState.
 */
#include "platform/AppKit/NSScreen.h"

#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSColorSpace.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/AppKit/WindowServerState.h"

NSScreen::NSScreen(NSRect frame, CGFloat backingScaleFactor)
   : frame_(frame), visibleFrame_(frame), backingScaleFactor_(backingScaleFactor)
{
   // The origin is at the bottom left, so lowering the height alone takes the strip off the top:
   // 1080 leaves 1055, and 25 or less leaves 0.
   visibleFrame_.size.height = frame.size.height > kMenuBarHeight ? frame.size.height - kMenuBarHeight : 0;
}

std::vector<NSScreen*> NSScreen::screens()
{
   DisplayBackEnd::current(); // a display's screens replace the default
   return WindowServerState::get().screens;
}

NSScreen* NSScreen::mainScreen()
{
   // Each step may give null, and then the first screen serves.
   if (NSApplication* application = NSApp)
      if (NSWindow* key = application->keyWindow())
         if (NSScreen* screen = key->screen())
            return screen;
   const std::vector<NSScreen*> screens = NSScreen::screens();
   return screens.empty() ? nullptr : screens.front();
}

NSColorSpace* NSScreen::colorSpace() const
{
   return NSColorSpace::deviceRGBColorSpace();
}
