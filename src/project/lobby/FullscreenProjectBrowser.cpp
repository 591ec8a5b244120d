#include "project/lobby/FullscreenProjectBrowser.h"

#include "OS/iRootWindow.h"
#include "outside/editing/CookieJar.h"
#include "outside/editing/EditManager.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"
#include "project/lobby/ProjectSelection.h"

namespace {

using Handler = MethodCallback<FullscreenProjectBrowser, NotifyMsg, int>;

} // namespace

FullscreenProjectBrowser::InitArgs::InitArgs(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback) : selectionCallback(callback)
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
   placement = Glob::BottomLeft(0, 0);
}

FullscreenProjectBrowser::FullscreenProjectBrowser(const InitArgs& args)
   : ProjectChooserBase(args), selectionCallback_(args.selectionCallback)
{
   setIdString("Lobby");
   setMovable(false);
   setResizable(false);
   chooser_ = new ProjectChooser(
      WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(this, &FullscreenProjectBrowser::handleChosen)), {}), 0,
      this);
   GlobCreationInfo button(120, UifStd::getRowHeight());
   button.parent = this;
   newProject_ = new Button(UIString(13621), button);
   newProject_->setIdString("NewProject");
   newProject_->setCallback(WidgetCallback(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(this, &FullscreenProjectBrowser::showNewProjectForm)), {}));
}

FullscreenProjectBrowser::~FullscreenProjectBrowser()
{
   form_.deleteGlob();
}

XY<int> FullscreenProjectBrowser::calcSize()
{
   const iRootWindow* window = glib_rootcanvas()->getWindow();
   if (!window)
      return XY<int>(0, 0);
   const Zb::Rectangle<int> area = window->getUserArea();
   return XY<int>(area.width(), area.height());
}

void FullscreenProjectBrowser::handleProjectSpaceChange()
{
   getProjectSpaces();
   chooser_->refresh();
}

void FullscreenProjectBrowser::prepareToRestoreProject(const Cookie&)
{
}

void FullscreenProjectBrowser::handleProjectRestoration(const Cookie& project)
{
   getProjectSpaces();
   chooser_->refresh();
   const Zb::ProjectSummary summary = EditManager::getProjectSummary(project, {});
   if (summary.isValid())
      open(summary);
}

int FullscreenProjectBrowser::handleChosen(const NotifyMsg&)
{
   open(chooser_->getSelectedProjectDetails());
   return 0;
}

void FullscreenProjectBrowser::open(const Zb::ProjectSummary& summary)
{
   if (selectionCallback_ && summary.isValid())
      selectionCallback_->execute(NotifyMsg(Zb::Ptr<iObject>(new ProjectSelection(summary, {}))));
}

int FullscreenProjectBrowser::showNewProjectForm(const NotifyMsg&)
{
   if (form_.valid())
      return 0;
   NewProjectDetailsPanel::InitArgs args(
      WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(this, &FullscreenProjectBrowser::handleNewProject)), {}));
   form_.set(new NewProjectDetailsPanel(args));
   return 0;
}

int FullscreenProjectBrowser::handleNewProject(const NotifyMsg& message)
{
   const Zb::Ptr<Zb::ProjectSummary> described = message.getData<Zb::ProjectSummary>();
   if (!described)
      return 0;
   Zb::ProjectSummary summary = *described;
   summary.name_ = makeUniqueName(summary.name_);
   summary.cookie_ = newCookie('U', 0);
   // The form goes on a later turn: its own button is running this.
   class Close : public iExecutableAction
   {
   public:
      explicit Close(const GlobHandle<NewProjectDetailsPanel>& form) : form_(form) {}
      void execute() override { form_.deleteGlob(); }

   private:
      GlobHandle<NewProjectDetailsPanel> form_;
   };
   defer(Zb::Ptr<iExecutableAction>(new Close(form_)));
   if (createNewProject(summary))
      handleProjectRestoration(summary.cookie_);
   return 0;
}
