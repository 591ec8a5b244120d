/*
 * Opens a card listing the assets that one search of the connected remote repository returns, and
 * runs repository commands on those the user chooses. The search runs once, in the constructor;
 * its results stay in assets_ and fill the list in the same order, so a row number is also an
 * index into assets_. A right click goes from handleEvent to openMenu, which turns the selected
 * rows back into assets and asks RemoteProjectSpaceMenuItems for their commands. The repository is
 * looked up again before a menu is built, because the remote space may have changed since the card
 * opened.
 */
#include "outside/editorpanels/SearchPanel.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/Edit.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editorpanels/ItemWords.h"
#include "outside/editorpanels/PanelTexts.h"
#include "outside/editorpanels/RemoteProjectSpaceMenuItems.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

namespace {

constexpr uint16_t kPageSize = 200;

// The repository of the remote project space, when it is signed in.
iMediaFileRepository* remoteRepository()
{
   // The cast gives null both when there is no resource and when the resource is not a media file
   // repository, so one test covers both; a repository that is not connected counts as none.
   auto* repository = dynamic_cast<iMediaFileRepository*>(ProjectSpacesManager::getResourceForRemoteProjectSpace({}));
   return repository && repository->isConnected() ? repository : nullptr;
}

} // namespace

void SearchPanel::show()
{
   Journal::record("SearchPanel::show");
   iMediaFileRepository* repository = remoteRepository();
   if (!repository)
      return;
   // An open card is raised as it stands, without a new search, so its lines are those of the
   // moment it was made.
   if (auto* open = dynamic_cast<SearchPanel*>(Glob::findFirst("SearchPanel"))) {
      open->popToTop(true);
      return;
   }
   const int row = UifStd::getRowHeight();
   const XY<int> size = calcPanelSize(XY<int>(20 * row, 16 * row), 1, getDefaultBorder());
   InitArgs args(size.x, size.y);
   args.title = resourceStrW(PanelTexts::kSearch);
   args.placement = Glob::Centre(0, 0, 2);
   new SearchPanel(*repository, args);
}

SearchPanel::SearchPanel(iMediaFileRepository& repository, const InitArgs& args) : StandardPanel(args), repository_(&repository)
{
   setIdString("SearchPanel");
   setBorder(getDefaultBorder());
   addStandardWidgets(1);
   iMediaFileRepository::SearchQuery query;
   query.typeMask_ = iMediaFileRepository::eClip | iMediaFileRepository::eSubClip | iMediaFileRepository::eFile |
                     iMediaFileRepository::eImage;
   query.pageSize_ = kPageSize;
   assets_ = repository.search(query).assets_;
   const Zb::Rectangle<int> area = getUserArea();
   list_ = createChild<ScrollList>(GlobCreationInfo(area.width(), area.height()), Glob::UserTopLeft(0, 0));
   list_->setIdString("SearchResults");
   list_->multiSelect(true, false, false);
   list_->setRowHeight(UifStd::getRowHeight());
   list_->setHintText(UIString(PanelTexts::kNothingFound));
   std::vector<LightweightString<wchar_t>> lines;
   for (const iMediaFileRepository::RemoteAsset& asset : assets_)
      lines.push_back(lineOf(asset));
   list_->setItems(lines);
   list_->claimKbdFocus();
   // Escape closes the card as its close button does.
   DialogueRules::setCancellable(this);
}

SearchPanel::~SearchPanel()
{
   menu_.deleteGlob();
}

LightweightString<wchar_t> SearchPanel::lineOf(const iMediaFileRepository::RemoteAsset& asset) const
{
   // The project's item of the asset is named as the person named it.
   const Cookie local = repository_->findLocalItem(asset);
   // A local item whose edit does not open, or has an empty name, falls through to the browse
   // name.
   if (!local.isNull()) {
      EditPtr edit;
      edit.i_open(local, eOpenNormal);
      if (edit && !edit->getName().empty())
         return edit->getName();
   }
   const LightweightString<wchar_t> shown = fromUTF8(asset.browseAttributes_.find(LogAttribute(LogAttribute::eType(1))));
   // An asset without a name (a clip without its metadata) is named by its kind, as the bins
   // name theirs, never by its id.
   return shown.empty() ? ItemWords::kindOf(asset.type_) : shown;
}

std::vector<iMediaFileRepository::RemoteAsset> SearchPanel::getChosenAssets() const
{
   std::vector<iMediaFileRepository::RemoteAsset> chosen;
   for (unsigned index : list_->getSelectedItems())
      if (index < assets_.size())
         chosen.push_back(assets_[index]);
   return chosen;
}

Menu* SearchPanel::openMenu(const XY<int>& rootPoint)
{
   // The earlier menu goes first, even when no new one follows, so a menu built for an older
   // choice does not linger.
   menu_.deleteGlob();
   const std::vector<iMediaFileRepository::RemoteAsset> chosen = getChosenAssets();
   // The listed assets are the records of this repository only.
   if (chosen.empty() || remoteRepository() != repository_)
      return nullptr;
   MenuData data;
   for (const MenuItem& item : RemoteProjectSpaceMenuItems::getMenuItemsForAssets(*repository_, chosen))
      data.add(item);
   if (data.size() == 0)
      return nullptr;
   Menu* menu = Menu::popUpAt(data, rootPoint);
   menu->setIdString("SearchPanelMenu");
   menu->setChoiceHandler([menu](const MenuItem& item) {
      // A disabled entry still closes the menu, but its callback is not run.
      requestDeletion(menu);
      if (item.isEnabled())
         item.getCallback().run();
   });
   menu_.set(menu);
   return menu;
}

int SearchPanel::handleEvent(Event& event)
{
   if (event.type_ == eMouseRightPress) {
      // A right click on a line that is not chosen chooses it alone, as a browser does.
      const XY<int> at(event.mouse_.root.x - list_->getX(), event.mouse_.root.y - list_->getY());
      const int line = list_->rowAt(at);
      // A click on a line already chosen keeps the whole choice, so the menu can serve several
      // assets; a negative row leaves the choice alone too.
      if (line >= 0 && !list_->isSelected(unsigned(line)))
         list_->select(line);
      openMenu(event.mouse_.root);
      return 1;
   }
   return StandardPanel::handleEvent(event);
}
