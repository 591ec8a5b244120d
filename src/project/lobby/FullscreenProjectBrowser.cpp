#include "project/lobby/FullscreenProjectBrowser.h"

#include "OS/iRootWindow.h"
#include "outside/toolkit/Glib.h"

FullscreenProjectBrowser::InitArgs::InitArgs()
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
   placement = Glob::BottomLeft(0, 0);
}

FullscreenProjectBrowser::FullscreenProjectBrowser(const InitArgs& args) : StandardPanel(args)
{
   setIdString("Lobby");
   setMovable(false);
   setResizable(false);
}

FullscreenProjectBrowser::~FullscreenProjectBrowser() = default;

XY<int> FullscreenProjectBrowser::calcSize()
{
   const iRootWindow* window = glib_rootcanvas()->getWindow();
   if (!window)
      return XY<int>(0, 0);
   const Zb::Rectangle<int> area = window->getUserArea();
   return XY<int>(area.width(), area.height());
}
