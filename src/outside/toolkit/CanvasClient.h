#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/EventHandler.h"

// The owner of a canvas that is not a widget's: an added root canvas's window. It gets the
// events of that root that no widget took (the mouse over the bare window, the wheel) and
// hears the pointer come and go.
class TOOLKIT_API CanvasClient : public EventHandler
{
public:
   ~CanvasClient() override;

   // The pointer came into the canvas's window (true) or left it. Nothing here.
   virtual void handleMouseContainment(bool inside);
};
