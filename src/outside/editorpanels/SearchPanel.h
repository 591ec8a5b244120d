#pragma once

#include "OS/ZbExport.h"
#include "edit/iMediaFileRepository.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"

#include <vector>

class Menu;
class ScrollList;

// The search card over the repository of the remote project space: one line per asset of a
// first page of a search for every kind the browser shows (clips, subclips, files and
// images), of which the user chooses some; a right click on them offers the repository's
// commands for the chosen assets (RemoteProjectSpaceMenuItems::getMenuItemsForAssets). Found
// by idstring ("SearchPanel"); the menu by "SearchPanelMenu".
class EDITORPANELS_API SearchPanel : public StandardPanel
{
public:
   // Recorded. With a remote project space whose repository is connected, opens the card
   // over it, centred, or brings the open one to the top; otherwise nothing more.
   static void show();

   SearchPanel(iMediaFileRepository& repository, const InitArgs& args);
   ~SearchPanel() override;

   const std::vector<iMediaFileRepository::RemoteAsset>& getAssets() const { return assets_; }
   std::vector<iMediaFileRepository::RemoteAsset> getChosenAssets() const;
   ScrollList* getList() const { return list_; }
   // The menu of the chosen assets' commands, at a root point and kept on the screen; null
   // when nothing is chosen, no command is offered for it, or the remote space's repository
   // is no longer the one listed.
   Menu* openMenu(const XY<int>& rootPoint);

   int handleEvent(Event& event) override;

private:
   // The line of an asset: its project item's name, else the name it is browsed by, else its id.
   LightweightString<wchar_t> lineOf(const iMediaFileRepository::RemoteAsset& asset) const;

   iMediaFileRepository* repository_;
   std::vector<iMediaFileRepository::RemoteAsset> assets_;
   ScrollList* list_ = nullptr;
   GlobHandle<Menu> menu_;
};
