#include "panels/BatchImportPanel.h"

#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

BatchImportPanel::BatchImportPanel(const InitArgs& args) : StandardPanel(args)
{
   setIdString("ImportPanel");
}

BatchImportPanel::~BatchImportPanel() = default;

bool BatchImportPanel::registerTypes()
{
   Journal::record("BatchImportPanel::registerTypes");
   GlobManager::registerUiComponentType("ImportPanel", &BatchImportPanel::create, true);
   GlobManager::registerUiComponentType("ImportController", &BatchImportPanel::invokeQuickImport, true);
   return true;
}

Glob* BatchImportPanel::create(GlobCreationInfo* info)
{
   InitArgs args(30 * UifStd::getRowHeight(), 16 * UifStd::getRowHeight());
   if (info)
      args.config = info->config;
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   return GlobManager::create<BatchImportPanel>(args);
}

Glob* BatchImportPanel::invokeQuickImport(GlobCreationInfo*)
{
   Journal::record("BatchImportPanel::invokeQuickImport");
   return nullptr;
}

void BatchImportPanel::setupImportFileListFrom(const Paths& paths)
{
   files_ = paths;
   redraw();
}
