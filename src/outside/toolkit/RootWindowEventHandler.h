#pragma once

#include "OS/ZbExport.h"
#include "OS/iEventHandler.h"
#include "misc/IdStamp.h"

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

private:
   IdStamp stamp_;
};
