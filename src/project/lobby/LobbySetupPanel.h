#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/LightweightVector.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "misc/ResourceStrings.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"

#include <list>
#include <map>
#include <utility>
#include <vector>

class AddRepositoryServerPanel;
class Button;
class FileBrowser;
class PushButton;
class ScrollList;
class TabbedDialogue;
class TitleButton;
class Warn;

// The dialog in which the user decides where projects live: the local projects folder,
// the root of the shared (network) projects with its lobbies, and the server spaces of
// every repository that holds projects. It changes nothing itself: every change is asked
// of the project-space manager or the repository syncer, and the panel refreshes when the
// manager announces a change. The browser's menu opens it as a modal panel; the command
// "showLobbySetupPanel" opens it without a modal claim. User-interface thread only; the
// manager's notices and the server-space dialog's callbacks arrive through UI-thread
// callbacks and are dropped once the panel has gone.
class PROJECT_API LobbySetupPanel : public StandardPanel, public virtual iObject
{
public:
   // The widgets of one repository's page; pages go only with the panel.
   struct RepositoryWidgets
   {
      ScrollList* list_ = nullptr;
      Button* add_ = nullptr;
      Button* edit_ = nullptr;
      Button* remove_ = nullptr;
   };

   // A standard-panel record of calcSize().
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs();
   };

   explicit LobbySetupPanel(const InitArgs& args);
   ~LobbySetupPanel() override;

   // 18 row heights wide and 12 high.
   static XY<int> calcSize();

   // 1 for the panel's own messages (see the .cpp), 0 for any other.
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;

   // The server-space buttons and the dialog; the notice's message is the repository name
   // in UTF-8, the dialog's payload a ServerSpace.
   int handleAddRepository(const NotifyMsg& message);
   int handleEditRepository(const NotifyMsg& message);
   int handleRemoveRepository(const NotifyMsg& message);
   int addServerSpace(const NotifyMsg& message);
   int editServerSpace(const NotifyMsg& message);
   // The project-space manager's notices.
   int handleProjectSpaceChange(const NotifyMsg& message);

   // Widgets, for the browser and for tests; null when their page is not built.
   TitleButton* getLocalLocationButton() const { return localLocation_; }
   TitleButton* getSharedLocationButton() const { return sharedLocation_; }
   PushButton* getCreateLobbyButton() const { return createLobby_; }
   PushButton* getDeleteLobbyButton() const { return deleteLobby_; }
   ScrollList* getLobbyList() const { return lobbyList_; }
   TabbedDialogue* getTabs() const { return tabs_; }
   const std::map<LightweightString<wchar_t>, RepositoryWidgets>& getRepositoryWidgets() const { return repoWidgets_; }
   AddRepositoryServerPanel* getServerSpaceDialog() const;
   FileBrowser* getLocalChooser() const;
   FileBrowser* getSharedChooser() const;
   Warn* getWarning() const;

   // The open panel; null when none.
   static LobbySetupPanel* theOne_;

private:
   void init();
   void buildRepositoriesList();
   void fetchNetworkLobbies();
   void checkWidgetStates(bool redraw);
   void requestCreateLobby();
   void createLobby();
   void requestDestroyLobby();
   void confirmLobbyDeletion(const LightweightString<wchar_t>& name);
   void destroyLobby();
   int handleDestroyLobbyConfirmed(const NotifyMsg& message);
   void chooseFolder(bool shared);
   void folderChosen(Glob* sender);
   void listClicked(Glob* sender);
   const RepositorySyncer::Repository* findRepository(const LightweightString<wchar_t>& name) const;
   RepositoryWidgets* currentRepositoryWidgets();
   bool openServerSpaceDialog(const NotifyMsg& message, bool edit);
   Glob* addPage(const LightweightString<wchar_t>& name, Zb::Rectangle<int>& area);
   void showCurrentPage();
   void openChooser(GlobHandle<FileBrowser>& handle, ResId title, const LightweightString<wchar_t>& folder);

   // On the panel's pages, which go only with the panel.
   TitleButton* localLocation_ = nullptr;
   TitleButton* sharedLocation_ = nullptr;
   PushButton* createLobby_ = nullptr;
   PushButton* deleteLobby_ = nullptr;
   ScrollList* lobbyList_ = nullptr;
   GlobHandle<FileBrowser> sharedChooser_;
   GlobHandle<FileBrowser> localChooser_;
   GlobHandle<Warn> warning_;
   GlobHandle<AddRepositoryServerPanel> serverDialog_;
   std::vector<LightweightString<wchar_t>> lobbies_;
   LightweightString<wchar_t> pendingPath_;
   TabbedDialogue* tabs_ = nullptr;
   std::map<LightweightString<wchar_t>, RepositoryWidgets> repoWidgets_;
   std::list<Zb::Ptr<Zb::Guard>> guards_;
   LightweightVector<RepositorySyncer::Repository> repositories_;
   // Each page's widgets lie in one container, shown while its tab is current.
   std::vector<std::pair<LightweightString<wchar_t>, Glob*>> pages_;
   // The server spaces each repository list shows, row by row.
   std::map<LightweightString<wchar_t>, std::vector<ServerSpace>> shownSpaces_;
};
