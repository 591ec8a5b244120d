#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "misc/IdStamp.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"

#include <vector>

class Button;
class TextLabel;

// The open project's title in the project view: its name ("ProjectName") and the project
// settings button ("ProjectSettings"), which drops the project card down under the label or
// takes it away. One label exists while a project view is shown (theOne_).
//
// While the user configuration's "autoShowTasks" (read once per process, default true) is
// on, a background task of importance 2 that the background-task observer announces opens
// the card on its tasks page; the card then goes when those tasks are complete.
class PROJECT_API ProjectLabel : public Glob
{
public:
   explicit ProjectLabel(const GlobCreationInfo& info);
   ~ProjectLabel() override;

   // The label of the open project; null when there is none.
   static ProjectLabel* theOne_;

   // Turns the open card to the page titled `page`, or drops a card down open at that page.
   void createProjectCard(const UIString& page);
   // Drops the card down at its remembered page, or takes it away when it is shown.
   int toggleProjectCard(const NotifyMsg& message);
   // The observer's announcement of a new task (user-interface thread).
   int handleTaskCreation(const NotifyMsg& message);

   TextLabel* getNameLabel() const { return name_; }
   // One row and a gap high; wide enough for the word "PROJECT", the project's name (at least
   // 7 rows, at most a card's width) and the settings button.
   static XY<int> calcSize();
   // The band, and the word before the name.
   void draw() override;
   Button* getSettingsButton() const { return settings_; }

   // An edit-modified notice: when it names the open project, the name shown is read again
   // (user-interface thread).
   int handleProjectNameChange(const NotifyMsg& message);

private:
   void dropDown(const UIString& page);
   // Sizes the label to calcSize and places the name and the settings button in it.
   void layOut();

   TextLabel* name_ = nullptr;
   Button* settings_ = nullptr;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   // Keeps handleProjectNameChange registered while the label lives.
   Zb::Ptr<Zb::Guard> nameGuard_;
};
