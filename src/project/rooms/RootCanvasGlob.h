#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/StandardPanel.h"

// The base of the panels that stand directly on the root canvas among a room's windows (the
// screen console, the logo, the window furniture): filled with the part of the root texture
// behind it (else the root window's colour) so that it matches the canvas behind the
// windows; fixed in place, outlives the room's windows, never saved with the room.
class PROJECT_API RootCanvasGlob : public StandardPanel
{
public:
   RootCanvasGlob(unsigned short width, unsigned short height);
   ~RootCanvasGlob() override;

   // The root's background over the whole panel.
   void draw() override;

   // The root texture changed (user-interface thread): redraws.
   int rootTextureChanged(const NotifyMsg& message);

private:
   Zb::Ptr<Zb::Guard> textureGuard_;
};
