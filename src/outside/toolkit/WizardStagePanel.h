#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "Zb/Notifier.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/StandardPanel.h"

// The base of every page of a wizard (WizardPanel): a panel with a notifier of its own, asked
// by the wizard whether it may go on. Named messages it hears go to handleMessageEvent first.
// User-interface thread only.
class TOOLKIT_API WizardStagePanel : public StandardPanel
{
public:
   explicit WizardStagePanel(const InitArgs& args);
   ~WizardStagePanel() override;

   // Whether the wizard may go on from this page (Forward); true here.
   virtual bool canAdvance() const;
   // Whether the wizard may complete on this page, its last; true here.
   virtual bool requestCompletion();

   GenericNotifier<NotifyMsg>& notifier() { return notifier_; }

   // A named message from a child: 1 when the page took it, 0 to let the panel have it.
   virtual int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;

private:
   GenericNotifier<NotifyMsg> notifier_;
};
