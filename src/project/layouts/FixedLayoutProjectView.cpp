#include "project/layouts/FixedLayoutProjectView.h"

#include "outside/utility/Journal.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/rooms/FloatingLayoutProjectView.h"

FixedLayoutProjectView::InitArgs::InitArgs()
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
   placement = Glob::BottomLeft(0, 0);
}

FixedLayoutProjectView::FixedLayoutProjectView(const InitArgs& args) : ProjectViewBase(args)
{
   setIdString("FixedLayoutProjectView");
   FloatingLayoutProjectView::addProjectWidgets(this);
}

FixedLayoutProjectView::~FixedLayoutProjectView()
{
   handOverThumbnail();
}

void FixedLayoutProjectView::saveState()
{
   Journal::record("FixedLayoutProjectView::saveState");
}

XY<int> FixedLayoutProjectView::calcSize()
{
   return FullscreenProjectBrowser::calcSize();
}

void FixedLayoutProjectView::registerKeybindableCommands()
{
}
