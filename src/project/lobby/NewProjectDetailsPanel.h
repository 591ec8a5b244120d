#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TabOrderManager.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TitleButton.h"
#include "outside/toolkit/WidgetCallback.h"

class CustomMetadataBuilderPanel;
class ProjectDetailsWidget;

// The form in which the user describes a new project. Its do-it button, active only while
// the name is not empty, hands the summary to the owner's callback; the form neither
// closes itself nor makes the project. With custom metadata allowed (the permissions
// manager) it has name and description fields and a custom metadata button, otherwise
// the project card's details widget.
class PROJECT_API NewProjectDetailsPanel : public StandardPanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      explicit InitArgs(const WidgetCallback& callback);
      WidgetCallback callback;
   };

   explicit NewProjectDetailsPanel(const InitArgs& args);
   ~NewProjectDetailsPanel() override;

   static XY<int> calcSize();
   bool canCreateProject() const;
   const Zb::Ptr<Zb::ProjectSummary>& getSummary() const { return summary_; }
   TextBox* getNameBox() const { return name_; }
   TextBox* getDescriptionBox() const { return description_; }
   ProjectDetailsWidget* getDetailsWidget() const { return details_; }
   TitleButton* getCustomMetadataButton() const { return customMetadata_; }
   const TabOrderManager& getTabOrder() const { return tabOrder_; }
   // Closes the form without a project: Escape and a press outside it do the same.
   Button* getCancelButton() const { return cancel_; }

   int handleTextTyped(const NotifyMsg& message);
   int handleTextEntered(const NotifyMsg& message);
   int handleSettingsChange(const NotifyMsg& message);
   // The details form's "NameTyped": the confirm button follows the typed name. Tab and
   // Shift-Tab move between name, description and the do-it button.
   int handleEvent(Event& event) override;
   // Opens the custom metadata editor modally over the form.
   int showCustomMetadata(const NotifyMsg& message);
   int setCustomMetadata(const NotifyMsg& message);
   // Hands the summary to the owner; nothing while the custom metadata editor is open, whose
   // fields would otherwise be lost.
   int handleDoIt(const NotifyMsg& message);

private:
   // The frame of each layout: the tabbed one's tabs reach the panel's edges.
   static Border border(bool tabbed);
   void updateDoIt();

   // The panel's children, and widgets on the tab set's pages, which go only with the panel.
   TabbedDialogue* pages_ = nullptr;
   ProjectDetailsWidget* details_ = nullptr;
   TextBox* name_ = nullptr;
   TextBox* description_ = nullptr;
   TitleButton* customMetadata_ = nullptr;
   Button* cancel_ = nullptr;
   WidgetCallback callback_;
   Zb::Ptr<Zb::ProjectSummary> summary_;
   TabOrderManager tabOrder_;
   GlobHandle<CustomMetadataBuilderPanel> metadataEditor_;
};
