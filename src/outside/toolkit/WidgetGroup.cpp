/*
 * Both classes pass their construction arguments to their base class and add no behaviour of their
 * own.
 */
#include "outside/toolkit/WidgetGroup.h"

WidgetGroup::WidgetGroup(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
}

WidgetGroup::~WidgetGroup() = default;

WidgetHost::WidgetHost(const GlobCreationInfo& info) : Glob(info)
{
}

WidgetHost::~WidgetHost() = default;
