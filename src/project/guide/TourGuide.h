#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "misc/UIString.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/Hint.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/TabOrderManager.h"
#include "outside/toolkit/WidgetPosition.h"
#include "project/guide/WidgetLocators.h"

#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

class Button;
namespace Zb {
class Guard;
}

// The panel of one tour stage: the stage's text under a counter title ("2/6"), with buttons
// to close, go back, go on or finish. Each button tells the panel's callback a
// TourPanel::Event (its kind and the stage text). idstring "TourPanel". The OK or Next button
// has the keyboard focus; Tab goes between it and Back, Return presses the focused one and
// Escape closes the tour as the close button does.
class PROJECT_API TourPanel : public StatusMessage
{
public:
   // Button flags.
   enum eFlags : uint32_t
   {
      eTitleWidgets = 1, // a close button in the title, which sends Close
      eNextButton = 2,   // Next in place of OK
      eBackButton = 4
   };

   class PROJECT_API Event : public iObject
   {
   public:
      enum eKind : int32_t
      {
         eNext = 0,
         eBack = 1,
         eOK = 2,
         eClose = 3
      };
      Event(eKind kind, const UIString& text) : kind_(kind), text_(text) {}
      eKind kind_;
      UIString text_;
   };

   class PROJECT_API InitArgs : public StatusMessage::InitArgs
   {
   public:
      InitArgs(const UIString& title, const UIString& message, int32_t relativity, uint32_t flags,
               const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
      uint32_t flags = 0;
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback;
   };

   explicit TourPanel(const InitArgs& args);
   ~TourPanel() override;

   uint32_t getFlags() const { return flags_; }
   const UIString& getStageText() const { return stageText_; }
   // The OK or Next button, the Back button (null without), the close button (null without).
   Button* getForwardButton() const { return forward_; }
   Button* getBackButton() const { return back_; }
   Button* getCloseButton() const { return close_; }

   int handleNextPressed(const NotifyMsg& message);
   int handleBackPressed(const NotifyMsg& message);
   int handleOkPressed(const NotifyMsg& message);
   int handleClosePressed(const NotifyMsg& message);
   int handleEvent(::Event& event) override;

private:
   void send(Event::eKind kind);

   Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback_;
   uint32_t flags_;
   UIString stageText_;
   Button* forward_ = nullptr;
   Button* back_ = nullptr;
   Button* close_ = nullptr;
   TabOrderManager tabOrder_;
};

// Runs one guided tour at a time: for the current stage a TourPanel beside the stage's widget;
// Next and Back move between stages, OK and Close end the tour and record its finish action
// (GlobManager::recordAction), and a deleted widget that leaves a stage unfindable ends the
// tour without it. A tour holds only the stages that can be shown when it starts (their
// widgets found, showing and on the screen; the others are left out with a log line), so its
// counter counts the stages a person sees and Back returns to the one seen before. A tour that
// ends before its last stage says why in the log. User-interface thread only; its listeners
// are UIThreadCallbacks.
class PROJECT_API TourGuide : public iVirtual
{
public:
   // Built on first use (thread-safe), destroyed at process exit.
   static TourGuide* instance();

   // Starts the tour at its first stage that can be shown, in place of one running; an empty
   // list does nothing. A list none of whose stages can be shown ends at once as with OK.
   void start(const std::vector<TourStage>& stages, uint32_t finishAction);
   // Shows the panel for a stage index under its counter. When that stage's widget can no
   // longer be shown, the tour ends as with OK.
   void reveal(uint16_t index);
   // The text and position of the stage at the index; empty text when it cannot be shown.
   std::pair<Hint, WidgetPosition> locate(uint16_t index) const;

   // Why a stage cannot be shown now ("its widget is missing", "... hidden", "... off the
   // screen"); empty when it can.
   static std::string whyNotShown(const TourStage& stage);
   // Whether any of the stages can be shown now: a tour worth offering.
   static bool canShowAny(const std::vector<TourStage>& stages);

   bool isRunning() const { return !stages_.empty(); }
   size_t numStages() const { return stages_.size(); }
   const std::vector<TourStage>& getStages() const { return stages_; }

   int handleTourEvent(const NotifyMsg& message);
   int handleGlobDeletion(const NotifyMsg& message);
   int handleGlobMoved(const NotifyMsg& message);
   int handleGlobCreated(const NotifyMsg& message);

   TourGuide(const TourGuide&) = delete;
   TourGuide& operator=(const TourGuide&) = delete;

private:
   TourGuide();
   ~TourGuide() override;
   void finish();
   // Ends the tour before its end as with OK, saying why in the log.
   void endEarly(const std::string& why);
   // Whether a widget notice concerns the guide: only while a tour runs.
   int isTouring(const NotifyMsg& message);

   std::vector<TourStage> stages_;
   GlobHandle<TourPanel> panel_;
   std::list<Zb::Ptr<Zb::Guard>> guards_;
   uint32_t finishAction_ = 0;
};
