#pragma once

#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/TableWidget.h"
#include "platform/AppKit/WindowServer.h"
#include "support/GlobalSetting.h"
#include "support/RootWindow.h"
#include "support/Text.h"

#include <string>

namespace ZbTest {

// The cursor the simulated window server shows: "arrow", "I-beam", "left-right" or "up-down",
// "stock N" for another of the platform's shapes, or an image cursor's "WxH at X,Y" (its hot
// spot).
inline std::string cursorShown()
{
   const WindowServer::CursorShown c = WindowServer::currentCursor();
   switch (c.stock) {
   case NSCursor::Stock::Arrow: return "arrow";
   case NSCursor::Stock::IBeam: return "I-beam";
   case NSCursor::Stock::ResizeLeftRight: return "left-right";
   case NSCursor::Stock::ResizeUpDown: return "up-down";
   case NSCursor::Stock::None: break;
   default: return "stock " + std::to_string(int(c.stock));
   }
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

// A point of a table's cell in root coordinates (the first found scanning the table); (-1, -1)
// when the table shows no such cell.
inline XY<int> rootPointOfCell(const TableWidget& table, const XY<int>& cell)
{
   for (int y = 0; y < table.height(); ++y)
      for (int x = 0; x < table.width(); ++x)
         if (XY<int> at; table.cellAt(XY<int>(x, y), at) && at.x == cell.x && at.y == cell.y)
            return XY<int>(table.getX() + x, table.getY() + y);
   return XY<int>(-1, -1);
}

// For the life of the object: a root window of 1280 x 800 on the simulated screens and the
// application's icons, so that the cursors a test asks for are shown and can be read back.
class CursorScreen
{
public:
   explicit CursorScreen(const std::string& iconFolder)
      : root_(openRootWindow(1280, 800, false)), icons_("icon_folder", iconFolder)
   {
   }
   ~CursorScreen()
   {
      glib_rootcanvas()->setWindow(nullptr);
      glib_enableMouseContextLogic(true);
   }
   CursorScreen(const CursorScreen&) = delete;
   CursorScreen& operator=(const CursorScreen&) = delete;
   bool open() const { return bool(root_); }

private:
   Zb::Ptr<iRootWindow> root_;
   ScopedGlobalSetting icons_;
};

// The pointing hand and the picker's eyedropper as cursorShown gives them.
constexpr const char* kPointingHandCursor = "20x20 at 5,0";
constexpr const char* kPickerCursor = "20x20 at 1,18";

} // namespace ZbTest
