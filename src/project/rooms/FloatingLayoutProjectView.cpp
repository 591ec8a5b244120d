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

namespace {

class RunCommand : public iCallbackBase<int, NotifyMsg>
{
public:
   explicit RunCommand(const char* name) : name_(name) {}
   int execute(const NotifyMsg&) override
   {
      CommandMap::instance()->callCommand(name_, Cmd::Context());
      return 0;
   }

private:
   LightweightString<char> name_;
};

} // namespace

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
   backButton_.set(titles[1], true);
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
   // Along the top of the parent (or of the screen): the lobby button at the left, the
   // project label right of it; the card drops down under the label, below both.
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const int top = y + (parent ? parent->height() : glib_getRootWindowHeight()) - gap;
   const UIString lobby(12272);
   GlobCreationInfo buttonInfo(UifStd::calcTextWidth(lobby.getString()) + 4 * gap, row + gap);
   buttonInfo.placement = Glob::BottomLeft(x + gap, top - buttonInfo.height);
   // Children of the parent, or top-level widgets without one.
   Button* back = parent ? parent->createChild<Button>(buttonInfo) : GlobManager::create<Button>(buttonInfo);
   back->setLabel(lobby);
   back->setIdString("BackToLobby");
   back->setCallback(WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new RunCommand("BackToLobby")), {}));
   const XY<int> size = ProjectLabel::calcSize();
   GlobCreationInfo labelInfo(size.x, size.y);
   labelInfo.placement = Glob::BottomLeft(back->xpos() + back->width() + gap, back->ypos());
   auto* label = parent ? parent->createChild<ProjectLabel>(labelInfo) : GlobManager::create<ProjectLabel>(labelInfo);
   return {label, back};
}
