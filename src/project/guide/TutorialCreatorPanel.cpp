/*
 * Lays out a small form with a name box above a category box and turns its input into a new
 * tutorial. The category choices are read from TutorialsManager once, when the form is built. The
 * panel's action message reaches handleEvent, which hands it to handleDoIt, and that checks both
 * fields before it calls the manager.
 */
#include "project/guide/TutorialCreatorPanel.h"

#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/UifStd.h"
#include "outside/tutorials/TutorialsManager.h"
#include "project/texts/LobbyTexts.h"
#include "project/texts/ProjectCardTexts.h"
#include "project/texts/TutorialTexts.h"

// Works out the panel size from its contents: 15 rows wide, and two rows plus two row gaps high.
// With rows of 20 and gaps of 4 that is 300 by 48, which calcPanelSize then turns into the size of
// the whole panel. It is static because InitArgs needs it before a panel exists.
XY<int> TutorialCreatorPanel::calcSize()
{
   const int row = UifStd::getRowHeight();
   return StandardPanel::calcPanelSize(XY<int>(15 * row, 2 * UifStd::getRowGap() + 2 * row), 40, getDefaultBorder());
}

TutorialCreatorPanel::InitArgs::InitArgs()
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
}

TutorialCreatorPanel::TutorialCreatorPanel(const InitArgs& args) : StandardPanel(args)
{
   setIdString("TutorialCreatorPanel");
   setBorder(getDefaultBorder());
   addStandardWidgets(41);
   setTitle(UIString(LobbyTexts::kCreate).getString());
   const int row = UifStd::getRowHeight();
   const Zb::Rectangle<int> area = getUserArea();
   const unsigned short areaWidth = static_cast<unsigned short>(area.x1 - area.x0);

   std::vector<UIString> categories;
   // Only the keys of the map are used, so the box offers each existing category once.
   for (const auto& [category, tutorials] : TutorialsManager::instance().categories_)
      categories.push_back(UIString(category));

   TitleTextBox::InitArgs nameArgs(UIString(LobbyTexts::kProjectName), UIString(), 0, 0, static_cast<unsigned short>(row),
                                   TitleTextBox::eStyle(1));
   nameArgs.width = areaWidth;
   name_ = createChild<TitleTextBox>(nameArgs, Glob::UserTopLeft(0, 0));
   name_->setIdString("TutorialName");
   name_->getTextBox()->setGhostLabel(UIString(ProjectCardTexts::kEmpty));

   TitledComboBox::InitArgs categoryArgs(UIString(TutorialTexts::kCategory), UIString(), categories,
                                         static_cast<unsigned short>(width() / 2), areaWidth, static_cast<unsigned short>(row));
   // Starts one row and one row gap below the top of the user area, directly under the name box.
   category_ = createChild<TitledComboBox>(categoryArgs, Glob::UserTopLeft(0, row + UifStd::getRowGap()));
   category_->setIdString("TutorialCategory");
}

TutorialCreatorPanel::~TutorialCreatorPanel() = default;

int TutorialCreatorPanel::handleDoIt()
{
   const LightweightString<wchar_t> name = name_->getString();
   const LightweightString<wchar_t> category = category_->getString();
   // Returns 1 here too, so the action counts as handled while the form stays open with its input.
   if (name.empty() || category.empty())
      return 1;
   TutorialsManager::instance().createTutorial(name, category);
   // Sent only after createTutorial has returned, since the form is finished with at this point.
   sendMsg(this, this, "poot");
   return 1;
}

int TutorialCreatorPanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && event.message_ == StandardPanel::doItMsg)
      return handleDoIt();
   return StandardPanel::handleEvent(event);
}
