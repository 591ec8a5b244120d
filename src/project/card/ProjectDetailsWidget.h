#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/WidgetCallback.h"

// Shows and edits a shared project summary in place: its name and description. Typing
// copies both into the summary; Return in the name field runs the owner's callback with the
// summary as payload.
class PROJECT_API ProjectDetailsWidget : public StandardPanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const Zb::Ptr<Zb::ProjectSummary>& summary, const WidgetCallback& callback, int width, int height);
      Zb::Ptr<Zb::ProjectSummary> summary;
      WidgetCallback callback;
   };

   explicit ProjectDetailsWidget(const InitArgs& args);
   ~ProjectDetailsWidget() override;

   TextBox* getNameBox() const { return name_; }
   TextBox* getDescriptionBox() const { return description_; }

private:
   int handleTyped(const NotifyMsg& message);
   int handleEntered(const NotifyMsg& message);

   Zb::Ptr<Zb::ProjectSummary> summary_;
   WidgetCallback callback_;
   TextBox* name_ = nullptr;
   TextBox* description_ = nullptr;
};
