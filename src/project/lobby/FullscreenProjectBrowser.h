#pragma once

#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iSystemInfo.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/ImageView.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/TitleButtons.h"
#include "project/lobby/BrowserSettingsMenu.h"
#include "project/lobby/ProjectChooserBase.h"
#include "project/lobby/ProjectGrid.h"
#include "project/lobby/ProjectTile.h"
#include "project/lobby/SignInPage.h"
#include "project/views/ProjectSelection.h"

#include <map>
#include <vector>

// The lobby screen: fills the root window and shows, top down, a banner with the logo, one
// tab per project space, and the page of the current space: the grid of project tiles with
// its buttons, or the sign-in page of a remote space not signed in to. The project the user
// opens goes to the owner's callback as a ProjectSelection. User-interface thread only.
// Its jobs beyond the frame, the tabs and opening projects live in parts of their own: the
// project grid, the sign-in page and the settings menu. The operations below that name a
// part's job forward to it.
class PROJECT_API FullscreenProjectBrowser : public ProjectChooserBase
{
public:
   // One tile of the grid.
   using ProjectItem = ProjectTile;
   using Grid = ProjectGrid::Tiles;
   using ChooserSize = ProjectGrid::ChooserSize;

   class PROJECT_API InitArgs : public ProjectChooserBase::InitArgs
   {
   public:
      explicit InitArgs(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& selectionCallback = {});
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> selectionCallback;
   };

   explicit FullscreenProjectBrowser(const InitArgs& args);
   ~FullscreenProjectBrowser() override;

   // The root window's size.
   static XY<int> calcSize();
   // Tiles across (3 or more) and rows down (2 or more), from the preferences.
   static XY<int> getNumThumbs() { return ProjectGrid::getNumThumbs(); }
   // The logo's height plus a row, or a row without logo.
   static unsigned short calcBannerHeight();
   // The display name of a sort method the sort menu offers.
   static UIString getDisplayString(ProjectList::eSortMethod method) { return ProjectGrid::getDisplayString(method); }

   // Frame and list -------------------------------------------------------------------------
   Zb::Rectangle<int> calcScreenSafeArea() const;
   // The part of the face within one monitor's width: the main display's part of the root
   // window (desktop rectangle, top-down) when more than 900 pixels wide, else the leftmost
   // such part, else the whole face.
   static Zb::Rectangle<int> calcScreenSafeArea(const Zb::Rectangle<int>& face, std::vector<iSystemInfo::MonitorInfo> monitors,
                                                const Zb::Rectangle<int>& root);
   const Zb::Rectangle<int>& getSafeArea() const { return safeArea_; }
   ChooserSize calcChooserSize() const { return grid_.calcChooserSize(); }
   void makeProjectsList() { grid_.makeProjectsList(); }
   const std::vector<Zb::ProjectSummary>& getGridItems() const { return grid_.getGridItems(); }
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
   void handleNavigationKey(uint32_t key) { grid_.handleNavigationKey(key); }
   void findProject(const LightweightString<wchar_t>& text) { grid_.findProject(text); }
   // Control with the wheel: fewer rows (direction > 0) or more; returns 1.
   int handleZoom(int direction) override;
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleDataMessageEvent(const LightweightString<char>& message, Glob* sender, const Zb::Ptr<iObject>& payload);
   int createNewProject(const NotifyMsg& message);
   // Opens the registered UI type as the one menu panel; a second request closes it.
   void createPanel(const LightweightString<char>& name) { settingsMenu_.createPanel(name); }
   void removeDialogues() { settingsMenu_.removeDialogues(); }
   Glob* getPanel() const { return settingsMenu_.getPanel(); }
   void resize(int width, int height);
   int handlePoot();
   // The title area's size button: the root window is minimised; the browser keeps its size.
   int handleFlipSize();

   // Settings menu ----------------------------------------------------------------------
   // The settings button: opens the menu beside the button, built afresh (reviewMenu); a
   // second press closes it.
   int openSettingsMenu(const NotifyMsg& message) { return settingsMenu_.openSettingsMenu(message); }
   MenuGlob* getSettingsMenu() const { return settingsMenu_.getSettingsMenu(); }
   int reviewMenu(const NotifyMsg& event) { return settingsMenu_.reviewMenu(event); }
   MenuItem makeWordingsMenuItem() { return settingsMenu_.makeWordingsMenuItem(); }
   static bool flexibleLayout() { return BrowserSettingsMenu::flexibleLayout(); }
   int manageProjectSpaces(const NotifyMsg& message) { return settingsMenu_.manageProjectSpaces(message); }
   int showKeyAssignments(const NotifyMsg& message) { return settingsMenu_.showKeyAssignments(message); }
   int showAppearancePanel(const NotifyMsg& message) { return settingsMenu_.showAppearancePanel(message); }
   int showWordingPanel(const NotifyMsg& message) { return settingsMenu_.showWordingPanel(message); }
   int showOutputTestsPanel(const NotifyMsg& message) { return settingsMenu_.showOutputTestsPanel(message); }
   int changeLanguage(const NotifyMsg& message) { return settingsMenu_.changeLanguage(message); }
   int toggleTitleBar(const NotifyMsg& message) { return settingsMenu_.toggleTitleBar(message); }
   int changePreviewMonitor(const NotifyMsg& message) { return settingsMenu_.changePreviewMonitor(message); }
   int toggleHints(const NotifyMsg& message) { return settingsMenu_.toggleHints(message); }
   int toggleTooltips(const NotifyMsg& message) { return settingsMenu_.toggleTooltips(message); }
   int toggleWindowStyle(const NotifyMsg& message) { return settingsMenu_.toggleWindowStyle(message); }
   int toggleConsoleSupport(const NotifyMsg& message) { return settingsMenu_.toggleConsoleSupport(message); }
   int chooseHardware(const NotifyMsg& message) { return settingsMenu_.chooseHardware(message); }
   int chooseDSXOutput(const NotifyMsg& message) { return settingsMenu_.chooseDSXOutput(message); }
   int setIOFormatAuto(const NotifyMsg& message) { return settingsMenu_.setIOFormatAuto(message); }
   int setIOFormat(const NotifyMsg& message) { return settingsMenu_.setIOFormat(message); }
   int runGPUTests(const NotifyMsg& message) { return settingsMenu_.runGPUTests(message); }
   int showCredits(const NotifyMsg& message) { return settingsMenu_.showCredits(message); }

   int handleEvent(Event& event) override;
   // The banner and the tab strip over one band, the grid's area under it.
   void draw() override;
   void drawBackground();

   // A widget callback to one of the browser's methods.
   WidgetCallback callbackTo(int (FullscreenProjectBrowser::*method)(const NotifyMsg&));

   // Widgets, for the lobby's owner and tests; null once gone.
   Grid* getGrid() const { return grid_.getGrid(); }
   TabbedDialogue* getSpaceTabs() const { return spaceTabs_.get(); }
   Button* getNewProjectButton() const { return grid_.getNewProjectButton(); }
   Button* getRestoreButton() const { return grid_.getRestoreButton(); }
   DropDownMenuButton* getSortButton() const { return grid_.getSortButton(); }
   DropDownSearchPanelButton* getSearchButton() const { return grid_.getSearchButton(); }
   // The search box of the dropped-down search panel, or null.
   TextBox* getSearchBox() const
   {
      const DropDownSearchPanelButton* search = getSearchButton();
      return search ? search->getSearchBox() : nullptr;
   }
   PushButton* getSignInButton() const { return signInPage_.getSignInButton(); }
   SignInWidget* getSignInWidget() const { return signInPage_.getSignInWidget(); }
   Checkbox* getKeepPasswordCheckbox() const { return signInPage_.getKeepPasswordCheckbox(); }
   LinkAwareMultiLineTextBox* getSignInMessage() const { return signInPage_.getSignInMessage(); }
   LinkAwareMultiLineTextBox* getSpaceStatus() const { return grid_.getSpaceStatus(); }
   SettingsButton* getSettingsButton() const { return settingsButton_.get(); }
   PootButton* getMinimiseButton() const { return minimiseButton_.get(); }
   SizeButton* getSizeButton() const { return sizeButton_.get(); }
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
   // The page of the current space built afresh, its selected tile kept.
   void rebuildPage(int redraw, bool claimFocus);
   // The server id of the selected tab's server space; empty for another tab.
   LightweightString<wchar_t> selectedServerID() const;
   // A tile's project was renamed: the project lists and "projects.txt" take the new name.
   void handleProjectRename(const Zb::ProjectSummary& renamed);

   ProjectGrid grid_;
   SignInPage signInPage_;
   BrowserSettingsMenu settingsMenu_;
   GlobHandle<TextLabel> bottomRow_;
   GlobHandle<TabbedDialogue> spaceTabs_;
   GlobHandle<ImageView> logo_;
   GlobHandle<SettingsButton> settingsButton_;
   GlobHandle<PootButton> minimiseButton_;
   GlobHandle<SizeButton> sizeButton_;
   Zb::Rectangle<int> safeArea_;
   // Owning: the form goes with the browser.
   GlobHandle<Glob> newProjectPanel_;
   std::map<unsigned short, LightweightString<wchar_t>> serverSpaceTabs_;
   std::map<unsigned short, LightweightString<wchar_t>> lobbyTabs_;
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> selectionCallback_;
};
