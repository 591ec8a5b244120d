#pragma once

#include "OS/ZbExport.h"
#include "OS/XY.h"
#include "OS/iEventHandler.h"

#include <cstdint>
#include "misc/IdStamp.h"

class Canvas;

// The toolkit's receiver of the root window's input: each window record becomes a toolkit
// Event on the queue (mouse, key, window, file drop), the timer becomes the root canvas's
// time tick, paints draw the wallpaper and the widgets, and every record is followed by a
// turn of the loop (see glib_init). The program derives from it for init.
class TOOLKIT_API RootWindowEventHandler : public iEventHandler
{
public:
   RootWindowEventHandler();
   ~RootWindowEventHandler() override;

   int handleEvent(const MouseEvent& event) override;
   int handleEvent(const KeyEvent& event) override;
   int handleEvent(const PaintEvent& event) override;
   int handleEvent(const WindowEvent& event) override;
   int handleEvent(const TimerEvent& event) override;
   int handleEvent(const CursorEvent& event) override;
   int handleEvent(const UnhandledOSEvent& event) override;
   int handleEvent(const FileDragDropEvent& event) override;
   int handleEvent(const InterProcessEvent& event) override;
   // Runs a turn; 1 (stop the loop) once a shut-down was asked for.
   int handleEvent(const UserEvent& event) override;
   // Called by glib_init once the root window exists; nothing here.
   void init() override;

   const IdStamp& idStamp() const { return stamp_; }
   // The root canvas of the window this handler serves when it is not the main one
   // (glib_addRootWindow sets it): its mouse events carry it and are measured by its window.
   void setRootCanvas(Canvas* canvas) { rootCanvas_ = canvas; }
   Canvas* getRootCanvas() const { return rootCanvas_; }

   // A press of the same button this soon (ms, the platform's double-click interval) and
   // this near (pixels either way) after the previous one is the second click of a double
   // click: it and its release carry eDoubleClickBit. A third press starts afresh.
   static constexpr uint32_t kDoubleClickMs = 500;
   static constexpr int kDoubleClickDistance = 4;

private:
   // The press type with the double-click bit when this press completes a double click.
   uint32_t countClick(uint32_t type, const MouseEvent& event);

   IdStamp stamp_;
   // The last single press that may start a double click (type 0: none).
   uint32_t lastPressType_ = 0;
   uint32_t lastPressTime_ = 0;
   XY<int> lastPressPosition_;
   // The button whose press carried the double-click bit, until its release.
   uint32_t doubleReleaseType_ = 0;
   Canvas* rootCanvas_ = nullptr;
};
