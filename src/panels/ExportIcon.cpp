#include "panels/ExportIcon.h"

#include "outside/toolkit/GlobManager.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"

ExportIcon::ExportIcon(const GlobCreationInfo& info) : Glob(info)
{
   setIdString("ExportIcon");
}

ExportIcon::~ExportIcon() = default;

bool ExportIcon::registerTypes()
{
   Journal::record("ExportIcon::registerTypes");
   CommandMap::instance()->registerCommand(CommandMapRec(
      "Export", Cmd::Function(&ExportIcon::showExportPanel),
      Cmd::Presentation(UIString(11199), UIString(11200), UIString(10097)), eCmdScopeGlobal,
      MapItem(0, 0, 0x0800003C)));
   return GlobManager::registerUiComponentType("ExportIcon", &ExportIcon::create, true);
}

Glob* ExportIcon::create(GlobCreationInfo* info)
{
   return info ? GlobManager::create<ExportIcon>(*info) : nullptr;
}

void ExportIcon::showExportPanel()
{
   GlobCreationInfo info;
   info.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   GlobManager::create("Export", info);
}
