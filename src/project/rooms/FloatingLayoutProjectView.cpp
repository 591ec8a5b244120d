#include "project/rooms/FloatingLayoutProjectView.h"

#include "outside/editing/EditManager.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"
#include "project/rooms/ProjectLabel.h"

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
   addProjectWidgets(this);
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

void FloatingLayoutProjectView::addProjectWidgets(Glob* view)
{
   GlobCreationInfo labelInfo(320, 24);
   labelInfo.parent = view;
   new ProjectLabel(labelInfo);
   GlobCreationInfo buttonInfo(120, 24);
   buttonInfo.parent = view;
   Button* back = new Button(UIString(12272), buttonInfo);
   back->setIdString("BackToLobby");
   back->setPos(0, 30);
   back->setCallback(WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new RunCommand("BackToLobby")), {}));
}
