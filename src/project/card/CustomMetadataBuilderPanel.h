#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/StandardPanel.h"

// The editor of a project's custom metadata fields (those of assets and of markers). It
// edits a copy of the summary; confirmed, it hands a new copy to the owner's callback and
// goes; cancelled, it goes and calls nothing.
class PROJECT_API CustomMetadataBuilderPanel : public StandardPanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const Zb::ProjectSummary& summary, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback;
      Zb::ProjectSummary summary;
   };

   explicit CustomMetadataBuilderPanel(const InitArgs& args);
   ~CustomMetadataBuilderPanel() override;

   static XY<int> calcSize();
   // The copy being edited.
   Zb::ProjectSummary& getSummary() { return summary_; }

private:
   int handleConfirm(const NotifyMsg& message);
   int handleCancel(const NotifyMsg& message);

   Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback_;
   Zb::ProjectSummary summary_;
   bool confirmed_ = false;
};
