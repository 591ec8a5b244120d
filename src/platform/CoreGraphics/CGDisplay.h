#pragma once

#include "platform/CoreGraphics/CGImage.h"

#include <cstdint>

// Displays of the window server and pictures of them.

using CGDirectDisplayID = uint32_t;

// The display holding the menu bar (the window server's first screen).
CGDirectDisplayID CGMainDisplayID();
// What the display shows now: the visible windows' pictures in their order and places over
// black, premultiplied, in the display's device pixels. A new image the caller releases; null
// for a display that does not exist. Main thread.
CGImageRef CGDisplayCreateImage(CGDirectDisplayID display);
