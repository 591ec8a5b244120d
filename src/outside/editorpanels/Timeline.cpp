#include "outside/editorpanels/Timeline.h"

#include "OS/iFont.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>

#include <string>

namespace {

StandardPanel::InitArgs panelArgs(const GlobCreationInfo& info)
{
   StandardPanel::InitArgs args;
   static_cast<GlobCreationInfo&>(args) = info;
   return args;
}

} // namespace

StripView::StripView(const GlobCreationInfo& info)
   : StandardPanel(panelArgs(info)),
     stripRowHeight_(uint16_t(UifStd::getRowHeight())),
     displayOptions_(UIntFromString(info.config.read<LightweightString<char>>("DisplayOptions"), 0))
{
   setIdString("StripView");
   Journal::record("StripView::StripView");
}

StripView::StripView(const InitArgs& args)
   : StandardPanel(args), stripRowHeight_(uint16_t(UifStd::getRowHeight())), displayOptions_(args.displayOptions)
{
   setIdString("StripView");
   if (args.vob)
      setVob(args.vob);
   Journal::record("StripView::StripView");
}

StripView::~StripView() = default;

void StripView::draw()
{
   StandardPanel::draw();
   const EditPtr edit = getEdit();
   if (!edit)
      return;
   const Zb::Rectangle<int> area = getUserArea();
   const Palette palette = UifStd::getColourScheme();
   // One band per track under the name, as a timeline shows its tracks.
   const int row = UifStd::getRowHeight();
   int top = area.y1 - row;
   drawText(edit->getName(), area.x0 + row + UifStd::getWidgetGap(), area.y1, Glib::getDefaultFont(0), palette.text(0), 0, 1, 0);
   const int tracks = edit->getNumVideoTracks() + edit->getNumAudioTracks();
   for (int t = 0; t < tracks && top - row >= area.y0; ++t, top -= row + 1)
      fillRect(area.x0, top - row, area.x1, top, t < edit->getNumVideoTracks() ? palette.selectionColour(1) : palette.listHeading());
}

void StripView::setAutoMinimiseState()
{
   autoMinimiseState_ = getAutoMinimiseStateForCurrentEdit();
}

int StripView::getAutoMinimiseStateForCurrentEdit() const
{
   return 0;
}

int StripView::minWidth() const
{
   return 10 * UifStd::getRowHeight();
}

int StripView::minHeight() const
{
   return 3 * UifStd::getRowHeight();
}

void StripView::handleModifications(const EditModifications&, const VobModification& vobModification)
{
   Journal::record("StripView::handleModifications", {std::to_string(vobModification.getFlags())});
   redraw();
}

void StripView::reviewMenu(const Event*)
{
}

int StripView::review(const NotifyMsg&)
{
   reviewMenu(nullptr);
   return 0;
}

MenuGlob* StripView::openMenu()
{
   if (MenuGlob* open = menu_.get())
      return open;
   auto* menu = new MenuGlob(GlobCreationInfo(12 * UifStd::getRowHeight(), Menu::kEntryHeight));
   menu->setIdString("StripViewMenu");
   menu->setReviewCallback(WidgetCallback(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<StripView, NotifyMsg, int>(this, &StripView::review)), {}));
   menu_.set(menu, true);
   menu->review();
   menu->setPos(getX(), std::max(0, getY() + height() - menu->height()));
   menu->popToTop(false);
   return menu;
}

int StripView::showAppearancePanel(const NotifyMsg&)
{
   Journal::record("StripView::showAppearancePanel");
   return 0;
}

StripView* StripView::make(const Zb::Ptr<Vob>& view)
{
   Journal::record("StripView::make");
   InitArgs args;
   args.width = 400;
   args.height = 120;
   args.vob = view;
   return new StripView(args);
}

void StripView::minimiseTrack(const IdStamp& track)
{
   Journal::record("StripView::minimiseTrack", {track.asString().c_str()});
}

int StripView::handleEvent(Event& event)
{
   if (event.type_ == eMouseRightPress) {
      openMenu();
      return 1;
   }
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
