#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/DropDownButton.h"
#include "outside/toolkit/WidgetCallback.h"
#include "project/card/ProjectUserPanel.h"

#include <vector>

// The users row of the details form: a latching button whose legend says whether the
// project is open to everyone, dropping down a ProjectUserPanel over a value of its own (a
// copy of the form's summary). Each change of the value reaches the owner's callback as a
// new copy of the summary, the button as the sender. With fewer than two known users the
// button is inactive.
class PROJECT_API ProjectUserButton : public DropDownButtonEx<ProjectUserPanel>
{
public:
   class PROJECT_API InitArgs : public DropDownButtonEx<ProjectUserPanel>::InitArgs
   {
   public:
      InitArgs(const Zb::ProjectSummary& summary, unsigned short width, const WidgetCallback& callback);
      WidgetCallback callback;
   };

   explicit ProjectUserButton(const InitArgs& args);
   ~ProjectUserButton() override;

   // The label: 14055 when the project is not public or read-only, else 14054.
   void updateLegend();
   int handleUserChange(const NotifierEvent<Zb::ProjectSummary>& event);

   const Zb::Ptr<ProjectUserPanel::Value>& getValue() const { return getDropDownInitArgs().value; }

private:
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   WidgetCallback callback_;
};
