#include "outside/toolkit/ZbToolTip.h"

#include "outside/utility/Journal.h"

ZbToolTip::ZbToolTip(const GlobCreationInfo& info) : Glob(info)
{
}

ZbToolTip::~ZbToolTip() = default;

void ZbToolTip::registerUIThemeParams()
{
   Journal::record("ZbToolTip::registerUIThemeParams");
}

void ZbToolTip::registerTypes()
{
   Journal::record("ZbToolTip::registerTypes");
}
