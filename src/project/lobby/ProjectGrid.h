#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/DropDownSearchPanelButton.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/LinkAwareMultiLineTextBox.h"
#include "outside/toolkit/ScrollListGridView.h"
#include "project/lobby/ProjectTile.h"
#include "project/views/ProjectSelection.h"

#include <cstdint>
#include <optional>
#include <vector>

class FullscreenProjectBrowser;
class iRemoteProjectSpace;

// The project browser's page of projects: the grid of tiles over the browser's projects,
// padded with blank tiles to whole rows; above it the new-project, restore, search and sort
// buttons; under it, in a remote space, the status line. It sizes the tiles, keeps the zoom
// preferences, and moves and searches the selection. Its widgets are the browser's children,
// held here by handle; the buttons call the browser. User-interface thread only.
class PROJECT_API ProjectGrid
{
public:
   using Tiles = ScrollListGridView<ProjectTile, Zb::ProjectSummary>;

   // The tile sizes and the grid's height.
   struct ChooserSize
   {
      XY<int> tile;
      unsigned short gridHeight = 0;
   };

   explicit ProjectGrid(FullscreenProjectBrowser& browser);
   ProjectGrid(const ProjectGrid&) = delete;
   ProjectGrid& operator=(const ProjectGrid&) = delete;

   // Tiles across (3 or more) and rows down (2 or more), from the preferences.
   static XY<int> getNumThumbs();
   // The sort methods the sort menu offers, in order, and their display names.
   static const std::vector<ProjectList::eSortMethod>& sortMethods();
   static UIString getDisplayString(ProjectList::eSortMethod method);

   // Tiles as large as a row of them allows in the safe area, smaller when the rows would
   // not fit under the tabs.
   ChooserSize calcChooserSize() const;
   // The browser's projects, then blank summaries up to whole rows and at least one page.
   void makeProjectsList();
   const std::vector<Zb::ProjectSummary>& getGridItems() const { return gridItems_; }

   bool exists() const { return grid_.valid(); }
   // Builds the page under the browser's tabs unless it is there; true when it built it.
   bool create();
   // Removes the page's widgets, the status line among them.
   void remove();
   // The status line of a signed-in remote space, placed at `at`: the user, a warning when
   // working offline or disconnected, and the sign-out link.
   void showStatusLine(iRemoteProjectSpace* space, const Glob::Placement& at);
   void removeStatusLine();
   // After the projects changed: the new grid data from the top, the suggested tile (an index,
   // -1 for none) selected, and the buttons as the current space allows.
   void refresh(short suggested);
   // The grid and its buttons shown or hidden (the browser's activation).
   void setVisible(bool visible);
   // The tiles sized afresh for the browser's size.
   void resizeTiles();

   // The selected tile's index, -1 for none or without grid.
   int getSelectedIndex() const;
   // Selects the tile (unless index is negative) and gives the grid the keyboard focus when asked.
   void select(int index, bool claimFocus);
   // A selection of the selected tile's project; null for none or a blank tile.
   Zb::Ptr<ProjectSelection> getSelectedProject() const;

   // Cursor keys move the selection within the projects; Delete and Backspace offer the
   // selected project's deletion; Return opens it once the key event is over.
   void handleNavigationKey(uint32_t key);
   // Selects the next project after the selected one, wrapping round, whose name holds the
   // text (case ignored); says so when none does.
   void findProject(const LightweightString<wchar_t>& text);
   // Stores the tiles across and down for one row fewer (direction > 0) or more; false when
   // they stay as they are.
   bool zoom(int direction);
   // The sort method the sort menu's chosen entry names; none when the sender is another
   // widget or the entry names no method.
   std::optional<ProjectList::eSortMethod> chosenSortMethod(const Glob* sender) const;

   Tiles* getGrid() const { return grid_.get(); }
   Button* getNewProjectButton() const { return newProjectButton_.get(); }
   Button* getRestoreButton() const { return restoreButton_.get(); }
   DropDownMenuButton* getSortButton() const { return sortButton_.get(); }
   DropDownSearchPanelButton* getSearchButton() const { return searchButton_.get(); }
   LinkAwareMultiLineTextBox* getSpaceStatus() const { return spaceStatus_.get(); }

private:
   FullscreenProjectBrowser& browser_;
   GlobHandle<Tiles> grid_;
   GlobHandle<Button> newProjectButton_;
   GlobHandle<Button> restoreButton_;
   GlobHandle<DropDownMenuButton> sortButton_;
   // The search field: Return searches for its text.
   GlobHandle<DropDownSearchPanelButton> searchButton_;
   GlobHandle<LinkAwareMultiLineTextBox> spaceStatus_;
   std::vector<Zb::ProjectSummary> gridItems_;
};
