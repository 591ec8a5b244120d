#include "project/card/ProjectCard.h"

#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editorpanels/BackgroundTaskPanels.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/editorpanels/OutputSettingsPanels.h"
#include "outside/editorpanels/UIBuilder.h"
#include "outside/importexport/DragDropExporter.h"
#include "outside/media/AudioServices.h"
#include "outside/media/FileReaders.h"
#include "outside/media/PlayFileCache.h"
#include "outside/media/TransitStatus.h"
#include "outside/media/ZbImage.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/Drawable.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/LUTButton.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/TitledGlob.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/iBackgroundTaskQueue.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"
#include "project/card/BackgroundTasksObserver.h"
#include "project/card/MediaDriveMgrUI.h"
#include "project/card/ProjectDetailsWidget.h"
#include "project/card/ProxySettingsWidget.h"
#include "project/card/Stereo3DPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const char kTabPref[] = "ProjectCard tab";
const char kVideoTabPref[] = "ProjectCard VTab";
const char kMediaTabPref[] = "ProjectCard MTab";
const char kAdvancedAudioPref[] = "Behaviour : Advanced Audio Setup";
const char kStereoPref[] = "Behaviour : Stereoscopic 3D";
const char kAdvancedVideoPref[] = "Behaviour : Advanced Video";
const char kProxyLevelPref[] = "Proxy playback level";
const char kIdentity[] = "ProjectCard";
const ResId kPrefsTitle = 12193;
const ResId kTasksTitle = 13037;

int rowHeight()
{
   return UifStd::getRowHeight();
}

int gap()
{
   return UifStd::getWidgetGap();
}

// Places a widget at the top left of its parent's user area (y grows upwards).
void placeTopLeft(Glob* glob)
{
   const Zb::Rectangle<int> area = glob->parent()->getUserArea();
   glob->setPos(area.x0, std::max(area.y0, area.y1 - glob->height()));
}

// Places a widget under another, `space` below it, at the same left edge.
void placeBelow(Glob* glob, const Glob* above, int space)
{
   glob->setPos(above->xpos(), above->ypos() - space - glob->height());
}

template <class T, class Args>
T* make(Args& args, Glob* parent)
{
   args.parent = parent;
   return new T(args);
}

// Whether the sender is the control or its inner drop-down button.
bool sentBy(const TitleMenuButton* menu, const Glob* sender)
{
   return menu && sender && (sender == menu || sender == menu->getBtn());
}

bool sentBy(const TitledComboBox* box, const Glob* sender)
{
   return box && sender && (sender == box || sender == box->getMenu() || sender == box->getTextBox());
}

std::vector<MenuItem> menuItems(const std::vector<UIString>& texts)
{
   std::vector<MenuItem> items;
   for (const UIString& text : texts)
      items.emplace_back(text);
   return items;
}

unsigned short selectedPosition(const TitleMenuButton* menu)
{
   return menu ? menu->getSelectedItem() : MenuData::kNoItem;
}

// Selects an entry by position; a position past the entries selects none.
void selectPosition(TitleMenuButton* menu, long position)
{
   if (!menu)
      return;
   const unsigned short count = menu->getBtn()->getMenuData().size();
   if (position >= 0 && position < long(count))
      menu->setSelectedItem((unsigned short)position);
   else
      menu->getBtn()->getMenuData().setSelectedItemPhysical(MenuData::kNoItem, false);
}

LightweightString<wchar_t> getDisplayString(Zb::ARCPresets::ARCPreset preset)
{
   switch (preset) {
   case 1:
      return resourceStrW(13311);
   case 2:
      return resourceStrW(13312);
   case 3:
      return resourceStrW(13313);
   default:
      return LightweightString<wchar_t>();
   }
}

Zb::ARCPresets::ARCPreset ARCPresetfromDisplayString(const LightweightString<wchar_t>& text)
{
   for (Zb::ARCPresets::ARCPreset preset = 0; preset <= 3; ++preset)
      if (getDisplayString(preset) == text)
         return preset;
   return 0;
}

// Halves away from zero.
long roundedDuration(double duration)
{
   return long(duration > 0 ? duration + 0.5 : duration - 0.5);
}

LightweightString<wchar_t> integerText(long value)
{
   return LightweightString<wchar_t>(std::to_wstring(value).c_str());
}

// A project option read as a whole number; the default when absent or not a number.
int optionInt(const char* key, int defaultValue)
{
   const configb& options = EditManager::ProjOpts();
   const int index = options.in(key);
   if (index < 0)
      return defaultValue;
   try {
      return std::stoi(options.valueAt(index).c_str());
   } catch (const std::exception&) {
      return defaultValue;
   }
}

iDragDropExporter* dragDropExporter()
{
   return findPluginResource<iDragDropExporter>(23, 0);
}

// Redraws are off while it lives, also when a step throws.
struct RedrawsOff
{
   RedrawsOff() { Drawable::disableRedraws(); }
   ~RedrawsOff() { Drawable::enableRedraws(); }
   RedrawsOff(const RedrawsOff&) = delete;
   RedrawsOff& operator=(const RedrawsOff&) = delete;
};

} // namespace

// The view LUT's chooser with its title. Its LUT button's choice goes to the card's page as
// "LUTSelected".
class TitledLUTButton : public TitledGlob<LUTButton>
{
public:
   explicit TitledLUTButton(const TitledGlob<LUTButton>::InitArgs& args) : TitledGlob<LUTButton>(args) {}
   void setThumbDisplayFlags(unsigned flags) { getWidget()->setThumbDisplayFlags(flags); }
   LightweightString<wchar_t> getSelectedLUT() const { return getWidget()->getLUTName(); }

   int handleEvent(Event& event) override
   {
      if (event.type_ == eMessageEvent && event.message_ == LUTButton::lutChosenMsg)
         return sendMsg(parent(), this, "LUTSelected");
      return TitledGlob<LUTButton>::handleEvent(event);
   }
};

namespace {

// One file reader's decode settings: the reader's parameters and an Apply button that is
// active while a change waits to be applied. A change not applied is applied when the panel
// goes.
class DecodeSettingsPanel : public StandardPanel
{
public:
   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(int width, int height, Zb::FileReaderResource* r) : StandardPanel::InitArgs(width, height), reader(r) {}
      Zb::FileReaderResource* reader;
   };

   explicit DecodeSettingsPanel(const InitArgs& args) : StandardPanel(args), reader_(args.reader)
   {
      setIdString("DecodeSettingsPanel");
      addStandardWidgets(8);
      const Zb::Rectangle<int> area = getUserArea();
      VerticalScrollingBase::InitArgs scrollArgs(width(), area.height(), gap());
      auto* scrolling = make<VerticalScrollingBase>(scrollArgs, this);
      placeTopLeft(scrolling);
      params_ = UIBuilder::build(reader_->getDecodeParams(), scrolling);
      params_->restoreState(reader_->initDecodeOptionValues(EditManager::ProjOpts()));
      params_->addListener(makeUIThreadCallback(this, &DecodeSettingsPanel::handleParamChange, false));
      scrolling->resize(width(), area.height());
      scrolling->reshape();
      apply_ = getDoItButton();
      apply_->setLabel(UIString(13042));
      apply_->resize(UifStd::calcTextWidth(apply_->getLabel().getString()) + 2 * gap(), apply_->height());
      apply_->setPos(width() - apply_->width(), apply_->ypos());
      apply_->setCallback(WidgetCallback(makeUIThreadCallback(this, &DecodeSettingsPanel::handleApplyPressed, false), {}));
      apply_->setActive(false);
   }

   ~DecodeSettingsPanel() override
   {
      if (dirty_)
         applySettings();
   }

   Button* getApplyButton() const { return apply_; }

   int handleParamChange(const NotifyMsg&)
   {
      if (dirty_)
         return 0;
      dirty_ = true;
      apply_->setActive(true);
      apply_->redraw();
      GlobManager::instance()->recordAction(44, WidgetPosition());
      return 0;
   }

   int handleApplyPressed(const NotifyMsg&)
   {
      applySettings();
      apply_->setActive(false);
      apply_->redraw();
      return 0;
   }

   void applySettings()
   {
      TransitStatus::manager()->stop();
      PlayFileCache::Shared()->closeAll();
      configb values;
      params_->saveState(values);
      reader_->setDecodeOptionValues(values);
      // The project's options stand for the project edit's option block.
      if (!EditManager::getCurrentProjectID().isNull()) {
         configb& options = EditManager::ProjOpts();
         for (int i = 0; i < values.size(); ++i)
            options.set(values.keyAt(i), values.valueAt(i));
         EditManager::saveProjOpts();
      }
      Zb::CurrentProject::outputQualityChange();
      dirty_ = false;
   }

private:
   Zb::FileReaderResource* reader_;
   Zb::Ptr<UIBuilder::Params> params_;
   Button* apply_ = nullptr;
   bool dirty_ = false;
};

} // namespace

ProjectCard* ProjectCard::currentCard_ = nullptr;

ProjectCard::InitArgs::InitArgs(const UIString& p) : page(p)
{
}

XY<int> ProjectCard::calcSize()
{
   const int height = TabbedDialogue::minHeight() + 2 * gap() + 10 * (rowHeight() + gap());
   std::vector<UIString> titles{UIString(13307), UIString(13308), UIString(14259)};
   for (uint8_t i = 0; i < Zb::FileReaderInfo::getNumFileReaders(); ++i)
      if (Zb::FileReaderResource* reader = Zb::FileReaderInfo::getFileReaders(i); reader && !reader->getDecodeParams().empty())
         titles.emplace_back(fromUTF8(reader->getName()));
   if (prefs().getPreference(kStereoPref, true))
      titles.emplace_back(UIString(13310));
   const int width = std::max<unsigned short>((unsigned short)TabbedDialogue::calcMinimumWidth(titles),
                                              (unsigned short)(17 * rowHeight()));
   // The border of init: 2 × widget gap on every side and 15 more at the top.
   return XY<int>(width + 4 * gap(), height + 4 * gap() + 15);
}

ProjectCard* ProjectCard::create(GlobCreationInfo* info)
{
   const configb config = info ? info->getConfig() : configb();
   if (currentCard_) {
      currentCard_->reshow(config);
      return nullptr;
   }
   return new ProjectCard(config);
}

bool ProjectCard::registerTypes()
{
   Journal::record("ProjectCard::registerTypes");
   return true;
}

namespace {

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
   const LightweightString<wchar_t> first =
      args.page.getString().empty() ? prefs().getPreference(kTabPref, resourceStrW(10053)) : args.page.getString();
   init(first);
   closeOnCompletion_ = args.page == UIString(kTasksTitle);
}

ProjectCard::ProjectCard(const configb& config) : StandardPanel(sized(config))
{
   const LightweightString<char> page = config.read<LightweightString<char>>("page");
   init(page.empty() ? prefs().getPreference(kTabPref, resourceStrW(10053)) : fromUTF8(page));
}

ProjectCard::~ProjectCard()
{
   if (tabBar_ && tabBar_->getCurrentTabIndex() >= 0 && size_t(tabBar_->getCurrentTabIndex()) < pageList_.size())
      leavingPage(pageList_[size_t(tabBar_->getCurrentTabIndex())].getString());
   currentCard_ = nullptr;
   storeDefaultPages();
   guards_.clear();
}

void ProjectCard::init(const LightweightString<wchar_t>& firstPage)
{
   currentCard_ = this;
   setIdString(kIdentity);
   detailsTitle_ = UIString(12241);
   videoTitle_ = UIString(10053);
   audioTitle_ = UIString(10054);
   mediaTitle_ = UIString(13043);
   tasksTitle_ = UIString(kTasksTitle);
   setResizable(false);
   setBorder(Border(2, 2 * gap(), 15));

   pageList_ = {detailsTitle_, videoTitle_};
   if (prefs().getPreference(kAdvancedAudioPref, true))
      pageList_.push_back(audioTitle_);
   pageList_.push_back(mediaTitle_);
   if (dragDropExporter())
      pageList_.emplace_back(kPrefsTitle);
   pageList_.push_back(tasksTitle_);

   const Zb::Rectangle<int> area = getUserArea();
   TabbedDialogue::InitArgs tabArgs(pageList_, area.width(), TabbedDialogue::minHeight(), 48);
   tabBar_ = make<TabbedDialogue>(tabArgs, this);
   placeTopLeft(tabBar_);
   for (const UIString& title : pageList_) {
      StandardPanel::InitArgs pageArgs(area.width(), std::max(0, area.height() - tabBar_->height() - gap()));
      auto* panel = make<StandardPanel>(pageArgs, this);
      // A margin keeps the page's widgets off its frame.
      panel->setBorder(Border(0, gap(), 0));
      panel->setForwardMessages(true);
      placeBelow(panel, tabBar_, gap());
      pagePanels_.push_back(panel);
      createWidgets(title, panel);
   }

   const signed char found = findPageIdx(firstPage);
   const unsigned char index = found < 0 ? 0 : (unsigned char)found;
   tabBar_->selectPage(index, false, false);
   revealPage(index, false);

   using Change = NotifierEvent<Zb::CurrentProject::ChangeDescription>;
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
   for (size_t i = 0; i < pageList_.size() && i < 128; ++i)
      if (pageList_[i] == wanted)
         return (signed char)i;
   return -1;
}

void ProjectCard::revealPage(unsigned char index, bool redraw)
{
   if (index >= pagePanels_.size())
      return;
   for (unsigned char k = 0; k < pagePanels_.size(); ++k)
      pagePanels_[k]->setVisible(k == index);
   updatePage(pageList_[index].getString());
   if (redraw)
      pagePanels_[index]->redraw();
}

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
   if (UIString(title) == detailsTitle_ && detailsForm_)
      storeDetails(detailsForm_->getProjectDetails());
}

void ProjectCard::setDefaultPage(const UIString& title)
{
   prefs().setPreference(kTabPref, title.getString());
}

void ProjectCard::storeDefaultPages()
{
   if (tabBar_)
      setDefaultPage(UIString(tabBar_->getCurrentTabName()));
   if (videoTabs_)
      prefs().setPreference(kVideoTabPref, videoTabs_->getCurrentTabName());
   if (mediaTabs_)
      prefs().setPreference(kMediaTabPref, mediaTabs_->getCurrentTabName());
}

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
   if (ProjectSpacesManager::getCurrentProjectSpaceType() != ProjectSpacesManager::eRemote) {
      const LightweightString<wchar_t> label = ellipsisResourceStrW(13714);
      GlobCreationInfo buttonArgs(UifStd::calcTextWidth(label) + 2 * gap(), rowHeight());
      auto* backup = make<PushButton>(buttonArgs, panel);
      backup->setLabel(UIString(label));
      backup->setPos(area.x1 - backup->width(), area.y0);
      backup->setCallback(WidgetCallback(makeUIThreadCallback(this, &ProjectCard::makeBackup, false), {}));
      height -= backup->height() + gap();
   }
   const Zb::Ptr<Zb::ProjectSummary> summary(
      new Zb::ProjectSummary(EditManager::getProjectSummary(EditManager::getCurrentProjectID(), {})));
   ProjectDetailsWidget::InitArgs formArgs(
      summary, WidgetCallback(makeUIThreadCallback(this, &ProjectCard::handleDetailsChange, false), {}),
      (unsigned short)area.width(), (unsigned short)height);
   detailsForm_ = make<ProjectDetailsWidget>(formArgs, panel);
   placeTopLeft(detailsForm_);
}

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
   changes->list.push_back({EditManager::getCurrentProjectID(), kIdentity});
   EditManager::issueNotification(NotifyMsg(LightweightString<char>(), changes), EditManager::editModifiedMsgType_);
   return 0;
}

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
   if (!changes || !detailsForm_ || !isEditModificationRelevant(message))
      return 0;
   const Cookie project = EditManager::getCurrentProjectID();
   for (const EditManager::Modifications::Modification& change : changes->list) {
      if (change.edit != project || change.origin == kIdentity)
         continue;
      Glob* page = detailsForm_->parent();
      const Zb::Ptr<Zb::ProjectSummary> summary(new Zb::ProjectSummary(EditManager::getProjectSummary(project, {})));
      ProjectDetailsWidget::InitArgs args(
         summary, WidgetCallback(makeUIThreadCallback(this, &ProjectCard::handleDetailsChange, false), {}),
         (unsigned short)detailsForm_->width(), (unsigned short)detailsForm_->height());
      const XY<int> at(detailsForm_->xpos(), detailsForm_->ypos());
      delete detailsForm_;
      detailsForm_ = make<ProjectDetailsWidget>(args, page);
      detailsForm_->setPos(at.x, at.y);
      if (tabBar_ && UIString(tabBar_->getCurrentTabName()) == detailsTitle_)
         page->redraw();
      break;
   }
   return 0;
}

int ProjectCard::makeBackup(const NotifyMsg&)
{
   ProjectBackupPanel::make();
   sendMsg(this, this, "poot");
   return 0;
}

// Tasks ---------------------------------------------------------------------------------------

void ProjectCard::buildTasksPageChildren(StandardPanel* panel)
{
   const Zb::Rectangle<int> area = panel->getUserArea();
   TabbedDialogue::InitArgs args({UIString(13773), UIString(12525)}, area.width(), area.height(), 176);
   tasksTabs_ = make<TabbedDialogue>(args, panel);
   placeTopLeft(tasksTabs_);
   StandardPanel* running = tasksTabs_->getPage(0);
   const Zb::Rectangle<int> runningArea = running->getUserArea();
   StandardPanel::InitArgs runningArgs(runningArea.width(), runningArea.height());
   placeTopLeft(make<BackgroundTasksMonitorPanel>(runningArgs, running));
   StandardPanel* completed = tasksTabs_->getPage(1);
   const Zb::Rectangle<int> completedArea = completed->getUserArea();
   StandardPanel::InitArgs completedArgs(completedArea.width(), completedArea.height());
   placeTopLeft(make<CompletedBackgroundTasksPanel>(completedArgs, completed));
}

void ProjectCard::updateTasksPageChildren()
{
   if (!tasksTabs_)
      return;
   bool completed = false;
   bool queued = false;
   for (iBackgroundTaskQueue* queue : BackgroundTaskQueueManager::instance()->getQueues(1)) {
      if (!completed)
         completed = !queue->getCompletedTasks().empty();
      if (!queued)
         queued = !queue->empty();
   }
   const int shown = tasksTabs_->getCurrentTabIndex();
   if (shown == 1 && queued && !completed)
      tasksTabs_->selectPage((unsigned short)0, false, false);
   else if (shown == 0 && completed && !queued)
      tasksTabs_->selectPage((unsigned short)1, false, false);
}

// Media ---------------------------------------------------------------------------------------

void ProjectCard::buildMediaPageChildren(StandardPanel* panel)
{
   const int proxyType = optionInt("ProxyType", 4);
   std::vector<UIString> titles{UIString(13044)};
   if (proxyType != 5)
      titles.emplace_back(13801);
   titles.emplace_back(13802);
   const Zb::Rectangle<int> area = panel->getUserArea();
   TabbedDialogue::InitArgs args(titles, area.width(), area.height(), 176);
   mediaTabs_ = make<TabbedDialogue>(args, panel);
   placeTopLeft(mediaTabs_);
   StandardPanel* locations = mediaTabs_->getPage(0);
   StandardPanel::InitArgs locationsArgs(locations->getUserArea().width(), locations->getUserArea().height());
   placeTopLeft(make<MediaDriveMgrUI>(locationsArgs, locations));
   if (proxyType != 5) {
      StandardPanel* proxies = mediaTabs_->getPage(1);
      ProxySettingsWidget::InitArgs proxyArgs(proxies->getUserArea().width());
      placeTopLeft(make<ProxySettingsWidget>(proxyArgs, proxies));
   }
   StandardPanel* last = mediaTabs_->getPage((unsigned short)(titles.size() - 1));
   TranscodeOptionsWidget::InitArgs transcodeArgs(0);
   placeTopLeft(make<TranscodeOptionsWidget>(transcodeArgs, last));
   mediaTabs_->selectPage(prefs().getPreference(kMediaTabPref, L""), false, false);
}

// Preferences ---------------------------------------------------------------------------------

void ProjectCard::buildPrefsPageChildren(StandardPanel* panel)
{
   iDragDropExporter* exporter = dragDropExporter();
   if (!exporter)
      return;
   std::vector<MenuItem> items;
   for (const LightweightString<wchar_t>& format : exporter->getFormats())
      items.emplace_back(UIString(format),
                         WidgetCallback(makeUIThreadCallback(this, &ProjectCard::handleDragFormat, false), {}));
   const Zb::Rectangle<int> area = panel->getUserArea();
   TitleMenuButton::InitArgs args(UIString(13950), items, 0, (unsigned short)area.width(), (unsigned short)rowHeight());
   dragFormatMenu_ = make<TitleMenuButton>(args, panel);
   placeTopLeft(dragFormatMenu_);
   dragFormatMenu_->setSelectedItem(UIString(exporter->getDefaultFormat()), MenuData::kNoItem);
}

int ProjectCard::handleDragFormat(const NotifyMsg&)
{
   iDragDropExporter* exporter = dragDropExporter();
   const unsigned short chosen = selectedPosition(dragFormatMenu_);
   if (!exporter || chosen == MenuData::kNoItem)
      return 0;
   const std::vector<LightweightString<wchar_t>> formats = exporter->getFormats();
   if (chosen < formats.size())
      exporter->setDefaultFormat(formats[chosen]);
   return 0;
}

// Video ---------------------------------------------------------------------------------------

void ProjectCard::buildVideoPageChildren(StandardPanel* page)
{
   const bool stereo = prefs().getPreference(kStereoPref, true);
   std::vector<UIString> titles{UIString(13307), UIString(13308)};
   decodeReaders_.clear();
   for (uint8_t i = 0; i < Zb::FileReaderInfo::getNumFileReaders(); ++i) {
      Zb::FileReaderResource* reader = Zb::FileReaderInfo::getFileReaders(i);
      if (reader && !reader->getDecodeParams().empty()) {
         decodeReaders_.push_back(reader);
         titles.emplace_back(fromUTF8(reader->getName()));
      }
   }
   if (stereo)
      titles.emplace_back(13310);
   titles.emplace_back(14259);

   const std::vector<UIString> arcTexts{UIString(getDisplayString(1)), UIString(getDisplayString(2)),
                                        UIString(getDisplayString(3))};
   const std::vector<UIString> proxyTexts{UIString(13445), UIString(13446), UIString(13447)};
   std::vector<UIString> gpuTexts;
   gpuFormats_.clear();
   if (prefs().getPreference(kAdvancedVideoPref, true)) {
      gpuTexts = {UIString(13314), UIString(13315)};
      gpuFormats_ = {0, 1};
      iMediaServices* media = OS()->mediaServices();
      if (media && media->isSupported(iGPUImage::eFormat(2))) {
         gpuTexts.emplace_back(13893);
         gpuFormats_.push_back(2);
      }
      if (media && media->isSupported(iGPUImage::eFormat(3))) {
         gpuTexts.emplace_back(13894);
         gpuFormats_.push_back(3);
      }
   }

   const Zb::Rectangle<int> area = page->getUserArea();
   TabbedDialogue::InitArgs tabArgs(titles, area.width(), area.height(), 176);
   videoTabs_ = make<TabbedDialogue>(tabArgs, page);
   placeTopLeft(videoTabs_);

   // Format and monitoring.
   StandardPanel* format = videoTabs_->getPage(0);
   const int width = format->getUserArea().width();
   const unsigned short row = (unsigned short)rowHeight();
   GlobCreationInfo boxArgs(width, row);
   fullFrameSDBox_ = new Checkbox(UIString(11933), [&] {
      boxArgs.parent = format;
      return boxArgs;
   }());
   placeTopLeft(fullFrameSDBox_);
   Glob* previous = fullFrameSDBox_;
   auto addMenu = [&](ResId title, const std::vector<UIString>& texts) {
      TitleMenuButton::InitArgs args(UIString(title), menuItems(texts), 0, (unsigned short)width, row);
      auto* menu = make<TitleMenuButton>(args, format);
      placeBelow(menu, previous, gap());
      previous = menu;
      return menu;
   };
   if (!gpuTexts.empty())
      gpuFormatMenu_ = addMenu(12254, gpuTexts);
   proxyPlaybackMenu_ = addMenu(13448, proxyTexts);
   secondARCMenu_ = addMenu(10195, arcTexts);
   firstARCMenu_ = addMenu(10196, arcTexts);
   GlobCreationInfo vfrArgs(width, row);
   vfrArgs.parent = format;
   vfrBox_ = new Checkbox(UIString(13939), vfrArgs);
   placeBelow(vfrBox_, previous, gap());
   GlobCreationInfo lutBoxArgs(row, row);
   lutBoxArgs.parent = format;
   viewLUTBox_ = new Checkbox(lutBoxArgs);
   viewLUTBox_->setIdString("ViewLUT");
   viewLUTBox_->setState(Zb::CurrentProject::getViewLUTEnabled());
   placeBelow(viewLUTBox_, vfrBox_, gap());
   TitledGlob<LUTButton>::InitArgs lutArgs(UIString(13344),
                                            LUTButton::InitArgs(Zb::CurrentProject::getViewLUT(), width * 2 / 3, row),
                                            width - viewLUTBox_->width(), row);
   lutButton_ = make<TitledLUTButton>(lutArgs, format);
   lutButton_->setPos(viewLUTBox_->xpos() + viewLUTBox_->width(), viewLUTBox_->ypos());

   // Letterbox.
   StandardPanel* letterbox = videoTabs_->getPage(1);
   StandardPanel::InitArgs letterboxArgs(0, letterbox->getUserArea().height());
   placeTopLeft(make<LetterboxPanel>(letterboxArgs, letterbox));

   // Decode settings, one sub-page per reader.
   for (size_t k = 0; k < decodeReaders_.size(); ++k) {
      StandardPanel* sub = videoTabs_->getPage((unsigned short)(k + 2));
      const Zb::Rectangle<int> subArea = sub->getUserArea();
      DecodeSettingsPanel::InitArgs decodeArgs(subArea.width(), subArea.height(), decodeReaders_[k]);
      placeTopLeft(make<DecodeSettingsPanel>(decodeArgs, sub));
   }

   if (stereo) {
      StandardPanel* stereoPage = videoTabs_->getPage((unsigned short)(titles.size() - 2));
      Stereo3DPanel::InitArgs stereoArgs;
      stereoArgs.width = stereoPage->getUserArea().width();
      placeTopLeft(make<Stereo3DPanel>(stereoArgs, stereoPage));
   }

   // Custom output formats, on the last sub-page.
   StandardPanel* custom = videoTabs_->getPage((unsigned short)(titles.size() - 1));
   StandardPanel::InitArgs customArgs(custom->getUserArea().width(), custom->getUserArea().height());
   placeTopLeft(make<CustomOutputFormatsPanel>(customArgs, custom));

   const Zb::ARCSettings arc = Zb::CurrentProject::getARCSettings();
   secondARCMenu_->setSelectedItem(UIString(getDisplayString(arc.second_)), MenuData::kNoItem);
   firstARCMenu_->setSelectedItem(UIString(getDisplayString(arc.first_)), MenuData::kNoItem);
   lutButton_->setThumbDisplayFlags(6);
   if (gpuFormatMenu_) {
      const auto at = std::find(gpuFormats_.begin(), gpuFormats_.end(), Zb::CurrentProject::getIntermediateImageFormat());
      selectPosition(gpuFormatMenu_, at == gpuFormats_.end() ? -1 : long(at - gpuFormats_.begin()));
   }
   videoTabs_->selectPage(prefs().getPreference(kVideoTabPref, L""), false, false);
}

void ProjectCard::updateVideoPageChildren()
{
   if (fullFrameSDBox_)
      fullFrameSDBox_->setState(Zb::DigitalVideoFormats::getFullFrameSD());
   if (vfrBox_) {
      const configb& options = EditManager::ProjOpts();
      const int index = options.in("Apply VFR Correction");
      vfrBox_->setState(index < 0 || options.valueAt(index) == "true");
   }
   selectPosition(proxyPlaybackMenu_, prefs().getPreference(kProxyLevelPref, 0));
}

unsigned ProjectCard::getSelectedGPUFormat() const
{
   const unsigned short position = selectedPosition(gpuFormatMenu_);
   return position < gpuFormats_.size() ? gpuFormats_[position] : 0u;
}

void ProjectCard::setVideoOutputFormat()
{
   RedrawsOff off;
   TransitStatus::manager()->stop();
   Zb::CurrentProject::setIntermediateImageFormat(getSelectedGPUFormat(), true);
   ZbImage::Cache::instance()->flush();
   updateVideoPageChildren();
}

bool ProjectCard::projectIsEmpty()
{
   return EditManager::projectIsEmpty();
}

// Audio ---------------------------------------------------------------------------------------

namespace {

bool showSRCSetting()
{
   // Read once per process: a change takes effect after a restart.
   static const bool show = config_int("ShowSRCSetting", 0) == 1;
   return show;
}

} // namespace

std::vector<UIString> ProjectCard::sampleRateTexts() const
{
   std::vector<UIString> texts;
   for (const Aud::SampleRate& rate : Aud::Caps::supportedProjectHardwareSampleRates()) {
      if (rate.factor() == 256)
         texts.emplace_back(Aud::getDisplayString(rate.baseSampleRate()) + L" PD");
      else if (rate.factor() == 128)
         texts.emplace_back(Aud::getDisplayString(rate.baseSampleRate()) + L" PU");
      else
         texts.emplace_back(Aud::getDisplayString(rate));
   }
   return texts;
}

void ProjectCard::buildAudioPageChildren(StandardPanel* page)
{
   sampleRates_ = sampleRateTexts();
   const int entryWidth = UifStd::calcTextWidth(resourceStrW(11320)) + 2 * gap();
   const Zb::Rectangle<int> area = page->getUserArea();
   const unsigned short width = (unsigned short)area.width();
   const unsigned short row = (unsigned short)rowHeight();

   TitleMenuButton::InitArgs rateArgs(UIString(12208), menuItems(sampleRates_), 0, width, row);
   sampleRateMenu_ = make<TitleMenuButton>(rateArgs, page);
   placeTopLeft(sampleRateMenu_);

   std::vector<UIString> softCutOptions;
   for (const wchar_t* option : {L"0", L"5", L"10", L"15", L"20", L"25", L"30"})
      softCutOptions.emplace_back(option);
   TitledComboBox::InitArgs softCutArgs(UIString(12258, 3), UIString(13316), softCutOptions, (unsigned short)entryWidth,
                                        width, row);
   softCutBox_ = make<TitledComboBox>(softCutArgs, page);
   placeBelow(softCutBox_, sampleRateMenu_, gap());

   std::vector<UIString> delays;
   for (int delay = 0; delay <= 12; ++delay)
      delays.emplace_back(integerText(delay));
   TitleMenuButton::InitArgs delayArgs(UIString(11920), menuItems(delays), 0, width, row);
   monitorDelayMenu_ = make<TitleMenuButton>(delayArgs, page);
   placeBelow(monitorDelayMenu_, softCutBox_, gap());

   if (showSRCSetting()) {
      TitleMenuButton::InitArgs srcArgs(UIString(14023), menuItems({UIString(14024), UIString(14026)}), 0, width, row);
      srcMenu_ = make<TitleMenuButton>(srcArgs, page);
      placeBelow(srcMenu_, monitorDelayMenu_, gap());
   }
   sampleRateMenu_->setActive(false);
}

void ProjectCard::updateAudioPageChildren()
{
   if (!sampleRateMenu_)
      return;
   sampleRates_ = sampleRateTexts();
   sampleRateMenu_->getBtn()->setStrings(sampleRates_);
   const SearchableVector<Aud::SampleRate> rates = Aud::Caps::supportedProjectHardwareSampleRates();
   size_t position = rates.find(Aud::IO::getProjectHardwareSampleRate());
   if (position == rates.size())
      position = rates.find(Aud::Caps::defaultProjectHardwareSampleRate());
   selectPosition(sampleRateMenu_, long(position));
   softCutBox_->setString(integerText(roundedDuration(EditManager::getSoftCutDuration())));
   selectPosition(monitorDelayMenu_, Aud::Manager::instance()->getMonitorOutputDelay());
   if (srcMenu_)
      selectPosition(srcMenu_, long(Aud::Manager::instance()->getSRCLevel()) - 1);
}

// Notifications -------------------------------------------------------------------------------

int ProjectCard::handleProjectStateChange(const NotifierEvent<Zb::CurrentProject::ChangeDescription>& event)
{
   const uint32_t flags = event.value_.flags_;
   if ((flags & Zb::CurrentProject::eImageFormatChanged) && gpuFormatMenu_)
      gpuFormatMenu_->redraw();
   if ((flags & Zb::CurrentProject::eViewLUTChanged) && viewLUTBox_) {
      viewLUTBox_->setState(Zb::CurrentProject::getViewLUTEnabled());
      if (tabBar_ && UIString(tabBar_->getCurrentTabName()) == videoTitle_)
         viewLUTBox_->redraw();
   }
   return 0;
}

// Messages ------------------------------------------------------------------------------------

int ProjectCard::handleEvent(Event& event)
{
   if (event.type_ != eMessageEvent)
      return StandardPanel::handleEvent(event);
   if (event.message_ == "poot")
      return handlePoot() ? 0 : 1;
   if (event.data_ && handleDataMessageEvent(event.message_, event.sender_, event.data_))
      return 1;
   return handleMessageEvent(event.message_, event.sender_);
}

bool ProjectCard::canBeDestroyed(int) const
{
   return const_cast<ProjectCard*>(this)->handlePoot();
}

bool ProjectCard::handlePoot()
{
   const bool onTasks = tabBar_ && UIString(tabBar_->getCurrentTabName()) == tasksTitle_;
   return !(onTasks && BackgroundTasksObserver::instance()->anyObservableTasks() && !findGlob("BackgroundTaskView"));
}

int ProjectCard::handleMessageEvent(LightweightString<char> message, Glob* sender)
{
   if (message == BackgroundTasksMonitorPanel::tasksCompleteMsg()) {
      if (closeOnCompletion_)
         requestDeletion(this);
      return 1;
   }
   if (message == DropDownMenuButton::dropDownMenuButtonMsg || message == TitledComboBox::changeMsg) {
      if (sentBy(gpuFormatMenu_, sender)) {
         setVideoOutputFormat();
      } else if (sentBy(secondARCMenu_, sender) || sentBy(firstARCMenu_, sender)) {
         TitleMenuButton* menu = sentBy(secondARCMenu_, sender) ? secondARCMenu_ : firstARCMenu_;
         Zb::ARCSettings settings = Zb::CurrentProject::getARCSettings();
         const Zb::ARCPresets::ARCPreset preset = ARCPresetfromDisplayString(menu->getBtn()->getSelectedItemNameW());
         (menu == secondARCMenu_ ? settings.second_ : settings.first_) = preset;
         Zb::CurrentProject::setARCSettings(settings, true);
      } else if (sentBy(monitorDelayMenu_, sender)) {
         if (const unsigned short delay = selectedPosition(monitorDelayMenu_); delay != MenuData::kNoItem)
            Aud::Manager::instance()->setMonitorOutputDelay(delay);
      } else if (sentBy(srcMenu_, sender)) {
         if (const unsigned short level = selectedPosition(srcMenu_); level != MenuData::kNoItem)
            Aud::Manager::instance()->setSRCLevel(Aud::Render::RenderingParameters::eSRC_Type(level + 1));
      } else if (sentBy(softCutBox_, sender)) {
         TransitStatus::manager()->stop();
         EditManager::setSoftCutDuration(softCutBox_->getAsInt());
         softCutBox_->setString(integerText(long(EditManager::getSoftCutDuration())));
         softCutBox_->redraw();
      } else if (sentBy(proxyPlaybackMenu_, sender)) {
         if (const unsigned short level = selectedPosition(proxyPlaybackMenu_); level != MenuData::kNoItem) {
            prefs().setPreference(kProxyLevelPref, int(level));
            PlayFileCache::Shared()->closeAll();
            Zb::CurrentProject::outputQualityChange();
         }
      }
      return 1;
   }
   if (message == "LUTSelected") {
      if (!Zb::CurrentProject::getViewLUTEnabled())
         Zb::CurrentProject::setViewLUTEnabled(true, false);
      if (lutButton_)
         Zb::CurrentProject::setViewLUT(lutButton_->getSelectedLUT(), true);
      return 1;
   }
   if (message.startsWith("Checkbox ", true)) {
      if (sender && sender == viewLUTBox_) {
         Zb::CurrentProject::setViewLUTEnabled(message.endsWith("TICKED", true), true);
      } else if (sender && sender == fullFrameSDBox_) {
         Zb::DigitalVideoFormats::setFullFrameSD(fullFrameSDBox_->getState());
         Zb::CurrentProject::outputQualityChange();
      } else if (sender && sender == vfrBox_) {
         EditManager::ProjOpts().set("Apply VFR Correction", vfrBox_->getState() ? "true" : "false");
         Zb::CurrentProject::outputQualityChange();
      }
      return 1;
   }
   return 0;
}

int ProjectCard::handleDataMessageEvent(LightweightString<char> message, Glob* sender, Zb::Ptr<iObject> data)
{
   if (message != TabbedDialogue::changePageMsg)
      return 0;
   if (sender && sender == tabBar_) {
      if (auto* details = dynamic_cast<EventMsgData<TabbedDialogue::TabDetails>*>(data.get())) {
         revealPage((unsigned char)details->data_.index_, true);
         closeOnCompletion_ = false;
      }
   }
   return 1;
}
