/*
 * Fills the root window with the project lobby: a row of tabs for local projects, shared lobbies
 * and server spaces, with one page below, either the project grid or a sign-in form. Picking a tab
 * switches the current project space, and handleProjectSpaceChange() rereads the projects,
 * rebuilds the tabs and has createWidgetsForProjectSpace() choose the page. Events enter through
 * handleEvent(), which sorts out messages, sign-in input and navigation keys. A chosen project
 * leaves through selectionCallback_, after a warning if it is of the old kind and the space is not
 * remote. Widgets are placed by safeArea_, so that has to be computed first.
 */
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
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/Archiver.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/MediaFileBrowser.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/ToolkitTexts.h"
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
#include "project/lobby/SoftwareUpdateCheckTask.h"
#include "project/texts/LobbyMenuTexts.h"
#include "project/texts/ProjectCardTexts.h"
#include "project/views/ProjectThumbManager.h"
#include "project/texts/LobbyTexts.h"
#include "project/texts/CardSettingsTexts.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

using Handler = MethodCallback<FullscreenProjectBrowser, NotifyMsg, int>;

// Whether the local tab shows beside repositories: "lp", read once when the library loads.
const bool Cfg_alwaysShowLocalProjects = config_int("lp", 0) != 0;

// The keys the browser takes from every event: Backspace, Return, the cursor keys and Delete.
constexpr uint32_t kSpecialKey = 134217728;
constexpr uint32_t kNavigationKeys[] = {8, 13, kSpecialKey + 72, kSpecialKey + 75, kSpecialKey + 77, kSpecialKey + 80,
                                        kSpecialKey + 83};

// Whether the folder lies in (or is) the location, compared at a separator boundary.
bool isInFolder(const LightweightString<wchar_t>& folder, const LightweightString<wchar_t>& location)
{
   // An empty location has to fail here: it has no last character for the test below to look at.
   if (location.empty() || !folder.startsWith(location.c_str()))
      return false;
   // A matching prefix is not enough. With location "/a/b", the folder "/a/bc" passes startsWith,
   // but the sizes differ (4 and 5), the location does not end in a separator and folder[4] is
   // 'c', so it is rejected; "/a/b/c" has '/' at index 4 and is accepted.
   return folder.size() == location.size() || location[location.size() - 1] == L'/' || folder[location.size()] == L'/';
}

// Resolves the resource ids to text first, because the tooltip builder takes pairs of strings. The
// lines keep the order of the pairs.
LightweightString<wchar_t> toolTip(const std::vector<std::pair<ResId, LightweightString<wchar_t>>>& pairs)
{
   std::vector<std::pair<LightweightString<wchar_t>, LightweightString<wchar_t>>> lines;
   for (const auto& [label, value] : pairs)
      lines.emplace_back(resourceStrW(label), value);
   return ZbToolTip::makeAVPairsTooltipString(lines);
}

// Adds a separator only where the folder lacks one, so "/a" and "/a/" both give "/a/name". An
// empty folder gives the bare name, a relative path; saveProjectsSummary() rules that case out
// before calling.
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
      // The warning can outlive the browser, so the browser is held by handle and looked up at the
      // moment of the click. If it is gone, the click does nothing.
      FullscreenProjectBrowser* browser = browser_.get();
      return browser ? browser->openLegacyProject(NotifyMsg(Zb::Ptr<iObject>(selection_))) : 0;
   }

private:
   GlobHandle<FullscreenProjectBrowser> browser_;
   Zb::Ptr<ProjectSelection> selection_;
};

// The file browser of the restore button: it lists folders and archive log files.
class ArchiveBrowser : public MediaFileBrowser
{
public:
   // Fixes the title and the file filter, leaving the owner and the start folder to
   // requestProjectRestoration().
   class InitArgs : public MediaFileBrowser::InitArgs
   {
   public:
      InitArgs(Glob* owner, const LightweightString<wchar_t>& folder)
         : MediaFileBrowser::InitArgs(owner, folder, UIString(LobbyMenuTexts::kChooseArchive),
                                      {Archiver::logFileExtension(false)})
      {
      }
   };

   explicit ArchiveBrowser(const InitArgs& args) : MediaFileBrowser(args) { setIdString("ArchiveBrowser"); }
};

} // namespace

// Construction and frame ---------------------------------------------------------------------

FullscreenProjectBrowser::InitArgs::InitArgs(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback) : selectionCallback(callback)
{
   // The size is taken from the root window before any panel exists, which is why calcSize() must
   // not depend on an instance.
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
   placement = Glob::BottomLeft(0, 0);
}

// The order of the body matters. safeArea_ comes before createWidgets(), which places everything
// by it, and the project list comes before the grid and before getSuggestedProjectIndex(), which
// searches it. The listener for window moves is added last, when the widgets it repositions exist.
FullscreenProjectBrowser::FullscreenProjectBrowser(const InitArgs& args)
   : ProjectChooserBase(args), grid_(*this), signInPage_(*this), settingsMenu_(*this), selectionCallback_(args.selectionCallback)
{
   setIdString("FullscreenProjectBrowser");
   setResizable(false);
   setMovable(false);
   safeArea_ = calcScreenSafeArea();
   makeProjectsList();
   saveProjectsSummary();
   createWidgets();
   grid_.select(getSuggestedProjectIndex(), true);
   guards_.push_back(Glib::addListener(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
                                          new Handler(this, &FullscreenProjectBrowser::handleBaseWindowMove)),
                                       Glib::kRootWindowMovedNotification));
}

FullscreenProjectBrowser::~FullscreenProjectBrowser() = default;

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
   // The monitors are given in screen coordinates, so the root window's user area is brought into
   // the same system before the two are intersected.
   const XY<int> position = window->getPosition();
   const Zb::Rectangle<int> user = window->getUserArea();
   const int left = position.x + user.x0;
   return calcScreenSafeArea(face, Glib::getMonitors(),
                             Zb::Rectangle<int>(left, position.y, left + user.width(), position.y + user.height()));
}

// Picks the part of the panel that lies on one monitor, so that widgets do not straddle two
// screens. The primary monitor wins if enough of the window is on it, otherwise the leftmost one
// that shows enough. Example: screens 0 to 1920 and 1920 to 3840, the second primary, and a root
// window from 0 to 3840. The first is taken provisionally, the second replaces it, and the result
// runs from x 1920 to 3840.
Zb::Rectangle<int> FullscreenProjectBrowser::calcScreenSafeArea(const Zb::Rectangle<int>& face,
                                                                std::vector<iSystemInfo::MonitorInfo> monitors,
                                                                const Zb::Rectangle<int>& root)
{
   // With a single monitor there is nothing to choose, and the whole face is used even if part of
   // the window hangs off the screen.
   if (monitors.size() < 2)
      return face;
   // Sorting by left edge makes the first acceptable monitor the leftmost one, whatever order the
   // system reports. The vector is a by-value parameter, so the caller's copy is not reordered.
   std::stable_sort(monitors.begin(), monitors.end(),
                    [](const auto& a, const auto& b) { return a.monitor.left < b.monitor.left; });
   bool found = false;
   Zb::Rectangle<int> chosen;
   for (const iSystemInfo::MonitorInfo& monitor : monitors) {
      const Zb::Rectangle<int> screen(monitor.monitor.left, monitor.monitor.top, monitor.monitor.right, monitor.monitor.bottom);
      const Zb::Rectangle<int> part = screen.intersection(root);
      // A strip 900 wide or narrower is passed over, and so is a monitor the window does not touch
      // vertically. This test comes before the primary check, so a primary monitor showing too
      // little of the window does not win.
      if (part.x1 - part.x0 <= 900 || part.y1 - part.y0 <= 0)
         continue;
      // The first acceptable monitor is kept as a fallback; after that only the primary can
      // replace it.
      if (!found || monitor.primary) {
         chosen = part;
         found = true;
      }
      if (monitor.primary)
         break;
   }
   if (!found)
      return face;
   // Back from screen to panel coordinates: with the root window at x 100 and the chosen part
   // starting at 1920, the safe area starts at 1820. Only the horizontal extent is narrowed; top
   // and bottom stay those of the face.
   const int safeLeft = chosen.x0 - root.x0;
   return Zb::Rectangle<int>(safeLeft, face.y0, safeLeft + chosen.width(), face.y1);
}

unsigned short FullscreenProjectBrowser::calcBannerHeight()
{
   const Zb::Ptr<iHostImage> logo = IconCache::instance()->getIcon(getIconPath(L"logo.png"), 0);
   const int row = UifStd::getRowHeight();
   // createWidgets() leaves one row above the logo, so logo height plus a row puts the tabs
   // directly under it. Without a logo the banner shrinks to that one row.
   return (unsigned short)(logo ? logo->getSize().y + row : row);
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
   // The map sorts the lines by name and holds one entry per name; emplace keeps the first project
   // when a name occurs twice.
   std::map<std::wstring, Cookie> byName;
   size_t longest = 0;
   for (const Zb::ProjectSummary& project : projects_) {
      byName.emplace(std::wstring(project.name_.c_str(), project.name_.size()), project.cookie_);
      longest = std::max<size_t>(longest, project.name_.size());
   }
   // Names are padded to the longest so that the cookies line up. For "Ab" and "Abcd" the longest
   // is 4, so "Ab" gets two spaces before the " : ".
   for (const auto& [name, cookie] : byName) {
      LightweightString<wchar_t> line(name.c_str());
      line = line + LightweightString<wchar_t>(std::wstring(longest - name.size(), L' ').c_str()) + L" : " +
             fromUTF8(cookie.asString());
      file.appendLine(line);
   }
   // TextFile::save writes beside the file and renames over it: no reader sees half a file.
   file.save(LightweightString<wchar_t>(), TextFile::eLF);
}

// Returns an index into projects_: the remembered project if it can be opened, otherwise the first
// one that can. The result is -1 when there is none, and callers pass that straight on to the grid
// as the selection.
short FullscreenProjectBrowser::getSuggestedProjectIndex() const
{
   const auto usable = [](const Zb::ProjectSummary& p) { return p.isValid() && !p.unavailable_; };
   const Cookie suggested = getSuggestedProject();
   for (size_t i = 0; i < projects_.size(); ++i)
      if (projects_[i].cookie_.compare(suggested) == 0) {
         if (usable(projects_[i]))
            return short(i);
         // The remembered project is listed but unusable, so searching further for it is pointless
         // and the fallback below takes over.
         break;
      }
   for (size_t i = 0; i < projects_.size(); ++i)
      if (usable(projects_[i]))
         return short(i);
   return -1;
}

int FullscreenProjectBrowser::handleBaseWindowMove(const NotifyMsg&)
{
   // A plain move changes nothing on a single monitor. With two or more, a move at the same size
   // can still bring another monitor into play and shift the safe area, so the layout is redone.
   if (glib_getRootWindowWidth() == width() && glib_getRootWindowHeight() == height() && Glib::getMonitors().size() < 2)
      return 0;
   applyTitleBarSizes();
   // resize() recomputes safeArea_, so it has to run before the positions below, which are all
   // derived from it.
   resize(glib_getRootWindowWidth(), glib_getRootWindowHeight());
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   if (PootButton* minimise = minimiseButton_.get()) {
      const int x = safeArea_.x1 > gap ? safeArea_.x1 : gap;
      minimise->setPos(x, height() - gap - minimise->height());
      if (SizeButton* size = sizeButton_.get())
         size->setPos(x - size->width(), minimise->ypos());
   }
   if (TabbedDialogue* tabs = spaceTabs_.get())
      tabs->setPos(safeArea_.x0, height() - calcBannerHeight() - tabs->height());
   if (TextLabel* bottom = bottomRow_.get())
      bottom->setPos(safeArea_.x0, row);
   if (ImageView* logo = logo_.get())
      logo->setPos(safeArea_.x0 + 2 * row, height() - row - logo->height());
   if (SettingsButton* settings = settingsButton_.get())
      settings->setPos(safeArea_.x1 - settings->width() - gap, height() - settings->height() - gap);
   // The page under the tabs is laid out afresh, so the grid stays under them.
   if (const Grid* grid = grid_.getGrid())
      rebuildPage(0, grid->hasKbdFocus());
   redraw();
   return 0;
}

void FullscreenProjectBrowser::rebuildPage(int redraw, bool claimFocus)
{
   // The selection is read before the page is deleted and put back by index afterwards. If the
   // sign-in form is the page being rebuilt, the grid calls are still made, so they have to cope
   // without a grid.
   const int selected = grid_.getSelectedIndex();
   deleteProjectSpaceWidgets();
   createWidgetsForProjectSpace(redraw);
   grid_.select(selected, claimFocus);
}

void FullscreenProjectBrowser::createWidgets()
{
   // The frame is built first and the page last: createWidgetsForProjectSpace() asks the tabs
   // which server is selected and places the status line above bottomRow_.
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const Zb::Ptr<iHostImage> image = IconCache::instance()->getIcon(getIconPath(L"logo.png"), 0);
   if (image) {
      const GlobCreationInfo info(image->getSize().x, image->getSize().y);
      ImageView* logo = createChild<ImageView>(info, BottomLeft(safeArea_.x0 + 2 * row, height() - row - info.height));
      logo->setImage(image);
      logo_.set(logo);
   }
   // The tab row starts without pages; initProjectSpacesTabs() fills it at the end of this method.
   TabbedDialogue* tabs = createChild<TabbedDialogue>(TabbedDialogue::JumboInitArgs(safeArea_.width()));
   tabs->setIdString("ProjectSpaces");
   tabs->setPos(safeArea_.x0, height() - calcBannerHeight() - tabs->height());
   spaceTabs_.set(tabs);

   // The x position reduces to safeArea_.x1 - row - gap. With a safe area ending at 1920, a row of
   // 30 and a gap of 5, the button starts at 1885, inside the safe area.
   SettingsButton* settings = createChild<SettingsButton>(
      GlobCreationInfo(row, row), BottomLeft(width() - (width() - safeArea_.x1) - row - gap, height() - row - gap),
      UIString(LobbyTexts::kSettings));
   settings->setIdString("Settings");
   settings->setContextString(UIString(LobbyTexts::kSettings).getString());
   settings->setCallback(callbackTo(&FullscreenProjectBrowser::openSettingsMenu));
   settingsButton_.set(settings);

   const GlobCreationInfo title(row, row);
   PootButton* minimise = createChild<PootButton>(title);
   minimise->setAppearance(1);
   minimiseButton_.set(minimise);
   SizeButton* size = createChild<SizeButton>(title);
   size->setAppearance(3);
   sizeButton_.set(size);
   // This has to come before the positions are set, since the size button is placed by its own
   // width, which may become 0 here.
   applyTitleBarSizes();
   minimise->setPos(safeArea_.x1 + gap, height() - gap - row);
   size->setPos(minimise->xpos() - size->width(), minimise->ypos());

   // The label is also a ruler: createWidgetsForProjectSpace() puts the status line one gap above
   // its top edge.
   TextLabel* bottom = createChild<TextLabel>(GlobCreationInfo(safeArea_.width(), row), BottomLeft(safeArea_.x0, row), UIString());
   bottom->setActive(false);
   bottomRow_.set(bottom);

   initProjectSpacesTabs();
   createWidgetsForProjectSpace(0);
}

void FullscreenProjectBrowser::deleteWidgets()
{
   deleteProjectSpaceWidgets();
   logo_.deleteGlob();
   spaceTabs_.deleteGlob();
   settingsButton_.deleteGlob();
   minimiseButton_.deleteGlob();
   sizeButton_.deleteGlob();
   bottomRow_.deleteGlob();
}

// Hides the buttons by giving them zero width rather than deleting them, so they can come back if
// the title bar goes. They are hidden when the window has its own title bar; the size button also
// needs a window manager that offers the capability.
void FullscreenProjectBrowser::applyTitleBarSizes()
{
   const int row = UifStd::getRowHeight();
   const bool titleBar = glib_rootWindowHasTitleBar();
   if (PootButton* minimise = minimiseButton_.get())
      minimise->resize(titleBar ? 0 : row, row);
   if (SizeButton* size = sizeButton_.get())
      size->resize(titleBar || (OS()->windowMgr()->getCaps() & iWindowManager::eCapsSizeButton) == 0 ? 0 : row, row);
}

void FullscreenProjectBrowser::resize(int w, int h)
{
   // The base class goes first, because calcScreenSafeArea() reads the new width() and height().
   // The tabs then follow the safe area and the tiles are resized last.
   Glob::resize(w, h);
   safeArea_ = calcScreenSafeArea();
   if (TabbedDialogue* tabs = spaceTabs_.get())
      tabs->resize(safeArea_.width(), tabs->height());
   grid_.resizeTiles();
}

// Tabs and pages ---------------------------------------------------------------------------

void FullscreenProjectBrowser::initProjectSpacesTabs()
{
   // Both maps are keyed by tab index, so they are emptied and refilled together with the list of
   // names. A tab found in neither map is the local one; handleDataMessageEvent() relies on that.
   // With the local tab shown and two lobbies, local is 0, the lobbies are 1 and 2, and server
   // spaces start at 3.
   serverSpaceTabs_.clear();
   lobbyTabs_.clear();
   std::vector<LightweightString<wchar_t>> names;
   std::vector<LightweightString<wchar_t>> tips;
   unsigned short selected = 0;
   const LightweightString<wchar_t> current = ProjectSpacesManager::getCurrentProjectSpace();
   // Without a server space to show (none defined yet) the local projects are the lobby.
   const bool serverSpaces = std::any_of(repositories_.begin(), repositories_.end(), [this](const auto& repository) {
      return !repository.serverSpaces_.empty() && findRemoteProjectSpaceResource(repository.name_);
   });
   if (!serverSpaces || Cfg_alwaysShowLocalProjects) {
      // The blank tip keeps tips in step with names, as the two are matched by index when the tips
      // are set.
      names.push_back(UIString(LobbyTexts::kLocal).getString());
      tips.emplace_back();
   }
   for (const LightweightString<wchar_t>& lobby : networkLobbies_) {
      const LightweightString<wchar_t> folder = ProjectSpacesManager::getNetworkLobbyFullPath(lobby, true);
      // The index is the size before the push, which is the position this name is about to take.
      const auto index = (unsigned short)names.size();
      if (selected == 0 && current == folder)
         selected = index;
      lobbyTabs_[index] = lobby;
      names.push_back(lobby);
      tips.push_back(toolTip({{LobbyTexts::kProjectName, lobby},
                              {CardSettingsTexts::kFieldType, UIString(LobbyTexts::kLobby).getString()},
                              {ProjectCardTexts::kLocation, folder}}));
   }
   for (const RepositorySyncer::Repository& repository : repositories_) {
      // The same condition as in the serverSpaces test above: a repository without a resource gets
      // no tabs.
      if (!findRemoteProjectSpaceResource(repository.name_))
         continue;
      for (const ServerSpace& space : repository.serverSpaces_) {
         const auto index = (unsigned short)names.size();
         // The current space may be a folder below the server's location, so this is a containment
         // test, where a lobby has to match exactly.
         if (selected == 0 && isInFolder(current, RepositorySyncer::getServerSpaceLocation(repository.name_, space.serverID_)))
            selected = index;
         serverSpaceTabs_[index] = space.serverID_;
         names.push_back(space.getName());
         tips.push_back(toolTip({{LobbyTexts::kProjectName, space.getName()},
                                 {CardSettingsTexts::kFieldType, UIString(LobbyTexts::kServer).getString()},
                                 {ProjectCardTexts::kLocation, space.folder_}}));
      }
   }
   TabbedDialogue* tabs = spaceTabs_.get();
   if (!tabs)
      return;
   tabs->setPages(names, 0, true);
   tabs->selectPage(selected, false, false);
   // Tips are set only when lobbies and repositories are both present, the case in which the two
   // kinds of tab stand side by side.
   if (!repositories_.empty() && !networkLobbies_.empty())
      for (size_t i = 0; i < tips.size(); ++i)
         tabs->setTabContextString((unsigned short)i, tips[i], {});
}

// Empty means that the current tab is not a server space, or that there are no tabs.
// attemptSignIn() and toggleAutoPasswords() take that as nothing to do.
LightweightString<wchar_t> FullscreenProjectBrowser::selectedServerID() const
{
   const TabbedDialogue* tabs = spaceTabs_.get();
   if (!tabs)
      return {};
   const auto entry = serverSpaceTabs_.find((unsigned short)tabs->getCurrentTabIndex());
   return entry == serverSpaceTabs_.end() ? LightweightString<wchar_t>() : entry->second;
}

// Shows the page that suits the current space and returns whether a page was newly built. A page
// of the right kind is kept, so a caller whose projects have changed must refresh the grid itself,
// as handleProjectSpaceChange() does.
bool FullscreenProjectBrowser::createWidgetsForProjectSpace(int redraw)
{
   const LightweightString<wchar_t> current = ProjectSpacesManager::getCurrentProjectSpace();
   iRemoteProjectSpace* space = nullptr;
   bool needsSignIn = false;
   if (ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eRemote) {
      space = RepositorySyncer::getResourceForRemoteProjectSpace(current);
      const auto* repository = dynamic_cast<iMediaFileRepository*>(space);
      // Counts as signed in when the repository's connection carries a user name and its local
      // projects location is this very space. A name belonging to another space's location is not
      // enough.
      const bool signedInHere = repository && !repository->getDescription().connection_.credentials.getUserName().empty() &&
                                RepositorySyncer::getLocalProjectsLocation(space) == current;
      needsSignIn = !isProjectSpaceAuthenticated(current) && !signedInHere;
   }
   // A page is built whole: what is left of the other page, or of a part-deleted one, goes first.
   bool created = false;
   if (needsSignIn) {
      created = !signInPage_.exists();
      if (created)
         deleteProjectSpaceWidgets();
      // Runs even when the form already exists, so moving from one server tab to another gives the
      // form the new space and server.
      signInPage_.show(space, selectedServerID());
      checkForUpdates();
   } else {
      if (!grid_.exists()) {
         deleteProjectSpaceWidgets();
         created = grid_.create();
         // The keys went with the page it replaces (the sign-in fields): the grid takes them.
         if (created && !get_kbd_focus())
            grid_.select(-1, true);
      }
      // The status line belongs to remote spaces. Since the grid may be kept across a switch, a
      // line left from a remote space has to be removed explicitly.
      if (space) {
         const TextLabel* bottom = bottomRow_.get();
         const int y = bottom ? bottom->ypos() + bottom->height() + UifStd::getWidgetGap() : 0;
         grid_.showStatusLine(space, BottomLeft(safeArea_.x0, y));
      } else {
         grid_.removeStatusLine();
      }
   }
   // Only the value 1 asks for a redraw, and only if something was built; callers that redraw
   // everything themselves pass 0.
   if (redraw == 1 && created)
      Glob::redraw();
   return created;
}

void FullscreenProjectBrowser::checkForUpdates()
{
   // The answer comes back through a UI thread callback, so the handler may touch widgets.
   SoftwareUpdateCheckTask::startCheck(makeUIThreadCallback(this, &FullscreenProjectBrowser::handleSoftwareUpdateCheck, false));
}

int FullscreenProjectBrowser::handleSoftwareUpdateCheck(const NotifyMsg& message)
{
   // A message without details leaves the sign-in page as it is.
   if (const Zb::Ptr<iSoftwareUpdateChecker::UpdateDetails> details = message.getData<iSoftwareUpdateChecker::UpdateDetails>())
      signInPage_.showUpdate(*details);
   return 0;
}

void FullscreenProjectBrowser::deleteProjectSpaceWidgets()
{
   // Both are removed without asking which one is showing, so this also clears a page that is only
   // partly there.
   signInPage_.remove();
   grid_.remove();
}

void FullscreenProjectBrowser::setActive(bool active, int redraw)
{
   if (TabbedDialogue* tabs = spaceTabs_.get())
      for (size_t i = 0; i < tabs->getTabs().size(); ++i)
         tabs->setActive((unsigned short)i, active, 0);
   // The grid is hidden while the browser is inactive, whereas the tabs and the settings button
   // stay visible and are merely disabled.
   grid_.setVisible(active);
   if (SettingsButton* settings = settingsButton_.get())
      settings->setActive(active);
   Glob::setActive(active);
   if (redraw)
      Glob::redraw();
}

int FullscreenProjectBrowser::requestCreateProject(const NotifyMsg&)
{
   // A second request closes the form.
   if (newProjectPanel_.valid()) {
      newProjectPanel_.deleteGlob();
      return 0;
   }
   // The form reports back to createNewProject(), which also deletes the panel.
   NewProjectDetailsPanel::InitArgs args(
      WidgetCallback(makeUIThreadCallback(this, &FullscreenProjectBrowser::createNewProject, false), {}));
   newProjectPanel_.set(new NewProjectDetailsPanel(args), true);
   GlobManager::instance()->recordAction(45, WidgetPosition());
   return 0;
}

int FullscreenProjectBrowser::requestProjectRestoration(const NotifyMsg&)
{
   // Unlike the form for a new project, a second request leaves the open file browser alone.
   if (getArchiveBrowser())
      return 0;
   const LightweightString<wchar_t> folder =
      prefs().getPreference("New Project : Last archive path", OS()->fileMgr()->getSafePath());
   ArchiveBrowser::InitArgs args(this, folder);
   archiveBrowser_.set(GlobManager::createModal<ArchiveBrowser>(args));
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
   const LightweightString<wchar_t> serverID = selectedServerID();
   // The credentials are read from the form's fields, so the form has to be there. Both the
   // sign-in message and the callback overload end up here.
   if (!serverID.empty() && signInPage_.exists())
      switchToRepositoryProjects(serverID, signInPage_.getCredentials());
}

int FullscreenProjectBrowser::toggleAutoPasswords(const NotifyMsg&)
{
   const LightweightString<wchar_t> serverID = selectedServerID();
   if (serverID.empty())
      return 0;
   iRemoteProjectSpace* space = ProjectSpacesManager::getResourceForRemoteProjectSpace(LightweightString<wchar_t>());
   // Flips the stored setting without looking at the checkbox, so the tick and the setting agree
   // only if they started out equal.
   setShouldPersistPasswords(space, serverID, !shouldPersistPasswords(space, serverID));
   return 0;
}

// Opening, keys and messages -------------------------------------------------------------------

void FullscreenProjectBrowser::openProject(const Zb::Ptr<ProjectSelection>& selection)
{
   if (!selection)
      return;
   // Remembered before any warning, so a project whose warning is cancelled is still the suggested
   // one next time.
   storeSuggestedProject(selection->summary_.cookie_);
   // The warning is for projects of the old kind in a space that is not remote. All others go
   // straight to the callback.
   if (selection->summary_.cookie_.kind() != Cookie::eOldProject ||
       ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eRemote) {
      if (selectionCallback_)
         selectionCallback_->execute(NotifyMsg(Zb::Ptr<iObject>(selection)));
      return;
   }
   // Nothing is opened yet at this point. The first button carries the selection in an OpenLegacy,
   // which leads to openLegacyProject(); the second has an empty callback, so the selection is
   // simply dropped.
   make_warn(UIString(), UIString(LobbyTexts::kOpenEarlierVersion),
             {{UIString(ToolkitTexts::kOkAnswer),
               WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new OpenLegacy(this, selection)), {})},
              {UIString(LobbyTexts::kCancelButton), WidgetCallback()}});
}

void FullscreenProjectBrowser::openProject(const Cookie& cookie, bool newRoom)
{
   // A selection made from a bare cookie has no name or other details; whoever receives it has to
   // go by the cookie.
   Zb::Ptr<ProjectSelection> selection(new ProjectSelection(Zb::ProjectSummary(cookie), LightweightString<wchar_t>()));
   selection->newRoom_ = newRoom;
   openProject(selection);
}

int FullscreenProjectBrowser::handleOpenClicked(const NotifyMsg&)
{
   // A blank tile (past the projects) opens nothing.
   openProject(grid_.getSelectedProject());
   return 0;
}

int FullscreenProjectBrowser::openLegacyProject(const NotifyMsg& message)
{
   // Calls the callback directly, because going through openProject() would bring up the same
   // warning again.
   if (selectionCallback_ && message.getData<ProjectSelection>())
      selectionCallback_->execute(NotifyMsg(message.getData<ProjectSelection>()));
   return 0;
}

int FullscreenProjectBrowser::intercept(const Event& event)
{
   const uint32_t key = event.keyboard_.key;
   if (std::find(std::begin(kNavigationKeys), std::end(kNavigationKeys), key) == std::end(kNavigationKeys))
      return 0;
   // The action happens on the press, but the release is claimed as well, so no other handler sees
   // half of a keystroke.
   if (event.type_ == eKeyPress)
      handleNavigationKey(key);
   return 1;
}

int FullscreenProjectBrowser::handleZoom(int direction)
{
   // The page is rebuilt only when the zoom level really changed, yet the event counts as handled
   // either way, including at the end of the range.
   if (grid_.zoom(direction)) {
      makeProjectsList();
      rebuildPage(1, true);
   }
   return 1;
}

int FullscreenProjectBrowser::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   // handleOpenClicked() returns 0 as a callback does; the comma operator discards that and
   // reports the message as handled. The checkbox case below does the same.
   if (message == ScrollListGridViewBase::doubleClickMsg)
      return handleOpenClicked(NotifyMsg()), 1;
   if (message == SizeButton::flipSizeMsg)
      return handleFlipSize();
   // The search text travels inside the message after a '=', so the test is on the prefix and not
   // on equality.
   if (message.startsWith(DropDownSearchPanel::startSearchMsg)) {
      findProject(fromUTF8(Zb::AttribValuePair(message, '=').getValue()));
      return 1;
   }
   if (message == DropDownMenuButton::dropDownMenuButtonMsg) {
      // The grid decides by the sender whether this was its sort menu. Another menu gives no
      // method, and the message is still consumed.
      if (const std::optional<ProjectList::eSortMethod> method = grid_.chosenSortMethod(sender)) {
         setSortMethod(*method);
         handleProjectSpaceChange();
      }
      return 1;
   }
   if (message == SignInWidget::typedCharMsg) {
      signInPage_.handleTyping();
      return 1;
   }
   if (message == SignInWidget::startLoginMsg) {
      attemptSignIn();
      return 1;
   }
   // The check for a null sender matters: without it, a message with no sender would match when
   // there is no checkbox to compare with.
   if (sender && sender == signInPage_.getKeepPasswordCheckbox() &&
       (message == Checkbox::tickedMsg || message == Checkbox::clearedMsg))
      return toggleAutoPasswords(NotifyMsg()), 1;
   return ProjectChooserBase::handleMessageEvent(message);
}

int FullscreenProjectBrowser::handleDataMessageEvent(const LightweightString<char>& message, Glob*,
                                                     const Zb::Ptr<iObject>& payload)
{
   if (message == TabbedDialogue::changePageMsg) {
      const auto* details = dynamic_cast<const EventMsgData<TabbedDialogue::TabDetails>*>(payload.get());
      // A payload of another type falls back to tab 0.
      const unsigned short tab = details ? details->data_.index_ : 0;
      // Thumbnail work for the old space is stopped before the space changes under it.
      ProjectThumbManager::instance().abort();
      // No typed credentials are at hand when a tab is picked, so empty ones are passed. If a
      // sign-in proves necessary, attemptSignIn() makes the same call with the form's entries.
      if (const auto server = serverSpaceTabs_.find(tab); server != serverSpaceTabs_.end())
         switchToRepositoryProjects(server->second, Credentials());
      else if (const auto lobby = lobbyTabs_.find(tab); lobby != lobbyTabs_.end())
         switchToSharedProjects(lobby->second);
      else
         ProjectSpacesManager::switchFromNetworkToLocal();
      return 1;
   }
   if (message == ProjectTile::renamedMsg) {
      if (const auto* renamed = dynamic_cast<const Zb::ProjectSummary*>(payload.get()))
         handleProjectRename(*renamed);
      return 1;
   }
   if (message == "LoadRoomMsg") {
      if (const auto* selection = dynamic_cast<ProjectSelection*>(payload.get()))
         openProject(Zb::Ptr<ProjectSelection>(const_cast<ProjectSelection*>(selection)));
      return 1;
   }
   // handleEvent() returns this 0 as it stands: unlike plain messages, unknown ones with a payload
   // are not offered to the base class.
   return 0;
}

void FullscreenProjectBrowser::draw()
{
   // No border: the browser fills the root window.
   drawBackground();
}

void FullscreenProjectBrowser::drawBackground()
{
   // The band covers the banner and the tab row. Since y grows upwards, a height of 1080 and a
   // band of 140 split the face at 940, with the banner colour above. The max() calls keep the
   // split at 0 when the window is lower than the band.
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
      // The presence of a payload alone decides which of the two message handlers is asked.
      if (event.data_)
         return handleDataMessageEvent(event.message_, event.sender_, event.data_);
      return handleMessageEvent(event.message_, event.sender_);
   }
   // The sign-in page goes before the navigation keys. intercept() claims Backspace, Return and
   // the cursor keys, which would otherwise never reach the form's handling.
   if (signInPage_.handleEvent(event))
      return 1;
   if (isKeyPressEvent(event) || event.type_ == eKeyRelease)
      return intercept(event);
   return ProjectChooserBase::handleEvent(event);
}

void FullscreenProjectBrowser::handleProjectSpaceChange()
{
   // The steps build on each other: the spaces are read first, then the projects in them, then the
   // list file, the tabs and the page. The grid is refreshed last, because it may have survived
   // from the previous space and still show its projects.
   getProjectSpaces();
   makeProjectsList();
   saveProjectsSummary();
   initProjectSpacesTabs();
   createWidgetsForProjectSpace(0);
   // Lives to the end of the function, so it spans both the grid refresh and the full redraw.
   Glib::UpdateDeferrer deferrer(canvas());
   grid_.refresh(getSuggestedProjectIndex());
   Glob::redraw();
}

void FullscreenProjectBrowser::handleProjectRename(const Zb::ProjectSummary& renamed)
{
   // The tile keeps its place; the keys, the grid's next rebuild and the list file read
   // these lists.
   bool listed = false;
   // There is no break after a match, so all entries with this cookie get the name.
   for (Zb::ProjectSummary& project : projects_)
      if (project.cookie_ == renamed.cookie_) {
         project.name_ = renamed.name_;
         listed = true;
      }
   if (!listed)
      return;
   makeProjectsList();
   saveProjectsSummary();
}

void FullscreenProjectBrowser::prepareToRestoreProject(const Cookie&)
{
}

void FullscreenProjectBrowser::handleProjectRestoration(const Cookie& project)
{
   // The lists are brought up to date before the callback runs, as the callback may move on from
   // the lobby. It is called directly and not through openProject(), so no warning appears and the
   // suggested project is not stored here. createNewProject() finishes through this method too.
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
   // Works on a copy, leaving the form's own summary unchanged. The typed name may be altered to
   // make it unique, and the cookie is a fresh one.
   Zb::ProjectSummary summary = *described;
   summary.name_ = makeUniqueName(summary.name_);
   summary.cookie_ = newCookie(Cookie::eProject, 0);
   // The form closes before the project is created, so it is gone even if creation fails; in that
   // case nothing is opened.
   newProjectPanel_.deleteGlob();
   if (ProjectChooserBase::createNewProject(summary))
      handleProjectRestoration(summary.cookie_);
   return 0;
}

int FullscreenProjectBrowser::handleFlipSize()
{
   // Minimises the root window; its size is not changed here. The button then goes back to state
   // 0, ready for the next click after the window is restored.
   glib_setRootWindowMinimised(true);
   if (SizeButton* size = sizeButton_.get()) {
      size->setState(0);
      size->redraw();
   }
   return 1;
}

int FullscreenProjectBrowser::handlePoot()
{
   // Sends a request and returns; nothing is torn down within this call.
   Glib::sendShutdownRequestMessage();
   return 1;
}

WidgetCallback FullscreenProjectBrowser::callbackTo(int (FullscreenProjectBrowser::*method)(const NotifyMsg&))
{
   // Binds one of the browser's own methods to this instance, in the form that widgets such as the
   // settings button take.
   return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(this, method)), {});
}
