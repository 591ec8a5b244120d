#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/toolkit/TitledGlob.h"
#include "outside/toolkit/WidgetCallback.h"
#include "outside/toolkit/WidgetGroup.h"

class ProjectUserButton;

// The form that shows and edits one project summary in place: name, creation date, the
// custom metadata template of a remote project space, owner, users, folder and notes. The
// summary is shared with the caller, never copied; the owner's callback is told (with that
// same summary as payload) when the name is entered, a template is chosen or the users
// change. Typing only writes the boxes into the summary, and the message goes on to the
// form's parent ("NameTyped"). A summary with an invalid cookie (kind 'I') stands for a
// project not made yet: no template, no location, no permission checks. In a remote
// project space the notes box holds the project's description, which the server keeps.
class PROJECT_API ProjectDetailsWidget : public WidgetHost
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const Zb::Ptr<Zb::ProjectSummary>& summary, const WidgetCallback& callback, unsigned short width,
               unsigned short height);
      Zb::Ptr<Zb::ProjectSummary> summary;
      WidgetCallback callback;
   };

   explicit ProjectDetailsWidget(const InitArgs& args);
   ~ProjectDetailsWidget() override;

   // Writes the boxes into the shared summary and returns a copy of it.
   Zb::ProjectSummary getProjectDetails() const;
   // Gives the keyboard focus to the name box.
   void claimKbdFocus();
   // 1 when handled: "NameEntered" and a template choice tell the owner; any other message
   // writes the boxes into the summary and is left to the parent.
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;

   TitleTextBox* getNameBox() const { return name_; }
   ScrollableMultiLineTextBox* getNotesBox() const { return notes_; }
   // Null when the users row is not shown.
   TitledGlob<ProjectUserButton>* getUsersControl() const { return users_; }

private:
   void informOwner();
   void gatherWidgetStates() const;
   int setVisibleCustomMetadata(const NotifyMsg& message);
   int handleVisibilitySelection(const NotifyMsg& message);
   int revealLocation(const NotifyMsg& message);

   TitleTextBox* name_ = nullptr;
   ScrollableMultiLineTextBox* notes_ = nullptr;
   // The summary's member the notes box shows and writes.
   LightweightString<wchar_t> Zb::ProjectSummary::*notesField_ = &Zb::ProjectSummary::note_;
   TitledGlob<ProjectUserButton>* users_ = nullptr;
   WidgetCallback callback_;
   Zb::Ptr<Zb::ProjectSummary> summary_;
};
