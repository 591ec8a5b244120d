#pragma once

#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glob.h"
#include "platform/AppKit/WindowServer.h"

#include <string>

namespace ZbTest {

// The cursor the simulated window server shows: "arrow", "stock N" for another of the
// platform's shapes, or an image cursor's "WxH at X,Y" (its hot spot).
inline std::string cursorShown()
{
   const WindowServer::CursorShown c = WindowServer::currentCursor();
   if (c.stock == NSCursor::Stock::Arrow)
      return "arrow";
   if (c.stock != NSCursor::Stock::None)
      return "stock " + std::to_string(int(c.stock));
   return std::to_string(int(c.imageSize.width)) + "x" + std::to_string(int(c.imageSize.height)) + " at " +
          std::to_string(int(c.hotSpot.x)) + "," + std::to_string(int(c.hotSpot.y));
}

// The pointer moved to a point of the root canvas (y up), as the toolkit dispatches it; then
// the cursor shown.
inline std::string cursorAfterMoveTo(const XY<int>& rootPoint)
{
   Event move(eMouseMove);
   move.mouse_.root = rootPoint;
   Glob::dispatch(move);
   return cursorShown();
}

// The pointing hand and the picker's eyedropper as cursorShown gives them.
constexpr const char* kPointingHandCursor = "20x20 at 5,0";
constexpr const char* kPickerCursor = "20x20 at 1,18";

} // namespace ZbTest
