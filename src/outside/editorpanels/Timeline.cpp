#include "outside/editorpanels/Timeline.h"

#include "outside/utility/Journal.h"

StripView::StripView(const GlobCreationInfo& info) : Glob(info)
{
   Journal::record("StripView::StripView");
}

void StripView::registerCommmands()
{
   Journal::record("StripView::registerCommmands");
}

void CelStrip::registerTypes()
{
   Journal::record("CelStrip::registerTypes");
}

void AudioCelstrip::registerTypes()
{
   Journal::record("AudioCelstrip::registerTypes");
}

void TrimObj::registerCommands()
{
   Journal::record("TrimObj::registerCommands");
}

void EditCache::registerCommands()
{
   Journal::record("EditCache::registerCommands");
}

void Vob::registerCommands()
{
   Journal::record("Vob::registerCommands");
}

void ChequerPanel::registerCommands()
{
   Journal::record("ChequerPanel::registerCommands");
}

void OverlayPanel::registerTypes()
{
   Journal::record("OverlayPanel::registerTypes");
}

void registerKeybindableTransitionsCommands()
{
   Journal::record("registerKeybindableTransitionsCommands");
}

void registerKeybindableMulticamCommands()
{
   Journal::record("registerKeybindableMulticamCommands");
}
