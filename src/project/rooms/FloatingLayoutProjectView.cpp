#include "project/rooms/FloatingLayoutProjectView.h"

#include "outside/editing/EditManager.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"
#include "project/rooms/ProjectLabel.h"

#include <algorithm>

FloatingLayoutProjectView::InitArgs::InitArgs(const Zb::Ptr<ProjectSelection>& s) : selection(s)
{
   placement = Glob::BottomLeft(0, 0);
}

FloatingLayoutProjectView::FloatingLayoutProjectView(const InitArgs& args) : ProjectViewBase(args), selection_(args.selection)
{
   setIdString("FloatingLayoutProjectView");
   // Children of a 0 x 0 view would lie outside it: unseen and out of reach of the pointer.
   const std::array<Glob*, 2> titles = addProjectWidgets(nullptr, getX(), getY());
   label_.set(titles[0], true);
}

FloatingLayoutProjectView::~FloatingLayoutProjectView()
{
   handOverThumbnail();
}

void FloatingLayoutProjectView::saveState()
{
   Journal::record("FloatingLayoutProjectView::saveState");
}

void FloatingLayoutProjectView::registerKeybindableCommands()
{
}

void FloatingLayoutProjectView::registerUITypes()
{
}

std::array<Glob*, 2> FloatingLayoutProjectView::addProjectWidgets(Glob* parent, int x, int y)
{
   // Along the top of the parent (or of the screen); the card drops down under the label.
   const int gap = UifStd::getWidgetGap();
   const int top = y + (parent ? parent->height() : glib_getRootWindowHeight()) - gap;
   const XY<int> size = ProjectLabel::calcSize();
   StandardPanel::InitArgs labelInfo(size.x, size.y);
   labelInfo.placement = Glob::BottomLeft(x + gap, top - size.y);
   auto* label = parent ? parent->createChild<ProjectLabel>(labelInfo) : GlobManager::create<ProjectLabel>(labelInfo);
   return {label, label->getLobbyButton()};
}
