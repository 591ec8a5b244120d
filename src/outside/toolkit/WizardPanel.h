#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/Callback.h"
#include "Zb/FunctionCallback.h"
#include "Zb/NotifyMsg.h"
#include "misc/UIString.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/WidgetPosition.h"

#include <vector>

class PushButton;
class WizardStagePanel;

// One stage of a wizard: its title, the texts of the two buttons while it shows, and the page
// it shows, made when the stage is first shown.
class TOOLKIT_API iWizardStage : public iObject
{
public:
   ~iWizardStage() override = default;
   // The page, as a child of parent of that size, where position's offset says (the
   // bottom-left corner in parent's coordinates). A WizardStagePanel is asked canAdvance and
   // requestCompletion; another page is always let go on.
   virtual Glob* createPage(Glob* parent, const XY<int>& size, const WidgetPosition& position) = 0;
   virtual UIString getTitle() const = 0;
   // Resource text 11290 here.
   virtual UIString getBackText() const;
   // Resource text 11288 here.
   virtual UIString getForwardText() const;
};

// A wizard: a panel that shows its stages one at a time, in order, the stage's title above
// its page and the Back and Forward push buttons along the bottom, Forward at the right. Back
// goes to the stage before (inactive on the first); Forward goes to the next when the page
// lets it (canAdvance), and on the last stage completes the wizard when the page agrees
// (requestCompletion): the completion callback runs once, then the panel asks to be deleted.
// Pages are made when first shown and kept (hidden) while another stage shows, so going back
// finds a page as it was left. Return goes forward as the Forward button does; the close button
// in the title and Escape leave the wizard where it stands, completing it when the page agrees
// (requestCompletion), since what each page set took effect at its click. User-interface
// thread only.
class TOOLKIT_API WizardPanel : public StandardPanel
{
public:
   class TOOLKIT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const std::vector<Zb::Ptr<iWizardStage>>& stages, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& completion,
               const XY<int>& size);
      std::vector<Zb::Ptr<iWizardStage>> stages;
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> completion;
   };

   // The messages of the two buttons.
   static constexpr const char* backMsg = "WizardPanel::back";
   static constexpr const char* forwardMsg = "WizardPanel::forward";

   explicit WizardPanel(const InitArgs& args);
   ~WizardPanel() override;

   size_t getNumStages() const { return stages_.size(); }
   // The stage shown, from 0.
   size_t getCurrentStage() const { return current_; }
   // The page of a stage; null before the stage was first shown.
   Glob* getPage(size_t stage) const;
   PushButton* getBackButton() const { return back_; }
   PushButton* getForwardButton() const { return forward_; }
   bool isCompleted() const { return completed_; }

   // As the buttons do.
   void goBack();
   void goForward();
   // As the close button and Escape do.
   void leave();

   int handleEvent(Event& event) override;

private:
   void showStage(size_t stage);
   void complete();

   std::vector<Zb::Ptr<iWizardStage>> stages_;
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> completion_;
   std::vector<GlobHandle<>> pages_;
   size_t current_ = 0;
   bool completed_ = false;
   PushButton* back_ = nullptr;
   PushButton* forward_ = nullptr;
};
