#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"

// A panel whose children may be larger than it: they are drawn only inside the panel, so a
// child taller than its pane shows the part the pane leaves room for.
class TOOLKIT_API OccludedChildWidget : public StandardPanel
{
public:
   explicit OccludedChildWidget(const InitArgs& args);
   ~OccludedChildWidget() override;
};
