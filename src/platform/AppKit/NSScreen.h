#pragma once

#include "platform/Foundation/NSGeometry.h"

#include <vector>

// A display of the window server. Frames are in points on the global desktop, bottom-left
// origin, the screen holding the menu bar at (0, 0).
class NSScreen
{
public:
   NSScreen(NSRect frame, CGFloat backingScaleFactor) : frame_(frame), backingScaleFactor_(backingScaleFactor) {}

   // The window server's screens in its order. There is no display here: the list is empty.
   static std::vector<NSScreen*> screens();
   // The screen of the key window; null when there is no screen.
   static NSScreen* mainScreen();

   NSRect frame() const { return frame_; }
   // Device pixels per point: 2.0 on high-density screens.
   CGFloat backingScaleFactor() const { return backingScaleFactor_; }

private:
   NSRect frame_;
   CGFloat backingScaleFactor_;
};
