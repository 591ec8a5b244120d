/*
 * Builds a tabbed project window with one panel for each title in pageList_; create() reuses the
 * open card through currentCard_. A constructor picks the first page and calls init(), which
 * builds the tab bar, the panels and their contents, then subscribes to project and edit
 * notifications. Page turns go through revealPage(), which commits what was typed on the page
 * being left before it shows and refreshes the new one. Tab clicks reach it as a data message
 * through handleEvent(), while setPage() and reshow() call it directly. The destructor commits
 * typed text and stores the current tabs as preferences.
 */
#include "project/card/ProjectCard.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editorpanels/BackgroundTaskPanels.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/editorpanels/OutputSettingsPanels.h"
#include "outside/importexport/DragDropExporter.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/iBackgroundTaskQueue.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"
#include "project/card/BackgroundTasksObserver.h"
#include "project/card/CardControls.h"
#include "project/card/MediaDriveMgrUI.h"
#include "project/card/ProjectCardAudioPage.h"
#include "project/card/ProjectCardVideoPage.h"
#include "project/card/ProjectDetailsWidget.h"
#include "project/card/ProxySettingsWidget.h"
#include "project/texts/CardPageTexts.h"
#include "project/texts/LobbyTexts.h"

#include <algorithm>
#include <string>

namespace {

const char kTabPref[] = "ProjectCard tab";
const char kVideoTabPref[] = "ProjectCard VTab";
const char kMediaTabPref[] = "ProjectCard MTab";
const char kAdvancedAudioPref[] = "Behaviour : Advanced Audio Setup";
// Serves both as the card's id string and as the origin tag on the changes it announces.
// handleEditModification() skips changes with this tag, so the two uses have to agree.
const char kIdentity[] = "ProjectCard";
const ResId kPrefsTitle = 12193;
const ResId kTasksTitle = LobbyTexts::kBackgroundTasks;

int rowHeight()
{
   return UifStd::getRowHeight();
}

int gap()
{
   return UifStd::getWidgetGap();
}

// A project option read as a whole number; the default when absent or not a number.
int optionInt(const char* key, int defaultValue)
{
   const configb& options = EditManager::ProjOpts();
   const int index = options.in(key);
   if (index < 0)
      return defaultValue;
   // std::stoi throws for text without leading digits and for numbers out of range, and both give
   // the default. Trailing text is accepted: "12abc" reads as 12.
   try {
      return std::stoi(options.valueAt(index).c_str());
   } catch (const std::exception&) {
      return defaultValue;
   }
}

// Looked up anew on each call, and callers test the result for null. Whether the exporter is there
// decides if the card gets a preferences page.
iDragDropExporter* dragDropExporter()
{
   return findPluginResource<iDragDropExporter>(23, 0);
}

// A page's content fills the page panel's user area.
StandardPanel::InitArgs fillingArgs(const StandardPanel* page)
{
   const Zb::Rectangle<int> area = page->getUserArea();
   return StandardPanel::InitArgs(area.width(), area.height());
}

} // namespace

// Set by init() and cleared by the destructor, so a non-null value means a card exists that
// create() can bring back.
ProjectCard* ProjectCard::currentCard_ = nullptr;

ProjectCard::InitArgs::InitArgs(const UIString& p) : page(p)
{
}

XY<int> ProjectCard::calcSize()
{
   // Room for the tab bar and ten rows. With a row height of 20 and a gap of 5 this is the bar's
   // minimum plus 10 plus 250, and the border below adds 35 more. The width is then at least 340,
   // or 360 with its border.
   const int height = TabbedDialogue::minHeight() + 2 * gap() + 10 * (rowHeight() + gap());
   const int width = std::max<unsigned short>(
      (unsigned short)TabbedDialogue::calcMinimumWidth(ProjectCardVideoPage::subPageTitles()), (unsigned short)(17 * rowHeight()));
   // The border of init: 2 × widget gap on every side and 15 more at the top.
   return XY<int>(width + 4 * gap(), height + 4 * gap() + 15);
}

// Returns null when a card is already open, after showing that one again, so null does not mean
// failure here. A null info counts as an empty configuration.
ProjectCard* ProjectCard::create(GlobCreationInfo* info)
{
   configb config = info ? info->getConfig() : configb();
   if (currentCard_) {
      currentCard_->reshow(config);
      return nullptr;
   }
   return GlobManager::create<ProjectCard>(config);
}

bool ProjectCard::registerTypes()
{
   Journal::record("ProjectCard::registerTypes");
   return true;
}

namespace {

// Replaces the size in the arguments with the card's own. It runs while the base class is still to
// be constructed, which works because calcSize() is static.
StandardPanel::InitArgs sized(const StandardPanel::InitArgs& args)
{
   StandardPanel::InitArgs out(args);
   const XY<int> size = ProjectCard::calcSize();
   out.width = size.x;
   out.height = size.y;
   return out;
}

StandardPanel::InitArgs sized(const configb& config)
{
   StandardPanel::InitArgs args;
   args.config = config;
   return sized(args);
}

} // namespace

ProjectCard::ProjectCard(const InitArgs& args) : StandardPanel(sized(args))
{
   // A page named by the caller wins, then the tab stored by the last card, then Video.
   const LightweightString<wchar_t> first = args.page.getString().empty()
                                               ? prefs().getPreference(kTabPref, resourceStrW(CardPageTexts::kVideo))
                                               : args.page.getString();
   init(first);
   // A card opened for its background tasks closes itself once they complete. A later tab click
   // clears this flag in handleDataMessageEvent().
   closeOnCompletion_ = args.page == UIString(kTasksTitle);
}

ProjectCard::ProjectCard(const configb& config) : StandardPanel(sized(config))
{
   // The configuration holds the page title as UTF-8, whereas titles are compared as wide strings,
   // hence the conversion.
   const LightweightString<char> page = config.read<LightweightString<char>>("page");
   init(page.empty() ? prefs().getPreference(kTabPref, resourceStrW(CardPageTexts::kVideo)) : fromUTF8(page));
}

ProjectCard::~ProjectCard()
{
   // The page shown, which the project label may have turned without the tab bar.
   if (shownPage_ >= 0 && size_t(shownPage_) < pageList_.size())
      leavingPage(pageList_[size_t(shownPage_)].getString());
   currentCard_ = nullptr;
   // Comes after leavingPage(), which needs the page widgets, and itself still reads the current
   // tabs from the tab sets.
   storeDefaultPages();
   // Gives up the two registrations made at the end of init().
   guards_.clear();
}

void ProjectCard::init(const LightweightString<wchar_t>& firstPage)
{
   currentCard_ = this;
   setIdString(kIdentity);
   // The titles have to be set before pageList_ is filled and before createWidgets() runs, since
   // that method recognises a page by comparing its title with these members.
   detailsTitle_ = UIString(LobbyTexts::kDetails);
   videoTitle_ = UIString(CardPageTexts::kVideo);
   audioTitle_ = UIString(CardPageTexts::kAudio);
   mediaTitle_ = UIString(CardPageTexts::kMedia);
   tasksTitle_ = UIString(kTasksTitle);
   setResizable(false);
   setBorder(Border(2, 2 * gap(), 15));

   pageList_ = {detailsTitle_, videoTitle_};
   // The audio and preferences pages are optional, so a page has no fixed index: Media is at 3
   // with the audio page and at 2 without it. Look pages up with findPageIdx() instead of a
   // constant.
   if (prefs().getPreference(kAdvancedAudioPref, true))
      pageList_.push_back(audioTitle_);
   pageList_.push_back(mediaTitle_);
   if (dragDropExporter())
      pageList_.emplace_back(kPrefsTitle);
   pageList_.push_back(tasksTitle_);

   const Zb::Rectangle<int> area = getUserArea();
   tabBar_ = createChild<TabbedDialogue>(TabbedDialogue::InitArgs(pageList_, area.width(), TabbedDialogue::minHeight(), 48),
                                         Glob::UserTopLeft(0, 0));
   // Panels are added in the order of pageList_, so one index serves both lists. revealPage() and
   // getPagePanel() depend on this.
   for (const UIString& title : pageList_) {
      auto* panel = createChild<StandardPanel>(
         StandardPanel::InitArgs(area.width(), std::max(0, area.height() - tabBar_->height() - gap())),
         Glob::Below(gap(), tabBar_));
      // A margin keeps the page's widgets off its frame.
      panel->setBorder(Border(0, gap(), 0));
      panel->setForwardMessages(true);
      pagePanels_.push_back(panel);
      createWidgets(title, panel);
   }

   const signed char found = findPageIdx(firstPage);
   // A title that is not on the card falls back to the first page, for example a stored Audio tab
   // when the audio page is now switched off.
   const unsigned char index = found < 0 ? 0 : (unsigned char)found;
   // Moves just the tab bar; the panel is shown by the separate revealPage() call.
   tabBar_->selectPage(index, false, false);
   revealPage(index, false);

   using Change = NotifierEvent<Zb::CurrentProject::ChangeDescription>;
   // Both registrations deliver through a UIThreadCallback, so the handlers can touch widgets, and
   // carry a check on the card's id stamp for notifications that arrive after it has gone.
   guards_.push_back(Zb::CurrentProject::addListener(Zb::Ptr<iCallbackBase<int, Change>>(new UIThreadCallback<Change>(
      Zb::Ptr<iCallbackBase<int, Change>>(
         new MethodCallback<ProjectCard, Change, int>(this, &ProjectCard::handleProjectStateChange)),
      false, EventHandlerExistenceCheck(idStamp())))));
   guards_.push_back(EditManager::registerNotification(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new UIThreadCallback<NotifyMsg>(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
            new MethodCallback<ProjectCard, NotifyMsg, int>(this, &ProjectCard::handleEditModification)),
         false, EventHandlerExistenceCheck(idStamp()))),
      EditManager::editModifiedMsgType_));
}

// Builds the contents of one page, once, from init(). A title that matches none of the branches
// leaves its panel empty, so a new page needs a branch here as well as an entry in pageList_.
void ProjectCard::createWidgets(const UIString& title, StandardPanel* panel)
{
   if (title == detailsTitle_)
      buildDetailsPageChildren(panel);
   else if (title == videoTitle_)
      buildVideoPageChildren(panel);
   else if (title == audioTitle_)
      buildAudioPageChildren(panel);
   else if (title == tasksTitle_)
      buildTasksPageChildren(panel);
   else if (title == mediaTitle_)
      buildMediaPageChildren(panel);
   else if (title == UIString(kPrefsTitle))
      buildPrefsPageChildren(panel);
}

signed char ProjectCard::findPageIdx(const LightweightString<wchar_t>& title) const
{
   const UIString wanted(title);
   // The limit of 128 keeps the index within a signed char, whose highest value is 127, so that -1
   // stays free to mean not found.
   for (size_t i = 0; i < pageList_.size() && i < 128; ++i)
      if (pageList_[i] == wanted)
         return (signed char)i;
   return -1;
}

// The common path for turning pages. An index past the last panel is ignored. Revealing the page
// already shown skips leavingPage() but still refreshes the page.
void ProjectCard::revealPage(unsigned char index, bool redraw)
{
   if (index >= pagePanels_.size())
      return;
   // Has to come before shownPage_ changes, because it commits the typed text of the page being
   // left.
   if (shownPage_ >= 0 && shownPage_ != index && size_t(shownPage_) < pageList_.size())
      leavingPage(pageList_[size_t(shownPage_)].getString());
   shownPage_ = index;
   for (unsigned char k = 0; k < pagePanels_.size(); ++k)
      pagePanels_[k]->setVisible(k == index);
   updatePage(pageList_[index].getString());
   if (redraw)
      pagePanels_[index]->redraw();
}

// Refreshes the video, audio and tasks pages; the other pages get no update when they are
// revealed.
void ProjectCard::updatePage(const LightweightString<wchar_t>& title)
{
   const UIString page(title);
   if (page == videoTitle_)
      updateVideoPageChildren();
   else if (page == audioTitle_)
      updateAudioPageChildren();
   else if (page == tasksTitle_)
      updateTasksPageChildren();
}

// Turns the page without moving the tab bar, so the bar's current tab and shownPage_ can differ
// afterwards. An unknown title changes nothing.
void ProjectCard::setPage(const UIString& title)
{
   const signed char index = findPageIdx(title.getString());
   if (index >= 0)
      revealPage((unsigned char)index, true);
}

StandardPanel* ProjectCard::getPagePanel(const UIString& title) const
{
   const signed char index = findPageIdx(title.getString());
   return index < 0 ? nullptr : pagePanels_[size_t(index)];
}

void ProjectCard::leavingPage(const LightweightString<wchar_t>& title)
{
   const UIString page(title);
   if (page == detailsTitle_ && detailsForm_.valid()) {
      // Only typed texts wait for this: every other change of the form is stored at once.
      const Zb::ProjectSummary typed = detailsForm_->getProjectDetails();
      // Looked up by the cookie held in the form and not by the current project, so the comparison
      // is with the record the form belongs to.
      const Zb::ProjectSummary stored = EditManager::getProjectSummary(typed.cookie_, {});
      // Without a difference nothing is written, so merely looking at the page does not update the
      // project.
      if (typed.name_ != stored.name_ || typed.note_ != stored.note_ || typed.description_ != stored.description_)
         storeDetails(typed);
   } else if (page == audioTitle_) {
      if (ProjectCardAudioPage* audio = audioPage_.get())
         audio->commitTypedText();
   }
}

void ProjectCard::setDefaultPage(const UIString& title)
{
   prefs().setPreference(kTabPref, title.getString());
}

// The tab set of the tasks page is left out, because updateTasksPageChildren() chooses its tab
// from the state of the queues. A tab set that does not exist keeps its earlier preference.
void ProjectCard::storeDefaultPages()
{
   if (tabBar_)
      setDefaultPage(UIString(tabBar_->getCurrentTabName()));
   if (TabbedDialogue* videoTabs = getVideoTabSet())
      prefs().setPreference(kVideoTabPref, videoTabs->getCurrentTabName());
   if (mediaTabs_.valid())
      prefs().setPreference(kMediaTabPref, mediaTabs_->getCurrentTabName());
}

// Brings the open card to the front, turning to the page named in the configuration if there is
// one. An unknown title leaves the current page as it is.
void ProjectCard::reshow(const configb& config)
{
   const LightweightString<char> page = config.read<LightweightString<char>>("page");
   if (!page.empty()) {
      const signed char index = findPageIdx(fromUTF8(page));
      if (index >= 0) {
         tabBar_->selectPage((unsigned short)index, true, false);
         // This toolkit tells no one of a selection it was not asked to notify.
         revealPage((unsigned char)index, true);
      }
   }
   popToTop(false);
}

// Details -------------------------------------------------------------------------------------

void ProjectCard::buildDetailsPageChildren(StandardPanel* panel)
{
   const Zb::Rectangle<int> area = panel->getUserArea();
   int height = area.height();
   // Projects outside a remote space get a backup button in the bottom right corner, and the form
   // gives up that height. For an area 400 high, a button of 20 and a gap of 5 leave 375 for the
   // form.
   if (ProjectSpacesManager::getCurrentProjectSpaceType() != ProjectSpacesManager::eRemote) {
      const LightweightString<wchar_t> label = ellipsisResourceStrW(CardPageTexts::kBackUp);
      const int width = UifStd::calcTextWidth(label) + 2 * gap();
      auto* backup = panel->createChild<PushButton>(GlobCreationInfo(width, rowHeight()),
                                                    Glob::BottomLeft(area.x1 - width, area.y0), UIString(label));
      backup->setCallback(WidgetCallback(makeUIThreadCallback(this, &ProjectCard::makeBackup, false), {}));
      height -= backup->height() + gap();
   }
   const Zb::Ptr<Zb::ProjectSummary> summary(
      new Zb::ProjectSummary(EditManager::getProjectSummary(EditManager::getCurrentProjectID(), {})));
   ProjectDetailsWidget::InitArgs formArgs(
      summary, WidgetCallback(makeUIThreadCallback(this, &ProjectCard::handleDetailsChange, false), {}),
      (unsigned short)area.width(), (unsigned short)height);
   detailsForm_.set(panel->createChild<ProjectDetailsWidget>(formArgs, Glob::UserTopLeft(0, 0)));
}

// Used for typed text when the page is left. Unlike handleDetailsChange(), it issues no
// notification. Without a permissions manager the update is allowed.
void ProjectCard::storeDetails(const Zb::ProjectSummary& summary)
{
   // Details reach the project only from a user who may change it.
   iPermissionsManager* permissions = iPermissionsManager::instance();
   if (permissions && !permissions->canModifyProject(summary))
      return;
   EditManager::updateProject(summary, {});
}

int ProjectCard::handleDetailsChange(const NotifyMsg& message)
{
   const Zb::Ptr<Zb::ProjectSummary> summary = message.getData<Zb::ProjectSummary>();
   if (!summary)
      return 0;
   // Checked before the template and the project are touched, so a refused change has no partial
   // effect.
   iPermissionsManager* permissions = iPermissionsManager::instance();
   if (permissions && !permissions->canModifyProject(*summary))
      return 0;
   if (ProjectSpacesManager::getResourceForRemoteProjectSpace({})) {
      // The remote space takes the template chosen in the form.
      for (const Zb::AttribValuePair& pair : summary->attributes_)
         if (pair.getName() == "CustomMetadataTemplate") {
            ProjectSpacesManager::getResourceForRemoteProjectSpace({})->setCustomAttributeTemplate(fromUTF8(pair.getValue()));
            break;
         }
   }
   EditManager::updateProject(*summary, {});
   // The change of the project's record, tagged as the card's own.
   Zb::Ptr<EditManager::Modifications> changes(new EditManager::Modifications);
   // The tag lets handleEditModification() recognise this change and leave the form alone;
   // otherwise each edit in the form would replace the form being edited.
   changes->list.push_back({EditManager::getCurrentProjectID(), kIdentity});
   EditManager::issueNotification(NotifyMsg(LightweightString<char>(), changes), EditManager::editModifiedMsgType_);
   return 0;
}

// True if at least one entry concerns the current project, whoever made it. Skipping the card's
// own changes is left to handleEditModification().
bool ProjectCard::isEditModificationRelevant(const NotifyMsg& message)
{
   const Zb::Ptr<EditManager::Modifications> changes = message.getData<EditManager::Modifications>();
   if (!changes)
      return false;
   const Cookie project = EditManager::getCurrentProjectID();
   return std::any_of(changes->list.begin(), changes->list.end(),
                      [&](const EditManager::Modifications::Modification& m) { return m.edit == project; });
}

int ProjectCard::handleEditModification(const NotifyMsg& message)
{
   const Zb::Ptr<EditManager::Modifications> changes = message.getData<EditManager::Modifications>();
   ProjectDetailsWidget* form = detailsForm_.get();
   if (!changes || !form || !isEditModificationRelevant(message))
      return 0;
   const Cookie project = EditManager::getCurrentProjectID();
   for (const EditManager::Modifications::Modification& change : changes->list) {
      // Entries for other edits, and those the card issued itself, do not call for a new form.
      if (change.edit != project || change.origin == kIdentity)
         continue;
      Glob* page = form->parent();
      const Zb::Ptr<Zb::ProjectSummary> summary(new Zb::ProjectSummary(EditManager::getProjectSummary(project, {})));
      ProjectDetailsWidget::InitArgs args(
         summary, WidgetCallback(makeUIThreadCallback(this, &ProjectCard::handleDetailsChange, false), {}),
         (unsigned short)form->width(), (unsigned short)form->height());
      // Replaces the form with one of the same size filled from the stored summary. The handle
      // must be set to the new widget, as later reads of the form go through it.
      detailsForm_.set(page->replaceChild<ProjectDetailsWidget>(form, args));
      if (tabBar_ && UIString(tabBar_->getCurrentTabName()) == detailsTitle_)
         page->redraw();
      // One rebuild covers the remaining entries, since it reads the whole summary. The loop must
      // also stop because form still points to the widget that was replaced.
      break;
   }
   return 0;
}

int ProjectCard::makeBackup(const NotifyMsg&)
{
   ProjectBackupPanel::make();
   // Goes to the card itself, where handleEvent() answers it by way of handlePoot().
   sendMsg(this, this, "poot");
   return 0;
}

// Tasks ---------------------------------------------------------------------------------------

void ProjectCard::buildTasksPageChildren(StandardPanel* panel)
{
   const Zb::Rectangle<int> area = panel->getUserArea();
   auto* tabs = panel->createChild<TabbedDialogue>(
      TabbedDialogue::InitArgs({UIString(CardPageTexts::kRunning), UIString(CardPageTexts::kCompleted)}, area.width(),
                               area.height(), 176),
      Glob::UserTopLeft(0, 0));
   tasksTabs_.set(tabs);
   // Running is tab 0 and Completed is tab 1; updateTasksPageChildren() uses these numbers
   // directly.
   StandardPanel* running = tabs->getPage(0);
   running->createChild<BackgroundTasksMonitorPanel>(fillingArgs(running), Glob::UserTopLeft(0, 0));
   StandardPanel* completed = tabs->getPage(1);
   completed->createChild<CompletedBackgroundTasksPanel>(fillingArgs(completed), Glob::UserTopLeft(0, 0));
}

// Switches tabs only when the current one has nothing to show and the other one has. With
// completed tasks and empty queues, Running gives way to Completed; if both kinds exist, or
// neither, the user's tab stays.
void ProjectCard::updateTasksPageChildren()
{
   TabbedDialogue* tabs = tasksTabs_.get();
   if (!tabs)
      return;
   bool completed = false;
   bool queued = false;
   // Gathers both answers over the queues, and stops asking about one of them as soon as it is
   // true.
   for (iBackgroundTaskQueue* queue : BackgroundTaskQueueManager::instance()->getQueues(1)) {
      if (!completed)
         completed = !queue->getCompletedTasks().empty();
      if (!queued)
         queued = !queue->empty();
   }
   const int shown = tabs->getCurrentTabIndex();
   if (shown == 1 && queued && !completed)
      tabs->selectPage((unsigned short)0, false, false);
   else if (shown == 0 && completed && !queued)
      tabs->selectPage((unsigned short)1, false, false);
}

// Media ---------------------------------------------------------------------------------------

void ProjectCard::buildMediaPageChildren(StandardPanel* panel)
{
   // Type 5 leaves out the Proxies tab, and a missing or unreadable option counts as 4.
   const int proxyType = optionInt("ProxyType", 4);
   std::vector<UIString> titles{UIString(CardPageTexts::kLocations)};
   if (proxyType != 5)
      titles.emplace_back(CardPageTexts::kProxies);
   titles.emplace_back(CardPageTexts::kTranscoding);
   const Zb::Rectangle<int> area = panel->getUserArea();
   auto* tabs = panel->createChild<TabbedDialogue>(TabbedDialogue::InitArgs(titles, area.width(), area.height(), 176),
                                                   Glob::UserTopLeft(0, 0));
   mediaTabs_.set(tabs);
   StandardPanel* locations = tabs->getPage(0);
   locations->createChild<MediaDriveMgrUI>(fillingArgs(locations), Glob::UserTopLeft(0, 0));
   if (proxyType != 5) {
      StandardPanel* proxies = tabs->getPage(1);
      proxies->createChild<ProxySettingsWidget>(ProxySettingsWidget::InitArgs(proxies->getUserArea().width()),
                                                Glob::UserTopLeft(0, 0));
   }
   // Transcoding is the last tab, at index 2 with Proxies and 1 without, so its index comes from
   // the number of titles.
   StandardPanel* last = tabs->getPage((unsigned short)(titles.size() - 1));
   last->createChild<TranscodeOptionsWidget>(TranscodeOptionsWidget::InitArgs(0), Glob::UserTopLeft(0, 0));
   // The stored tab is selected by name, because the indexes shift with the proxy type.
   tabs->selectPage(prefs().getPreference(kMediaTabPref, L""), false, false);
}

// Preferences ---------------------------------------------------------------------------------

void ProjectCard::buildPrefsPageChildren(StandardPanel* panel)
{
   iDragDropExporter* exporter = dragDropExporter();
   if (!exporter)
      return;
   std::vector<MenuItem> items;
   // The entries keep the order of getFormats(), since handleDragFormat() uses the chosen position
   // as an index into that list.
   for (const LightweightString<wchar_t>& format : exporter->getFormats())
      items.emplace_back(UIString(format),
                         WidgetCallback(makeUIThreadCallback(this, &ProjectCard::handleDragFormat, false), {}));
   const Zb::Rectangle<int> area = panel->getUserArea();
   auto* menu =
      panel->createChild<TitleMenuButton>(TitleMenuButton::InitArgs(UIString(CardPageTexts::kDragDropFormat), items, 0,
                                                                    (unsigned short)area.width(), (unsigned short)rowHeight()),
                                          Glob::UserTopLeft(0, 0));
   menu->setSelectedItem(UIString(exporter->getDefaultFormat()), MenuData::kNoItem);
   dragFormatMenu_.set(menu);
}

int ProjectCard::handleDragFormat(const NotifyMsg&)
{
   iDragDropExporter* exporter = dragDropExporter();
   const unsigned short chosen = CardControls::selectedPosition(dragFormatMenu_.get());
   if (!exporter || chosen == MenuData::kNoItem)
      return 0;
   const std::vector<LightweightString<wchar_t>> formats = exporter->getFormats();
   // The formats are fetched again since the menu was built, so the position is checked against
   // the present list before it is used.
   if (chosen < formats.size())
      exporter->setDefaultFormat(formats[chosen]);
   return 0;
}

// Video and audio ---------------------------------------------------------------------------------

void ProjectCard::buildVideoPageChildren(StandardPanel* panel)
{
   videoPage_.set(panel->createChild<ProjectCardVideoPage>(fillingArgs(panel), Glob::UserTopLeft(0, 0)));
}

// The handle is tested because it is filled only when the page is built.
void ProjectCard::updateVideoPageChildren()
{
   if (ProjectCardVideoPage* video = videoPage_.get())
      video->update();
}

unsigned ProjectCard::getSelectedGPUFormat() const
{
   const ProjectCardVideoPage* video = videoPage_.get();
   // Without a video page the answer is 0.
   return video ? video->getSelectedGPUFormat() : 0u;
}

void ProjectCard::setVideoOutputFormat()
{
   if (ProjectCardVideoPage* video = videoPage_.get())
      video->setVideoOutputFormat();
}

bool ProjectCard::projectIsEmpty()
{
   return EditManager::projectIsEmpty();
}

void ProjectCard::buildAudioPageChildren(StandardPanel* panel)
{
   audioPage_.set(panel->createChild<ProjectCardAudioPage>(fillingArgs(panel), Glob::UserTopLeft(0, 0)));
}

void ProjectCard::updateAudioPageChildren()
{
   // There is no audio page when the advanced audio preference is off, and then this does nothing.
   if (ProjectCardAudioPage* audio = audioPage_.get())
      audio->update();
}

ProjectDetailsWidget* ProjectCard::getDetailsForm() const
{
   return detailsForm_.get();
}

TabbedDialogue* ProjectCard::getVideoTabSet() const
{
   const ProjectCardVideoPage* video = videoPage_.get();
   return video ? video->getTabSet() : nullptr;
}

TabbedDialogue* ProjectCard::getTasksTabSet() const
{
   return tasksTabs_.get();
}

TabbedDialogue* ProjectCard::getMediaTabSet() const
{
   return mediaTabs_.get();
}

// Notifications -------------------------------------------------------------------------------

int ProjectCard::handleProjectStateChange(const NotifierEvent<Zb::CurrentProject::ChangeDescription>& event)
{
   // The second argument tells the video page whether its tab is the current one, so that it can
   // distinguish a change seen by the user from one behind another tab.
   if (ProjectCardVideoPage* video = videoPage_.get())
      video->handleProjectStateChange(event.value_.flags_, tabBar_ && UIString(tabBar_->getCurrentTabName()) == videoTitle_);
   return 0;
}

// Messages ------------------------------------------------------------------------------------

int ProjectCard::handleEvent(Event& event)
{
   if (event.type_ != eMessageEvent)
      return StandardPanel::handleEvent(event);
   // The answer is the reverse of handlePoot(): 0 when it agrees, 1 when it refuses.
   if (event.message_ == "poot")
      return handlePoot() ? 0 : 1;
   // Messages with data are offered to the data handler first; those it does not take go on to the
   // plain handler below.
   if (event.data_ && handleDataMessageEvent(event.message_, event.sender_, event.data_))
      return 1;
   return handleMessageEvent(event.message_, event.sender_);
}

bool ProjectCard::canBeDestroyed(int) const
{
   // handlePoot() is not const but changes no member, so the cast is harmless. Sharing it keeps
   // one rule for the message and for destruction.
   return const_cast<ProjectCard*>(this)->handlePoot();
}

bool ProjectCard::handlePoot()
{
   const bool onTasks = tabBar_ && UIString(tabBar_->getCurrentTabName()) == tasksTitle_;
   // Refuses only when three things hold together: the tasks tab is current, there are observable
   // tasks, and no BackgroundTaskView glob is found. On another tab the card can go even while
   // tasks run.
   return !(onTasks && BackgroundTasksObserver::instance()->anyObservableTasks() && !findGlob("BackgroundTaskView"));
}

int ProjectCard::handleMessageEvent(LightweightString<char> message, Glob* sender)
{
   if (message == BackgroundTasksMonitorPanel::tasksCompleteMsg()) {
      // The message is answered with 1 whether or not the card closes.
      if (closeOnCompletion_)
         requestDeletion(this);
      return 1;
   }
   // The pages' controls: handled whether or not one of them sent it.
   if (message == DropDownMenuButton::dropDownMenuButtonMsg || message == TitledComboBox::changeMsg ||
       message == "LUTSelected" || message.startsWith("Checkbox ", true)) {
      ProjectCardVideoPage* video = videoPage_.get();
      // The video page is asked first, and the audio page gets the message only if the video page
      // is absent or did not handle it.
      if (!(video && video->handleMessageEvent(message, sender)))
         if (ProjectCardAudioPage* audio = audioPage_.get())
            audio->handleMessageEvent(message, sender);
      return 1;
   }
   return 0;
}

int ProjectCard::handleDataMessageEvent(LightweightString<char> message, Glob* sender, Zb::Ptr<iObject> data)
{
   if (message != TabbedDialogue::changePageMsg)
      return 0;
   // Tab sets inside the pages may send the same message. It is answered with 1, but only the
   // card's own tab bar turns the page.
   if (sender && sender == tabBar_) {
      if (auto* details = dynamic_cast<EventMsgData<TabbedDialogue::TabDetails>*>(data.get())) {
         revealPage((unsigned char)details->data_.index_, true);
         // Someone who picks a tab is using the card, so it no longer closes when the tasks
         // complete.
         closeOnCompletion_ = false;
      }
   }
   return 1;
}
