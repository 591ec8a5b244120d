#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"

// The first-run wizard: a centred panel that leads a new user through the first settings.
class PROJECT_API StartupWizard : public StandardPanel
{
public:
   explicit StartupWizard(const InitArgs& args);
   ~StartupWizard() override;

   // Registers the component type "StartupWizard".
   static void registerUITypes();
   // Creator of the wizard's component types: a centred wizard.
   static Glob* create(GlobCreationInfo* info);
};
