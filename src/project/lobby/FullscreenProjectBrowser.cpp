#include "project/lobby/FullscreenProjectBrowser.h"

#include "OS/iFileManager.h"
#include "OS/iHostImage.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRootWindow.h"
#include "OS/iWindowManager.h"
#include "edit/iMediaFileRepository.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CookieJar.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbToolTip.h"
#include "outside/utility/AttribValuePair.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/TextFile.h"
#include "project/lobby/NewProjectDetailsPanel.h"
#include "project/lobby/ProjectDestroyer.h"
#include "project/lobby/ProjectThumbManager.h"
#include "project/lobby/SoftwareUpdateCheckTask.h"

#include <algorithm>
#include <cwctype>
#include <map>

namespace {

using Handler = MethodCallback<FullscreenProjectBrowser, NotifyMsg, int>;

// Whether the local tab shows beside repositories: "lp", read once when the library loads.
const bool Cfg_alwaysShowLocalProjects = config_int("lp", 0) != 0;

constexpr uint32_t kSpecialKey = 134217728;
constexpr uint32_t kBackspace = 8;
constexpr uint32_t kReturn = 13;
constexpr uint32_t kUp = kSpecialKey + 72;
constexpr uint32_t kLeft = kSpecialKey + 75;
constexpr uint32_t kRight = kSpecialKey + 77;
constexpr uint32_t kDown = kSpecialKey + 80;
constexpr uint32_t kDelete = kSpecialKey + 83;
constexpr int kKeepPosition = -1234;

const char* const kSignOutLink = "SignOut";

WidgetCallback callback(FullscreenProjectBrowser* browser, int (FullscreenProjectBrowser::*method)(const NotifyMsg&))
{
   return browser->callbackTo(method);
}

// Whether the folder lies in (or is) the location, compared at a separator boundary.
bool isInFolder(const LightweightString<wchar_t>& folder, const LightweightString<wchar_t>& location)
{
   if (location.empty() || !folder.startsWith(location.c_str()))
      return false;
   return folder.size() == location.size() || location[location.size() - 1] == L'/' || folder[location.size()] == L'/';
}

LightweightString<wchar_t> toolTip(const std::vector<std::pair<ResId, LightweightString<wchar_t>>>& pairs)
{
   std::vector<std::pair<LightweightString<wchar_t>, LightweightString<wchar_t>>> lines;
   for (const auto& [label, value] : pairs)
      lines.emplace_back(resourceStrW(label), value);
   return ZbToolTip::makeAVPairsTooltipString(lines);
}

iMediaFileRepository* repositoryOf(iRemoteProjectSpace* space)
{
   return dynamic_cast<iMediaFileRepository*>(space);
}

LightweightString<wchar_t> joinPath(const LightweightString<wchar_t>& folder, const wchar_t* name)
{
   LightweightString<wchar_t> path = folder;
   if (!path.empty() && path[path.size() - 1] != L'/')
      path += L"/";
   path += name;
   return path;
}

// The warning's open button: hands its selection to the browser.
class OpenLegacy : public iCallbackBase<int, NotifyMsg>
{
public:
   OpenLegacy(FullscreenProjectBrowser* browser, const Zb::Ptr<ProjectSelection>& selection)
      : browser_(browser), selection_(selection)
   {
   }
   int execute(const NotifyMsg&) override
   {
      FullscreenProjectBrowser* browser = browser_.get();
      return browser ? browser->openLegacyProject(NotifyMsg(Zb::Ptr<iObject>(selection_))) : 0;
   }

private:
   GlobHandle<FullscreenProjectBrowser> browser_;
   Zb::Ptr<ProjectSelection> selection_;
};

// Runs openProject later, with its own counted copy of the selection.
class DeferredOpen : public iExecutableAction
{
public:
   DeferredOpen(FullscreenProjectBrowser* browser, const Zb::Ptr<ProjectSelection>& selection)
      : browser_(browser), selection_(selection)
   {
   }
   void execute() override
   {
      if (FullscreenProjectBrowser* browser = browser_.get())
         browser->openProject(selection_);
   }

private:
   GlobHandle<FullscreenProjectBrowser> browser_;
   Zb::Ptr<ProjectSelection> selection_;
};

} // namespace

// Construction and frame ---------------------------------------------------------------------

FullscreenProjectBrowser::InitArgs::InitArgs(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback) : selectionCallback(callback)
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
   placement = Glob::BottomLeft(0, 0);
}

FullscreenProjectBrowser::FullscreenProjectBrowser(const InitArgs& args)
   : ProjectChooserBase(args), selectionCallback_(args.selectionCallback)
{
   setIdString("FullscreenProjectBrowser");
   setResizable(false);
   setMovable(false);
   safeArea_ = calcScreenSafeArea();
   makeProjectsList();
   saveProjectsSummary();
   createWidgets();
   if (grid_) {
      const short suggested = getSuggestedProjectIndex();
      if (suggested >= 0)
         grid_->setSelectedItem(suggested);
      grid_->claimKbdFocus();
   }
   guards_.push_back(
      Glib::addListener(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<FullscreenProjectBrowser, NotifyMsg, int>(
                           this, &FullscreenProjectBrowser::handleBaseWindowMove)),
                        Glib::kRootWindowMovedNotification));
}

FullscreenProjectBrowser::~FullscreenProjectBrowser()
{
   newProjectPanel_.deleteGlob();
   panel_.deleteGlob();
}

XY<int> FullscreenProjectBrowser::calcSize()
{
   return XY<int>(glib_getRootWindowWidth(), glib_getRootWindowHeight());
}

Zb::Rectangle<int> FullscreenProjectBrowser::calcScreenSafeArea() const
{
   // The face, top-down from the panel's top-left.
   const Zb::Rectangle<int> face(0, 0, width(), height());
   const iRootWindow* window = glib_rootcanvas()->getWindow();
   if (!window)
      return face;
   const XY<int> position = window->getPosition();
   const Zb::Rectangle<int> user = window->getUserArea();
   const int left = position.x + user.x0;
   return calcScreenSafeArea(face, Glib::getMonitors(),
                             Zb::Rectangle<int>(left, position.y, left + user.width(), position.y + user.height()));
}

Zb::Rectangle<int> FullscreenProjectBrowser::calcScreenSafeArea(const Zb::Rectangle<int>& face,
                                                                std::vector<iSystemInfo::MonitorInfo> monitors,
                                                                const Zb::Rectangle<int>& root)
{
   if (monitors.size() < 2)
      return face;
   std::stable_sort(monitors.begin(), monitors.end(),
                    [](const auto& a, const auto& b) { return a.monitor.left < b.monitor.left; });
   bool found = false;
   Zb::Rectangle<int> chosen;
   for (const iSystemInfo::MonitorInfo& monitor : monitors) {
      const Zb::Rectangle<int> screen(monitor.monitor.left, monitor.monitor.top, monitor.monitor.right, monitor.monitor.bottom);
      const Zb::Rectangle<int> part = screen.intersection(root);
      if (part.x1 - part.x0 <= 900 || part.y1 - part.y0 <= 0)
         continue;
      if (!found || monitor.primary) {
         chosen = part;
         found = true;
      }
      if (monitor.primary)
         break;
   }
   if (!found)
      return face;
   const int safeLeft = chosen.x0 - root.x0;
   return Zb::Rectangle<int>(safeLeft, face.y0, safeLeft + chosen.width(), face.y1);
}

unsigned short FullscreenProjectBrowser::calcBannerHeight()
{
   const Zb::Ptr<iHostImage> logo = IconCache::instance()->getIcon(getIconPath(L"logo.png"), 0);
   const int row = UifStd::getRowHeight();
   return (unsigned short)(logo ? logo->getSize().y + row : row);
}

XY<int> FullscreenProjectBrowser::getNumThumbs()
{
   static const int acrossDefault = config_int("num_projects_across", 4);
   static const int downDefault = config_int("num_projects_down", 3);
   const int across = prefs().getPreference("Project Browser : Num across", acrossDefault);
   const int down = prefs().getPreference("Project Browser : Num down", downDefault);
   return XY<int>(std::max(3, across), std::max(2, down));
}

const std::vector<ProjectList::eSortMethod>& FullscreenProjectBrowser::sortMethods()
{
   static const std::vector<ProjectList::eSortMethod> methods{ProjectList::eSortMethod(1), ProjectList::eSortMethod(3),
                                                              ProjectList::eSortMethod(4), ProjectList::eSortMethod(5),
                                                              ProjectList::eSortMethod(6)};
   return methods;
}

UIString FullscreenProjectBrowser::getDisplayString(ProjectList::eSortMethod method)
{
   switch (int(method)) {
   case 1:
      return UIString(13439);
   case 3:
      return UIString(13440);
   case 4:
      return UIString(13719);
   case 5:
      return UIString(13720);
   case 6:
      return UIString(13721);
   default:
      return UIString();
   }
}

FullscreenProjectBrowser::ChooserSize FullscreenProjectBrowser::calcChooserSize() const
{
   // Signed 32-bit throughout: a small screen must not wrap the available height round.
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const XY<int> thumbs = getNumThumbs();
   const int tabsHeight = spaceTabs_ ? spaceTabs_->height() : TabbedDialogue::JumboInitArgs::height();
   const int available = safeArea_.height() - calcBannerHeight() - tabsHeight - row - 4 * (row + gap);
   int w = std::max<int>(ProjectItem::calcWidth((unsigned short)(4 * row)), safeArea_.width() / (thumbs.x + 1));
   int h = ProjectItem::calcHeight((unsigned short)w);
   int grid = thumbs.y * h + (thumbs.y - 1) * 2 * gap;
   if (grid > available) {
      h = std::max(4 * row, (available - (thumbs.y - 1) * 2 * gap) / thumbs.y);
      w = ProjectItem::calcWidth((unsigned short)h);
      grid = thumbs.y * h + (thumbs.y - 1) * 2 * gap;
   }
   ChooserSize size;
   size.tile = XY<int>(w, h);
   size.gridHeight = (unsigned short)std::max(0, grid);
   return size;
}

void FullscreenProjectBrowser::makeProjectsList()
{
   gridItems_ = projects_;
   const XY<int> thumbs = getNumThumbs();
   const size_t across = size_t(thumbs.x);
   const size_t n = gridItems_.size();
   const size_t pad = n % across ? across - n % across : 0;
   const size_t total = std::max(across * size_t(thumbs.y), n + pad);
   gridItems_.resize(total, Zb::ProjectSummary(Cookie('I', 0)));
}

void FullscreenProjectBrowser::saveProjectsSummary()
{
   // Without the space's folder the bare name would land in whatever folder the program runs from.
   const LightweightString<wchar_t> folder = ProjectSpacesManager::getCurrentProjectSpace();
   if (folder.empty() || !OS()->fileMgr()->fileExists(folder)) {
      Log(L"Project list not written: the project space folder '%ls' does not exist\n", folder.c_str());
      return;
   }
   TextFile file(joinPath(folder, L"projects.txt"), true);
   std::map<std::wstring, Cookie> byName;
   size_t longest = 0;
   for (const Zb::ProjectSummary& project : projects_) {
      byName.emplace(std::wstring(project.name_.c_str(), project.name_.size()), project.cookie_);
      longest = std::max<size_t>(longest, project.name_.size());
   }
   for (const auto& [name, cookie] : byName) {
      LightweightString<wchar_t> line(name.c_str());
      line = line + LightweightString<wchar_t>(std::wstring(longest - name.size(), L' ').c_str()) + L" : " +
             fromUTF8(cookie.asString());
      file.appendLine(line);
   }
   // TextFile::save writes beside the file and renames over it: no reader sees half a file.
   file.save(LightweightString<wchar_t>(), TextFile::eLF);
}

short FullscreenProjectBrowser::getSuggestedProjectIndex() const
{
   const auto usable = [](const Zb::ProjectSummary& p) { return p.isValid() && !p.unavailable_; };
   const Cookie suggested = getSuggestedProject();
   for (size_t i = 0; i < projects_.size(); ++i)
      if (projects_[i].cookie_.compare(suggested) == 0) {
         if (usable(projects_[i]))
            return short(i);
         break;
      }
   for (size_t i = 0; i < projects_.size(); ++i)
      if (usable(projects_[i]))
         return short(i);
   return -1;
}

int FullscreenProjectBrowser::handleBaseWindowMove(const NotifyMsg&)
{
   if (glib_getRootWindowWidth() == width() && glib_getRootWindowHeight() == height() && Glib::getMonitors().size() < 2)
      return 0;
   applyTitleBarSizes();
   resize(glib_getRootWindowWidth(), glib_getRootWindowHeight());
   if (minimiseButton_) {
      const int gap = UifStd::getWidgetGap();
      const int x = safeArea_.x1 > gap ? safeArea_.x1 : gap;
      minimiseButton_->setPos(x, height() - gap - minimiseButton_->height());
      if (sizeButton_)
         sizeButton_->setPos(x - sizeButton_->width(), minimiseButton_->ypos());
   }
   const int banner = calcBannerHeight();
   if (spaceTabs_)
      spaceTabs_->setPos(safeArea_.x0, height() - banner - spaceTabs_->height());
   if (bottomRow_)
      bottomRow_->setPos(safeArea_.x0, UifStd::getRowHeight());
   if (logo_)
      logo_->setPos(safeArea_.x0 + 2 * UifStd::getRowHeight(), height() - UifStd::getRowHeight() - logo_->height());
   if (settingsButton_)
      settingsButton_->setPos(safeArea_.x1 - settingsButton_->width() - UifStd::getWidgetGap(),
                              height() - settingsButton_->height() - UifStd::getWidgetGap());
   // The page under the tabs is laid out afresh, so the grid stays under them.
   if (grid_) {
      const int selected = grid_->getSelectedItem();
      const bool focused = grid_->hasKbdFocus();
      deleteProjectSpaceWidgets();
      createWidgetsForProjectSpace(0);
      if (grid_ && selected >= 0)
         grid_->setSelectedItem(selected);
      if (grid_ && focused)
         grid_->claimKbdFocus();
   }
   redraw();
   return 0;
}

void FullscreenProjectBrowser::createWidgets()
{
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const Zb::Ptr<iHostImage> image = IconCache::instance()->getIcon(getIconPath(L"logo.png"), 0);
   if (image) {
      GlobCreationInfo info(image->getSize().x, image->getSize().y);
      info.parent = this;
      logo_ = new ImageView(info);
      logo_->setImage(image);
      logo_->setPos(safeArea_.x0 + 2 * row, height() - row - logo_->height());
   }
   TabbedDialogue::JumboInitArgs tabs(safeArea_.width());
   tabs.parent = this;
   spaceTabs_ = new TabbedDialogue(tabs);
   spaceTabs_->setIdString("ProjectSpaces");
   spaceTabs_->setPos(safeArea_.x0, height() - calcBannerHeight() - spaceTabs_->height());

   GlobCreationInfo settings(row, row);
   settings.parent = this;
   settingsButton_ = new SettingsButton(UIString(12685), settings);
   settingsButton_->setIdString("Settings");
   settingsButton_->setContextString(UIString(12685).getString());
   settingsButton_->setPos(width() - (width() - safeArea_.x1) - row - gap, height() - row - gap);
   settingsButton_->setCallback(callback(this, &FullscreenProjectBrowser::openSettingsMenu));

   GlobCreationInfo title(row, row);
   title.parent = this;
   minimiseButton_ = new PootButton(title);
   minimiseButton_->setAppearance(1);
   sizeButton_ = new SizeButton(title);
   sizeButton_->setAppearance(3);
   applyTitleBarSizes();
   minimiseButton_->setPos(safeArea_.x1 + gap, height() - gap - row);
   sizeButton_->setPos(minimiseButton_->xpos() - sizeButton_->width(), minimiseButton_->ypos());

   GlobCreationInfo bottom(safeArea_.width(), row);
   bottom.parent = this;
   bottomRow_ = new TextLabel(UIString(), bottom);
   bottomRow_->setPos(safeArea_.x0, row);
   bottomRow_->setActive(false);

   initProjectSpacesTabs();
   createWidgetsForProjectSpace(0);
}

void FullscreenProjectBrowser::deleteWidgets()
{
   deleteProjectSpaceWidgets();
   removeWidget(logo_);
   removeWidget(spaceTabs_);
   removeWidget(settingsButton_);
   removeWidget(minimiseButton_);
   removeWidget(sizeButton_);
   removeWidget(bottomRow_);
}

void FullscreenProjectBrowser::applyTitleBarSizes()
{
   const int row = UifStd::getRowHeight();
   const bool titleBar = glib_rootWindowHasTitleBar();
   if (minimiseButton_)
      minimiseButton_->resize(titleBar ? 0 : row, row);
   if (sizeButton_)
      sizeButton_->resize(titleBar || (OS()->windowMgr()->getCaps() & iWindowManager::eCapsSizeButton) == 0 ? 0 : row, row);
}

void FullscreenProjectBrowser::removeWidget(Glob*& widget)
{
   if (widget && is_good_glob_ptr(widget))
      delete widget;
   widget = nullptr;
}

void FullscreenProjectBrowser::resize(int w, int h)
{
   Glob::resize(w, h);
   safeArea_ = calcScreenSafeArea();
   if (spaceTabs_)
      spaceTabs_->resize(safeArea_.width(), spaceTabs_->height());
   if (grid_)
      grid_->setItemSize(calcChooserSize().tile);
}

// Tabs and pages ---------------------------------------------------------------------------

void FullscreenProjectBrowser::initProjectSpacesTabs()
{
   serverSpaceTabs_.clear();
   lobbyTabs_.clear();
   std::vector<LightweightString<wchar_t>> names;
   std::vector<LightweightString<wchar_t>> tips;
   unsigned short selected = 0;
   const LightweightString<wchar_t> current = ProjectSpacesManager::getCurrentProjectSpace();
   if (repositories_.empty() || Cfg_alwaysShowLocalProjects) {
      names.push_back(UIString(11819).getString());
      tips.emplace_back();
   }
   for (const LightweightString<wchar_t>& lobby : networkLobbies_) {
      const LightweightString<wchar_t> folder = ProjectSpacesManager::getNetworkLobbyFullPath(lobby, true);
      const auto index = (unsigned short)names.size();
      if (selected == 0 && current == folder)
         selected = index;
      lobbyTabs_[index] = lobby;
      names.push_back(lobby);
      tips.push_back(toolTip({{10668, lobby}, {10697, UIString(14141).getString()}, {12232, folder}}));
   }
   for (const RepositorySyncer::Repository& repository : repositories_) {
      if (!findRemoteProjectSpaceResource(repository.name_))
         continue;
      for (const ServerSpace& space : repository.serverSpaces_) {
         const auto index = (unsigned short)names.size();
         if (selected == 0 && isInFolder(current, RepositorySyncer::getServerSpaceLocation(repository.name_, space.serverID_)))
            selected = index;
         serverSpaceTabs_[index] = space.serverID_;
         names.push_back(space.getName());
         tips.push_back(toolTip({{10668, space.getName()}, {10697, UIString(10941).getString()}, {12232, space.folder_}}));
      }
   }
   spaceTabs_->setPages(names, 0, true);
   spaceTabs_->selectPage(selected, false, false);
   if (!repositories_.empty() && !networkLobbies_.empty())
      for (size_t i = 0; i < tips.size(); ++i)
         spaceTabs_->setTabContextString((unsigned short)i, tips[i], {});
}

bool FullscreenProjectBrowser::createWidgetsForProjectSpace(int redraw)
{
   const LightweightString<wchar_t> current = ProjectSpacesManager::getCurrentProjectSpace();
   iRemoteProjectSpace* space = nullptr;
   bool needsSignIn = false;
   if (ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eRemote) {
      space = RepositorySyncer::getResourceForRemoteProjectSpace(current);
      const iMediaFileRepository* repository = repositoryOf(space);
      const bool signedInHere = repository && !repository->getDescription().connection_.credentials.getUserName().empty() &&
                                RepositorySyncer::getLocalProjectsLocation(space) == current;
      needsSignIn = !isProjectSpaceAuthenticated(current) && !signedInHere;
   }
   const bool hadSignIn = signInButton_ != nullptr;
   const bool hadGrid = grid_ != nullptr;
   if (needsSignIn)
      createSignInPage(space);
   else {
      createGridPage();
      if (space)
         createStatusLine(space);
      else
         removeWidget(spaceStatus_);
   }
   const bool created = needsSignIn ? !hadSignIn : !hadGrid;
   if (redraw == 1 && created)
      Glob::redraw();
   return created;
}

void FullscreenProjectBrowser::createSignInPage(iRemoteProjectSpace* space)
{
   const int tab = spaceTabs_->getCurrentTabIndex();
   const auto entry = serverSpaceTabs_.find((unsigned short)tab);
   const LightweightString<wchar_t> id = entry == serverSpaceTabs_.end() ? LightweightString<wchar_t>() : entry->second;
   if (signInButton_) {
      signInLabel_->setText(UIString(13924));
      signInMessage_->setString(UIString());
      keepPasswordCheckbox_->setState(shouldPersistPasswords(space, id));
   } else {
      deleteProjectSpaceWidgets();
      const int row = UifStd::getRowHeight();
      const int gap = UifStd::getWidgetGap();
      const int centre = safeArea_.x0 + safeArea_.width() / 2;
      int top = spaceTabs_->ypos() - 2 * row;

      GlobCreationInfo label(15 * row, row);
      label.parent = this;
      signInLabel_ = new TextLabel(UIString(13924), label);
      signInLabel_->setPos(centre - label.width / 2, top - row);
      top -= 2 * row;

      GlobCreationInfo fields(15 * row, SignInWidget::calcHeight());
      fields.parent = this;
      signInWidget_ = new SignInWidget(fields);
      signInWidget_->setPos(centre - fields.width / 2, top - fields.height);
      top -= fields.height;

      GlobCreationInfo button(5 * row, row + gap);
      button.parent = this;
      signInButton_ = new PushButton(UIString(13468), button);
      signInButton_->setIdString("SignIn");
      signInButton_->setCallback(callback(this, &FullscreenProjectBrowser::attemptSignIn));
      signInButton_->setPos(signInWidget_->xpos(), top - 2 * gap - button.height);

      GlobCreationInfo check(10 * row, row);
      check.parent = this;
      keepPasswordCheckbox_ = new Checkbox(UIString(14084), check);
      keepPasswordCheckbox_->setIdString("KeepPassword");
      keepPasswordCheckbox_->setState(shouldPersistPasswords(space, id));
      keepPasswordCheckbox_->setPos(signInButton_->xpos() + button.width + gap, signInButton_->ypos());

      GlobCreationInfo message(width() / 2, row);
      message.parent = this;
      signInMessage_ = new LinkAwareMultiLineTextBox(message);
      signInMessage_->setIdString("SignInMessage");
      signInMessage_->setPos(centre - message.width / 2, top - 3 * row - message.height);

      tabOrder_.addTabStopsFrom(signInWidget_, TabOrderManager::kAtEnd);
      tabOrder_.addTabStopsFrom(signInButton_, TabOrderManager::kAtEnd);
      tabOrder_.addTabStopsFrom(keepPasswordCheckbox_, TabOrderManager::kAtEnd);
   }
   const Credentials stored = getLastUser(space, id);
   if (!id.empty())
      signInWidget_->setCredentials(stored);
   const bool complete = !stored.getUserName().empty() && !stored.getPassword().empty();
   signInButton_->setActive(complete);
   if (complete)
      signInButton_->claimKbdFocus();
   checkForUpdates();
}

void FullscreenProjectBrowser::checkForUpdates()
{
   SoftwareUpdateCheckTask::startCheck(makeUIThreadCallback(this, &FullscreenProjectBrowser::handleSoftwareUpdateCheck, false));
}

int FullscreenProjectBrowser::handleSoftwareUpdateCheck(const NotifyMsg& message)
{
   const Zb::Ptr<iSoftwareUpdateChecker::UpdateDetails> details = message.getData<iSoftwareUpdateChecker::UpdateDetails>();
   if (!details || !details->updateAvailable_ || !signInMessage_)
      return 0;
   signInMessage_->setString(UIString(SoftwareUpdateCheckTask::makeNotice(*details)));
   signInMessage_->redraw();
   return 0;
}

void FullscreenProjectBrowser::createGridPage()
{
   if (grid_)
      return;
   deleteProjectSpaceWidgets();
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const ChooserSize size = calcChooserSize();
   Grid::InitArgs args(gridItems_, size.tile, getNumThumbs().x, 2 * gap, size.gridHeight);
   args.parent = this;
   grid_ = new Grid(args);
   grid_->setIdString("Projects");
   const int gridTop = spaceTabs_->ypos() - 4 * gap - row;
   grid_->setPos(safeArea_.x0 + std::max(0, (safeArea_.width() - grid_->width()) / 2), gridTop - grid_->height());

   GlobCreationInfo button(8 * row, row);
   button.parent = this;
   newProjectButton_ = new Button(UIString(ellipsisResourceStrW(12199).c_str()), button);
   newProjectButton_->setIdString("NewProject");
   newProjectButton_->setCallback(callback(this, &FullscreenProjectBrowser::requestCreateProject));
   newProjectButton_->setPos(grid_->xpos(), gridTop + 2 * gap);
   newProjectButton_->setActive(iPermissionsManager::instance()->canCreateProjects());

   restoreButton_ = new Button(UIString(ellipsisResourceStrW(13438).c_str()), button);
   restoreButton_->setIdString("Restore");
   restoreButton_->setCallback(callback(this, &FullscreenProjectBrowser::requestProjectRestoration));
   restoreButton_->setPos(newProjectButton_->xpos() + button.width + gap, newProjectButton_->ypos());
   restoreButton_->setVisible(!ProjectSpacesManager::isRemoteProjectSpace(LightweightString<wchar_t>()));

   DropDownSearchPanelButton::InitArgs search(DropDownButtonInitArgs(false, row, row),
                                              DropDownSearchPanel::InitArgs(8 * row, row));
   search.parent = this;
   searchButton_ = new DropDownSearchPanelButton(search);
   searchButton_->setIdString("Search");
   searchButton_->setContextString(UIString(13676).getString());
   searchButton_->setAllowRepeatedSearch(true);
   searchButton_->setDropDownPlacement(3, 4);
   searchButton_->setPos(grid_->xpos() + grid_->width() - search.width, newProjectButton_->ypos());

   GlobCreationInfo sort(8 * row, row);
   sort.parent = this;
   sortButton_ = new DropDownMenuButton(sort);
   sortButton_->setIdString("Sort");
   for (ProjectList::eSortMethod method : sortMethods())
      sortButton_->getMenuData().add(MenuItem(getDisplayString(method)));
   sortButton_->getMenuData().setSelectedItemPhysical(
      sortButton_->getMenuData().findItem(getDisplayString(getSortMethod()).getString()), false);
   sortButton_->setPos(searchButton_->xpos() - gap - sort.width, newProjectButton_->ypos());
}

void FullscreenProjectBrowser::createStatusLine(iRemoteProjectSpace* space)
{
   removeWidget(spaceStatus_);
   const iPermissionsManager::User user =
      iPermissionsManager::instance()->findUser(RepositorySyncer::getUserFromProjectSpace(LightweightString<wchar_t>()));
   // Server-given names are text, never markup.
   const LightweightString<wchar_t> name = HTMLUtils::escape(user.fullName_.empty() ? user.userName_ : user.fullName_);
   LightweightString<wchar_t> status = resourceStrW(13710);
   status.substitute(L"$USER$", 6, name.c_str(), name.size());
   status += L". ";
   const LightweightString<wchar_t> current = ProjectSpacesManager::getCurrentProjectSpace();
   for (const Zb::Ptr<Authentication>& cached : authenticationCache())
      if (cached->projectsPath_ == current) {
         if (cached->offline_ || !repositoryOf(space) || !repositoryOf(space)->isConnected())
            status = status + HTMLUtils::addColourTags(paddedResourceStrW(13853, L"", L". "), "warning", -1, -1);
         break;
      }
   status = status + LightweightString<wchar_t>(L"<a href=\"") + fromUTF8(kSignOutLink) + L"\">" + resourceStrW(13481) + L"</a>";
   status = HTMLUtils::addParagraphTags(status, -1, -1);
   GlobCreationInfo info(safeArea_.width(), UifStd::getRowHeight());
   info.parent = this;
   spaceStatus_ = new TextLabel(UIString(status), info);
   spaceStatus_->setIdString("SpaceStatus");
   spaceStatus_->setPos(safeArea_.x0, bottomRow_->ypos() + bottomRow_->height() + UifStd::getWidgetGap());
}

void FullscreenProjectBrowser::deleteProjectSpaceWidgets()
{
   if (signInButton_) {
      tabOrder_.clear();
      removeWidget(signInButton_);
      removeWidget(signInLabel_);
      removeWidget(signInWidget_);
      removeWidget(signInMessage_);
      removeWidget(keepPasswordCheckbox_);
   } else {
      removeWidget(grid_);
      removeWidget(newProjectButton_);
      removeWidget(restoreButton_);
      removeWidget(sortButton_);
      removeWidget(searchButton_);
      removeWidget(spaceStatus_);
   }
}

void FullscreenProjectBrowser::setActive(bool active, int redraw)
{
   if (spaceTabs_)
      for (size_t i = 0; i < spaceTabs_->getTabs().size(); ++i)
         spaceTabs_->setActive((unsigned short)i, active, 0);
   for (Glob* widget : std::initializer_list<Glob*>{grid_, newProjectButton_, searchButton_, sortButton_, restoreButton_})
      if (widget)
         widget->setVisible(active);
   if (settingsButton_)
      settingsButton_->setActive(active);
   Glob::setActive(active);
   if (redraw)
      Glob::redraw();
}

int FullscreenProjectBrowser::requestCreateProject(const NotifyMsg&)
{
   if (newProjectPanel_.valid())
      return 0;
   NewProjectDetailsPanel::InitArgs args(
      WidgetCallback(makeUIThreadCallback(this, &FullscreenProjectBrowser::createNewProject, false), {}));
   newProjectPanel_.set(new NewProjectDetailsPanel(args));
   GlobManager::instance()->recordAction(45, WidgetPosition());
   return 0;
}

int FullscreenProjectBrowser::signOut(const NotifyMsg&)
{
   ProjectChooserBase::signOut();
   return 0;
}

int FullscreenProjectBrowser::attemptSignIn(const NotifyMsg&)
{
   attemptSignIn();
   return 0;
}

void FullscreenProjectBrowser::attemptSignIn()
{
   const auto entry = serverSpaceTabs_.find((unsigned short)spaceTabs_->getCurrentTabIndex());
   if (entry != serverSpaceTabs_.end() && signInWidget_)
      switchToRepositoryProjects(entry->second, signInWidget_->getCredentials());
}

int FullscreenProjectBrowser::toggleAutoPasswords(const NotifyMsg&)
{
   const auto entry = serverSpaceTabs_.find((unsigned short)spaceTabs_->getCurrentTabIndex());
   if (entry == serverSpaceTabs_.end())
      return 0;
   iRemoteProjectSpace* space = ProjectSpacesManager::getResourceForRemoteProjectSpace(LightweightString<wchar_t>());
   setShouldPersistPasswords(space, entry->second, !shouldPersistPasswords(space, entry->second));
   return 0;
}

// Opening, keys and messages -------------------------------------------------------------------

Zb::Ptr<ProjectSelection> FullscreenProjectBrowser::selectionOf(int index) const
{
   if (index < 0 || size_t(index) >= projects_.size())
      return {};
   return Zb::Ptr<ProjectSelection>(new ProjectSelection(projects_[size_t(index)], LightweightString<wchar_t>()));
}

void FullscreenProjectBrowser::openProject(const Zb::Ptr<ProjectSelection>& selection)
{
   if (!selection)
      return;
   storeSuggestedProject(selection->summary_.cookie_);
   if (selection->summary_.cookie_.kind() != 'P' ||
       ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eRemote) {
      if (selectionCallback_)
         selectionCallback_->execute(NotifyMsg(Zb::Ptr<iObject>(selection)));
      return;
   }
   make_warn(UIString(), UIString(14276),
             {{UIString(10006), WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new OpenLegacy(this, selection)), {})},
              {UIString(10038), WidgetCallback()}});
}

void FullscreenProjectBrowser::openProject(const Cookie& cookie, bool newRoom)
{
   Zb::Ptr<ProjectSelection> selection(new ProjectSelection(Zb::ProjectSummary(cookie), LightweightString<wchar_t>()));
   selection->newRoom_ = newRoom;
   openProject(selection);
}

int FullscreenProjectBrowser::handleOpenClicked(const NotifyMsg&)
{
   // A blank tile (past the projects) opens nothing.
   if (grid_)
      openProject(selectionOf(grid_->getSelectedItem()));
   return 0;
}

int FullscreenProjectBrowser::openLegacyProject(const NotifyMsg& message)
{
   if (selectionCallback_ && message.getData<ProjectSelection>())
      selectionCallback_->execute(NotifyMsg(message.getData<ProjectSelection>()));
   return 0;
}

int FullscreenProjectBrowser::intercept(const Event& event)
{
   const uint32_t key = event.keyboard_.key;
   static const uint32_t keys[] = {kBackspace, kReturn, kUp, kLeft, kRight, kDown, kDelete};
   if (std::find(std::begin(keys), std::end(keys), key) == std::end(keys))
      return 0;
   if (event.type_ == eKeyPress)
      handleNavigationKey(key);
   return 1;
}

void FullscreenProjectBrowser::handleNavigationKey(uint32_t key)
{
   if (!grid_)
      return;
   // Signed: with fewer projects than tiles across, n - a is negative.
   const int n = int(projects_.size());
   const int a = getNumThumbs().x;
   const int s = grid_->getSelectedItem();
   if (s < 0 || s >= n)
      return; // nothing, or a blank tile, selected
   int next = s;
   switch (key) {
   case kUp:
      if (s >= a)
         next = s - a;
      break;
   case kDown:
      if (s < n - a)
         next = s + a;
      break;
   case kLeft:
      if (s > 0)
         next = s - 1;
      break;
   case kRight:
      if (s < n - 1)
         next = s + 1;
      break;
   case kDelete:
   case kBackspace:
      // As the tile's menu: only what the permissions manager lets the user delete.
      if (iPermissionsManager::instance()->canDeleteProject(projects_[size_t(s)]))
         ProjectDestroyer::queryProjectDeletion(projects_[size_t(s)]);
      return;
   case kReturn:
      defer(Zb::Ptr<iExecutableAction>(new DeferredOpen(this, selectionOf(s))));
      return;
   default:
      return;
   }
   if (next != s) {
      grid_->setSelectedItem(next);
      grid_->update();
   }
}

void FullscreenProjectBrowser::findProject(const LightweightString<wchar_t>& text)
{
   const auto lower = [](const LightweightString<wchar_t>& t) {
      std::wstring w(t.c_str(), t.size());
      for (wchar_t& c : w)
         c = wchar_t(std::towlower(wint_t(c)));
      return LightweightString<wchar_t>(w.c_str());
   };
   const LightweightString<wchar_t> wanted = lower(text);
   const size_t n = projects_.size();
   if (grid_ && n > 0) {
      const int selected = grid_->getSelectedItem();
      const size_t start = selected >= 0 ? size_t(selected) + 1 : 0;
      for (size_t k = 0; k < n; ++k) {
         const size_t i = (start + k) % n;
         if (lower(projects_[i].name_).find(wanted.c_str()) >= 0) {
            grid_->setSelectedItem(int(i));
            grid_->redraw();
            return;
         }
      }
   }
   makeMessage(UIString(13675));
}

int FullscreenProjectBrowser::handleZoom(int direction)
{
   const XY<int> thumbs = getNumThumbs();
   const unsigned w = unsigned(glib_getRootWindowWidth());
   const unsigned h = std::max(1u, unsigned(glib_getRootWindowHeight()));
   int rows = direction > 0 ? thumbs.y - 1 : thumbs.y + 1;
   int across;
   if (rows > 6) {
      rows = 6;
      across = int(6 * w / h);
   } else if (rows >= 4)
      across = int(unsigned(rows) * w / h);
   else {
      rows = 3;
      across = 4;
   }
   if (rows == thumbs.y && across == thumbs.x)
      return 1;
   prefs().setPreference("Project Browser : Num across", across);
   prefs().setPreference("Project Browser : Num down", rows);
   const int selected = grid_ ? grid_->getSelectedItem() : -1;
   makeProjectsList();
   removeWidget(grid_);
   deleteProjectSpaceWidgets();
   createWidgetsForProjectSpace(1);
   if (grid_) {
      if (selected >= 0)
         grid_->setSelectedItem(selected);
      grid_->claimKbdFocus();
   }
   return 1;
}

int FullscreenProjectBrowser::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   if (message == ScrollListGridViewBase::doubleClickMsg)
      return handleOpenClicked(NotifyMsg()), 1;
   if (message == SizeButton::flipSizeMsg)
      return handleFlipSize();
   if (message.startsWith(DropDownSearchPanel::startSearchMsg)) {
      findProject(fromUTF8(Zb::AttribValuePair(message, '=').getValue()));
      return 1;
   }
   if (message == DropDownMenuButton::dropDownMenuButtonMsg) {
      if (sender && sender == sortButton_) {
         const UIString chosen(sortButton_->getSelectedItemNameW());
         for (ProjectList::eSortMethod method : sortMethods())
            if (getDisplayString(method) == chosen) {
               setSortMethod(method);
               handleProjectSpaceChange();
               break;
            }
      }
      return 1;
   }
   if (message == SignInWidget::typedCharMsg) {
      if (signInButton_ && signInWidget_) {
         const Credentials typed = signInWidget_->getCredentials();
         signInButton_->setActive(!typed.getUserName().empty() && !typed.getPassword().empty());
         signInButton_->redraw();
      }
      return 1;
   }
   if (message == SignInWidget::startLoginMsg) {
      attemptSignIn();
      return 1;
   }
   return ProjectChooserBase::handleMessageEvent(message);
}

int FullscreenProjectBrowser::handleDataMessageEvent(const LightweightString<char>& message, Glob*,
                                                     const Zb::Ptr<iObject>& payload)
{
   if (message == TabbedDialogue::changePageMsg) {
      const auto* details = dynamic_cast<const EventMsgData<TabbedDialogue::TabDetails>*>(payload.get());
      const unsigned short tab = details ? details->data_.index_ : 0;
      ProjectThumbManager::instance().abort();
      if (const auto server = serverSpaceTabs_.find(tab); server != serverSpaceTabs_.end())
         switchToRepositoryProjects(server->second, Credentials());
      else if (const auto lobby = lobbyTabs_.find(tab); lobby != lobbyTabs_.end())
         switchToSharedProjects(lobby->second);
      else
         ProjectSpacesManager::switchFromNetworkToLocal();
      return 1;
   }
   if (message == "LoadRoomMsg") {
      if (const auto* selection = dynamic_cast<ProjectSelection*>(payload.get()))
         openProject(Zb::Ptr<ProjectSelection>(const_cast<ProjectSelection*>(selection)));
      return 1;
   }
   return 0;
}

void FullscreenProjectBrowser::draw()
{
   // No border: the browser fills the root window.
   drawBackground();
}

void FullscreenProjectBrowser::drawBackground()
{
   const int band = calcBannerHeight() + TabbedDialogue::JumboInitArgs::height();
   // The banner takes the settings button's palette, the rest the browser's; both are the
   // colour scheme's today.
   const NormalisedRGB banner = UifStd::getColourScheme().window(3);
   const NormalisedRGB rest = UifStd::getColourScheme().window(3);
   fillRect(0, std::max(0, height() - band), width(), height(), banner);
   fillRect(0, 0, width(), std::max(0, height() - band), rest);
}

int FullscreenProjectBrowser::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent) {
      if (event.data_)
         return handleDataMessageEvent(event.message_, event.sender_, event.data_);
      return handleMessageEvent(event.message_, event.sender_);
   }
   if (tabOrder_.handleEvent(event))
      return 1;
   if (isKeyPressEvent(event) || event.type_ == eKeyRelease)
      return intercept(event);
   return ProjectChooserBase::handleEvent(event);
}

void FullscreenProjectBrowser::handleProjectSpaceChange()
{
   getProjectSpaces();
   makeProjectsList();
   saveProjectsSummary();
   initProjectSpacesTabs();
   createWidgetsForProjectSpace(0);
   Glib::UpdateDeferrer deferrer(canvas());
   if (grid_) {
      grid_->setData(gridItems_);
      grid_->resetView();
      const short suggested = getSuggestedProjectIndex();
      if (!projects_.empty() && suggested >= 0)
         grid_->setSelectedItem(suggested);
      if (restoreButton_)
         restoreButton_->setVisible(!ProjectSpacesManager::isRemoteProjectSpace(ProjectSpacesManager::getCurrentProjectSpace()));
      if (newProjectButton_)
         newProjectButton_->setActive(iPermissionsManager::instance()->canCreateProjects());
   }
   Glob::redraw();
}

void FullscreenProjectBrowser::prepareToRestoreProject(const Cookie&)
{
}

void FullscreenProjectBrowser::handleProjectRestoration(const Cookie& project)
{
   handleProjectSpaceChange();
   if (selectionCallback_)
      selectionCallback_->execute(
         NotifyMsg(Zb::Ptr<iObject>(new ProjectSelection(Zb::ProjectSummary(project), LightweightString<wchar_t>()))));
}

int FullscreenProjectBrowser::createNewProject(const NotifyMsg& message)
{
   const Zb::Ptr<Zb::ProjectSummary> described = message.getData<Zb::ProjectSummary>();
   if (!described)
      return 0;
   Zb::ProjectSummary summary = *described;
   summary.name_ = makeUniqueName(summary.name_);
   summary.cookie_ = newCookie('U', 0);
   newProjectPanel_.deleteGlob();
   if (ProjectChooserBase::createNewProject(summary))
      handleProjectRestoration(summary.cookie_);
   return 0;
}

void FullscreenProjectBrowser::createPanel(const LightweightString<char>& name)
{
   Glib::UpdateDeferrer deferrer(canvas());
   if (Glob* open = panel_.get()) {
      const bool same = open->idstring() == name;
      panel_.deleteGlob();
      if (same)
         return;
   }
   GlobCreationInfo info(0, 0);
   info.placement = Glob::Centre(kKeepPosition, kKeepPosition, 2);
   panel_.set(GlobManager::create(name, info));
}

void FullscreenProjectBrowser::removeDialogues()
{
   panel_.deleteGlob();
}

int FullscreenProjectBrowser::handleFlipSize()
{
   glib_setRootWindowMinimised(true);
   if (sizeButton_) {
      sizeButton_->setState(0);
      sizeButton_->redraw();
   }
   return 1;
}

int FullscreenProjectBrowser::handlePoot()
{
   Glib::sendShutdownRequestMessage();
   return 1;
}

WidgetCallback FullscreenProjectBrowser::callbackTo(int (FullscreenProjectBrowser::*method)(const NotifyMsg&))
{
   return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(this, method)), {});
}
