/*
 * Shows a project's access state as a button label and passes on what is picked in the panel it
 * drops down. Both work on one shared value: the panel updates it, the value notifies
 * handleUserChange, and that renews the label before calling the owner.
 */
#include "project/card/ProjectUserButton.h"

#include "outside/editing/iPermissionsManager.h"
#include "outside/toolkit/UifStd.h"
#include "project/texts/ProjectCardTexts.h"

ProjectUserButton::InitArgs::InitArgs(const Zb::ProjectSummary& summary, unsigned short width, const WidgetCallback& c)
   : DropDownButtonEx<ProjectUserPanel>::InitArgs(
        DropDownButtonInitArgs(true, width, UifStd::getRowHeight()),
        ProjectUserPanel::InitArgs(Zb::Ptr<ProjectUserPanel::Value>(new ProjectUserPanel::Value(summary)))),
     callback(c)
{
}

ProjectUserButton::ProjectUserButton(const InitArgs& args) : DropDownButtonEx<ProjectUserPanel>(args), callback_(args.callback)
{
   setIdString("ProjectUserButton");
   updateLegend();
   setDropDownPlacement(3, 4);
   // With fewer than two users the constructor stops before the listener is registered, so guards_
   // stays empty and callback_ is not run.
   if (iPermissionsManager::instance()->getUserList().size() < 2) {
      setActive(false);
      return;
   }
   using Listener = MethodCallback<ProjectUserButton, NotifierEvent<Zb::ProjectSummary>, int>;
   guards_.push_back(getValue()->addListener(
      Zb::Ptr<iCallbackBase<int, NotifierEvent<Zb::ProjectSummary>>>(new Listener(this, &ProjectUserButton::handleUserChange)),
      NotifyMsgTypeDictionary::instance().generalType()));
}

ProjectUserButton::~ProjectUserButton()
{
   // The listener holds a pointer to this button, so listening ends before the button's members
   // are destroyed.
   guards_.clear();
}

void ProjectUserButton::updateLegend()
{
   const Zb::ProjectSummary& summary = getValue()->value();
   setLabel(UIString(!summary.public_ || summary.readOnly_ ? ProjectCardTexts::kRestricted : ProjectCardTexts::kOpenToEveryone));
}

int ProjectUserButton::handleUserChange(const NotifierEvent<Zb::ProjectSummary>& event)
{
   if (event.type_ != ValServerBase::valChangedMsgType_)
      return 0;
   updateLegend();
   redraw();
   callback_.execute(Zb::Ptr<iObject>(new Zb::ProjectSummary(getValue()->value())));
   return 0;
}
