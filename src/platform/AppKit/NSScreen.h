#pragma once

#include "platform/Foundation/NSGeometry.h"

#include <vector>

class NSColorSpace;

// A display of the window server. Frames are in points on the global desktop, bottom-left
// origin, the screen holding the menu bar at (0, 0).
//
// The simulated window server has one screen unless a test sets others
// (WindowServer::setScreens): frame (0, 0, 1920, 1080), scale 1, its visible frame without a
// 25-point menu bar at the top.
class NSScreen
{
public:
   // The visible frame is the frame without a 25-point menu bar at the top.
   NSScreen(NSRect frame, CGFloat backingScaleFactor);
   NSScreen(NSRect frame, NSRect visibleFrame, CGFloat backingScaleFactor)
      : frame_(frame), visibleFrame_(visibleFrame), backingScaleFactor_(backingScaleFactor)
   {
   }

   static constexpr CGFloat kMenuBarHeight = 25;

   // The window server's screens in its order, the primary first. Main thread.
   static std::vector<NSScreen*> screens();
   // The screen of the key window; without one, the first screen; null when there is no screen.
   static NSScreen* mainScreen();

   NSRect frame() const { return frame_; }
   // The frame without the menu bar (and the dock, which takes no room here).
   NSRect visibleFrame() const { return visibleFrame_; }
   // Device pixels per point: 2.0 on high-density screens.
   CGFloat backingScaleFactor() const { return backingScaleFactor_; }
   NSColorSpace* colorSpace() const;

private:
   NSRect frame_;
   NSRect visibleFrame_;
   CGFloat backingScaleFactor_;
};
