#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/Cookie.h"

// The editor's panel that recovers a project's earlier edits, stood in for: an empty panel
// for the project; its making is recorded ("EditRecoveryPanel" with the project's cookie).
class EDITORPANELS_API EditRecoveryPanel : public StandardPanel
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      explicit InitArgs(const Cookie& project);
      Cookie project;
   };

   explicit EditRecoveryPanel(const InitArgs& args);
   ~EditRecoveryPanel() override;

   const Cookie& getProject() const { return project_; }

private:
   Cookie project_;
};
