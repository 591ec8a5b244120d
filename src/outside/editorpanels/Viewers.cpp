#include "outside/editorpanels/Viewers.h"

#include "outside/utility/Journal.h"

Glob* Viewer::create(GlobCreationInfo*)
{
   Journal::record("Viewer::create");
   return nullptr;
}

Glob* PlayoutViewer::create(GlobCreationInfo*)
{
   Journal::record("PlayoutViewer::create");
   return nullptr;
}

Glob* VideoToolsPanel::create(GlobCreationInfo*)
{
   Journal::record("VideoToolsPanel::create");
   return nullptr;
}

Glob* VideoAnalysesPanel::create(GlobCreationInfo*)
{
   Journal::record("VideoAnalysesPanel::create");
   return nullptr;
}

void VtrMonitorUI::registerTypes()
{
   Journal::record("VtrMonitorUI::registerTypes");
}

vtrblock::vtrblock(const GlobCreationInfo& info) : Glob(info)
{
   Journal::record("vtrblock::vtrblock");
}

qcardgen::qcardgen(const GlobCreationInfo& info) : Glob(info)
{
   Journal::record("qcardgen::qcardgen");
}

void vtr_register_commands()
{
   Journal::record("vtr_register_commands");
}

void VideoAnalysesPanel::show()
{
   Journal::record("VideoAnalysesPanel::show");
}

void ScopePanel::show()
{
   Journal::record("ScopePanel::show");
}
