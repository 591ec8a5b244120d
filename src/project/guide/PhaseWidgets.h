#pragma once

#include "OS/NormalisedRGB.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "misc/IdStamp.h"
#include "outside/toolkit/DropDownButton.h"
#include "outside/toolkit/FilterStack.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TitledGlob.h"
#include "outside/tutorials/Tutorial.h"
#include "project/guide/TutorialSandbox.h"

#include <vector>

namespace Zb {
class Guard;
}
class ImageButton;
class TitleMenuButton;
class TitleTextBox;

// The editor of one phase of a tutorial in the builder's list: a pause, a message, a click
// or a pointer move. Choices go straight into the phase, which the editor keeps alive.
//
// The message and pointer-move editors pick a target region from the screen (the region
// grab): the one tutorial viewer shows its regions as highlights, the editor takes every mouse
// event and key press off the widgets (interception stack 0) and listens to the window
// server's mouse; the first left-button release over a widget ends the grab, handing the
// region of a highlight to handleRegionSelection. A release over empty space goes on
// grabbing. An editor destroyed while it grabs ends its grab. User-interface thread.
class PROJECT_API PhaseWidgetBase : public StandardPanel, public FilterStackable<Event>
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const Zb::Ptr<Tutorial::Phase>& phase, int width, int height);
      Zb::Ptr<Tutorial::Phase> phase;
   };

   // A phase's kind, from its fields: the first rule that holds.
   enum eKind
   {
      kNoKind = 0,
      kPause = 1,       // duration not 0 (NaN counts as not 0)
      kMessage = 2,     // message text not empty
      kAction = 3,      // action valid
      kPointerMove = 4, // pointer target not empty
   };
   static eKind kindOf(const Tutorial::Phase& phase);
   // An editor's height for a number of rows.
   static int calcHeight(int rows);
   // The face colour of an editor of a kind: the kind's tint mixed 0.7 into window shade 3.
   static NormalisedRGB faceColour(eKind kind);

   explicit PhaseWidgetBase(const InitArgs& args);
   ~PhaseWidgetBase() override;

   const Zb::Ptr<Tutorial::Phase>& getPhase() const { return phase_; }
   const NormalisedRGB& getFaceColour() const { return face_; }

   // A grab picked this region.
   virtual void handleRegionSelection(const iActiveRegion::Region& region);
   // Does nothing while a grab runs, or unless exactly one tutorial viewer exists; whether a
   // grab runs afterwards.
   bool startRegionGrab();
   // The grab button's handler: startRegionGrab.
   int handleGrab(const NotifyMsg& msg);
   void endRegionGrab();
   bool isGrabbing() const { return bool(grabGuard_); }
   int handleGlobalMouseEvent(const NotifyMsg& msg);

   int fsFilterThis(Event& event, void* context) override;
   void draw() override;
   // The grab button's message starts a grab.
   int handleEvent(Event& event) override;

protected:
   // A list button stretched to the user area's width less the grab button beside it.
   void stretchBesideGrab(Glob* list, ImageButton* grab);
   // The one-row-square grab button at the user area's (x, y from the top).
   ImageButton* makeGrabButton(int x, int top);
   static const char* const kGrabMsg;

   Zb::Ptr<Tutorial::Phase> phase_;

private:
   Zb::Ptr<Zb::Guard> grabGuard_;
   IdStamp grabStamp_;
   NormalisedRGB face_;
};

// "Pause": the pause lengths of kDurations.
class PROJECT_API PauseWidget : public PhaseWidgetBase
{
public:
   static const std::vector<float> kDurations;
   explicit PauseWidget(const InitArgs& args);
   ~PauseWidget() override;

   TitleMenuButton* getDurationButton() const { return duration_; }
   int handleDurationChange(const NotifyMsg& msg);
   void resized() override;
   int handleEvent(Event& event) override;

private:
   TitleMenuButton* duration_ = nullptr;
};

// "Message", "Location" (a relativity beside the target, or an origin in the sandbox) and
// "Target" with its grab button.
class PROJECT_API MessageWidget : public PhaseWidgetBase
{
public:
   class PROJECT_API InitArgs : public PhaseWidgetBase::InitArgs
   {
   public:
      InitArgs(const Zb::Ptr<Tutorial::Phase>& phase, int width, const std::vector<iActiveRegion::Region>& regions);
      std::vector<iActiveRegion::Region> regions;
   };
   explicit MessageWidget(const InitArgs& args);
   ~MessageWidget() override;

   TitleTextBox* getTextBox() const { return text_; }
   TitleMenuButton* getLocationButton() const { return location_; }
   TitleMenuButton* getTargetButton() const { return target_; }
   ImageButton* getGrabButton() const { return grab_; }

   int handleNameEntry(const NotifyMsg& msg);
   int handleLocationChange(const NotifyMsg& msg);
   int handleTargetChange(const NotifyMsg& msg);
   void handleRegionSelection(const iActiveRegion::Region& region) override;
   void updateWidgets(int redraw);
   void resized() override;
   int handleEvent(Event& event) override;

private:
   TitleTextBox* text_ = nullptr;
   TitleMenuButton* location_ = nullptr;
   TitleMenuButton* target_ = nullptr;
   ImageButton* grab_ = nullptr;
};

// "Action" (left or right click) and "Modifier key" (a drop-down of the modifier keys, each
// on or off).
class PROJECT_API ActionWidget : public PhaseWidgetBase
{
public:
   using InitArgs = PhaseWidgetBase::InitArgs;
   static const std::vector<uint32_t> kModifiers;

   explicit ActionWidget(const InitArgs& args);
   ~ActionWidget() override;

   TitleMenuButton* getActionButton() const { return action_; }
   TitledGlob<DropDownButtonEx<MenuGlob>>* getModifierButton() const { return modifiers_; }

   int setLeftClick(const NotifyMsg& msg);
   int setRightClick(const NotifyMsg& msg);
   // The message name is the item's index in kModifiers; the change record the option chosen.
   int handleModifier(const NotifyMsg& msg);
   void updateWidgets(int redraw);
   void resized() override;

private:
   TitleMenuButton* action_ = nullptr;
   TitledGlob<DropDownButtonEx<MenuGlob>>* modifiers_ = nullptr;
};

// "Move pointer to" with its grab button.
class PROJECT_API PointerMoveWidget : public PhaseWidgetBase
{
public:
   using InitArgs = MessageWidget::InitArgs;
   explicit PointerMoveWidget(const InitArgs& args);
   ~PointerMoveWidget() override;

   TitleMenuButton* getTargetButton() const { return target_; }
   ImageButton* getGrabButton() const { return grab_; }

   int handlePositionChange(const NotifyMsg& msg);
   void handleRegionSelection(const iActiveRegion::Region& region) override;
   void resized() override;
   int handleEvent(Event& event) override;

private:
   TitleMenuButton* target_ = nullptr;
   ImageButton* grab_ = nullptr;
};
