#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/Notifier.h"
#include "Zb/NotifyMsg.h"
#include "misc/UIString.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/configb.h"

#include <vector>

class ProjectCardAudioPage;
class ProjectCardVideoPage;
class ProjectDetailsWidget;
class TabbedDialogue;
class TitleMenuButton;

// The tabbed settings card of the open project: details, video, audio (while the preference
// "Behaviour : Advanced Audio Setup" is on), media, preferences (when a drag-and-drop
// exporter exists) and background tasks. At most one card exists (currentCard_). Every
// page is built once, with the card; revealing a page refreshes it. The video and audio pages
// are widgets of their own (ProjectCardVideoPage, ProjectCardAudioPage); the card routes their
// controls' messages to them. User-interface thread.
class PROJECT_API ProjectCard : public StandardPanel
{
public:
   // The record the project label drops a card down with: the title of the page to open;
   // an empty title opens the page the card showed when it last closed.
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      explicit InitArgs(const UIString& page = UIString());
      UIString page;
   };

   // The card that exists, or null.
   static ProjectCard* currentCard_;
   // The size of a card.
   static XY<int> calcSize();
   // The toolkit's creator for a saved configuration: re-shows the card that exists (null
   // result) or makes a new one.
   static ProjectCard* create(GlobCreationInfo* info);
   // Start-up hook; returns true.
   static bool registerTypes();

   explicit ProjectCard(const InitArgs& args);
   explicit ProjectCard(const configb& config);
   ~ProjectCard() override;

   // Reveals the first page titled `title`, with a redraw; a title that names no page
   // changes nothing.
   void setPage(const UIString& title);

   // The titles of the pages shown, in tab order, and the card's tab bar.
   const std::vector<UIString>& getPageList() const { return pageList_; }
   TabbedDialogue* getTabBar() const { return tabBar_; }
   // The panel of a page; null for a title that names no page.
   StandardPanel* getPagePanel(const UIString& title) const;
   // Whether the card goes when the tasks monitor reports that its tasks are complete.
   bool closesOnCompletion() const { return closeOnCompletion_; }
   // The pages' widgets; null when gone.
   ProjectDetailsWidget* getDetailsForm() const;
   TabbedDialogue* getVideoTabSet() const;
   TabbedDialogue* getTasksTabSet() const;
   TabbedDialogue* getMediaTabSet() const;

   // Of the video page: the position of the GPU format menu's entry as a format, 0 without
   // the menu; and applying the menu's choice.
   unsigned getSelectedGPUFormat() const;
   void setVideoOutputFormat();
   static bool projectIsEmpty();

   int handleEvent(Event& event) override;
   // 1 when the message was handled, else 0.
   int handleMessageEvent(LightweightString<char> message, Glob* sender);
   int handleDataMessageEvent(LightweightString<char> message, Glob* sender, Zb::Ptr<iObject> data);
   // Whether the card may go when dismissed ("poot").
   bool handlePoot();
   // As the toolkit dismisses it: refused while handlePoot refuses.
   bool canBeDestroyed(int reason) const override;

protected:
   // Called with the title of the page shown when another page is revealed and when the card
   // goes: what was typed there is kept.
   virtual void leavingPage(const LightweightString<wchar_t>& title);

private:
   void init(const LightweightString<wchar_t>& firstPage);
   void createWidgets(const UIString& title, StandardPanel* panel);
   signed char findPageIdx(const LightweightString<wchar_t>& title) const;
   void revealPage(unsigned char index, bool redraw);
   void updatePage(const LightweightString<wchar_t>& title);
   void setDefaultPage(const UIString& title);
   void storeDefaultPages();
   void reshow(const configb& config);

   void buildDetailsPageChildren(StandardPanel* panel);
   void buildTasksPageChildren(StandardPanel* panel);
   void buildMediaPageChildren(StandardPanel* panel);
   void buildPrefsPageChildren(StandardPanel* panel);
   void buildVideoPageChildren(StandardPanel* panel);
   void buildAudioPageChildren(StandardPanel* panel);
   void updateTasksPageChildren();
   void updateVideoPageChildren();
   void updateAudioPageChildren();

   int handleProjectStateChange(const NotifierEvent<Zb::CurrentProject::ChangeDescription>& event);
   int handleEditModification(const NotifyMsg& message);
   bool isEditModificationRelevant(const NotifyMsg& message);
   int handleDetailsChange(const NotifyMsg& message);
   int makeBackup(const NotifyMsg& message);
   int handleDragFormat(const NotifyMsg& message);
   // Stores the summary when the user may change the project.
   void storeDetails(const Zb::ProjectSummary& summary);

   GlobHandle<ProjectCardVideoPage> videoPage_;
   GlobHandle<ProjectCardAudioPage> audioPage_;
   GlobHandle<TitleMenuButton> dragFormatMenu_;
   // Replaced when the project's details change elsewhere.
   GlobHandle<ProjectDetailsWidget> detailsForm_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   UIString videoTitle_;
   UIString audioTitle_;
   UIString detailsTitle_;
   UIString tasksTitle_;
   UIString mediaTitle_;
   std::vector<UIString> pageList_;
   // The page panels and the tab bar are the card's children.
   std::vector<StandardPanel*> pagePanels_;
   TabbedDialogue* tabBar_ = nullptr;
   GlobHandle<TabbedDialogue> tasksTabs_;
   GlobHandle<TabbedDialogue> mediaTabs_;
   bool closeOnCompletion_ = false;
   // The index of the page revealed last; none before the first.
   int shownPage_ = -1;
};
