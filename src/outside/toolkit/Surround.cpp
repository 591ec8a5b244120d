#include "outside/toolkit/Surround.h"

Surround::Surround(const WidgetSurround& surround, const GlobCreationInfo& info) : Glob(info), surround_(surround)
{
}

Surround::~Surround() = default;
