#include "outside/editorpanels/Timeline.h"

#include "outside/utility/Journal.h"

#include <string>

StripView::StripView(const GlobCreationInfo& info) : Glob(info)
{
   Journal::record("StripView::StripView");
}

StripView* StripView::make(const Zb::Ptr<Vob>& view)
{
   Journal::record("StripView::make");
   GlobCreationInfo info(400, 120);
   auto* strip = new StripView(info);
   strip->setIdString("StripView");
   strip->setVob(view);
   return strip;
}

void StripView::minimiseTrack(const IdStamp& track)
{
   Journal::record("StripView::minimiseTrack", {track.asString().c_str()});
}

int StripView::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && (event.message_ == "zoom_in" || event.message_ == "zoom_out")) {
      const std::string call = std::string("StripView::") + event.message_.c_str();
      Journal::record(call.c_str());
      return 1;
   }
   return Glob::handleEvent(event);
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

void StripView::toggleAutoMinimise()
{
   Journal::record("StripView::toggleAutoMinimise");
}
