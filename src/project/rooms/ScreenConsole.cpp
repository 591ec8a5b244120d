/*
 * Builds a row of transport, mark and editing buttons from one table and turns their presses into
 * named editor commands. A press sends the row's message to the console, where handleMessageEvent
 * finds the row again and runs its command, or its Shift command. Notices flow the other way: play
 * state changes the play button's face, machine changes decide which buttons are active, and a
 * move of the root window places the console again. The guards in guards_ keep these listeners
 * alive and are dropped first on destruction.
 */
#include "project/rooms/ScreenConsole.h"

#include "OS/iEventHandler.h"
#include "OS/iHostImage.h"
#include "OS/iOperatingSystem.h"
#include "OS/iWindowManager.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/Edit.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/media/PlayStateServer.h"
#include "outside/media/TransitStatus.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "project/texts/CardSettingsTexts.h"
#include "project/texts/TitleWidgetTexts.h"

#include <algorithm>

namespace {

// Serves as the identifier, the search key and the component name, so create and makeVisible find
// the same console.
const char* const kName = "ScreenConsole";
// The colour of the hover highlight.
const NormalisedRGB kHighlight(0.0f, 0.6f, 1.0f, 1.0f);
// Corner masks: the two left corners, the two right ones, all four.
const int kLeftCorners = 5;
const int kRightCorners = 10;

// Transport rows use the icon and glyph, the others the label. The message both identifies the
// button and leads back to its row, so it must be unique in the table.
struct ButtonRow
{
   enum eKind
   {
      eTransport,
      eMark,
      eEditing
   } kind;
   const wchar_t* icon;
   ResId label;
   const char* message;
   const char* command;
   const char* shiftCommand;
   unsigned glyph;
};

// The order matters beyond the layout: setPlaying takes the third transport row as play, and
// updateButtons addresses the editing rows by position. calcWidth also counts on five transport
// rows, seven others and two changes of kind. A row without a separate Shift action repeats its
// command.
const ButtonRow kButtons[] = {
   {ButtonRow::eTransport, L"event-back.png", 0, "prev", "Jump back", "Jump to start", ZbTTF::eRewind},
   {ButtonRow::eTransport, L"nudge-back.png", 0, "backnudge", "Nudge back", "Nudge back", ZbTTF::eArrowLeft},
   {ButtonRow::eTransport, L"play.png", 0, "play", "TogglePlay", "TogglePlayReverse", ZbTTF::ePlay},
   {ButtonRow::eTransport, L"nudge-forward.png", 0, "fwdnudge", "Nudge forward", "Nudge forward", ZbTTF::eArrowRight},
   {ButtonRow::eTransport, L"event-forward.png", 0, "next", "Jump forward", "Jump to end", ZbTTF::eFastForward},
   {ButtonRow::eMark, nullptr, TitleWidgetTexts::kMarkIn, "mark", "Mark", "Mark", 0},
   {ButtonRow::eMark, nullptr, TitleWidgetTexts::kMarkOut, "markOut", "markOutPlayMachine", "markOutPlayMachine", 0},
   {ButtonRow::eMark, nullptr, TitleWidgetTexts::kUnmark, "unmark", "Unmark", "Unmark", 0},
   {ButtonRow::eEditing, nullptr, TitleWidgetTexts::kReplace, "replace", "Replace", "ReplaceAndJump", 0},
   {ButtonRow::eEditing, nullptr, TitleWidgetTexts::kInsert, "insert", "Insert", "InsertAndJump", 0},
   {ButtonRow::eEditing, nullptr, TitleWidgetTexts::kRemove, "move", "Remove", "Remove", 0},
   {ButtonRow::eEditing, nullptr, TitleWidgetTexts::kDelete, "delete", "Delete", "Delete", 0},
};

int consoleHeight()
{
   // Multiplied before halving to keep the half row: a row height of 21 gives 31, not 21.
   return (3 * UifStd::getRowHeight()) / 2;
}

int transportWidth()
{
   return 10 * UifStd::getWidgetGap();
}

// Every console and editing button is as wide as the widest of their texts needs.
int consoleButtonWidth()
{
   return UifStd::calcTextWidth(resourceStrW(TitleWidgetTexts::kReplace)) + 4 * UifStd::getWidgetGap();
}

// A console button: its face lit round its edge while the pointer rests on it.
class ConsoleButton : public Button
{
public:
   ConsoleButton(const UIString& label, const GlobCreationInfo& info) : Button(label, info) {}
   void draw() override
   {
      Button::draw();
      // Comes after the face, which would otherwise paint over the frame.
      highlight();
   }

protected:
   void highlight()
   {
      if (isHovered() && isActive())
         drawFrame(0, 0, width(), height(), kHighlight, 2);
   }
};

// The editing group's buttons, told apart from the mark group's.
class EditingButton : public ConsoleButton
{
public:
   using ConsoleButton::ConsoleButton;
};

// A transport button: an icon (a glyph where the icon file is missing).
class TransportButton : public ConsoleButton
{
public:
   TransportButton(const GlobCreationInfo& info, const wchar_t* icon, unsigned glyph)
      : ConsoleButton(UIString(), info), icon_(icon), glyph_(glyph)
   {
   }
   // Icon and glyph change together, so the fallback shows the same state as the icon.
   void setGlyph(const wchar_t* icon, unsigned glyph)
   {
      icon_ = icon;
      glyph_ = glyph;
      redraw();
   }
   unsigned getGlyph() const { return glyph_; }
   void draw() override
   {
      // Calls Button::draw directly instead of ConsoleButton::draw, so that the highlight is drawn
      // once, on top of the icon.
      Button::draw();
      if (const Zb::Ptr<iHostImage> image = IconCache::instance()->getIcon(getIconPath(icon_), 0)) {
         const XY<int> size = image->getSize();
         // Centres the icon: a 16 pixel icon on a 40 pixel button starts at 12.
         drawImage(image, (width() - size.x) / 2, (height() - size.y) / 2);
      } else {
         ControlLook::drawGlyph(*this, glyph_, width() / 2, height() / 2, std::min(width(), height()) / 2,
                                UifStd::getColourScheme().text(isActive() ? 0 : 1));
      }
      highlight();
   }

private:
   LightweightString<wchar_t> icon_;
   unsigned glyph_;
};

// Null for a message that belongs to no row; otherwise a pointer into the constant table, valid
// for the whole run.
const ButtonRow* rowFor(const LightweightString<char>& message)
{
   for (const ButtonRow& row : kButtons)
      if (message == row.message)
         return &row;
   return nullptr;
}

// Runs a named command as its key binding would; an unknown name does nothing.
void callKeybinding(const char* name)
{
   CommandMapRec command;
   if (CommandMap::instance()->findCommand(name, command))
      CommandMap::instance()->callCommand(name, Cmd::Context());
}

bool shiftHeld()
{
   return OS()->windowMgr()->isKeyPressed(KeyEvent::eShift);
}

} // namespace

namespace ePlaybackControlsTypes {

UIString getDisplayString(int type)
{
   switch (type) {
   case eHardware:
      return UIString(TitleWidgetTexts::kHardwareConsole);
   case eScreenConsole:
      return UIString(TitleWidgetTexts::kOnScreenConsole);
   case eOff:
      return UIString(CardSettingsTexts::kNone);
   // Covers eNone as well, which has no text of its own.
   default:
      return UIString();
   }
}

int fromDisplayString(const LightweightString<wchar_t>& text)
{
   // Compares with the texts getDisplayString makes, so both directions follow the same resources.
   for (int type : {eHardware, eScreenConsole, eOff})
      if (getDisplayString(type).getString() == text)
         return type;
   return eNone;
}

} // namespace ePlaybackControlsTypes

ScreenConsole::ScreenConsole() : RootCanvasGlob(calcWidth(), static_cast<unsigned short>(consoleHeight()))
{
   // Replaces the identifier set by the base class; findGlob(kName) depends on it.
   setIdString(kName);
   // Goes with the room's windows; the next room's standard windows bring it back.
   setIndestructible(false);
   int x = 0;
   ButtonRow::eKind previous = ButtonRow::eTransport;
   for (const ButtonRow& row : kButtons) {
      // A gap goes in wherever the kind changes. With a gap of 4, transport buttons of 40 and
      // others of 60, the marks start at 204, the editing buttons at 388, and the row ends at 628,
      // which is what calcWidth returns.
      if (row.kind != previous)
         x += UifStd::getWidgetGap();
      previous = row.kind;
      Button* button = nullptr;
      if (row.kind == ButtonRow::eTransport) {
         button = createChild<TransportButton>(GlobCreationInfo(transportWidth(), consoleHeight()), Glob::BottomLeft(x, 0),
                                               row.icon, row.glyph);
         transport_.push_back(button);
      } else {
         const GlobCreationInfo info(consoleButtonWidth(), consoleHeight());
         if (row.kind == ButtonRow::eMark)
            button = createChild<ConsoleButton>(info, Glob::BottomLeft(x, 0), UIString(row.label));
         else
            button = createChild<EditingButton>(info, Glob::BottomLeft(x, 0), UIString(row.label));
         (row.kind == ButtonRow::eMark ? marks_ : editing_).push_back(button);
      }
      button->setIdString(row.message);
      button->requestCallback(row.message, this);
      // Starting inactive matters to updateButtons, which takes the first transport button's state
      // as that of the transport and mark groups.
      button->setActive(false);
      x += button->width();
   }

   guards_.push_back(PlayStateServer::thePlayStateServer()->registerNotification(
      makeUIThreadCallback(this, &ScreenConsole::handlePlayModeChange, true), NotifyMsgTypeDictionary::instance().generalType()));
   for (int type : {VobManager::focusChangeMsgType_, VobManager::recordChangeMsgType_, VobManager::sourceChangeMsgType_})
      guards_.push_back(
         VobManager::machineNotifier().addListener(makeUIThreadCallback(this, &ScreenConsole::handleFocusChange, false), type));
   // Runs after the buttons exist and sets their first state without asking for a redraw;
   // glob_tidy redraws at the end.
   updateButtons(0);
   popToTop(false);
   guards_.push_back(Glib::addListener(makeUIThreadCallback(this, &ScreenConsole::handleBaseWindowMove, true),
                                       Glib::kRootWindowMovedNotification));
   glob_tidy();
}

ScreenConsole::~ScreenConsole()
{
   // Ends the notices before the button lists and the base class are torn down.
   guards_.clear();
}

Glob* ScreenConsole::create(GlobCreationInfo*)
{
   if (findGlob(kName))
      return nullptr;
   // Neither fallback is eScreenConsole, so the console appears only when the preference has been
   // set to it.
   const int fallback = console_active() ? ePlaybackControlsTypes::eOff : ePlaybackControlsTypes::eHardware;
   if (prefs().getPreference("Play controls", fallback) != ePlaybackControlsTypes::eScreenConsole)
      return nullptr;
   return new ScreenConsole;
}

void ScreenConsole::makeVisible(bool show)
{
   // Creation goes by name and so through create, whose checks still hold: with another
   // preference, or a console already there, nothing new is made.
   if (show)
      GlobManager::createGlob(kName, 0, 0);
   else if (Glob* console = findGlob(kName))
      delete console;
}

unsigned short ScreenConsole::calcWidth()
{
   return static_cast<unsigned short>(5 * transportWidth() + 2 * UifStd::getWidgetGap() + 7 * consoleButtonWidth());
}

void ScreenConsole::setPlaying(bool playing)
{
   playing_ = playing;
   // Index 2 is the "play" row. The cast holds because the constructor puts only TransportButton
   // objects into transport_.
   static_cast<TransportButton*>(transport_[2])->setGlyph(playing ? L"stop.png" : L"play.png",
                                                          playing ? ZbTTF::eStop : ZbTTF::ePlay);
}

void ScreenConsole::updateButtons(int redrawFlag)
{
   const Glib::UpdateDeferrer defer(nullptr);
   const bool play = bool(Vob::getPlayMachine());
   const bool source = bool(Vob::getSourceMachine());
   const Zb::Ptr<Vob> recordMachine = Vob::getRecordMachine();
   const EditPtr recordEdit = recordMachine ? recordMachine->getEdit() : EditPtr();
   // A record machine without an edit counts as having nothing to remove.
   const bool record = recordEdit && !recordEdit->isEmpty(1);
   // Transport and mark buttons share one condition and are touched only when it changes.
   if (play != transport_.front()->isActive()) {
      for (Button* button : transport_)
         button->setActive(play);
      for (Button* button : marks_)
         button->setActive(play);
   }
   editing_[0]->setActive(source);
   editing_[1]->setActive(source);
   // With no source but a filled record edit, "move" and "delete" are active while "replace" and
   // "insert" are not.
   editing_[2]->setActive(source || record);
   editing_[3]->setActive(source || record);
   if (redrawFlag)
      redraw();
}

int ScreenConsole::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   // Shift is read when the message arrives. A message without a row runs nothing but still
   // returns 1.
   if (const ButtonRow* row = rowFor(message))
      callKeybinding(shiftHeld() ? row->shiftCommand : row->command);
   return 1;
}

int ScreenConsole::handleEvent(Event& event)
{
   // Button messages are taken here; other events go on to the base panel.
   if (event.type_ == eMessageEvent)
      return handleMessageEvent(event.message_, event.sender_);
   return RootCanvasGlob::handleEvent(event);
}

void ScreenConsole::glob_tidy()
{
   // Centred along the bottom of the root window (of the root canvas without one).
   const int rootWidth = glib_getRootWindowWidth();
   // A root 1920 wide and a console of 628 give 646. A root narrower than the console gives 0, so
   // its left end stays in view.
   const int x = rootWidth > 0 ? std::max(0, (rootWidth - width()) / 2) : GlobManager::getPosForGlob(XY<int>(width(), height())).x;
   setPos(x, 10);
   redraw();
}

int ScreenConsole::handlePlayModeChange(const NotifyMsg& message)
{
   const Zb::Ptr<PlayStateServer::Message> state = message.getData<PlayStateServer::Message>();
   if (!state)
      return 0;
   // State 2 shows stop and 1 shows play. State 0 shows stop only while the transit state is 1;
   // otherwise, as for other values, the face stays as it was.
   if (state->state() == 2)
      setPlaying(true);
   else if (state->state() == 1)
      setPlaying(false);
   else if (state->state() == 0 && TransitStatus::manager()->getState() == 1)
      setPlaying(true);
   return 0;
}

int ScreenConsole::handleFocusChange(const NotifyMsg&)
{
   // One handler serves focus, record and source changes, as updateButtons reads the machines
   // afresh.
   updateButtons(1);
   return 0;
}

int ScreenConsole::handleBaseWindowMove(const NotifyMsg&)
{
   glob_tidy();
   return 0;
}
