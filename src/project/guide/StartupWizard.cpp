#include "project/guide/StartupWizard.h"

#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

StartupWizard::StartupWizard(const InitArgs& args) : StandardPanel(args)
{
   setIdString("StartupWizard");
   setResizable(false);
}

StartupWizard::~StartupWizard() = default;

void StartupWizard::registerUITypes()
{
   Journal::record("StartupWizard::registerUITypes");
   GlobManager::registerUiComponentType("StartupWizard", &StartupWizard::create, true);
}

Glob* StartupWizard::create(GlobCreationInfo* info)
{
   InitArgs args(30 * UifStd::getRowHeight(), 20 * UifStd::getRowHeight());
   if (info)
      args.config = info->config;
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   return GlobManager::create<StartupWizard>(args);
}
