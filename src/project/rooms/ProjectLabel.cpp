#include "project/rooms/ProjectLabel.h"

#include "outside/editing/EditManager.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/GlobalConfig.h"
#include "project/card/BackgroundTasksObserver.h"
#include "project/card/ProjectCard.h"
#include "outside/toolkit/DialogueRules.h"

#include <algorithm>

namespace {

// The title of the card's tasks page.
const ResId kTasksPage = 13037;
// The user-interface action recorded when a task opens the card.
const int32_t kTaskShownAction = 10;

bool autoShowTasks()
{
   static const bool show = UserConfig().getValue("Configuration", "autoShowTasks", true);
   return show;
}

} // namespace

ProjectLabel* ProjectLabel::theOne_ = nullptr;

ProjectLabel::ProjectLabel(const GlobCreationInfo& info) : Glob(info)
{
   setIdString("ProjectLabel");
   const int row = UifStd::getRowHeight();
   const int buttonWidth = 4 * row;
   GlobCreationInfo nameInfo(std::max(0, width() - buttonWidth - UifStd::getWidgetGap()), height());
   nameInfo.parent = this;
   name_ = new TextLabel(UIString(EditManager::getProjectName(Cookie())), nameInfo);
   name_->setIdString("ProjectName");
   GlobCreationInfo buttonInfo(buttonWidth, height());
   buttonInfo.parent = this;
   settings_ = new Button(UIString(12685), buttonInfo);
   settings_->setIdString("ProjectSettings");
   settings_->setPos(width() - buttonWidth, 0);
   settings_->setCallback(WidgetCallback(makeUIThreadCallback(this, &ProjectLabel::toggleProjectCard, false), {}));
   if (autoShowTasks())
      guards_.push_back(BackgroundTasksObserver::instance()->addListener(
         makeUIThreadCallback(this, &ProjectLabel::handleTaskCreation, false), BackgroundTasksObserver::kTaskCreationMsg));
   // The card renames the project through an edit-modified notice naming it; it may come
   // from any thread, the label changes only on the user-interface thread.
   nameGuard_ = EditManager::registerNotification(makeUIThreadCallback(this, &ProjectLabel::handleProjectNameChange, true),
                                                  EditManager::editModifiedMsgType_);
   theOne_ = this;
}

ProjectLabel::~ProjectLabel()
{
   if (theOne_ == this)
      theOne_ = nullptr;
   guards_.clear();
   // The card hangs from the label: it goes with it.
   if (ProjectCard::currentCard_)
      requestDeletion(ProjectCard::currentCard_);
}

void ProjectLabel::createProjectCard(const UIString& page)
{
   if (ProjectCard::currentCard_)
      ProjectCard::currentCard_->setPage(page);
   else
      dropDown(page);
}

int ProjectLabel::handleTaskCreation(const NotifyMsg& message)
{
   const Zb::Ptr<BackgroundTasksObserver::TaskCreationEvent> event =
      message.getData<BackgroundTasksObserver::TaskCreationEvent>();
   if (!event || !event->task)
      return 0;
   if (event->task->getProgress() != 1.0f && event->task->getImportance() == iBackgroundTask::eMemorable) {
      createProjectCard(UIString(kTasksPage));
      GlobManager::instance()->recordAction(kTaskShownAction, WidgetPosition());
   }
   return 0;
}

int ProjectLabel::toggleProjectCard(const NotifyMsg&)
{
   if (ProjectCard::currentCard_)
      requestDeletion(ProjectCard::currentCard_);
   else
      dropDown(UIString());
   return 0;
}

int ProjectLabel::handleProjectNameChange(const NotifyMsg& message)
{
   const Zb::Ptr<EditManager::Modifications> changes = message.getData<EditManager::Modifications>();
   if (!changes)
      return 0;
   const Cookie project = EditManager::getCurrentProjectID();
   if (std::any_of(changes->list.begin(), changes->list.end(),
                   [&](const EditManager::Modifications::Modification& m) { return m.edit == project; }))
      name_->setText(UIString(EditManager::getProjectName(Cookie())));
   return 0;
}

void ProjectLabel::dropDown(const UIString& page)
{
   auto* card = new ProjectCard(ProjectCard::InitArgs(page));
   // Under the label's settings button, on the root canvas, its right edge at the
   // button's, kept on the screen: the label and the lobby button stay in view and in reach.
   const int right = settings_->getX() + settings_->width();
   card->setPos(std::max(0, std::min(right - card->width(), glib_getRootWindowWidth() - card->width())),
                std::max(0, getY() - card->height()));
   card->popToTop(false);
   // Escape puts the card away, as its dismissal does.
   DialogueRules::setCancellable(card);
}
