// The tour offers of HintManager: a yes/no dialogue when an empty project opens in the
// floating arrangement or a page of the fixed layout is first shown, and the guided tours
// that a Yes starts.
#include "project/guide/HintManager.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/Edit.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/TabOrderManager.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TrackButton.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/WrappedData.h"
#include "project/guide/TourGuide.h"
#include "project/layouts/FixedLayoutProjectView.h"
#include "project/texts/CardPageTexts.h"
#include "project/texts/EditorTexts.h"
#include "project/texts/HintTexts.h"
#include "project/texts/LayoutTexts.h"

#include <algorithm>

namespace {

// A modal tip window with a message and Yes and No buttons; each tells the choice callback
// its value (0 Yes, 1 No). Yes has the keyboard focus, Tab goes between the two, Return
// presses the focused one and Escape answers No. It does not delete itself.
class HelpDialogue : public StatusMessage
{
public:
   // The title is left empty; the message is all the dialogue says.
   class InitArgs : public StatusMessage::InitArgs
   {
   public:
      InitArgs(const UIString& text, int32_t relativity, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
         : StatusMessage::InitArgs(UIString(), text, relativity), callback(callback)
      {
      }
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback;
   };

   // Lays the buttons out from the right edge: No in the corner, Yes to its left.
   explicit HelpDialogue(const InitArgs& args) : StatusMessage(args), callback_(args.callback)
   {
      setIdString("HelpDialogue");
      setPersistable(false);
      const int inset = 12; // the message panel's border
      const int gap = UifStd::getWidgetGap();
      Button* no = button(ToolkitTexts::kCancel, &HelpDialogue::handleNoPressed);
      no->setIdString("No");
      Button* yes = button(ToolkitTexts::kOk, &HelpDialogue::handleYesPressed);
      yes->setIdString("Yes");
      // Both buttons get the widest of the two labels' widths and three rows. With a row height of
      // 20 and short labels that is 60, so in a dialogue 300 wide with a gap of 5, No is at 228
      // and Yes at 163.
      const int both = std::max({no->width(), yes->width(), 3 * UifStd::getRowHeight()});
      no->resize(both, no->height());
      yes->resize(both, yes->height());
      no->setPos(width() - inset - both, inset);
      yes->setPos(no->xpos() - gap - both, inset);
      // Yes is added first, so the tab order starts at the button that has the focus.
      tabOrder_.addTabStopsFrom(yes, TabOrderManager::kAtEnd);
      tabOrder_.addTabStopsFrom(no, TabOrderManager::kAtEnd);
      yes->claimKbdFocus();
   }

   // choose returns 0, so 1 is added to report the Escape message as taken. Other events go to the
   // tab order and, if it doesn't use them, to the message panel.
   int handleEvent(Event& event) override
   {
      // Escape on the modal dialogue sends it "poot": it answers No.
      if (event.type_ == eMessageEvent && event.message_ == "poot")
         return choose(1) + 1;
      if (const int taken = tabOrder_.handleEvent(event))
         return taken;
      return StatusMessage::handleEvent(event);
   }

   int handleYesPressed(const NotifyMsg&) { return choose(0); }
   int handleNoPressed(const NotifyMsg&) { return choose(1); }

private:
   // Makes a button as wide as its label plus four gaps, calling the given member when pressed.
   // The constructor evens out the widths afterwards.
   Button* button(ResId label, int (HelpDialogue::*pressed)(const NotifyMsg&))
   {
      const UIString text(label);
      const int width = UifStd::calcTextWidth(text.getString()) + 4 * UifStd::getWidgetGap();
      Button* made = createChild<PushButton>(GlobCreationInfo(width, PushButton::calcHeight()), nullptr, text);
      // Queued, so that the answer may close the dialogue while none of its buttons is busy.
      made->setCallback(WidgetCallback(makeUIThreadCallback(this, pressed, false), ""));
      return made;
   }

   // The value travels as a WrappedData<int>, the type HintManager::handleTourChoice reads back.
   // The dialogue stays up until that handler asks for its deletion.
   int choose(int value)
   {
      if (callback_)
         callback_->execute(NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(new WrappedData<int>(value))));
      return 0;
   }

   Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback_;
   TabOrderManager tabOrder_;
};

// A locator for a widget known by its own name. Like the two helpers below, it hands over names
// only; the widget itself is asked for through locate when the tour needs it.
Zb::Ptr<iWidgetLocator> named(const char* name)
{
   return Zb::Ptr<iWidgetLocator>(new WidgetLocator(name));
}

// For names that are not unique on their own, such as "TrackButton" or "VariBox": the parent's
// name narrows the search.
Zb::Ptr<iWidgetLocator> child(const char* parent, const char* name)
{
   return Zb::Ptr<iWidgetLocator>(new ChildWidgetLocator(parent, name));
}

// For widgets told apart by what they show: one of type T with this label, under the named parent.
template <class T>
Zb::Ptr<iWidgetLocator> labelled(const char* parent, const UIString& label)
{
   return Zb::Ptr<iWidgetLocator>(new UIStringLocator<T>(parent, label));
}

TourStage stage(const Zb::Ptr<iWidgetLocator>& locator, ResId text, eWidgetRelativity relativity)
{
   return TourStage(locator, UIString(text), relativity);
}

// The tour of the floating arrangement: the toolbox icons first, then the bin and the room
// controls.
std::vector<TourStage> flexibleTour()
{
   std::vector<TourStage> stages;
   const char* const icons[] = {"PinButton", "RecordIcon", "ImportIcon", "viewblok", "gallblok", "qcardgen", "vtrblock", "ExportIcon"};
   // The text ids must be consecutive and in the order of the icons, since the loop only counts
   // up: "PinButton" gets kPinToolbox, "RecordIcon" the id after it and "ExportIcon" kPinToolbox +
   // 7.
   ResId text = HintTexts::kPinToolbox;
   for (const char* icon : icons)
      stages.push_back(stage(child("toolbox", icon), text++, eRightOf));
   stages.push_back(stage(named("trash"), HintTexts::kDragToBinToDelete, eRightOf));
   stages.push_back(stage(child("RoomLabel", "DropDownButton"), HintTexts::kChooseRoomSavedArrangement, eBelow));
   stages.push_back(stage(named("RoomChooserButton"), HintTexts::kMakeRenameDeleteRooms, eBelow));
   return stages;
}

// The first four stages are used by editTour as well, by position, so a change to their number or
// order changes that tour too.
std::vector<TourStage> logTour()
{
   return {stage(named("LibraryNavigatorView"), HintTexts::kLibraryNavigatorLeadsBins, eRightOf),
           stage(named("CloudServicesButton"), HintTexts::kReachMediaCloudServices, eRightOf),
           stage(named("FiltersTreeView"), HintTexts::kFiltersGatherClipsMatch, eRightOf),
           stage(named("BinCreationButton"), HintTexts::kMakeNewBinKeep, eRightOf),
           stage(named("FixedViewer"), HintTexts::kViewerPlaysClipSelect, eLeftOf),
           stage(named("SimpleFileCard"), HintTexts::kFileCardShowsSelected, eLeftOf)};
}

// Built anew at each call from the present view and edit. With a record machine that has an edit
// it comes to six stages, or ten with those borrowed from the log tour; without one, to five or
// nine.
std::vector<TourStage> editTour()
{
   std::vector<TourStage> stages;
   if (FixedLayoutProjectView::getDefaultView() == 1) {
      const std::vector<TourStage> log = logTour();
      // Takes the four stages about the library and its bins and leaves out the last two, on the
      // viewer and the file card.
      stages.assign(log.begin(), log.begin() + 4);
   }
   stages.push_back(stage(named("FixedRecordViewer"), HintTexts::kRecordViewerPlaysYourSequence, eLeftOf));
   // The edit's name as the user accepts; with no record machine by then, no such stage.
   if (const Zb::Ptr<Vob> record = Vob::getRecordMachine(); record && record->getEdit())
      stages.push_back(stage(labelled<TextBox>("FixedRecordViewer", UIString(record->getEdit()->getName())),
                             HintTexts::kNameSequenceEditing, eBelow));
   stages.push_back(stage(child("FixedRecordViewer", "Splitter"), HintTexts::kDragBarGiveViewer, eBelow));
   stages.push_back(stage(named("FixedEditTimeLine"), HintTexts::kTimelineShowsTracks, eAbove));
   // Found by the label "V1", since a timeline may have many track buttons.
   stages.push_back(
      stage(labelled<TrackButton>("FixedEditTimeLine", UIString(L"V1")), HintTexts::kClickTrackButtonToSelect, eRightOf));
   stages.push_back(stage(child("FixedEditTimeLine", "ImageButton"), HintTexts::kChangeHowTimelineLooks, eRightOf));
   return stages;
}

// The last three stages are about tabs of one panel, so they are found by tab label. The labels
// come from the text resources, so the search uses the wording the interface shows.
std::vector<TourStage> vfxTour()
{
   return {
      stage(named("EffectsBrowser"), HintTexts::kEffectsBrowserListsEffects, eRightOf),
      stage(child("EffectsBrowser", "TabbedDialogue"), HintTexts::kTabsSortEffectsKind, eBelow),
      stage(child("EffectsBrowser", "ExtendedDurationPanel"), HintTexts::kSetHowLongEffect, eAbove),
      stage(labelled<Tab>("CompoundEffectPanel", UIString(ResId(CardPageTexts::kLicence))), HintTexts::kAdjustEffectSettings,
            eBelow),
      stage(labelled<Tab>("CompoundEffectPanel", UIString(ResId(EditorTexts::kKeyframes))), HintTexts::kKeyframesChangeEffectOver,
            eBelow),
      stage(labelled<Tab>("CompoundEffectPanel", UIString(ResId(EditorTexts::kMix))), HintTexts::kMixEffectPictureUnder, eBelow)};
}

// Opens with the effects browser stages it shares with vfxTour, then goes on to the mixer and the
// track sound panel. A stage whose widget is not showing is dropped by TourGuide::start, so the
// list can name them all.
std::vector<TourStage> audioTour()
{
   return {stage(named("EffectsBrowser"), HintTexts::kEffectsBrowserListsEffects, eRightOf),
           stage(child("EffectsBrowser", "ExtendedDurationPanel"), HintTexts::kSetHowLongEffect, eAbove),
           stage(labelled<Tab>("CompoundEffectPanel", UIString(ResId(CardPageTexts::kLicence))), HintTexts::kAdjustEffectSettings,
                 eBelow),
           stage(child("FixedAudioMixer", "PPM"), HintTexts::kMetersShowTrackLevels, eLeftOf),
           stage(child("FixedAudioMixer", "AudioPanWidget"), HintTexts::kPanTrackBetweenSpeakers, eLeftOf),
           stage(child("FixedAudioMixer", "TrackButton"), HintTexts::kSelectTrackToWorkOn, eLeftOf),
           stage(child("TrackSoundPanel", "SegmentGainVariBox"), HintTexts::kChangeGainSelectedSegment, eLeftOf),
           stage(child("TrackSoundPanel", "VariBox"), HintTexts::kSetTrackLevel, eLeftOf)};
}

} // namespace

// Shows the question at the given position and has the answer sent to the given handler. The place
// is worked out from the size in the arguments, before the dialogue exists.
void HintManager::offerTour(ResId text, const WidgetPosition& position, int (HintManager::*choice)(const NotifyMsg&))
{
   HelpDialogue::InitArgs args(UIString(text), position.relativity, makeUIThreadCallback(this, choice, false));
   const XY<int> at = HintWindow::calcPosition(XY<int>(args.width, args.height), position, UifStd::getWidgetGap());
   HelpDialogue* dialogue = GlobManager::createModal<HelpDialogue>(args, Glob::BottomLeft(at.x, at.y));
   // Stored before the dialogue is made modal, so that handleTourChoice has it to delete when the
   // answer comes.
   dialogue_.set(dialogue, true);
   GlobManager::makeModal(dialogue);
}

// In the floating arrangement, an empty project brings the tour offer until that has been
// answered; from then on it brings the hint about the import icon.
void HintManager::handleProjectCreation()
{
   if (UifStd::getWindowArrangement() != UifStd::eFloating || !isEmptyProject())
      return;
   // A hint with no text serves only as the record, under its code, that the offer was answered.
   // handleTourChoice sets it.
   if (!Hint(UIString(), fourCC("PCFX")).hasBeenIssued()) {
      // A tour with nothing to show on this screen is not offered; it may be on a later one.
      if (getHintsEnabled() && TourGuide::canShowAny(flexibleTour())) {
         WidgetPosition centred;
         // Relative to no widget, so no anchor is set.
         centred.relativity = eNotRelative;
         offerTour(HintTexts::kProjectEmptyShortTour, centred, &HintManager::handleFlexibleTourChoice);
      }
      // Also reached when no offer was made, so the import hint does not come before the tour
      // question has been answered.
      return;
   }
   issueHint(Hint(UIString(ResId(HintTexts::kUseImportIcon)), 35),
             makePosition(WidgetLocator::locate("ImportIcon"), eRightOf, uint16_t(2 * UifStd::getWidgetGap())));
}

// Looks the page's code up in a table of tours and offers the one found, if its page has the right
// content and the offer has not been answered before.
void HintManager::handleViewSwitch(uint32_t code)
{
   // One page's offer: the code that names both the page and the issued record, the question, the
   // label of the page's tab, the handler of the answer and the function that builds the stages.
   struct Offer
   {
      uint32_t code;
      ResId text;
      ResId tab;
      int (HintManager::*choice)(const NotifyMsg&);
      std::vector<TourStage> (*stages)();
   };
   static const Offer offers[] = {
      {fourCC("LOG "), HintTexts::kLogPageShortTour, LayoutTexts::kLogPage, &HintManager::handleLogTourChoice, &logTour},
      {19, HintTexts::kEditPageShortTour, LayoutTexts::kEditPage, &HintManager::handleEditTourChoice, &editTour},
      {20, HintTexts::kVFXPageShortTour, LayoutTexts::kVfxPage, &HintManager::handleVFXTourChoice, &vfxTour},
      {21, HintTexts::kAudioPageShortTour, CardPageTexts::kAudio, &HintManager::handleAudioTourChoice, &audioTour},
   };
   // A code that is not in the table belongs to a page without a tour and is ignored.
   const Offer* offer = std::find_if(std::begin(offers), std::end(offers), [code](const Offer& o) { return o.code == code; });
   if (offer == std::end(offers))
      return;
   const bool offered = Hint(UIString(), code).hasBeenIssued();
   if (code == fourCC("LOG ")) {
      // The log page speaks up only in an empty project: first with the tour offer and, once that
      // has been answered, with the local files hint.
      if (!isEmptyProject())
         return;
      if (offered) {
         issueLocalFilesHint();
         return;
      }
   } else if (code == 19) {
      // The edit page needs a record machine whose edit passes the emptiness test; a sequence
      // already begun gets no offer. The VFX and audio pages have no such condition.
      const Zb::Ptr<Vob> record = Vob::getRecordMachine();
      if (!record || !record->getEdit() || !record->getEdit()->isEmpty(1))
         return;
   }
   // Unissued, a tour with nothing to show on this page is offered on a later switch.
   if (offered || !TourGuide::canShowAny(offer->stages()))
      return;
   // Puts the question below the tab of the page just shown, two gaps away. The tab is found by
   // its label, which is why each table row carries one.
   WidgetPosition position;
   position.relativity = eBelow;
   position.alignment = 2;
   position.anchor = UIStringLocator<Tab>::locate("TabbedDialogue", UIString(offer->tab)).glob;
   position.gap = uint16_t(2 * UifStd::getWidgetGap());
   offerTour(offer->text, position, offer->choice);
}

// Shared end of the five offers. The offer code must be the one its offer was tested under, or the
// question would come again.
void HintManager::handleTourChoice(const NotifyMsg& message, uint32_t offer, uint32_t finishAction,
                                   std::vector<TourStage> (*stages)())
{
   // Marked whatever the answer, so a No also keeps the question from coming back.
   Hint(UIString(), offer).setIssued(true);
   // The dialogue goes first, so that the finish action recorded below is not ignored as
   // one made while an offer is on screen.
   if (Glob* dialogue = dialogue_.get())
      GlobManager::requestDeletion(dialogue);
   dialogue_.clear();
   const Zb::Ptr<WrappedData<int>> choice = message.getData<WrappedData<int>>();
   // A message without a value closes the dialogue and settles the offer, but starts nothing and
   // records no action.
   if (!choice)
      return;
   // Yes builds the stages now and not when the question was put, so they fit the present state.
   // The finish action then waits until the tour finishes; No records the same action at once.
   if (choice->get() == 0)
      TourGuide::instance()->start(stages(), finishAction);
   else if (choice->get() == 1)
      GlobManager::instance()->recordAction(int32_t(finishAction), WidgetPosition());
}

int HintManager::handleFlexibleTourChoice(const NotifyMsg& message)
{
   // The first code is the one handleProjectCreation tests; the second is the finish action, and
   // the two must not be swapped.
   handleTourChoice(message, fourCC("PCFX"), fourCC("FMTC"), &flexibleTour);
   return 0;
}

int HintManager::handleLogTourChoice(const NotifyMsg& message)
{
   // The first code matches the log page's row in handleViewSwitch.
   handleTourChoice(message, fourCC("LOG "), fourCC("LGTC"), &logTour);
   return 0;
}

int HintManager::handleEditTourChoice(const NotifyMsg& message)
{
   // 19 is the edit page's code in handleViewSwitch. editTour runs again here, so it reads the
   // edit's name as it is at the answer.
   handleTourChoice(message, 19, fourCC("EDTC"), &editTour);
   return 0;
}

int HintManager::handleVFXTourChoice(const NotifyMsg& message)
{
   // 20 is the VFX page's code in the same table.
   handleTourChoice(message, 20, fourCC("VFXT"), &vfxTour);
   return 0;
}

int HintManager::handleAudioTourChoice(const NotifyMsg& message)
{
   // 21 is the audio page's code there; a new page needs a row in that table and a handler like
   // this one with the same code.
   handleTourChoice(message, 21, fourCC("AUDT"), &audioTour);
   return 0;
}
