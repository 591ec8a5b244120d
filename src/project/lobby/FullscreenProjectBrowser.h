#pragma once

#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iSystemInfo.h"
#include "outside/editing/ProjectList.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/DropDownSearchPanelButton.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/ImageView.h"
#include "outside/toolkit/LinkAwareMultiLineTextBox.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/ScrollListGridView.h"
#include "outside/toolkit/SignInWidget.h"
#include "outside/toolkit/TabOrderManager.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/TitleButtons.h"
#include "project/lobby/ProjectChooserBase.h"
#include "project/lobby/ProjectSelection.h"
#include "project/lobby/ProjectTile.h"

#include <map>
#include <vector>

// The lobby screen: fills the root window and shows, top down, a banner with the logo, one
// tab per project space, and the page of the current space: the grid of project tiles with
// its buttons, or the sign-in page of a remote space not signed in to. The project the user
// opens goes to the owner's callback as a ProjectSelection. User-interface thread only.
class PROJECT_API FullscreenProjectBrowser : public ProjectChooserBase
{
public:
   // One tile of the grid.
   using ProjectItem = ProjectTile;
   using Grid = ScrollListGridView<ProjectItem, Zb::ProjectSummary>;

   class PROJECT_API InitArgs : public ProjectChooserBase::InitArgs
   {
   public:
      explicit InitArgs(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& selectionCallback = {});
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> selectionCallback;
   };

   // The tile sizes and the grid's height.
   struct ChooserSize
   {
      XY<int> tile;
      unsigned short gridHeight = 0;
   };

   explicit FullscreenProjectBrowser(const InitArgs& args);
   ~FullscreenProjectBrowser() override;

   // The root window's size.
   static XY<int> calcSize();
   // Tiles across (3 or more) and rows down (2 or more), from the preferences.
   static XY<int> getNumThumbs();
   // The logo's height plus a row, or a row without logo.
   static unsigned short calcBannerHeight();
   // The sort methods the sort menu offers, in order, and their display names.
   static const std::vector<ProjectList::eSortMethod>& sortMethods();
   static UIString getDisplayString(ProjectList::eSortMethod method);

   // Frame and list -------------------------------------------------------------------------
   Zb::Rectangle<int> calcScreenSafeArea() const;
   // The part of the face within one monitor's width: the main display's part of the root
   // window (desktop rectangle, top-down) when more than 900 pixels wide, else the leftmost
   // such part, else the whole face.
   static Zb::Rectangle<int> calcScreenSafeArea(const Zb::Rectangle<int>& face, std::vector<iSystemInfo::MonitorInfo> monitors,
                                                const Zb::Rectangle<int>& root);
   const Zb::Rectangle<int>& getSafeArea() const { return safeArea_; }
   ChooserSize calcChooserSize() const;
   void makeProjectsList();
   const std::vector<Zb::ProjectSummary>& getGridItems() const { return gridItems_; }
   void saveProjectsSummary();
   // An index into the projects, -1 for none.
   short getSuggestedProjectIndex() const;
   int handleBaseWindowMove(const NotifyMsg& message);
   // The minimise and size buttons show only without the desktop's title bar (the size
   // button only where the window manager can flip sizes).
   void applyTitleBarSizes();

   // Asks the first active update checker whether a newer build exists (a background task);
   // its answer reaches handleSoftwareUpdateCheck on the user-interface thread, which shows
   // it in the sign-in page's message box while that page is up.
   void checkForUpdates();
   int handleSoftwareUpdateCheck(const NotifyMsg& message);

   // Tabs and pages -----------------------------------------------------------------------
   void initProjectSpacesTabs();
   bool createWidgetsForProjectSpace(int redraw);
   void deleteProjectSpaceWidgets();
   void setActive(bool active, int redraw);
   int requestCreateProject(const NotifyMsg& message);
   int requestProjectRestoration(const NotifyMsg& message);
   int signOut(const NotifyMsg& message);
   int attemptSignIn(const NotifyMsg& message);
   int toggleAutoPasswords(const NotifyMsg& message);
   void attemptSignIn();

   // Opening, keys and messages ------------------------------------------------------------
   void openProject(const Zb::Ptr<ProjectSelection>& selection);
   void openProject(const Cookie& cookie, bool newRoom);
   int handleOpenClicked(const NotifyMsg& message);
   int openLegacyProject(const NotifyMsg& message);
   // 1 for the navigation keys (acting on key presses), 0 for every other event.
   int intercept(const Event& event);
   void handleNavigationKey(uint32_t key);
   void findProject(const LightweightString<wchar_t>& text);
   // Control with the wheel: fewer rows (direction > 0) or more; returns 1.
   int handleZoom(int direction) override;
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleDataMessageEvent(const LightweightString<char>& message, Glob* sender, const Zb::Ptr<iObject>& payload);
   int createNewProject(const NotifyMsg& message);
   // Opens the registered UI type as the one menu panel; a second request closes it.
   void createPanel(const LightweightString<char>& name);
   void removeDialogues();
   Glob* getPanel() const { return panel_.get(); }
   void resize(int width, int height);
   int handlePoot();
   // The title area's size button: the root window is minimised; the browser keeps its size.
   int handleFlipSize();

   // Settings menu ----------------------------------------------------------------------
   // The settings button: opens the menu beside the button, built afresh (reviewMenu); a
   // second press closes it.
   int openSettingsMenu(const NotifyMsg& message);
   MenuGlob* getSettingsMenu() const { return menu_.get(); }
   // Builds the whole menu again; the menu calls it each time it opens or is brought up to date.
   int reviewMenu(const NotifyMsg& event);
   MenuItem makeWordingsMenuItem();
   // The preference "Behaviour : flexible layout" (default true).
   static bool flexibleLayout();
   // The menu's actions: each takes the menu's message (a MenuData::Change) and returns 0.
   int manageProjectSpaces(const NotifyMsg& message);
   int showKeyAssignments(const NotifyMsg& message);
   int showAppearancePanel(const NotifyMsg& message);
   int showWordingPanel(const NotifyMsg& message);
   int showOutputTestsPanel(const NotifyMsg& message);
   int changeLanguage(const NotifyMsg& message);
   int toggleTitleBar(const NotifyMsg& message);
   int changePreviewMonitor(const NotifyMsg& message);
   int toggleHints(const NotifyMsg& message);
   int toggleTooltips(const NotifyMsg& message);
   int toggleWindowStyle(const NotifyMsg& message);
   int toggleConsoleSupport(const NotifyMsg& message);
   int chooseHardware(const NotifyMsg& message);
   int chooseDSXOutput(const NotifyMsg& message);
   int setIOFormatAuto(const NotifyMsg& message);
   int setIOFormat(const NotifyMsg& message);
   int runGPUTests(const NotifyMsg& message);
   int showCredits(const NotifyMsg& message);

   int handleEvent(Event& event) override;
   // The banner and the tab strip over one band, the grid's area under it.
   void draw() override;
   void drawBackground();

   // A widget callback to one of the browser's methods.
   WidgetCallback callbackTo(int (FullscreenProjectBrowser::*method)(const NotifyMsg&));

   // Widgets, for the lobby's owner and tests.
   Grid* getGrid() const { return grid_; }
   TabbedDialogue* getSpaceTabs() const { return spaceTabs_; }
   Button* getNewProjectButton() const { return newProjectButton_; }
   Button* getRestoreButton() const { return restoreButton_; }
   DropDownMenuButton* getSortButton() const { return sortButton_; }
   DropDownSearchPanelButton* getSearchButton() const { return searchButton_; }
   // The search box of the dropped-down search panel, or null.
   TextBox* getSearchBox() const { return searchButton_ ? searchButton_->getSearchBox() : nullptr; }
   PushButton* getSignInButton() const { return signInButton_; }
   SignInWidget* getSignInWidget() const { return signInWidget_; }
   const TabOrderManager& getTabOrder() const { return tabOrder_; }
   Checkbox* getKeepPasswordCheckbox() const { return keepPasswordCheckbox_; }
   TextLabel* getSignInLabel() const { return signInLabel_; }
   LinkAwareMultiLineTextBox* getSignInMessage() const { return signInMessage_; }
   TextLabel* getSpaceStatus() const { return spaceStatus_; }
   SettingsButton* getSettingsButton() const { return settingsButton_; }
   PootButton* getMinimiseButton() const { return minimiseButton_; }
   SizeButton* getSizeButton() const { return sizeButton_; }
   Glob* getNewProjectForm() const { return newProjectPanel_.get(); }
   const std::map<unsigned short, LightweightString<wchar_t>>& getServerSpaceTabs() const { return serverSpaceTabs_; }
   const std::map<unsigned short, LightweightString<wchar_t>>& getLobbyTabs() const { return lobbyTabs_; }

protected:
   void handleProjectSpaceChange() override;
   void prepareToRestoreProject(const Cookie& project) override;
   void handleProjectRestoration(const Cookie& project) override;

private:
   void createWidgets();
   void deleteWidgets();
   void createSignInPage(iRemoteProjectSpace* space);
   void createGridPage();
   void createStatusLine(iRemoteProjectSpace* space);
   void removeWidget(Glob*& widget);
   template <class T>
   void removeWidget(T*& widget)
   {
      Glob* glob = widget;
      removeWidget(glob);
      widget = nullptr;
   }
   Zb::Ptr<ProjectSelection> selectionOf(int index) const;

   Grid* grid_ = nullptr;
   Button* newProjectButton_ = nullptr;
   Button* restoreButton_ = nullptr;
   TextLabel* bottomRow_ = nullptr;
   DropDownMenuButton* sortButton_ = nullptr;
   // The search field: Return searches for its text.
   DropDownSearchPanelButton* searchButton_ = nullptr;
   TabbedDialogue* spaceTabs_ = nullptr;
   ImageView* logo_ = nullptr;
   PushButton* signInButton_ = nullptr;
   TextLabel* signInLabel_ = nullptr;
   LinkAwareMultiLineTextBox* signInMessage_ = nullptr;
   SignInWidget* signInWidget_ = nullptr;
   TabOrderManager tabOrder_;
   Checkbox* keepPasswordCheckbox_ = nullptr;
   TextLabel* spaceStatus_ = nullptr;
   SettingsButton* settingsButton_ = nullptr;
   PootButton* minimiseButton_ = nullptr;
   SizeButton* sizeButton_ = nullptr;
   Zb::Rectangle<int> safeArea_;
   GlobHandle<Glob> newProjectPanel_;
   std::map<unsigned short, LightweightString<wchar_t>> serverSpaceTabs_;
   std::map<unsigned short, LightweightString<wchar_t>> lobbyTabs_;
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> selectionCallback_;
   GlobHandle<Glob> panel_;
   GlobHandle<MenuGlob> menu_;
   std::vector<Zb::ProjectSummary> gridItems_;
};
