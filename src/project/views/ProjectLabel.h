#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "misc/UIString.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectListener.h"
#include "outside/toolkit/DropDownButton.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetCallback.h"
#include "outside/toolkit/WidgetGroup.h"
#include "project/card/ProjectCard.h"

#include <vector>

// The project's settings button: the word "PROJECT" and the project's name on its face, a
// thin bar of the background tasks' progress along it, and the project card dropped down
// under it while it is down ("ProjectSettings").
class PROJECT_API ProjectSettingsButton : public DropDownButtonEx<ProjectCard>
{
public:
   class PROJECT_API InitArgs : public DropDownButtonEx<ProjectCard>::InitArgs
   {
   public:
      explicit InitArgs(const XY<int>& size);
   };

   explicit ProjectSettingsButton(const InitArgs& args);
   ~ProjectSettingsButton() override;

   // The current project's name after the word (unchanged when it holds the word in any
   // letter case); the word alone for a project without a name.
   static LightweightString<wchar_t> getDisplayText();
   // Wide enough for the word and the name: at least 7 rows, at most a card's width.
   static unsigned short calcWidth();

   // Drops the card down open at `page`, for this opening only.
   void revealProjectCard(const UIString& page);
   // The fraction of background work done, 0 for no bar; redraws only on a change.
   void showProgress(float progress);
   float getProgress() const { return progress_; }

   void draw() override;

protected:
   // The face draws its own texts.
   LightweightString<wchar_t> shownLabel() const override;
   ProjectCard* generateDropDown() override;

private:
   void drawProgress();
   void drawTexts();

   float progress_ = 0.0f;
};

// The open project's title strip: a button back to the lobby ("BackToLobby") and the
// project settings button. It follows the play state, the background tasks and, as a
// project listener, the changes of the project's own record. One label exists at a time
// (theOne_); the room label derives from it.
//
// While the user configuration's "autoShowTasks" (read once per process, default true) is
// on, a background task of importance 2 that the background-task observer announces opens
// the card on its tasks page.
//
// Threads: every operation on the user-interface thread. The notices it follows (play
// states, task creations and progress, changes of the project's record) may come from other
// threads: they reach it as UIThreadCallbacks, dropped once the label has gone.
class PROJECT_API ProjectLabel : public WidgetHost, public ProjectListener
{
public:
   explicit ProjectLabel(const StandardPanel::InitArgs& args);
   ~ProjectLabel() override;

   // The label of the open project; null when there is none.
   static ProjectLabel* theOne_;

   // The lobby button's width plus the settings button's; one row and a gap high.
   static XY<int> calcSize();
   virtual void resize(double width, double height);
   // The settings button's text again, then a redraw.
   virtual void redisplay();
   // The look the label is shown in (0: plain, as a tab strip shows it); a redraw.
   void setStyle(int style);
   int getStyle() const { return style_; }
   // The colours of the label and its buttons (the toolkit keeps one scheme: redraws them).
   virtual void setPalette(const Palette& palette);
   virtual void handleUIChange(unsigned change);

   // Turns the open card to the page titled `page`, or drops a card down open at that page.
   void createProjectCard(const UIString& page);
   // Takes the open card away, or drops one down at its remembered page.
   void toggleProjectCard();

   // The lobby button's callback: runs "BackToLobby" when the command map knows it.
   static WidgetCallback makeLobbyCallback();
   static int backToLobby(const NotifyMsg& message);

   // The engine's batch of log changes, on any thread: the first change of the project's own
   // record ('E' of the project's cookie) that changes its attributes (type 3) shows the
   // name again, at once on the user-interface thread, else there once the label still
   // exists. Later changes of the record are not looked at.
   void handleLogsModification(const std::vector<EditManager::Modification>& modifications) override;

   ProjectSettingsButton* getSettingsButton() const { return settings_; }
   Button* getLobbyButton() const { return lobby_; }

   // Notices, on the user-interface thread.
   int handlePlayModeChange(const NotifyMsg& message);
   int handleTaskCreation(const NotifyMsg& message);
   int handleTaskProgress(const NotifyMsg& message);
   // The card's own renames, told as an edit-modified notice naming the project.
   int handleLogsNotice(const NotifyMsg& message);

private:

   ProjectSettingsButton* settings_ = nullptr;
   Button* lobby_ = nullptr;
   int style_ = 0;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};
