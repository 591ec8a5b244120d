#include "panels/ImportIcon.h"

#include "outside/toolkit/GlobManager.h"
#include "outside/utility/Journal.h"

ImportIcon::ImportIcon(const GlobCreationInfo& info) : Glob(info)
{
   setIdString("ImportIcon");
}

ImportIcon::~ImportIcon() = default;

bool ImportIcon::registerTypes()
{
   Journal::record("ImportIcon::registerTypes");
   return GlobManager::registerUiComponentType("ImportIcon", &ImportIcon::create, true);
}

Glob* ImportIcon::create(GlobCreationInfo* info)
{
   return info ? GlobManager::create<ImportIcon>(*info) : nullptr;
}
