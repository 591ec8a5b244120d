/*
 * Supplies the defaults for wizard pages: both questions are answered with true, and handleEvent
 * offers each message to handleMessageEvent first, falling back to StandardPanel when that returns
 * 0.
 */
#include "outside/toolkit/WizardStagePanel.h"

WizardStagePanel::WizardStagePanel(const InitArgs& args) : StandardPanel(args) {}

WizardStagePanel::~WizardStagePanel() = default;

bool WizardStagePanel::canAdvance() const
{
   return true;
}

bool WizardStagePanel::requestCompletion()
{
   return true;
}

int WizardStagePanel::handleMessageEvent(const LightweightString<char>&, Glob*)
{
   return 0;
}

int WizardStagePanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && handleMessageEvent(event.message_, event.sender_))
      return 1;
   return StandardPanel::handleEvent(event);
}
