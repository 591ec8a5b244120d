/*
 * Runs a tour as a chain of panels, one for each stage. TourGuide::start filters the stages and
 * calls reveal, which finds the stage's widget and puts a new TourPanel beside it. A button press
 * travels back as a TourPanel::Event carrying the stage text, by which handleTourEvent finds the
 * stage and reveals a neighbour or finishes. A non-empty stages_ is what marks a tour as running,
 * so each way of ending clears it. Deleted widgets are watched through listeners that are filtered
 * by the same test.
 */
#include "project/guide/TourGuide.h"

#include "misc/ResourceStrings.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/HintWindow.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/utility/Log.h"
#include "Zb/NotifyMsg.h"
#include "project/texts/HintTexts.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kAllBits = 0xFFFFFFFF;

// Turns an event's name into the type number that addListener takes.
int globEventType(const char* name)
{
   return NotifyMsgTypeDictionary::instance().getType(LightweightString<char>(name));
}

// A push button sized to its label.
Button* pushButton(Glob* panel, ResId label)
{
   const UIString text(label);
   // The label gets two gaps of room on each side, with 60 as the least width: at a gap of 5, a
   // label of 30 gives 60 and one of 70 gives 90.
   const int width = UifStd::calcTextWidth(text.getString()) + 4 * UifStd::getWidgetGap();
   return panel->createChild<PushButton>(GlobCreationInfo(std::max(60, width), PushButton::calcHeight()), nullptr, text);
}

} // namespace

// Panel -----------------------------------------------------------------------------------

TourPanel::InitArgs::InitArgs(const UIString& title, const UIString& message, int32_t relativity, uint32_t flags,
                              const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
   : StatusMessage::InitArgs(title, message, relativity), flags(flags), callback(callback)
{
}

// Builds the buttons the flags ask for. There is always one forward button, either Next or OK;
// Back and the close button stay null unless their flags are set.
TourPanel::TourPanel(const InitArgs& args)
   : StatusMessage(args), callback_(args.callback), flags_(args.flags), stageText_(args.message)
{
   setIdString("TourPanel");
   setPersistable(false);
   const int gap = UifStd::getWidgetGap();
   const int inset = 12; // the message panel's border
   if (flags_ & eTitleWidgets) {
      const int side = UifStd::getRowHeight();
      close_ = createChild<Button>(GlobCreationInfo(side, side), nullptr, UIString(L"\u00d7"));
      close_->setIdString("Close");
      // Two units in from the panel's right and top edges: a panel 300 wide with a row height of
      // 20 puts it at x 278.
      close_->setPos(width() - side - 2, height() - side - 2);
      close_->setCallback(WidgetCallback(makeUIThreadCallback(this, &TourPanel::handleClosePressed, false), ""));
   }
   if (flags_ & eNextButton) {
      forward_ = pushButton(this, HintTexts::kNext);
      forward_->setIdString("Next");
      forward_->setCallback(WidgetCallback(makeUIThreadCallback(this, &TourPanel::handleNextPressed, false), ""));
   } else {
      forward_ = pushButton(this, ToolkitTexts::kOkAnswer);
      forward_->setIdString("OK");
      forward_->setCallback(WidgetCallback(makeUIThreadCallback(this, &TourPanel::handleOkPressed, false), ""));
   }
   forward_->setPos(width() - inset - forward_->width(), inset);
   if (flags_ & eBackButton) {
      back_ = pushButton(this, HintTexts::kBack);
      back_->setIdString("Back");
      back_->setCallback(WidgetCallback(makeUIThreadCallback(this, &TourPanel::handleBackPressed, false), ""));
      // Both buttons take the wider one's width, so Next has to be placed again from the right
      // edge. In a panel 300 wide, with a width of 60 and a gap of 5, Next goes to 228 and Back to
      // 163.
      const int both = std::max(back_->width(), forward_->width());
      forward_->resize(both, forward_->height());
      back_->resize(both, back_->height());
      forward_->setPos(width() - inset - both, inset);
      back_->setPos(forward_->xpos() - gap - both, inset);
   }
   // The forward button is added first, so the tab order begins at the button that gets the focus.
   tabOrder_.addTabStopsFrom(forward_, TabOrderManager::kAtEnd);
   tabOrder_.addTabStopsFrom(back_, TabOrderManager::kAtEnd);
   forward_->claimKbdFocus();
   // Escape ends the tour as its close button does.
   DialogueRules::setCancellable(this, [this] { send(Event::eClose); });
}

int TourPanel::handleEvent(::Event& event)
{
   // The tab order sees each event before the message panel does; a non-zero result means it has
   // used the event.
   if (const int taken = tabOrder_.handleEvent(event))
      return taken;
   return StatusMessage::handleEvent(event);
}

TourPanel::~TourPanel() = default;

// The text sent is the one the panel was built with, so the guide can tell which stage the press
// belongs to. Without a callback a press does nothing.
void TourPanel::send(Event::eKind kind)
{
   if (callback_)
      callback_->execute(NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(new Event(kind, stageText_))));
}

int TourPanel::handleNextPressed(const NotifyMsg&)
{
   send(Event::eNext);
   return 0;
}

int TourPanel::handleBackPressed(const NotifyMsg&)
{
   send(Event::eBack);
   return 0;
}

int TourPanel::handleOkPressed(const NotifyMsg&)
{
   send(Event::eOK);
   return 0;
}

int TourPanel::handleClosePressed(const NotifyMsg&)
{
   send(Event::eClose);
   return 0;
}

// Guide -----------------------------------------------------------------------------------

TourGuide* TourGuide::instance()
{
   static TourGuide guide;
   return &guide;
}

// The listeners are added once and their guards kept as long as the guide. isTouring is the
// condition on each of them, so notices outside a tour don't reach the handlers.
TourGuide::TourGuide()
{
   GlobManager* globs = GlobManager::instance();
   guards_.push_back(globs->addListener(makeConditionalUIThreadCallback(this, &TourGuide::handleGlobDeletion, &TourGuide::isTouring, false),
                                        globEventType("GlobDeleted")));
   guards_.push_back(globs->addListener(makeConditionalUIThreadCallback(this, &TourGuide::handleGlobMoved, &TourGuide::isTouring, false),
                                        globEventType("GlobMoved")));
   guards_.push_back(globs->addListener(makeConditionalUIThreadCallback(this, &TourGuide::handleGlobCreated, &TourGuide::isTouring, false),
                                        globEventType("GlobCreated")));
}

int TourGuide::isTouring(const NotifyMsg&)
{
   // Widget notices come on the user-interface thread, where the stages are kept.
   return stages_.empty() ? 0 : 1;
}

TourGuide::~TourGuide()
{
   // A panel still up is left to the toolkit, which may be gone by now at process exit.
   panel_.clear();
}

// A running tour is replaced without its own finish action being recorded, because finishAction_
// is overwritten first. Its panel goes in reveal, or in finish when none of the new stages can be
// shown.
void TourGuide::start(const std::vector<TourStage>& stages, uint32_t finishAction)
{
   if (stages.empty())
      return;
   // A copy: the list may be the guide's own.
   const std::vector<TourStage> given = stages;
   // Only these stages are kept, so the counter has no holes: if the second of six cannot be
   // shown, the tour runs from 1/5 to 5/5.
   std::vector<TourStage> shown;
   for (size_t i = 0; i < given.size(); ++i) {
      const std::string why = whyNotShown(given[i]);
      if (why.empty())
         shown.push_back(given[i]);
      else
         Log(L"Tour: stage %u of %u (\"%ls\") is left out: %s\n", unsigned(i + 1), unsigned(given.size()),
             given[i].getText().getString().c_str(), why.c_str());
   }
   // Set before the empty check, since finish records whatever is stored here.
   finishAction_ = finishAction;
   if (shown.empty()) {
      Log("Tour: ended at once, none of its %u stages can be shown\n", unsigned(given.size()));
      finish();
      return;
   }
   stages_ = std::move(shown);
   reveal(0);
}

std::string TourGuide::whyNotShown(const TourStage& stage)
{
   // A stage without a locator counts as one whose widget is missing.
   const Glob* glob = stage.getLocator() ? stage.getLocator()->locate().glob : nullptr;
   if (!glob)
      return "its widget is missing";
   if (!glob->isShowing())
      return "its widget is hidden";
   // None of it on the root window (ancestors are not taken to clip it); a root of no size yet
   // says nothing.
   const Glob* root = canvas_to_glob(glib_rootcanvas());
   // A widget partly on the root passes. On a root 1920 wide, one starting at 1900 with a width of
   // 100 can be shown, but one starting at 1920 cannot. A widget of no width or height fails too.
   const int x0 = glob->getX(), y0 = glob->getY();
   const int x1 = x0 + glob->width(), y1 = y0 + glob->height();
   if (root && root->width() > 0 && root->height() > 0 &&
       (x1 <= 0 || y1 <= 0 || x0 >= root->width() || y0 >= root->height() || x0 >= x1 || y0 >= y1))
      return "its widget is off the screen";
   return std::string();
}

bool TourGuide::canShowAny(const std::vector<TourStage>& stages)
{
   return std::any_of(stages.begin(), stages.end(), [](const TourStage& stage) { return whyNotShown(stage).empty(); });
}

std::pair<Hint, WidgetPosition> TourGuide::locate(uint16_t index) const
{
   // The answer for an index past the end or a stage that cannot be shown. Its empty text is what
   // reveal tests for, so a stage with an empty text of its own would also end the tour.
   std::pair<Hint, WidgetPosition> result(Hint(UIString(), kAllBits), WidgetPosition());
   if (index >= stages_.size() || !whyNotShown(stages_[index]).empty())
      return result;
   const TourStage& stage = stages_[index];
   // Looked up anew at each call, so the panel goes where the widget is now and not where it was
   // when the tour started.
   const iWidgetLocator::LogicalWidget found = stage.getLocator()->locate();
   WidgetPosition position;
   position.relativity = stage.getRelativity();
   position.alignment = 0;
   position.anchor = found.glob;
   position.gap = 0;
   // The region found with the widget goes along, so the panel can be placed by a part of the
   // widget.
   std::copy(std::begin(found.region), std::end(found.region), position.region);
   result = {Hint(stage.getText(), kAllBits), position};
   return result;
}

void TourGuide::reveal(uint16_t index)
{
   const size_t count = stages_.size();
   const std::pair<Hint, WidgetPosition> located = locate(index);
   // The previous panel goes whether or not a new one follows.
   panel_.deleteGlob();
   if (located.first.getText().getString().empty()) {
      // Rather than an empty panel or a stage out of turn.
      endEarly(index < count ? "stage " + std::to_string(index + 1) + " can no longer be shown: " + whyNotShown(stages_[index])
                             : "no stage " + std::to_string(index + 1));
      return;
   }
   // In a tour of three, the first stage gets close and Next, the second close, Next and Back, the
   // third close, Back and OK. A tour of one stage has flags 0 and shows OK alone.
   uint32_t flags = 0;
   if (index + 1u < count)
      flags |= TourPanel::eTitleWidgets | TourPanel::eNextButton;
   if (index != 0)
      flags |= TourPanel::eTitleWidgets | TourPanel::eBackButton;
   const std::wstring title = std::to_wstring(index + 1) + L"/" + std::to_wstring(count);
   TourPanel::InitArgs args(UIString(title.c_str()), located.first.getText(), located.second.relativity, flags,
                            makeUIThreadCallback(this, &TourGuide::handleTourEvent, true));
   // The position depends on the panel's size, which the arguments already hold, so it is worked
   // out before the panel is made.
   const XY<int> at = HintWindow::calcPosition(XY<int>(args.width, args.height), located.second, 32);
   args.placement = Glob::BottomLeft(at.x, at.y);
   panel_.set(GlobManager::create<TourPanel>(args), true);
}

void TourGuide::endEarly(const std::string& why)
{
   Log("Tour: ended before its last stage, %s\n", why.c_str());
   finish();
}

// The stages are cleared before the action is recorded, so isRunning is already false for whatever
// reacts to it. The panel may be gone by now, as when reveal ends the tour, hence the null test.
void TourGuide::finish()
{
   if (TourPanel* panel = panel_.get())
      GlobManager::requestDeletion(panel);
   panel_.clear();
   stages_.clear();
   GlobManager::instance()->recordAction(int32_t(finishAction_), WidgetPosition());
}

int TourGuide::handleTourEvent(const NotifyMsg& message)
{
   const Zb::Ptr<TourPanel::Event> event = message.getData<TourPanel::Event>();
   if (!event)
      return 0;
   if (event->kind_ == TourPanel::Event::eOK || event->kind_ == TourPanel::Event::eClose) {
      // A second OK or Close after the end is ignored, so the finish action is recorded once.
      if (!stages_.empty())
         finish();
      return 0;
   }
   for (size_t i = 0; i < stages_.size(); ++i) {
      // The stage is found by the text on the panel, not by a stored index, so texts within a tour
      // must differ. Next on the panel of stage 3 of 6 has i at 2 and reveals index 3, titled 4/6;
      // Back reveals index 1, titled 2/6.
      if (!(stages_[i].getText() == event->text_))
         continue;
      if (event->kind_ == TourPanel::Event::eNext)
         reveal(uint16_t(i + 1));
      else if (i > 0)
         reveal(uint16_t(i - 1));
      else
         finish(); // Back before the first stage: nothing to show
      return 0;
   }
   // The text belongs to no stage of the present tour, as with a press left from an earlier one,
   // and is dropped.
   return 0;
}

int TourGuide::handleGlobDeletion(const NotifyMsg& message)
{
   const Zb::Ptr<GlobManager::GlobEvent> event = message.getData<GlobManager::GlobEvent>();
   TourPanel* panel = panel_.get();
   // The panel's own deletion is no reason to end the tour: reveal deletes it between stages.
   if (!event || stages_.empty() || !panel || event->glob_ == panel)
      return 0;
   // Every stage's widget was there when the tour started: one gone ends it.
   for (size_t i = 0; i < stages_.size(); ++i) {
      // The stages are looked up again instead of being compared with the deleted widget, so the
      // tour goes on if a locator still finds a widget.
      const TourStage& stage = stages_[i];
      if (stage.getLocator() && stage.getLocator()->locate().glob)
         continue;
      Log("Tour: ended, the widget of stage %u of %u has gone\n", unsigned(i + 1), unsigned(stages_.size()));
      // Unlike finish, this records no action. With the stages cleared first, isTouring turns away
      // the notices that the panel's own deletion brings.
      stages_.clear();
      GlobManager::requestDeletion(panel);
      panel_.clear();
      return 0;
   }
   return 0;
}

int TourGuide::handleGlobMoved(const NotifyMsg&)
{
   return 0;
}

int TourGuide::handleGlobCreated(const NotifyMsg&)
{
   return 0;
}
