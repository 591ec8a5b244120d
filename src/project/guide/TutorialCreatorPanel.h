#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"

class TitleTextBox;
class TitledComboBox;

// The form that makes a new tutorial from a name and a category; its action button creates
// it and closes the form. Nothing happens while either is empty. User-interface thread.
class PROJECT_API TutorialCreatorPanel : public StandardPanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs();
   };

   explicit TutorialCreatorPanel(const InitArgs& args);
   ~TutorialCreatorPanel() override;

   static XY<int> calcSize();
   TitleTextBox* getNameBox() const { return name_; }
   TitledComboBox* getCategoryBox() const { return category_; }

   int handleDoIt();
   int handleEvent(Event& event) override;

private:
   TitleTextBox* name_ = nullptr;
   TitledComboBox* category_ = nullptr;
};
