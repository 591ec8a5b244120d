/*
 * Lays out the welcome page once, in its constructor: a picture column ten rows wide at the left
 * and a text box filling the rest of the user area, both at the full height of that area.
 */
#include "project/guide/StartupWelcomePanel.h"

#include "OS/iHostImage.h"
#include "misc/ResourceStrings.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/ImageView.h"
#include "outside/toolkit/LinkAwareMultiLineTextBox.h"
#include "outside/toolkit/UifStd.h"
#include "project/texts/WizardTexts.h"

StartupWelcomePanel::StartupWelcomePanel(const StandardPanel::InitArgs& args) : WizardStagePanel(args)
{
   setIdString("StartupWelcomePanel");
   setBorder(Border(0, UifStd::getIndentWidth(), 0));
   const Zb::Rectangle<int> area = getUserArea();
   const int pictureWidth = 10 * UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const int height = area.y1 - area.y0;
   picture_ = createChild<ImageView>(GlobCreationInfo(pictureWidth, height), Glob::UserTopLeft(0, 0));
   picture_->setIdString("Welcome");
   picture_->setImage(IconCache::instance()->getIcon(getIconPath(L"welcome.png"), 0));
   text_ = createChild<LinkAwareMultiLineTextBox>(
      GlobCreationInfo(area.x1 - area.x0 - pictureWidth - gap, height),
      Glob::Placement{Glob::Placement::eNone, area.x0 + pictureWidth + gap, area.y0, 0});
   text_->setIdString("Message");
   text_->setString(UIString(resourceStrW(WizardTexts::kGuideIntro) + L"\n\n" + resourceStrW(WizardTexts::kPressNext)));
}

StartupWelcomePanel::~StartupWelcomePanel() = default;
