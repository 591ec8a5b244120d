/*
 * Lets the user choose where local and shared projects are kept, create and delete network
 * lobbies, and add, edit and remove the server spaces of a repository. init builds the pages that
 * apply; presses and clicks then arrive as messages or callbacks and are sent on to a handler.
 * Handlers change the stored state through ProjectSpacesManager and RepositorySyncer, and the
 * managers' notices reach handleProjectSpaceChange, which reloads the lists and lets
 * checkWidgetStates show them. The spaces a list shows are kept beside it in the same order, so
 * that a selected row leads back to its space.
 */
#include "project/lobby/LobbySetupPanel.h"

#include "OS/iFileManager.h"
#include "OS/iFont.h"
#include "OS/iOperatingSystem.h"
#include "edit/iMediaFileRepository.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iProjectShare.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/plugins/ZbPluginManagerIter.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/FileBrowserBase.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/InputBox.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextClip.h"
#include "outside/toolkit/TitleButton.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"
#include "project/lobby/AddRepositoryServerPanel.h"
#include "project/lobby/LobbyChecks.h"
#include "project/texts/CardSettingsTexts.h"
#include "project/texts/LobbySetupTexts.h"
#include "project/texts/LobbyTexts.h"
#include "project/texts/LobbyTileTexts.h"
#include "project/texts/ProjectCardTexts.h"

#include <algorithm>
#include <string>

// The panel constructed last, or null. The destructor resets it only if it still points at the
// panel being destroyed, so an older panel going away does not hide a newer one.
LobbySetupPanel* LobbySetupPanel::theOne_ = nullptr;

namespace {

// Read once, during static initialisation. A value other than 0 for "lp" keeps the local page even
// when there are repositories; init otherwise drops it.
const bool Cfg_alwaysShowLocalPage = config_int("lp", 0) != 0;

// Opens the panel without making it modal, unlike the settings menu's entry for it.
void showLobbySetupPanel()
{
   LobbySetupPanel::InitArgs args;
   args.placement = Glob::Centre(0, 0, 2);
   GlobManager::create<LobbySetupPanel>(args);
}

// Exists for its constructor, which makes the panel available as a command by name; nothing refers
// to the object afterwards.
const CommandRegistrar showLobbySetupPanelCommand("showLobbySetupPanel", &showLobbySetupPanel, UIString(999999), UIString(999999),
                                                  2, MapItem());

// Null for a null component and for one that does not also implement iMediaFileRepository, so
// callers test the result.
iMediaFileRepository* repositoryOf(iRemoteProjectSpace* component)
{
   return dynamic_cast<iMediaFileRepository*>(component);
}

WString componentName(iRemoteProjectSpace* component)
{
   const iMediaFileRepository* repository = repositoryOf(component);
   return repository ? repository->getDescription().name_ : WString();
}

// An empty folder stays empty and does not turn into a lone separator, which would name the root
// of the disk. "/srv/lobby" becomes "/srv/lobby/", and a path that already ends in the separator
// comes back unchanged.
WString withSeparator(const WString& folder)
{
   const wchar_t separator = OS()->fileMgr()->getPathSeparator();
   if (folder.empty() || folder[folder.size() - 1] == separator)
      return folder;
   return folder + WString(1, separator);
}

// Whether folder lies strictly inside root (both with a trailing separator), with no ".."
// step that could lead out of it.
bool liesInside(const WString& folder, const WString& root)
{
   // The separator makes the prefix test stop at a folder boundary. With the root "/data/sarn/",
   // "/data/sarn/x" passes, "/data/sarn2" fails the prefix test, and "/data/sarn" becomes as long
   // as the root and is refused as the root itself. The root is compared as given, so it has to
   // bring its own separator.
   const WString inner = withSeparator(folder);
   if (root.empty() || inner.size() <= root.size() || !inner.startsWith(root.c_str()))
      return false;
   // Both kinds of separator are looked for, whatever the platform; find gives a negative result
   // when there is no match. The separator added above also exposes a ".." at the very end of the
   // path.
   return inner.find(L"/../") < 0 && inner.find(L"\\..\\") < 0;
}

// Deletes a folder and everything in it; links are removed, never followed.
void deleteFolderTree(const WString& folder)
{
   // An empty path would turn the pattern below into a bare "*", so callers pass only folders that
   // liesInside has accepted.
   iFileManager* files = OS()->fileMgr();
   const WString inner = withSeparator(folder);
   std::vector<iFileManager::DirectoryItem> items;
   files->getDirectoryContents(inner + L"*", items, true, true);
   for (const iFileManager::DirectoryItem& item : items) {
      // Without this test the recursion would enter the folder itself again and then its parent.
      if (item.name == WString(L".") || item.name == WString(L".."))
         continue;
      if (item.flags & iFileManager::eFolderFlag)
         deleteFolderTree(inner + item.name);
      else
         files->deleteFile(inner + item.name);
   }
   // The folder goes last, once its contents have been deleted, and its path is given without the
   // closing separator.
   files->deleteDirectory(inner.substr(0, inner.size() - 1));
}

// Where a space answers, as a person tells two spaces of one host apart: the host and, when
// the address has one, ":" and its port ("[host]:port" for an IPv6 host).
WString addressLine(const ServerSpace::Address& address)
{
   // Port 0 means that none was given, so the host stands alone.
   if (address.port_ == 0)
      return address.host_;
   // A colon in the host marks an IPv6 address, whose own colons would run into the port:
   // "fe80::1" with port 5432 gives "[fe80::1]:5432", while "db" gives "db:5432".
   const bool v6 = address.host_.find(L":") >= 0;
   const WString host = v6 ? WString(L"[") + address.host_ + L"]" : address.host_;
   return host + L":" + WString(std::to_wstring(address.port_).c_str());
}

// What a server-space list shows for a space: "name (address)", the address alone, or nothing.
WString serverSpaceLine(const ServerSpace& space)
{
   // Only the first address is shown, however many the space has.
   const WString host = space.addresses_.empty() ? WString() : addressLine(space.addresses_.front());
   if (space.name_.empty())
      return host;
   return space.name_ + L" (" + host + L")";
}

// Hands a folder chooser's pick to the panel as a message from the chooser.
class ChooserCallback : public iCallbackBase<int, NotifyMsg>
{
public:
   // Panel and chooser are held by handles, because either can be deleted before the other;
   // execute then finds null and sends nothing.
   explicit ChooserCallback(LobbySetupPanel* panel) : panel_(panel) {}
   // Called after the chooser is made: the chooser needs the callback in its arguments, so the
   // callback cannot know the chooser from the start.
   void setChooser(FileBrowser* chooser) { chooser_.set(chooser); }
   int execute(const NotifyMsg&) override
   {
      LobbySetupPanel* panel = panel_.get();
      FileBrowser* chooser = chooser_.get();
      // The chooser goes along as the sender, which is how folderChosen tells the shared chooser
      // from the local one.
      if (panel && chooser)
         sendMsg(panel, chooser, FileBrowserBase::fileBrowserSelectedMsg);
      return 0;
   }

private:
   GlobHandle<LobbySetupPanel> panel_;
   GlobHandle<FileBrowser> chooser_;
};

} // namespace

LobbySetupPanel::InitArgs::InitArgs() : StandardPanel::InitArgs(calcSize().x, calcSize().y)
{
}

// Scales with the row height: rows of 20 pixels give a panel of 360 by 240.
XY<int> LobbySetupPanel::calcSize()
{
   return XY<int>(18 * UifStd::getRowHeight(), 12 * UifStd::getRowHeight());
}

LobbySetupPanel::LobbySetupPanel(const InitArgs& args) : StandardPanel(args)
{
   init();
   theOne_ = this;
}

LobbySetupPanel::~LobbySetupPanel()
{
   if (theOne_ == this)
      theOne_ = nullptr;
   // The listener registration goes first, so that no project space notice reaches the panel while
   // its lists and widgets are being taken down.
   guards_.clear();
   repositories_->clear();
   repoWidgets_.clear();
   pendingPath_ = WString();
   lobbies_.clear();
   // Choosers, the warning and the server-space dialog are panels of their own.
   sharedChooser_.deleteGlob();
   localChooser_.deleteGlob();
   warning_.deleteGlob();
   serverDialog_.deleteGlob();
}

// Builds everything in one pass: the repository list, the pages, their widgets, the first
// contents, and last the listener. The set of pages is settled here; later notices refill the
// lists on them.
void LobbySetupPanel::init()
{
   setIdString("LobbySetupPanel");
   const int border = UifStd::getIndentWidth();
   setBorder(Border(1, border, UifStd::getRowHeight()));
   setTitle(resourceStrW(LobbySetupTexts::kProjectSpaces, 5));
   setResizable(false);
   // A close button at the top right; Escape closes the panel as it does.
   addStandardWidgets(33);
   DialogueRules::setCancellable(this);

   // Must come before the page names: whether the local page is needed and which repository pages
   // there are both depend on this list.
   buildRepositoriesList();

   std::vector<WString> pageNames;
   // With no repositories the local page is there, so the panel has at least one page.
   const bool localPage = Cfg_alwaysShowLocalPage || repositories_->empty();
   // The shared page needs a project share plug-in; confirmLobbyDeletion, reached from this page,
   // uses the share without testing for it again.
   const bool sharedPage = findPluginResource<iProjectShare>(ZbDeviceDriverManagerIter::kAllResources, 0) != nullptr;
   if (localPage)
      pageNames.push_back(resourceStrW(LobbySetupTexts::kLocal));
   if (sharedPage)
      pageNames.push_back(resourceStrW(LobbySetupTexts::kShared));
   for (const RepositorySyncer::Repository& repository : *repositories_)
      pageNames.push_back(repository.name_);

   const Zb::Rectangle<int> user = getUserArea();
   // A single page gets no tab strip and tabs_ stays null, which showCurrentPage, addPage and
   // currentRepositoryWidgets each take into account.
   if (pageNames.size() >= 2) {
      tabs_ = createChild<TabbedDialogue>(GlobCreationInfo(user.x1 - user.x0, user.y1 - user.y0), Glob::UserBottomLeft(0, 0));
      tabs_->setIdString("Pages");
      for (const WString& name : pageNames)
         tabs_->addPage(name);
   }

   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   // The add and remove labels are measured and the wider one sets the width for the whole column
   // of buttons. Without a font the text width counts as 0 and only the padding remains.
   const int labelWidth = std::max(font ? font->measure(ellipsisResourceStrW(LobbyTileTexts::kAdd), 0).x : 0,
                                   font ? font->measure(ellipsisResourceStrW(CardSettingsTexts::kRemove), 0).x : 0);
   const XY<int> buttonSize(labelWidth + 2 * gap + row, PushButton::calcHeight());

   auto pushButton = [&](Glob* page, ResId label, const char* id, int x, int y) {
      auto* button = page->createChild<PushButton>(GlobCreationInfo(buttonSize.x, buttonSize.y), Glob::BottomLeft(x, y),
                                                   UIString(ellipsisResourceStrW(label)));
      button->setIdString(id);
      return button;
   };
   auto list = [&](Glob* page, const char* id, int x, int y, int w, int h) {
      // A narrow page could make the computed size zero or negative; the list gets at least one
      // pixel each way.
      auto* made = page->createChild<ScrollList>(GlobCreationInfo(std::max(w, 1), std::max(h, 1)), Glob::BottomLeft(x, y));
      made->setIdString(id);
      made->setHintText(UIString(LobbySetupTexts::kNone));
      made->setRowHeight(row);
      // Sends the list's clicks to the panel, where handleMessageEvent passes them to listClicked.
      made->setMessageTarget(this);
      return made;
   };
   auto locationButton = [&](Glob* page, const char* message, const char* id, const Zb::Rectangle<int>& area) {
      const UIString title(ProjectCardTexts::kLocation);
      const int titleWidth = font ? font->measure(title.getString(), 0).x + gap : 0;
      // The title's room is kept free on the left: in an area 400 wide with a title of 60 and a
      // gap of 8, the button starts at 68 and is 332 wide. Its label is empty until
      // checkWidgetStates fills in the folder.
      auto* button = page->createChild<TitleButton>(GlobCreationInfo(std::max(area.x1 - area.x0 - titleWidth, 1), row),
                                                    Glob::BottomLeft(area.x0 + titleWidth, area.y1 - row), title, UIString(WString()));
      button->setIdString(id);
      button->requestCallback(message, this);
      return button;
   };

   // Pages must be added in the order in which their names were collected: local, shared, then
   // repositories. showCurrentPage takes the tab's index as an index into pages_, so a different
   // order would show the wrong page.
   size_t pageIndex = 0;
   if (localPage) {
      Zb::Rectangle<int> area;
      Glob* page = addPage(pageNames[pageIndex++], area);
      localLocation_ = locationButton(page, "ChooseLocalLocation", "LocalLocation", area);
   }
   if (sharedPage) {
      Zb::Rectangle<int> area;
      Glob* page = addPage(pageNames[pageIndex++], area);
      sharedLocation_ = locationButton(page, "ChooseSharedLocation", "SharedLocation", area);
      const int right = area.x1 - buttonSize.x;
      // Measured from the bottom, under the location row. With the area 300 high, rows of 20, a
      // gap of 5 and buttons 24 high, below is 275, the add button sits at 251 and the remove
      // button at 222.
      const int below = area.y1 - row - gap;
      createLobby_ = pushButton(page, LobbyTileTexts::kAdd, "CreateLobby", right, below - buttonSize.y);
      createLobby_->requestCallback("ReqCreateSpace", this);
      deleteLobby_ = pushButton(page, CardSettingsTexts::kRemove, "DeleteLobby", right, below - 2 * buttonSize.y - gap);
      deleteLobby_->requestCallback("ReqDestroySpace", this);
      lobbyList_ = list(page, "Lobbies", area.x0, area.y0, area.x1 - area.x0 - buttonSize.x - gap, area.y1 - area.y0 - row - gap);
      lobbyList_->multiSelect(true, true, false);
   }
   for (const RepositorySyncer::Repository& repository : *repositories_) {
      Zb::Rectangle<int> area;
      Glob* page = addPage(pageNames[pageIndex++], area);
      RepositoryWidgets widgets;
      widgets.list_ = list(page, "ServerSpaces", area.x0, area.y0, area.x1 - area.x0 - buttonSize.x - gap, area.y1 - area.y0);
      const int right = area.x1 - buttonSize.x;
      widgets.add_ = pushButton(page, LobbyTileTexts::kAdd, "Add", right, area.y1 - buttonSize.y);
      widgets.edit_ = pushButton(page, LobbySetupTexts::kEdit, "Edit", right, area.y1 - 2 * buttonSize.y - gap);
      widgets.remove_ = pushButton(page, CardSettingsTexts::kRemove, "Remove", right, area.y1 - 3 * buttonSize.y - 2 * gap);
      // Editing and removing need a selected row; listClicked turns the buttons on when there is
      // one.
      widgets.edit_->setActive(false);
      widgets.remove_->setActive(false);
      // The repository's name travels as the callback's message name, in UTF-8 because message
      // names are narrow text. The handlers convert it back and look the repository up by it.
      const LightweightString<char> name = toUTF8(repository.name_);
      widgets.add_->setCallback(WidgetCallback(makeUIThreadCallback(this, &LobbySetupPanel::handleAddRepository, true), name));
      widgets.edit_->setCallback(WidgetCallback(makeUIThreadCallback(this, &LobbySetupPanel::handleEditRepository, true), name));
      widgets.remove_->setCallback(
         WidgetCallback(makeUIThreadCallback(this, &LobbySetupPanel::handleRemoveRepository, true), name));
      // Keyed by the name that is also the tab's text, which lets currentRepositoryWidgets go from
      // the current tab to its widgets.
      repoWidgets_[repository.name_] = widgets;
   }
   showCurrentPage();

   // The lobbies must be fetched before checkWidgetStates, which copies them into the list. No
   // redraw is asked for while the panel is still being built.
   fetchNetworkLobbies();
   checkWidgetStates(false);
   // Registered last, so that a notice finds the widgets in place. The guard keeps the
   // registration until the destructor clears it.
   guards_.push_back(
      ProjectSpacesManager::instance()->addListener(makeUIThreadCallback(this, &LobbySetupPanel::handleProjectSpaceChange, true),
                                                    NotifyMsgTypeDictionary::instance().generalType()));
}

// Makes an empty page on the panel and returns its area in the page's own coordinates, starting at
// 0, 0, for placing widgets. The page is a child of the panel and not of the tabs, so
// showCurrentPage has to switch its visibility.
Glob* LobbySetupPanel::addPage(const WString& name, Zb::Rectangle<int>& area)
{
   Zb::Rectangle<int> user = getUserArea();
   // The tab strip lies along the top, so its height and a gap come off the upper edge only.
   if (tabs_)
      user.y1 -= TabbedDialogue::kTabHeight + UifStd::getWidgetGap();
   Glob* page = createChild<Glob>(GlobCreationInfo(std::max(user.x1 - user.x0, 1), std::max(user.y1 - user.y0, 1)),
                                  Glob::BottomLeft(user.x0, user.y0));
   page->setIdString(toUTF8(name));
   pages_.emplace_back(name, page);
   area = Zb::Rectangle<int>(0, 0, page->width(), page->height());
   return page;
}

// Without tabs the current index is 0, which is the only page.
void LobbySetupPanel::showCurrentPage()
{
   const int current = tabs_ ? tabs_->getCurrentTabIndex() : 0;
   for (size_t i = 0; i < pages_.size(); ++i)
      pages_[i].second->setVisible(int(i) == current);
}

// Starts with the repositories RepositorySyncer knows and then adds the remote project space
// plug-ins that are not among them, with their location but without server spaces.
void LobbySetupPanel::buildRepositoriesList()
{
   repositories_->clear();
   for (const RepositorySyncer::Repository& repository : RepositorySyncer::getRepositories())
      repositories_.push_back(repository);
   std::vector<iRemoteProjectSpace*> components;
   findPluginResources(components, 26);
   for (iRemoteProjectSpace* component : components) {
      const WString name = componentName(component);
      // The search covers entries added earlier in this loop as well, so two components of one
      // name make a single entry.
      const bool known = std::any_of(repositories_->begin(), repositories_->end(),
                                     [&name](const RepositorySyncer::Repository& r) { return r.name_ == name; });
      if (known)
         continue;
      RepositorySyncer::Repository repository;
      repository.name_ = name;
      repository.location_ = RepositorySyncer::getRepositoryLocation(name);
      repositories_.push_back(repository);
   }
}

void LobbySetupPanel::fetchNetworkLobbies()
{
   lobbies_ = ProjectSpacesManager::getAvailableNetworkLobbies();
}

// Brings labels, lists and button states in line with the stored data. It reads lobbies_ and the
// repository list as they stand, so a caller that expects changes there reloads them first.
void LobbySetupPanel::checkWidgetStates(bool redrawNow)
{
   Glib::UpdateDeferrer deferrer(canvas());
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   // The path is clipped for display only; chooseFolder reads the full path again when it opens a
   // chooser.
   if (localLocation_)
      localLocation_->setLabel(UIString(clipFilenameToFit(getLocalProjectsDir(), font, localLocation_->width() + row - 2 * gap)));
   if (sharedLocation_) {
      sharedLocation_->setLabel(UIString(
         clipFilenameToFit(ProjectSpacesManager::getNetworkProjectsRoot(), font, sharedLocation_->width() + row - 2 * gap)));
      lobbyList_->setItems(lobbies_);
      // Refilling can change the selection, so the button is set from the list's state after
      // setItems.
      deleteLobby_->setActive(lobbyList_->hasSelection());
   }
   for (auto& [name, widgets] : repoWidgets_) {
      const RepositorySyncer::Repository* repository = findRepository(name);
      // The copy kept here has the same order as the lines in the list. Edit and remove use the
      // selected row as an index into it, so the two must be filled together.
      std::vector<ServerSpace>& shown = shownSpaces_[name];
      // A repository that is no longer known keeps its page but shows an empty list.
      shown = repository ? repository->serverSpaces_ : std::vector<ServerSpace>();
      std::vector<WString> lines;
      for (const ServerSpace& space : shown)
         lines.push_back(serverSpaceLine(space));
      widgets.list_->setItems(lines);
      // After a refill both buttons stay off until the next click in the list.
      widgets.edit_->setActive(false);
      widgets.remove_->setActive(false);
   }
   if (redrawNow)
      redraw();
}

// The pointer leads into the repository list and is good only until buildRepositoriesList runs
// again.
const RepositorySyncer::Repository* LobbySetupPanel::findRepository(const WString& name) const
{
   for (const RepositorySyncer::Repository& repository :
        *const_cast<LightweightVector<RepositorySyncer::Repository>&>(repositories_))
      if (repository.name_ == name)
         return &repository;
   return nullptr;
}

// A page change is handled here and other messages go to handleMessageEvent. A message unknown to
// that returns 0 and is not offered to StandardPanel; only events of other types go there.
int LobbySetupPanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent) {
      if (event.message_ == LightweightString<char>(TabbedDialogue::changePageMsg)) {
         showCurrentPage();
         redraw();
         return 1;
      }
      return handleMessageEvent(event.message_, event.sender_);
   }
   return StandardPanel::handleEvent(event);
}

int LobbySetupPanel::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   if (message == "ChooseLocalLocation" || message == "ChooseSharedLocation") {
      chooseFolder(message == "ChooseSharedLocation");
      return 1;
   }
   if (message == "ReqCreateSpace") {
      requestCreateLobby();
      return 1;
   }
   // Matches by prefix, so text after the name does no harm. "ReqCreateSpace" begins differently
   // and cannot be caught here.
   if (message.startsWith("CreateSpace")) {
      createLobby();
      return 1;
   }
   if (message == "ReqDestroySpace") {
      requestDestroyLobby();
      return 1;
   }
   if (message == "DestroySpace") {
      destroyLobby();
      return 1;
   }
   if (message == ScrollList::clickMsg()) {
      listClicked(sender);
      return 1;
   }
   if (message == FileBrowserBase::fileBrowserSelectedMsg) {
      folderChosen(sender);
      return 1;
   }
   return 0;
}

// Lobbies ------------------------------------------------------------------------------------

void LobbySetupPanel::requestCreateLobby()
{
   // The box answers with "CreateSpace", which leads to createLobby; the typed name stays in the
   // box and is read there.
   InputBox::make(UIString(LobbySetupTexts::kNewLobbyName), WString(), "CreateSpace", this);
}

void LobbySetupPanel::createLobby()
{
   // The name comes from the open input box, so without one there is nothing to create. An empty
   // name is dropped without a warning.
   if (!InputBox::theOne_)
      return;
   const WString name = InputBox::theOne_->getText();
   if (name.empty())
      return;
   const WString path = ProjectSpacesManager::getNetworkProjectsRoot();
   // The full path serves the warning only; createNewLobby gets the bare name.
   const WString tried = withSeparator(path) + name;
   // A typed name names one folder of the root, never a place outside it.
   if (!LobbyChecks::isValidLobbyName(name) || !ProjectSpacesManager::createNewLobby(name))
      Warn::folderCreationFailure(tried, this);
}

void LobbySetupPanel::requestDestroyLobby()
{
   if (!lobbyList_)
      return;
   const WString name = lobbyList_->getSelectedText();
   if (name.empty())
      return;
   confirmLobbyDeletion(name);
}

// Refuses with a message or asks the user; nothing is deleted here. The folder waits in
// pendingPath_ until the OK button's "DestroySpace" message brings destroyLobby to it.
void LobbySetupPanel::confirmLobbyDeletion(const WString& name)
{
   // An earlier question still open goes away, since its OK would now act on the new folder in
   // pendingPath_.
   warning_.deleteGlob();
   const WString folder = ProjectSpacesManager::getNetworkLobbyFullPath(name, true);
   if (folder.empty())
      return;
   // 0 means the folder may go; any other value is the id of the text that gives the reason.
   const ResId refusal = LobbyChecks::checkLobbyDeletion(folder, iProjectShare::instance()->getCurrentUserName());
   if (refusal != 0) {
      makeMessage(UIString(refusal));
      return;
   }
   const WidgetCallback confirm(makeUIThreadCallback(this, &LobbySetupPanel::handleDestroyLobbyConfirmed, false), "DestroySpace");
   Warn* warning = make_warn(UIString(LobbyTexts::kProjectTitle),
                             UIString(resourceStrW(LobbySetupTexts::kDeleteLobbyQuestion).substitute(L"$NAME$", name)),
                             {{UIString(ToolkitTexts::kOk, 3), confirm}, {UIString(ToolkitTexts::kCancel, 3), WidgetCallback()}});
   warning_.set(warning, true);
   pendingPath_ = folder;
}

// The callback carries the name "DestroySpace", so a confirmed question takes the same way through
// handleMessageEvent as a message from a widget.
int LobbySetupPanel::handleDestroyLobbyConfirmed(const NotifyMsg& message)
{
   return handleMessageEvent(message.getMessageName(), nullptr);
}

void LobbySetupPanel::destroyLobby()
{
   const WString path = pendingPath_;
   // Cleared before the deletion, so a second "DestroySpace" finds an empty path and does nothing.
   pendingPath_ = WString();
   if (!path.empty())
      ProjectSpacesManager::deleteLobby(path);
}

// Folders ------------------------------------------------------------------------------------

void LobbySetupPanel::chooseFolder(bool shared)
{
   if (shared)
      openChooser(sharedChooser_, LobbySetupTexts::kChooseSharedFolder, ProjectSpacesManager::getNetworkProjectsRoot());
   else
      openChooser(localChooser_, LobbySetupTexts::kChooseLocalFolder, getLocalProjectsDir());
}

// Serves both choosers, with the handle saying which. One that is already open is brought to the
// front and keeps the folder the user has reached.
void LobbySetupPanel::openChooser(GlobHandle<FileBrowser>& handle, ResId title, const WString& folder)
{
   if (FileBrowser* open = handle.get()) {
      open->popToTop(false);
      return;
   }
   const Zb::Ptr<ChooserCallback> callback(new ChooserCallback(this));
   FileBrowserBase::InitArgs args(folder, WidgetCallback(callback, FileBrowserBase::fileBrowserSelectedMsg),
                                  14 * UifStd::getRowHeight(), 10 * UifStd::getRowHeight());
   args.title = resourceStrW(title);
   args.placement = Glob::BottomLeft(0, 0);
   auto* chooser = GlobManager::create<FileBrowser>(args);
   chooser->setTitle(args.title);
   // Until this call the callback has no chooser and would ignore a selection.
   callback->setChooser(chooser);
   handle.set(chooser, true);
}

// Compares the sender with the two handles, so a message from anything else is ignored. The
// selected folder is read before the chooser is asked to go.
void LobbySetupPanel::folderChosen(Glob* sender)
{
   FileBrowser* shared = sharedChooser_.get();
   FileBrowser* local = localChooser_.get();
   if (shared && sender == shared) {
      ProjectSpacesManager::setNetworkProjectsRoot(shared->getSelectedFileW());
      requestDeletion(shared);
      // With the handle cleared, the next press opens a new chooser instead of raising the one on
      // its way out.
      sharedChooser_.clear();
   } else if (local && sender == local) {
      const WString folder = local->getSelectedFileW();
      requestDeletion(local);
      localChooser_.clear();
      // The folder must be set up as a project space before the machine can change to it. In
      // network mode it is created, but the current space stays as it is.
      if (!ProjectSpacesManager::createNewLocalProjectSpace(folder))
         Warn::folderCreationFailure(folder, this);
      else if (!ProjectSpacesManager::machineIsInNetworkMode())
         ProjectSpacesManager::changeLocalProjectSpace(folder);
   }
}

void LobbySetupPanel::listClicked(Glob* sender)
{
   if (lobbyList_ && sender == lobbyList_) {
      deleteLobby_->setActive(lobbyList_->hasSelection());
      redraw();
      return;
   }
   // Only the list on the current repository page counts; a click from any other sender changes
   // nothing.
   RepositoryWidgets* widgets = currentRepositoryWidgets();
   if (!widgets || sender != widgets->list_)
      return;
   const bool selected = widgets->list_->hasSelection();
   widgets->edit_->setActive(selected);
   widgets->remove_->setActive(selected);
   redraw();
}

LobbySetupPanel::RepositoryWidgets* LobbySetupPanel::currentRepositoryWidgets()
{
   if (repoWidgets_.empty())
      return nullptr;
   // Without tabs the panel has one page, so the first entry of the map is the only one.
   if (!tabs_)
      return &repoWidgets_.begin()->second;
   // The local and shared pages have no entry in the map, so null is the normal answer there.
   const auto found = repoWidgets_.find(tabs_->getCurrentTabName());
   return found == repoWidgets_.end() ? nullptr : &found->second;
}

// Server spaces ------------------------------------------------------------------------------

bool LobbySetupPanel::openServerSpaceDialog(const NotifyMsg& message, bool edit)
{
   // The result is true only when a dialog has been opened; the add and edit handlers do not use
   // it.
   if (AddRepositoryServerPanel* open = serverDialog_.get()) {
      // The buttons toggle the dialog.
      requestDeletion(open);
      serverDialog_.clear();
      return false;
   }
   const WString name = fromUTF8(message.getMessageName());
   iRemoteProjectSpace* component = RepositorySyncer::findRemoteProjectSpaceResource(name);
   if (!component)
      return false;
   ServerSpace space;
   WidgetCallback callback;
   if (edit) {
      const auto shown = shownSpaces_.find(name);
      const auto widgets = repoWidgets_.find(name);
      if (shown == shownSpaces_.end() || widgets == repoWidgets_.end())
         return false;
      // The row is negative without a selection. It is also checked against the copy of the shown
      // spaces, because it is used as an index into it.
      const int row = widgets->second.list_->getSelectedItem();
      if (row < 0 || size_t(row) >= shown->second.size())
         return false;
      space = shown->second[size_t(row)];
      callback = WidgetCallback(makeUIThreadCallback(this, &LobbySetupPanel::editServerSpace, false), message.getMessageName());
   } else {
      callback = WidgetCallback(makeUIThreadCallback(this, &LobbySetupPanel::addServerSpace, true), message.getMessageName());
   }
   // For an edit the dialog starts from the selected space, for an addition from an empty one. The
   // callback brings back the repository's name along with the result.
   AddRepositoryServerPanel::InitArgs args(component, callback, space);
   args.placement = Glob::Centre(0, 0, 2);
   serverDialog_.set(GlobManager::create<AddRepositoryServerPanel>(args), true);
   return true;
}

int LobbySetupPanel::handleAddRepository(const NotifyMsg& message)
{
   openServerSpaceDialog(message, false);
   return 0;
}

int LobbySetupPanel::handleEditRepository(const NotifyMsg& message)
{
   openServerSpaceDialog(message, true);
   return 0;
}

// Stores the space the dialog hands over and makes it the current project space. The message name
// tells the repository, the message data the space; without data nothing is done.
int LobbySetupPanel::addServerSpace(const NotifyMsg& message)
{
   const Zb::Ptr<ServerSpace> given = message.getData<ServerSpace>();
   if (!given)
      return 0;
   const WString name = fromUTF8(message.getMessageName());
   iRemoteProjectSpace* component = RepositorySyncer::findRemoteProjectSpaceResource(name);
   int refusal = 0;
   const ServerSpace stored = RepositorySyncer::createServerSpace(component, *given, &refusal);
   // An empty server id is the sign of failure. Returning here leaves the dialog open, so the user
   // can correct the entry and try again.
   if (stored.serverID_.empty()) {
      AddRepositoryServerPanel::reportNotAdded(component, *given, refusal);
      return 0;
   }
   // The project space is the guest user's folder inside the space's folder. It is registered
   // before it becomes the current one.
   const WString folder = joinPaths(stored.folder_, ProjectSpacesManager::getRepoGuestUser());
   ProjectSpacesManager::registerNewLobby(folder);
   ProjectSpacesManager::setCurrentProjectSpace(folder);
   if (AddRepositoryServerPanel* dialog = serverDialog_.get())
      requestDeletion(dialog);
   serverDialog_.clear();
   sendMsg(this, this, "poot");
   return 0;
}

int LobbySetupPanel::editServerSpace(const NotifyMsg& message)
{
   const Zb::Ptr<ServerSpace> given = message.getData<ServerSpace>();
   if (!given)
      return 0;
   const WString name = fromUTF8(message.getMessageName());
   // The dialog hands over the name and addresses only: the stored users, folder and
   // options of the space are kept.
   ServerSpace space = RepositorySyncer::getServerSpaceDetails(name, given->serverID_);
   // When nothing is stored under this id, the dialog's own data is the starting point.
   if (space.serverID_.empty())
      space = *given;
   space.name_ = given->name_;
   space.addresses_ = given->addresses_;
   if (RepositorySyncer::setServerSpaceDetails(name, space))
      ProjectSpacesManager::registerNewLobby(WString());
   else
      makeMessage(UIString(name), UIString(LobbySetupTexts::kServerDetailsNotSaved));
   // The dialog closes whether or not the details were saved, unlike after a refused addition.
   if (AddRepositoryServerPanel* dialog = serverDialog_.get())
      requestDeletion(dialog);
   serverDialog_.clear();
   return 0;
}

// Removes the selected space in steps: disconnect, delete its folders, drop its stored details,
// announce the change, and choose another project space if the current one was inside it.
int LobbySetupPanel::handleRemoveRepository(const NotifyMsg& message)
{
   const WString name = fromUTF8(message.getMessageName());
   const auto shown = shownSpaces_.find(name);
   const auto widgets = repoWidgets_.find(name);
   if (shown == shownSpaces_.end() || widgets == repoWidgets_.end())
      return 0;
   const int row = widgets->second.list_->getSelectedItem();
   if (row < 0 || size_t(row) >= shown->second.size())
      return 0;
   // A copy: the notice below rebuilds what the panel shows.
   const ServerSpace space = shown->second[size_t(row)];
   const WString location = RepositorySyncer::getRepositoryLocation(name);

   iRemoteProjectSpace* component = RepositorySyncer::findRemoteProjectSpaceResource(name);
   if (iMediaFileRepository* repository = repositoryOf(component)) {
      if (repository->isConnected()) {
         const WString host = repository->getDescription().connection_.host;
         // The connection is dropped only if it leads to a host of this space; ports are not
         // compared. A connection to another space of the repository stays up.
         const bool same = std::any_of(space.addresses_.begin(), space.addresses_.end(),
                                       [&host](const ServerSpace::Address& a) { return a.host_ == host; });
         if (same)
            repository->disconnect();
      }
      const WString temp = RepositorySyncer::getTempFolder(name, space.serverID_);
      if (liesInside(temp, location))
         deleteFolderTree(temp);
   }
   // Only a folder of this repository goes, whatever the stored path says.
   if (liesInside(space.folder_, location))
      deleteFolderTree(space.folder_);
   // The entry goes after the folders, and before the notice, so that the reload it starts no
   // longer finds the space.
   RepositorySyncer::removeServerSpace(name, space.serverID_);
   ProjectSpacesManager::issueEvent(ProjectSpacesManager::eServerSpacesChanged);

   const WString current = ProjectSpacesManager::getCurrentProjectSpace();
   // The current space is a user's folder inside the space's folder, hence the prefix test. An
   // empty folder is excluded because it would be a prefix of any path.
   if (!space.folder_.empty() && current.startsWith(space.folder_.c_str())) {
      WString next;
      const std::vector<ServerSpace> remaining = RepositorySyncer::getServerSpaces(name);
      // A live connection decides first, then the first space left in the repository, opened as
      // the guest user, and last the local projects folder. The remaining spaces are read after
      // the removal, so the removed one cannot be picked.
      if (repositoryOf(component) && repositoryOf(component)->isConnected())
         next = RepositorySyncer::getLocalProjectsLocation(component);
      else if (!remaining.empty())
         next = RepositorySyncer::getLocalProjectsLocation(name, remaining.front().serverID_,
                                                           ProjectSpacesManager::getRepoGuestUser());
      else
         next = getLocalProjectsDir();
      ProjectSpacesManager::setCurrentProjectSpace(next);
   } else {
      ProjectSpacesManager::setCurrentProjectSpace(current);
   }
   return 0;
}

// Reloads only what the event can have changed. A new current space needs a fresh display alone, a
// change of lobbies the lobby list as well, and a change of repositories or server spaces both
// lists. The display comes last because it reads them.
int LobbySetupPanel::handleProjectSpaceChange(const NotifyMsg& message)
{
   switch (ProjectSpacesManager::eventOf(message)) {
   case ProjectSpacesManager::eCurrentSpaceChanged:
      checkWidgetStates(true);
      break;
   case ProjectSpacesManager::eRepositoriesChanged:
   case ProjectSpacesManager::eServerSpacesChanged:
      buildRepositoriesList();
      fetchNetworkLobbies();
      checkWidgetStates(true);
      break;
   case ProjectSpacesManager::eLobbiesChanged:
      fetchNetworkLobbies();
      checkWidgetStates(true);
      break;
   default:
      break;
   }
   return 0;
}

// Null as soon as the dialog has been asked to close, since the handle is cleared at that moment.
AddRepositoryServerPanel* LobbySetupPanel::getServerSpaceDialog() const
{
   return serverDialog_.get();
}

FileBrowser* LobbySetupPanel::getLocalChooser() const
{
   return localChooser_.get();
}

FileBrowser* LobbySetupPanel::getSharedChooser() const
{
   return sharedChooser_.get();
}

// Gives the deletion question only; a refusal from confirmLobbyDeletion is a separate message that
// this handle does not hold.
Warn* LobbySetupPanel::getWarning() const
{
   return warning_.get();
}
