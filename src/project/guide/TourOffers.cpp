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
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TrackButton.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/WrappedData.h"
#include "project/guide/TourGuide.h"
#include "project/layouts/FixedLayoutProjectView.h"

#include <algorithm>

namespace {

// A modal tip window with a message and Yes and No buttons; each tells the choice callback
// its value (0 Yes, 1 No). It does not delete itself.
class HelpDialogue : public StatusMessage
{
public:
   class InitArgs : public StatusMessage::InitArgs
   {
   public:
      InitArgs(const UIString& text, int32_t relativity, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
         : StatusMessage::InitArgs(UIString(), text, relativity), callback(callback)
      {
      }
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback;
   };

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
      const int both = std::max({no->width(), yes->width(), 3 * UifStd::getRowHeight()});
      no->resize(both, no->height());
      yes->resize(both, yes->height());
      no->setPos(width() - inset - both, inset);
      yes->setPos(no->xpos() - gap - both, inset);
   }

   int handleYesPressed(const NotifyMsg&) { return choose(0); }
   int handleNoPressed(const NotifyMsg&) { return choose(1); }

private:
   Button* button(ResId label, int (HelpDialogue::*pressed)(const NotifyMsg&))
   {
      const UIString text(label);
      const int width = UifStd::calcTextWidth(text.getString()) + 4 * UifStd::getWidgetGap();
      Button* made = createChild<PushButton>(GlobCreationInfo(width, PushButton::calcHeight()), nullptr, text);
      // Queued, so that the answer may close the dialogue while none of its buttons is busy.
      made->setCallback(WidgetCallback(makeUIThreadCallback(this, pressed, false), ""));
      return made;
   }

   int choose(int value)
   {
      if (callback_)
         callback_->execute(NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(new WrappedData<int>(value))));
      return 0;
   }

   Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback_;
};

Zb::Ptr<iWidgetLocator> named(const char* name)
{
   return Zb::Ptr<iWidgetLocator>(new WidgetLocator(name));
}

Zb::Ptr<iWidgetLocator> child(const char* parent, const char* name)
{
   return Zb::Ptr<iWidgetLocator>(new ChildWidgetLocator(parent, name));
}

template <class T>
Zb::Ptr<iWidgetLocator> labelled(const char* parent, const UIString& label)
{
   return Zb::Ptr<iWidgetLocator>(new UIStringLocator<T>(parent, label));
}

TourStage stage(const Zb::Ptr<iWidgetLocator>& locator, ResId text, eWidgetRelativity relativity)
{
   return TourStage(locator, UIString(text), relativity);
}

std::vector<TourStage> flexibleTour()
{
   std::vector<TourStage> stages;
   const char* const icons[] = {"PinButton", "RecordIcon", "ImportIcon", "viewblok", "gallblok", "qcardgen", "vtrblock", "ExportIcon"};
   ResId text = 14497;
   for (const char* icon : icons)
      stages.push_back(stage(child("toolbox", icon), text++, eRightOf));
   stages.push_back(stage(named("trash"), 14505, eRightOf));
   stages.push_back(stage(child("RoomLabel", "DropDownButton"), 14506, eBelow));
   stages.push_back(stage(named("RoomChooserButton"), 14507, eBelow));
   return stages;
}

std::vector<TourStage> logTour()
{
   return {stage(named("LibraryNavigatorView"), 14456, eRightOf), stage(named("CloudServicesButton"), 14457, eRightOf),
           stage(named("FiltersTreeView"), 14458, eRightOf),      stage(named("BinCreationButton"), 14459, eRightOf),
           stage(named("FixedViewer"), 14460, eLeftOf),           stage(named("SimpleFileCard"), 14461, eLeftOf)};
}

std::vector<TourStage> editTour()
{
   std::vector<TourStage> stages;
   if (FixedLayoutProjectView::getDefaultView() == 1) {
      const std::vector<TourStage> log = logTour();
      stages.assign(log.begin(), log.begin() + 4);
   }
   stages.push_back(stage(named("FixedRecordViewer"), 14464, eLeftOf));
   // The edit's name as the user accepts; with no record machine by then, no such stage.
   if (const Zb::Ptr<Vob> record = Vob::getRecordMachine(); record && record->getEdit())
      stages.push_back(stage(labelled<TextBox>("FixedRecordViewer", UIString(record->getEdit()->getName())), 14465, eBelow));
   stages.push_back(stage(child("FixedRecordViewer", "Splitter"), 14466, eBelow));
   stages.push_back(stage(named("FixedEditTimeLine"), 14467, eAbove));
   stages.push_back(stage(labelled<TrackButton>("FixedEditTimeLine", UIString(L"V1")), 14468, eRightOf));
   stages.push_back(stage(child("FixedEditTimeLine", "ImageButton"), 14469, eRightOf));
   return stages;
}

std::vector<TourStage> vfxTour()
{
   return {stage(named("EffectsBrowser"), 14472, eRightOf),
           stage(child("EffectsBrowser", "TabbedDialogue"), 14473, eBelow),
           stage(child("EffectsBrowser", "ExtendedDurationPanel"), 14474, eAbove),
           stage(labelled<Tab>("CompoundEffectPanel", UIString(ResId(11320))), 14475, eBelow),
           stage(labelled<Tab>("CompoundEffectPanel", UIString(ResId(13560))), 14476, eBelow),
           stage(labelled<Tab>("CompoundEffectPanel", UIString(ResId(10880))), 14477, eBelow)};
}

std::vector<TourStage> audioTour()
{
   return {stage(named("EffectsBrowser"), 14472, eRightOf),
           stage(child("EffectsBrowser", "ExtendedDurationPanel"), 14474, eAbove),
           stage(labelled<Tab>("CompoundEffectPanel", UIString(ResId(11320))), 14475, eBelow),
           stage(child("FixedAudioMixer", "PPM"), 14478, eLeftOf),
           stage(child("FixedAudioMixer", "AudioPanWidget"), 14479, eLeftOf),
           stage(child("FixedAudioMixer", "TrackButton"), 14480, eLeftOf),
           stage(child("TrackSoundPanel", "SegmentGainVariBox"), 14481, eLeftOf),
           stage(child("TrackSoundPanel", "VariBox"), 14482, eLeftOf)};
}

} // namespace

void HintManager::offerTour(ResId text, const WidgetPosition& position, int (HintManager::*choice)(const NotifyMsg&))
{
   HelpDialogue::InitArgs args(UIString(text), position.relativity, makeUIThreadCallback(this, choice, false));
   const XY<int> at = HintWindow::calcPosition(XY<int>(args.width, args.height), position, UifStd::getWidgetGap());
   dialogue_.set(GlobManager::createModal<HelpDialogue>(args, Glob::BottomLeft(at.x, at.y)), true);
   GlobManager::makeModal(dialogue_.get());
}

void HintManager::handleProjectCreation()
{
   if (UifStd::getWindowArrangement() != UifStd::eFloating || !isEmptyProject())
      return;
   if (!Hint(UIString(), fourCC("PCFX")).hasBeenIssued()) {
      if (getHintsEnabled()) {
         WidgetPosition centred;
         centred.relativity = eNotRelative;
         offerTour(14496, centred, &HintManager::handleFlexibleTourChoice);
      }
      return;
   }
   issueHint(Hint(UIString(ResId(14494)), 35),
             makePosition(WidgetLocator::locate("ImportIcon"), eRightOf, uint16_t(2 * UifStd::getWidgetGap())));
}

void HintManager::handleViewSwitch(uint32_t code)
{
   struct Offer
   {
      uint32_t code;
      ResId text;
      ResId tab;
      int (HintManager::*choice)(const NotifyMsg&);
   };
   static const Offer offers[] = {
      {fourCC("LOG "), 14462, 13522, &HintManager::handleLogTourChoice},
      {19, 14463, 13523, &HintManager::handleEditTourChoice},
      {20, 14470, 13524, &HintManager::handleVFXTourChoice},
      {21, 14471, 10054, &HintManager::handleAudioTourChoice},
   };
   const Offer* offer = std::find_if(std::begin(offers), std::end(offers), [code](const Offer& o) { return o.code == code; });
   if (offer == std::end(offers))
      return;
   const bool offered = Hint(UIString(), code).hasBeenIssued();
   if (code == fourCC("LOG ")) {
      if (!isEmptyProject())
         return;
      if (offered) {
         issueLocalFilesHint();
         return;
      }
   } else if (code == 19) {
      const Zb::Ptr<Vob> record = Vob::getRecordMachine();
      if (!record || !record->getEdit() || !record->getEdit()->isEmpty(1))
         return;
   }
   if (offered)
      return;
   WidgetPosition position;
   position.relativity = eBelow;
   position.alignment = 2;
   position.anchor = UIStringLocator<Tab>::locate("TabbedDialogue", UIString(offer->tab)).glob;
   position.gap = uint16_t(2 * UifStd::getWidgetGap());
   offerTour(offer->text, position, offer->choice);
}

void HintManager::handleTourChoice(const NotifyMsg& message, uint32_t offer, uint32_t finishAction,
                                   std::vector<TourStage> (*stages)())
{
   Hint(UIString(), offer).setIssued(true);
   // The dialogue goes first, so that the finish action recorded below is not ignored as
   // one made while an offer is on screen.
   if (Glob* dialogue = dialogue_.get())
      GlobManager::requestDeletion(dialogue);
   dialogue_.clear();
   const Zb::Ptr<WrappedData<int>> choice = message.getData<WrappedData<int>>();
   if (!choice)
      return;
   if (choice->get() == 0)
      TourGuide::instance()->start(stages(), finishAction);
   else if (choice->get() == 1)
      GlobManager::instance()->recordAction(int32_t(finishAction), WidgetPosition());
}

int HintManager::handleFlexibleTourChoice(const NotifyMsg& message)
{
   handleTourChoice(message, fourCC("PCFX"), fourCC("FMTC"), &flexibleTour);
   return 0;
}

int HintManager::handleLogTourChoice(const NotifyMsg& message)
{
   handleTourChoice(message, fourCC("LOG "), fourCC("LGTC"), &logTour);
   return 0;
}

int HintManager::handleEditTourChoice(const NotifyMsg& message)
{
   handleTourChoice(message, 19, fourCC("EDTC"), &editTour);
   return 0;
}

int HintManager::handleVFXTourChoice(const NotifyMsg& message)
{
   handleTourChoice(message, 20, fourCC("VFXT"), &vfxTour);
   return 0;
}

int HintManager::handleAudioTourChoice(const NotifyMsg& message)
{
   handleTourChoice(message, 21, fourCC("AUDT"), &audioTour);
   return 0;
}
