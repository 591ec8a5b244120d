/*
 * Draws a time ruler over an edit and a strip panel that shows one band per track. The ruler maps
 * times to pixels with f2xi and back with x2f; a press or drag sets the view's current time
 * through moveTo, and edit notifications come in through handleEditAltered, which sorts them into
 * changes of its own edit and of others. The strip draws from its edit and opens one reusable menu
 * on a right click. Many of the remaining functions, among them the command and type
 * registrations, only write their call to the journal.
 */
#include "outside/editorpanels/Timeline.h"

#include "OS/iFont.h"
#include "outside/editing/EditManager.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A timecode of a time in seconds at 25 frames a second: "HH:MM:SS:FF".
LightweightString<wchar_t> timecodeText(double seconds)
{
   // Works in whole frames, with 90000 to the hour and 1500 to the minute. 3661.48 seconds is
   // 91537 frames, which splits into 1, 1, 1 and 12 and reads "01:01:01:12". Negative times read
   // as zero, and the hours start again at 00 after 99.
   const long frames = std::lround(std::max(0.0, seconds) * 25.0);
   char text[32];
   std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%02ld", frames / 90000 % 100, frames / 1500 % 60, frames / 25 % 60,
                 frames % 25);
   return fromUTF8(LightweightString<char>(text));
}

StandardPanel::InitArgs panelArgs(const GlobCreationInfo& info)
{
   StandardPanel::InitArgs args;
   // Only the GlobCreationInfo part is copied; the members that the panel arguments add keep their
   // defaults.
   static_cast<GlobCreationInfo&>(args) = info;
   return args;
}

} // namespace

TimecodeRuler::InitArgs::InitArgs(const Zb::Ptr<Vob>& vob, int option)
   : ViewWidgetArgs(vob, option, 0, TimecodeRuler::calcHeight())
{
}

TimecodeRuler::TimecodeRuler(const InitArgs& args) : Glob(args), option_(args.option)
{
   setIdString("TimecodeRuler");
   setVob(args.vob);
   // The handler redraws the widget, so it is wrapped as a user-interface thread callback; the
   // registration is kept in guards_ with the ruler.
   guards_.push_back(EditManager::registerNotification(makeUIThreadCallback(this, &TimecodeRuler::handleEditAltered, true),
                                                       EditManager::editAlteredMsgType_));
}

TimecodeRuler::~TimecodeRuler() = default;

int TimecodeRuler::calcHeight()
{
   return UifStd::getRowHeight();
}

void TimecodeRuler::setWindowShade(int shade)
{
   windowShade_ = shade;
   redraw();
}

// Time 0 falls on pixel 0 and the edit's end on the last pixel, width() - 1: in a ruler 101 wide
// over 50 seconds, 25 seconds gives 50. Times outside the edit are held at the ends. Without an
// edit, with no length or with a width of 1 or less the result is 0, which also keeps the divisor
// from being zero.
int TimecodeRuler::f2xi(double time) const
{
   const EditPtr edit = getEdit();
   const double length = edit ? edit->getLength() : 0;
   if (length <= 0 || width() <= 1)
      return 0;
   return int(std::lround(std::clamp(time / length, 0.0, 1.0) * (width() - 1)));
}

// The inverse of f2xi, with the same guards: x 50 in a ruler 101 wide over 50 seconds gives 25
// seconds. A drag beyond either end stays within the edit.
double TimecodeRuler::x2f(int x) const
{
   const EditPtr edit = getEdit();
   const double length = edit ? edit->getLength() : 0;
   if (length <= 0 || width() <= 1)
      return 0;
   return std::clamp(double(x) / (width() - 1), 0.0, 1.0) * length;
}

int TimecodeRuler::handleEditAltered(const NotifyMsg& message)
{
   const Zb::Ptr<EditManager::Modification> change = message.getData<EditManager::Modification>();
   // A message without a modification or without an edit is ignored; the cookie is read from that
   // edit just below.
   if (!change || !change->getEdit())
      return 0;
   const Cookie cookie = change->getEdit()->getCookie();
   const EditPtr mine = getEdit();
   // Edits are compared by cookie and not by pointer. A ruler without an edit treats each change
   // as one of another edit.
   if (mine && mine->getCookie() == cookie)
      handleModifications(change->getModifications(), change->getViewChange());
   else
      notifyOtherEditAltered(cookie, change->getModifications());
   return 0;
}

void TimecodeRuler::handleModifications(const EditModifications&, const VobModification& vobMod)
{
   // Each change of the ruler's edit is counted, including those that do not lead to a redraw.
   ++modifications_;
   // The middle timecode and the position line follow the view's current time (a move of
   // it comes as eRedrawNeeded).
   if (vobMod.getFlags() & VobModification::eRedrawNeeded)
      redraw();
}

void TimecodeRuler::notifyOtherEditAltered(const Cookie&, const EditModifications&)
{
}

// Does nothing without a view that has an edit. The ruler redraws itself at once and does not wait
// for a notification of the move.
void TimecodeRuler::moveTo(int x)
{
   if (Vob* view = getVob(); view && view->getEdit()) {
      view->setCurrentTime(x2f(x));
      redraw();
   }
}

int TimecodeRuler::handleEvent(Event& event)
{
   // Bit 1 of the buttons marks a drag, so a plain move over the ruler leaves the current time
   // alone and goes to the base class.
   if (event.type_ == eMouseMove && (event.mouse_.buttons & 1) && getVob()) {
      moveTo(event.mouse_.local.x);
      return 1;
   }
   // Clearing the double-click bit makes the second press of a double click move the position as
   // the first did.
   if ((event.type_ & ~uint32_t(eDoubleClickBit)) == eMouseLeftPress && isActive()) {
      moveTo(event.mouse_.local.x);
      return 1;
   }
   return Glob::handleEvent(event);
}

void TimecodeRuler::draw()
{
   const Palette palette = UifStd::getColourScheme();
   const int w = width();
   const int h = height();
   fillRect(0, 0, w, h, palette.window(windowShade_));
   const EditPtr edit = getEdit();
   const Vob* view = getVob();
   if (edit && view && edit->getLength() > 0) {
      const NumRange marked = view->getEditModule().getMarkedRegion(1);
      // The region is at least one pixel wide, so a very short mark, whose ends fall on the same
      // pixel, still shows.
      if (marked.isSet())
         fillRect(f2xi(marked.start), 0, std::max(f2xi(marked.start) + 1, f2xi(marked.end)), h / 2, palette.selectionColour(0));
      // Ticks: ten spans, with a short one between.
      for (int i = 0; i <= 20; ++i) {
         // Twenty steps give 21 ticks: in a ruler 201 wide they stand 10 pixels apart, the even
         // ones half the ruler's height and the odd ones a quarter.
         const int x = int(std::lround(double(i) * (w - 1) / 20.0));
         drawLine(x, h - 1, x, h - (i % 2 ? h / 4 : h / 2), palette.text(1));
      }
      const EditContent& content = edit->content();
      for (int32_t i = 0; i < content.getNumCuePoints(); ++i) {
         const int x = f2xi(content.getCuePoint(i).time);
         // Each cue mark is five pixels wide, centred on its time, and is drawn after the ticks so
         // that it covers them.
         fillRect(x - 2, h - 6, x + 3, h - 1, palette.warningMark());
      }
      const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
      const int gap = UifStd::getWidgetGap();
      const int top = ControlLook::lineTop(0, h / 2 + gap, font);
      drawText(timecodeText(0), gap, top, font, palette.text(0), 0, 1, 0);
      drawText(timecodeText(edit->getLength()), w - gap, top, font, palette.text(0), 1, 1, 0);
      // Option 1 leaves out the middle timecode; the position line below is drawn all the same.
      if (option_ != 1)
         drawText(timecodeText(view->getCurrentTime(1)), w / 2, top, font, palette.text(0), 2, 1, 0);
      const int now = f2xi(view->getCurrentTime(1));
      // The position line comes after the marks and texts, so it stays visible over them.
      drawLine(now, 0, now, h, palette.caret(), 2);
   }
   drawFrame(0, 0, w, h, palette.controlEdge());
}

void therm::showCuePanel(double time, bool flag)
{
   Journal::record("therm::showCuePanel", {timeText(time), flag ? "true" : "false"});
}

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
   // The first row of the area is kept for the edit's name, and the bands start below it.
   int top = area.y1 - row;
   drawText(edit->getName(), area.x0 + row + UifStd::getWidgetGap(), area.y1, Glib::getDefaultFont(0), palette.text(0), 0, 1, 0);
   const int tracks = edit->getNumVideoTracks() + edit->getNumAudioTracks();
   // Video tracks come first, then audio, each band one row high with one pixel between. In an
   // area from 0 to 100 with a row of 20 the bands are 60 to 80, 39 to 59 and 18 to 38; a fourth
   // would pass the bottom, so the loop stops even if tracks remain.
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

// The menu's review callback, set in openMenu. It passes a null event to reviewMenu, so code put
// there must not count on having one.
int StripView::review(const NotifyMsg&)
{
   reviewMenu(nullptr);
   return 0;
}

MenuGlob* StripView::openMenu()
{
   // While a menu is open it is returned as it is, so repeated right clicks do not stack up menus.
   if (MenuGlob* open = menu_.get())
      return open;
   auto* menu = new MenuGlob(GlobCreationInfo(12 * UifStd::getRowHeight(), Menu::kEntryHeight));
   menu->setIdString("StripViewMenu");
   // The callback has to be set before the review() call below for that first review to reach this
   // strip.
   menu->setReviewCallback(WidgetCallback(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<StripView, NotifyMsg, int>(this, &StripView::review)), {}));
   menu_.set(menu, true);
   menu->review();
   // Placed after the review, using the height the menu has then, so that its top lines up with
   // the strip's: a strip at y 100, 120 high, with a menu 60 high puts the menu at 160. The
   // position is kept from going below 0.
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
   // The panel is returned as a plain pointer and this code keeps no reference to it.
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
      // The message name becomes part of the journal entry, as in "StripView::zoom_in"; the zoom
      // itself changes nothing here, and the event counts as handled.
      const std::string call = std::string("StripView::") + event.message_.c_str();
      Journal::record(call.c_str());
      return 1;
   }
   return Glob::handleEvent(event);
}

// Like the registrations that follow, this adds only a journal entry and can be called again
// without other effect here.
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
