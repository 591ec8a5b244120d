#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/WizardStagePanel.h"

class ImageView;
class LinkAwareMultiLineTextBox;

// The wizard's welcome page: a picture at the left, the welcome text beside it.
class PROJECT_API StartupWelcomePanel : public WizardStagePanel
{
public:
   explicit StartupWelcomePanel(const StandardPanel::InitArgs& args);
   ~StartupWelcomePanel() override;

   ImageView* getPicture() const { return picture_; }
   LinkAwareMultiLineTextBox* getText() const { return text_; }

private:
   ImageView* picture_ = nullptr;
   LinkAwareMultiLineTextBox* text_ = nullptr;
};
