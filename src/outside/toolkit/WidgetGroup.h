#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/StandardPanel.h"

// A framed group of widgets with a panel title.
class TOOLKIT_API WidgetGroup : public StandardPanel
{
public:
   explicit WidgetGroup(const StandardPanel::InitArgs& args);
   ~WidgetGroup() override;
};

// A plain container that holds widgets of another component.
class TOOLKIT_API WidgetHost : public Glob
{
public:
   explicit WidgetHost(const GlobCreationInfo& info);
   ~WidgetHost() override;
};
