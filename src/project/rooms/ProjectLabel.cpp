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
#include "OS/iFont.h"
#include "misc/ResourceStrings.h"

#include <cwctype>

#include <algorithm>

namespace {

// The title of the card's tasks page.
const ResId kTasksPage = 13037;
// The user-interface action recorded when a task opens the card.
const int32_t kTaskShownAction = 10;

// The word before the project's name, in capitals.
LightweightString<wchar_t> projectWord()
{
   std::wstring word = resourceStrW(10039).c_str();
   for (wchar_t& c : word)
      c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
   return word.c_str();
}

int settingsWidth()
{
   return UifStd::calcTextWidth(resourceStrW(12685)) + 4 * UifStd::getWidgetGap();
}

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
   // layOut places both.
   name_ = createChild<TextLabel>(GlobCreationInfo(1, height()), Glob::BottomLeft(0, 0),
                                  UIString(EditManager::getProjectName(Cookie())));
   name_->setIdString("ProjectName");
   settings_ = createChild<Button>(GlobCreationInfo(settingsWidth(), height()), Glob::BottomLeft(0, 0), UIString(12685));
   settings_->setIdString("ProjectSettings");
   settings_->setCallback(WidgetCallback(makeUIThreadCallback(this, &ProjectLabel::toggleProjectCard, false), {}));
   layOut();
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
   {
      name_->setText(UIString(EditManager::getProjectName(Cookie())));
      layOut();
   }
   return 0;
}

XY<int> ProjectLabel::calcSize()
{
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const int words = UifStd::calcTextWidth(projectWord()) + UifStd::calcTextWidth(EditManager::getProjectName(Cookie())) +
                     row + 4 * gap;
   const int title = std::max(7 * row, std::min(ProjectCard::calcSize().x, words));
   return XY<int>(title + settingsWidth(), row + gap);
}

void ProjectLabel::layOut()
{
   const XY<int> size = calcSize();
   if (size.x != width() || size.y != height())
      resize(size.x, size.y);
   const int gap = UifStd::getWidgetGap();
   const int nameLeft = 4 * gap + UifStd::calcTextWidth(projectWord());
   settings_->resize(settingsWidth(), height());
   settings_->setPos(width() - settings_->width(), 0);
   name_->resize(std::max(1, settings_->xpos() - gap - nameLeft), height());
   name_->setPos(nameLeft, 0);
}

void ProjectLabel::draw()
{
   const Palette palette = UifStd::getColourScheme();
   fillRect(0, 0, width(), height(), palette.titleBar());
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const NormalisedRGB text = palette.text(0);
   const NormalisedRGB band = palette.titleBar();
   const NormalisedRGB dimmed(0.5f * (text.r + band.r), 0.5f * (text.g + band.g), 0.5f * (text.b + band.b), 1.0f);
   // On the baseline that centres capitals in the band, as the name's label centres its line.
   int cap = 9;
   if (font) {
      const iFont::Metrics m = iFont::Metrics::unpack(font->getMetrics());
      cap = m.capHeight > 0 ? m.capHeight : m.ascent;
   }
   drawText(projectWord(), 2 * UifStd::getWidgetGap(), (height() - cap) / 2, font, dimmed, 0, 0, 0);
   drawFrame(0, 0, width(), height(), palette.panelBorder());
}

void ProjectLabel::dropDown(const UIString& page)
{
   ProjectCard::InitArgs args(page);
   auto* card = GlobManager::create<ProjectCard>(args);
   // Under the label's settings button, on the root canvas, its right edge at the
   // button's, kept on the screen: the label and the lobby button stay in view and in reach.
   const int right = settings_->getX() + settings_->width();
   card->setPos(std::max(0, std::min(right - card->width(), glib_getRootWindowWidth() - card->width())),
                std::max(0, getY() - card->height()));
   card->popToTop(false);
   // Escape puts the card away, as its dismissal does.
   DialogueRules::setCancellable(card);
}
