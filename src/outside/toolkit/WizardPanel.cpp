/*
 * Runs a wizard's stages inside one panel. Button messages, Return or Enter and the "poot" message
 * arrive in handleEvent, which passes them to goBack, goForward or leave; these change the page
 * through showStage or end in complete. current_ indexes both stages_ and pages_, which have the
 * same length from construction on. Once completed_ is set, the three navigation methods return at
 * once.
 */
#include "outside/toolkit/WizardPanel.h"

#include "OS/iEventHandler.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WizardStagePanel.h"

UIString iWizardStage::getBackText() const
{
   return UIString(ToolkitTexts::kBack);
}

UIString iWizardStage::getForwardText() const
{
   return UIString(ToolkitTexts::kNext);
}

WizardPanel::InitArgs::InitArgs(const std::vector<Zb::Ptr<iWizardStage>>& stages,
                                const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& completion, const XY<int>& size)
   : StandardPanel::InitArgs(size.x, size.y), stages(stages), completion(completion)
{
}

// pages_ starts with one empty handle per stage, so getPage gives null until showStage has made
// that page. Both buttons must exist before showStage(0), which sets their labels and active
// state.
WizardPanel::WizardPanel(const InitArgs& args)
   : StandardPanel(args), stages_(args.stages), completion_(args.completion), pages_(args.stages.size())
{
   setIdString("WizardPanel");
   setResizable(false);
   setBorder(getDefaultBorder());
   const Zb::Rectangle<int> area = getUserArea();
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const int buttonWidth = 5 * row;
   GlobCreationInfo button(buttonWidth, PushButton::calcHeight());
   forward_ = createChild<PushButton>(button, Glob::Placement{Glob::Placement::eNone, area.x1 - buttonWidth, area.y0, 0},
                                      UIString());
   // Placed from the right edge: with a row height of 20 and a gap of 4, Forward starts at x1 -
   // 100 and Back at x1 - 204.
   back_ = createChild<PushButton>(
      button, Glob::Placement{Glob::Placement::eNone, area.x1 - 2 * buttonWidth - gap, area.y0, 0}, UIString());
   forward_->setIdString("Forward");
   back_->setIdString("Back");
   forward_->requestCallback(forwardMsg, this);
   back_->requestCallback(backMsg, this);
   addStandardWidgets(1);
   // Escape sends "poot", as the close button does.
   DialogueRules::setCancellable(this);
   // With no stages the buttons keep their empty labels and do nothing, but leave still completes
   // the wizard.
   if (!stages_.empty())
      showStage(0);
   claimKbdFocus();
}

WizardPanel::~WizardPanel() = default;

Glob* WizardPanel::getPage(size_t stage) const
{
   return stage < pages_.size() ? pages_[stage].get() : nullptr;
}

void WizardPanel::showStage(size_t stage)
{
   // On the first call current_ is 0 and its page is not made yet, so there is nothing to hide.
   if (Glob* shown = getPage(current_))
      shown->setVisible(false);
   current_ = stage;
   const Zb::Ptr<iWizardStage>& next = stages_[stage];
   if (!getPage(stage)) {
      // The page fills the user area above the buttons' row and its gap.
      const Zb::Rectangle<int> area = getUserArea();
      // With area.y0 at 10, buttons 20 high and a gap of 4, the page starts at y 34 and is y1 - 34
      // high.
      const int bottom = area.y0 + PushButton::calcHeight() + UifStd::getWidgetGap();
      WidgetPosition position;
      position.relativity = 0;
      position.offset = XY<int>(area.x0, bottom);
      pages_[stage].set(next->createPage(this, XY<int>(area.x1 - area.x0, area.y1 - bottom), position));
   }
   if (Glob* page = getPage(stage))
      page->setVisible(true);
   setTitle(next->getTitle().getString());
   back_->setLabel(next->getBackText());
   forward_->setLabel(next->getForwardText());
   back_->setActive(stage > 0);
   redraw();
}

void WizardPanel::goBack()
{
   if (completed_ || current_ == 0)
      return;
   showStage(current_ - 1);
}

void WizardPanel::goForward()
{
   if (completed_ || stages_.empty())
      return;
   // The cast gives null for a page of another class, and a null page skips both questions.
   auto* page = dynamic_cast<WizardStagePanel*>(getPage(current_));
   if (page && !page->canAdvance())
      return;
   // With three stages, 0 and 1 move on; at 2 the test is 3 < 3, so the page is asked about
   // completion instead.
   if (current_ + 1 < stages_.size()) {
      showStage(current_ + 1);
      return;
   }
   if (!page || page->requestCompletion())
      complete();
}

// Works from any stage and does not ask canAdvance, which only concerns going on to another page.
void WizardPanel::leave()
{
   if (completed_)
      return;
   auto* page = dynamic_cast<WizardStagePanel*>(getPage(current_));
   if (!page || page->requestCompletion())
      complete();
}

void WizardPanel::complete()
{
   // Set before the callback runs, so a call to goForward or leave from inside it cannot complete
   // the wizard twice.
   completed_ = true;
   back_->setActive(false);
   forward_->setActive(false);
   // Kept alive through the call: the callback may do anything, deleting this panel too.
   const Zb::Ptr<iCallbackBase<int, NotifyMsg>> completion = completion_;
   // Requested before the callback, because no member may be touched once execute has run.
   GlobManager::requestDeletion(this);
   if (completion)
      completion->execute(NotifyMsg());
}

// Returns 1 for a recognised message or key even when the wizard stays where it is, so a refused
// step does not go on to StandardPanel.
int WizardPanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && event.message_ == backMsg) {
      goBack();
      return 1;
   }
   if (event.type_ == eMessageEvent && event.message_ == forwardMsg) {
      goForward();
      return 1;
   }
   if (event.type_ == eMessageEvent && event.message_ == "poot") {
      leave();
      return 1;
   }
   // Return or Enter, unless a page's widget took it; keys held with Control or Command are
   // the program's own.
   if (isKeyPressEvent(event) && !(event.keyboard_.modifiers & (KeyEvent::eControl | KeyEvent::eCommand)) &&
       (event.keyboard_.key == 13 || event.keyboard_.key == 3)) {
      goForward();
      return 1;
   }
   return StandardPanel::handleEvent(event);
}
