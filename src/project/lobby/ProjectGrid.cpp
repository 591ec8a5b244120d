/*
 * Turns the browser's project list and two thumbnail preferences into a laid-out page, and turns
 * keys, searches and menu choices into a new selection or a call on the browser. makeProjectsList
 * must run before create or refresh, since both hand its padded list to the grid, and create also
 * needs the browser's tabs. Projects come first in that list, so a tile's index is also its index
 * in the browser's own list, and one past that list's end is a blank tile. zoom writes the
 * preferences getNumThumbs reads, and tile sizes, padding and cursor movement all follow from
 * them.
 */
#include "project/lobby/ProjectGrid.h"

#include "edit/iMediaFileRepository.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/toolkit/LinkAwareMultiLineTextBox.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/lobby/ProjectDestroyer.h"
#include "project/texts/EditorTexts.h"
#include "project/texts/LobbyTexts.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

// Bit 27, added to a key code to keep the cursor keys and Delete apart from characters: kUp is
// this plus 72, while a plain 72 is the letter H.
constexpr uint32_t kSpecialKey = 134217728;
constexpr uint32_t kBackspace = 8;
constexpr uint32_t kReturn = 13;
constexpr uint32_t kUp = kSpecialKey + 72;
constexpr uint32_t kLeft = kSpecialKey + 75;
constexpr uint32_t kRight = kSpecialKey + 77;
constexpr uint32_t kDown = kSpecialKey + 80;
constexpr uint32_t kDelete = kSpecialKey + 83;

// The target of the status line's link; visitLink passes it on as the message name when the link
// is followed.
const char* const kSignOutLink = "SignOut";

// The status line of a signed-in server space: following its link calls the callback with
// the link's target as the message name. No tooltip.
class RemoteProjectSpaceStatusWidget : public LinkAwareMultiLineTextBox
{
public:
   RemoteProjectSpaceStatusWidget(const GlobCreationInfo& info, const WidgetCallback& callback)
      : LinkAwareMultiLineTextBox(info), callback_(callback)
   {
   }

   LightweightString<wchar_t> contextString(int, int, CanvasClient*) const override { return {}; }

   void visitLink(const LightweightString<wchar_t>& target) override
   {
      // The callback may rebuild the page and delete this widget: it runs from a copy.
      const WidgetCallback callback(callback_.getCallback(), toUTF8(target).c_str());
      callback.run();
   }

private:
   // Only the callback inside is used: visitLink pairs it with a message name made from the link's
   // target.
   WidgetCallback callback_;
};

// Runs the browser's openProject later, with its own counted copy of the selection.
class DeferredOpen : public iExecutableAction
{
public:
   DeferredOpen(FullscreenProjectBrowser* browser, const Zb::Ptr<ProjectSelection>& selection)
      : browser_(browser), selection_(selection)
   {
   }
   void execute() override
   {
      // The browser may be gone by the time this runs; the handle then gives null and nothing is
      // opened.
      if (FullscreenProjectBrowser* browser = browser_.get())
         browser->openProject(selection_);
   }

private:
   GlobHandle<FullscreenProjectBrowser> browser_;
   // Fixed when the action is made, so a later change of the selected tile does not change which
   // project opens.
   Zb::Ptr<ProjectSelection> selection_;
};

// Folds one wchar_t at a time by the current C locale, so the text keeps its length. findProject
// passes both the wanted text and each name through here, which is what makes its search ignore
// case.
LightweightString<wchar_t> lowerCase(const LightweightString<wchar_t>& text)
{
   std::wstring w(text.c_str(), text.size());
   for (wchar_t& c : w)
      c = wchar_t(std::towlower(wint_t(c)));
   return LightweightString<wchar_t>(w.c_str());
}

// The new-project button is active only for a user who may make projects; greyed, its
// tooltip says why.
void allowNewProjects(Button* button)
{
   const bool allowed = iPermissionsManager::instance()->canCreateProjects();
   button->setActive(allowed);
   // The empty text matters when the right has been gained since the last call: refresh runs this
   // on the existing button, and the old reason must go.
   button->setContextString(allowed ? LightweightString<wchar_t>() : resourceStrW(LobbyTexts::kNoRightToMakeProjects));
}

} // namespace

ProjectGrid::ProjectGrid(FullscreenProjectBrowser& browser) : browser_(browser)
{
}

// The configured defaults are read once per run, the preferences on each call, so a zoom counts
// from the next call on. The lower bounds apply to whatever is stored: a preference of 1 down
// gives 2.
XY<int> ProjectGrid::getNumThumbs()
{
   static const int acrossDefault = config_int("num_projects_across", 4);
   static const int downDefault = config_int("num_projects_down", 3);
   const int across = prefs().getPreference("Project Browser : Num across", acrossDefault);
   const int down = prefs().getPreference("Project Browser : Num down", downDefault);
   return XY<int>(std::max(3, across), std::max(2, down));
}

const std::vector<ProjectList::eSortMethod>& ProjectGrid::sortMethods()
{
   // Each value here needs a case in getDisplayString, or its menu entry would have an empty name.
   static const std::vector<ProjectList::eSortMethod> methods{ProjectList::eSortMethod(1), ProjectList::eSortMethod(3),
                                                              ProjectList::eSortMethod(4), ProjectList::eSortMethod(5),
                                                              ProjectList::eSortMethod(6)};
   return methods;
}

// The names must differ from one another, because chosenSortMethod gets from the menu entry back
// to the method by comparing them.
UIString ProjectGrid::getDisplayString(ProjectList::eSortMethod method)
{
   switch (int(method)) {
   case 1:
      return UIString(LobbyTexts::kSortLastUsed);
   case 3:
      return UIString(LobbyTexts::kSortNameAToZ);
   case 4:
      return UIString(LobbyTexts::kSortNewestFirst);
   case 5:
      return UIString(LobbyTexts::kSortOldestFirst);
   case 6:
      return UIString(LobbyTexts::kSortNameZToA);
   default:
      return UIString();
   }
}

ProjectGrid::ChooserSize ProjectGrid::calcChooserSize() const
{
   // Signed 32-bit throughout: a small screen must not wrap the available height round.
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const XY<int> thumbs = getNumThumbs();
   const Zb::Rectangle<int>& safeArea = browser_.getSafeArea();
   const TabbedDialogue* tabs = browser_.getSpaceTabs();
   // Before the tabs are built, the height they are going to have stands in for the real one.
   const int tabsHeight = tabs ? tabs->height() : TabbedDialogue::JumboInitArgs::height();
   const int available = safeArea.height() - FullscreenProjectBrowser::calcBannerHeight() - tabsHeight - row - 4 * (row + gap);
   // Dividing by one more than the tiles across leaves a tile's width for gaps and margins: a safe
   // area 1920 wide with 4 across gives 384, unless the minimum width is larger.
   int w = std::max<int>(ProjectTile::calcWidth((unsigned short)(4 * row)), safeArea.width() / (thumbs.x + 1));
   int h = ProjectTile::calcHeight((unsigned short)w);
   int grid = thumbs.y * h + (thumbs.y - 1) * 2 * gap;
   if (grid > available) {
      // Too tall, so the height now decides and the width follows from it. With 600 available, 3
      // rows and a gap of 5, the two spaces take 20 and each tile gets 580 / 3 = 193, making a
      // grid of 599. The floor of four row heights wins over fitting.
      h = std::max(4 * row, (available - (thumbs.y - 1) * 2 * gap) / thumbs.y);
      w = ProjectTile::calcWidth((unsigned short)h);
      grid = thumbs.y * h + (thumbs.y - 1) * 2 * gap;
   }
   ChooserSize size;
   size.tile = XY<int>(w, h);
   // Clamped before the narrowing, as a negative value would turn into a large unsigned short.
   size.gridHeight = (unsigned short)std::max(0, grid);
   return size;
}

void ProjectGrid::makeProjectsList()
{
   gridItems_ = browser_.getProjects();
   const XY<int> thumbs = getNumThumbs();
   const size_t across = size_t(thumbs.x);
   const size_t n = gridItems_.size();
   // Blanks needed to finish the last row. With 4 across and 3 down, 13 projects need 3 and make
   // 16 tiles; 5 projects also need 3, but the 8 tiles are then raised to the page's 12. No
   // projects at all gives 12 blanks.
   const size_t pad = n % across ? across - n % across : 0;
   const size_t total = std::max(across * size_t(thumbs.y), n + pad);
   // The invalid cookie marks a blank tile.
   gridItems_.resize(total, Zb::ProjectSummary(Cookie(Cookie::eInvalid, 0)));
}

bool ProjectGrid::create()
{
   if (grid_.valid())
      return false;
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const Zb::Rectangle<int>& safeArea = browser_.getSafeArea();
   const ChooserSize size = calcChooserSize();
   const Tiles::InitArgs args(gridItems_, size.tile, getNumThumbs().x, 2 * gap, size.gridHeight);
   // Heights grow upwards here. The space left above the grid holds the buttons: they start 2 gaps
   // over the grid, are one row high, and end 2 gaps below the tabs' position.
   const int gridTop = browser_.getSpaceTabs()->ypos() - 4 * gap - row;
   // Centres the grid; one wider than the safe area starts at its left edge instead of outside it.
   const int gridLeft = safeArea.x0 + std::max(0, (safeArea.width() - args.width) / 2);
   Tiles* grid = browser_.createChild<Tiles>(args, Glob::BottomLeft(gridLeft, gridTop - args.height));
   grid->setIdString("Projects");
   grid_.set(grid);

   const int buttonsY = gridTop + 2 * gap;
   const GlobCreationInfo button(8 * row, row);
   Button* newProject = browser_.createChild<Button>(button, Glob::BottomLeft(gridLeft, buttonsY),
                                                     UIString(ellipsisResourceStrW(LobbyTexts::kNewProject).c_str()));
   newProject->setIdString("NewProject");
   newProject->setCallback(browser_.callbackTo(&FullscreenProjectBrowser::requestCreateProject));
   allowNewProjects(newProject);
   newProjectButton_.set(newProject);

   Button* restore = browser_.createChild<Button>(button, Glob::BottomLeft(gridLeft + button.width + gap, buttonsY),
                                                  UIString(ellipsisResourceStrW(LobbyTexts::kRestoreProject).c_str()));
   restore->setIdString("Restore");
   restore->setCallback(browser_.callbackTo(&FullscreenProjectBrowser::requestProjectRestoration));
   restore->setVisible(!ProjectSpacesManager::isRemoteProjectSpace(LightweightString<wchar_t>()));
   restoreButton_.set(restore);

   const DropDownSearchPanelButton::InitArgs search(DropDownButtonInitArgs(false, row, row),
                                                    DropDownSearchPanel::InitArgs(8 * row, row));
   // The search and sort buttons are placed from the grid's right edge inwards, the other two from
   // its left edge, so both groups line up with the grid.
   const int searchX = gridLeft + args.width - search.width;
   DropDownSearchPanelButton* searchButton =
      browser_.createChild<DropDownSearchPanelButton>(search, Glob::BottomLeft(searchX, buttonsY));
   searchButton->setIdString("Search");
   searchButton->setContextString(UIString(LobbyTexts::kSearchProjects).getString());
   searchButton->setAllowRepeatedSearch(true);
   searchButton->setDropDownPlacement(3, 4);
   searchButton_.set(searchButton);

   const GlobCreationInfo sort(8 * row, row);
   DropDownMenuButton* sortButton = browser_.createChild<DropDownMenuButton>(sort, Glob::BottomLeft(searchX - gap - sort.width, buttonsY));
   sortButton->setIdString("Sort");
   for (ProjectList::eSortMethod method : sortMethods())
      sortButton->getMenuData().add(MenuItem(getDisplayString(method)));
   // The entry is found by its display name, so the menu opens showing the order the browser
   // already uses.
   sortButton->getMenuData().setSelectedItemPhysical(
      sortButton->getMenuData().findItem(getDisplayString(browser_.getSortMethod()).getString()), false);
   sortButton_.set(sortButton);
   return true;
}

void ProjectGrid::remove()
{
   // gridItems_ is left as it is, so create can build the page again from the same list.
   grid_.deleteGlob();
   newProjectButton_.deleteGlob();
   restoreButton_.deleteGlob();
   sortButton_.deleteGlob();
   searchButton_.deleteGlob();
   spaceStatus_.deleteGlob();
}

void ProjectGrid::showStatusLine(iRemoteProjectSpace* space, const Glob::Placement& at)
{
   // Called again, this replaces the line rather than putting a second one over it.
   spaceStatus_.deleteGlob();
   const iPermissionsManager::User user =
      iPermissionsManager::instance()->findUser(RepositorySyncer::getUserFromProjectSpace(LightweightString<wchar_t>()));
   // Server-given names are text, never markup.
   const LightweightString<wchar_t> name = HTMLUtils::escape(user.fullName_.empty() ? user.userName_ : user.fullName_);
   LightweightString<wchar_t> status = resourceStrW(LobbyTexts::kSignedInAs);
   // 6 is the length of the $USER$ token that the name replaces.
   status.substitute(L"$USER$", 6, name.c_str(), name.size());
   status += L". ";
   // Null when there is no space or when it is not a media file repository; the check below treats
   // both as not connected.
   const auto* repository = dynamic_cast<iMediaFileRepository*>(space);
   const LightweightString<wchar_t> current = ProjectSpacesManager::getCurrentProjectSpace();
   // Only the entry cached for the current space counts, and the loop stops there. With no such
   // entry the line carries no warning.
   for (const Zb::Ptr<ProjectChooserBase::Authentication>& cached : ProjectChooserBase::authenticationCache())
      if (cached->projectsPath_ == current) {
         if (cached->offline_ || !repository || !repository->isConnected())
            status =
               status + HTMLUtils::addColourTags(paddedResourceStrW(EditorTexts::kWorkingOffline, L"", L". "), "warning", -1, -1);
         break;
      }
   status = status + LightweightString<wchar_t>(L"<a href=\"") + fromUTF8(kSignOutLink) + L"\">" +
            resourceStrW(LobbyTexts::kSignOut) + L"</a>";
   status = HTMLUtils::addParagraphTags(status, -1, -1);
   const GlobCreationInfo info(browser_.getSafeArea().width(), UifStd::getRowHeight());
   auto* line = browser_.createChild<RemoteProjectSpaceStatusWidget>(
      info, at, browser_.callbackTo(&FullscreenProjectBrowser::signOut));
   line->setIdString("SpaceStatus");
   line->setString(UIString(status));
   spaceStatus_.set(line);
}

void ProjectGrid::removeStatusLine()
{
   spaceStatus_.deleteGlob();
}

void ProjectGrid::refresh(short suggested)
{
   Tiles* grid = grid_.get();
   if (!grid)
      return;
   // Hands over the padded list as makeProjectsList last left it; the browser's projects are not
   // read again here.
   grid->setData(gridItems_);
   grid->resetView();
   if (suggested >= 0)
      grid->setSelectedItem(suggested);
   // The current space may have changed since create, and restoring is not offered in a remote
   // one.
   if (Button* restore = restoreButton_.get())
      restore->setVisible(!ProjectSpacesManager::isRemoteProjectSpace(ProjectSpacesManager::getCurrentProjectSpace()));
   if (Button* newProject = newProjectButton_.get())
      allowNewProjects(newProject);
}

void ProjectGrid::setVisible(bool visible)
{
   // A handle gives null for a widget that is not there, hence the test. The status line is not
   // among these and keeps its own visibility.
   for (Glob* widget : std::initializer_list<Glob*>{grid_.get(), newProjectButton_.get(), searchButton_.get(),
                                                    sortButton_.get(), restoreButton_.get()})
      if (widget)
         widget->setVisible(visible);
}

void ProjectGrid::resizeTiles()
{
   if (Tiles* grid = grid_.get())
      grid->setItemSize(calcChooserSize().tile);
}

int ProjectGrid::getSelectedIndex() const
{
   const Tiles* grid = grid_.get();
   return grid ? grid->getSelectedItem() : -1;
}

void ProjectGrid::select(int index, bool claimFocus)
{
   Tiles* grid = grid_.get();
   if (!grid)
      return;
   // A negative index leaves the selection alone, so select(-1, true) only moves the focus.
   if (index >= 0)
      grid->setSelectedItem(index);
   if (claimFocus)
      grid->claimKbdFocus();
}

Zb::Ptr<ProjectSelection> ProjectGrid::getSelectedProject() const
{
   const std::vector<Zb::ProjectSummary>& projects = browser_.getProjects();
   const int index = getSelectedIndex();
   // Checked against the browser's list, not the padded one: with 13 projects, tile 13 is a blank
   // and gives null.
   if (index < 0 || size_t(index) >= projects.size())
      return {};
   return Zb::Ptr<ProjectSelection>(new ProjectSelection(projects[size_t(index)], LightweightString<wchar_t>()));
}

void ProjectGrid::handleNavigationKey(uint32_t key)
{
   Tiles* grid = grid_.get();
   if (!grid)
      return;
   // Signed: with fewer projects than tiles across, n - a is negative.
   const std::vector<Zb::ProjectSummary>& projects = browser_.getProjects();
   const int n = int(projects.size());
   const int a = getNumThumbs().x;
   const int s = grid->getSelectedItem();
   if (s < 0 || s >= n)
      return; // nothing, or a blank tile, selected
   int next = s;
   switch (key) {
   case kUp:
      if (s >= a)
         next = s - a;
      break;
   case kDown:
      // Moves only if a project lies directly below. With 6 projects and 4 across, tile 1 goes to
      // 5, but tile 2 stays, as 2 is not below 6 - 4.
      if (s < n - a)
         next = s + a;
      break;
   case kLeft:
      if (s > 0)
         next = s - 1;
      break;
   case kRight:
      // Left and Right run on across row ends: with 4 across, Right on tile 3 goes to tile 4, the
      // first of the next row. The last project is the limit, so blanks are not reached.
      if (s < n - 1)
         next = s + 1;
      break;
   case kDelete:
   case kBackspace:
      // As the tile's menu: only what the permissions manager lets the user delete.
      if (ProjectDestroyer::mayDelete(projects[size_t(s)]))
         ProjectDestroyer::queryProjectDeletion(projects[size_t(s)]);
      return;
   case kReturn:
      // Deferred because opening a project may take down the very grid whose key event is still
      // being handled. The selection is taken now, not when the action runs.
      defer(Zb::Ptr<iExecutableAction>(new DeferredOpen(&browser_, getSelectedProject())));
      return;
   default:
      return;
   }
   if (next != s) {
      grid->setSelectedItem(next);
      grid->update();
   }
}

void ProjectGrid::findProject(const LightweightString<wchar_t>& text)
{
   const LightweightString<wchar_t> wanted = lowerCase(text);
   const std::vector<Zb::ProjectSummary>& projects = browser_.getProjects();
   const size_t n = projects.size();
   if (Tiles* grid = grid_.get(); grid && n > 0) {
      const int selected = grid->getSelectedItem();
      const size_t start = selected >= 0 ? size_t(selected) + 1 : 0;
      for (size_t k = 0; k < n; ++k) {
         // Visits each project once, the selected one last. With 5 projects and tile 3 selected
         // the order is 4, 0, 1, 2, 3, so repeating a search steps through the matches and a sole
         // match stays selected. The remainder also brings a start beyond the projects, from a
         // selected blank tile, back into range.
         const size_t i = (start + k) % n;
         if (lowerCase(projects[i].name_).find(wanted.c_str()) >= 0) {
            grid->setSelectedItem(int(i));
            grid->redraw();
            return;
         }
      }
   }
   // Also reached when there is no grid or there are no projects.
   makeMessage(UIString(LobbyTexts::kNoProjectMatches));
}

// Changes only the preferences; the caller has to rebuild or resize the page to show the new
// counts.
bool ProjectGrid::zoom(int direction)
{
   const XY<int> thumbs = getNumThumbs();
   const unsigned w = unsigned(glib_getRootWindowWidth());
   // At least 1, as it divides below.
   const unsigned h = std::max(1u, unsigned(glib_getRootWindowHeight()));
   int rows = direction > 0 ? thumbs.y - 1 : thumbs.y + 1;
   int across;
   if (rows > 6) {
      rows = 6;
      // The tiles across follow the window's shape, rounded down: at 1920 by 1080, 6 rows give 10
      // across and 4 rows give 7. Below 4 rows the layout is a fixed 3 by 4.
      across = int(6 * w / h);
   } else if (rows >= 4)
      across = int(unsigned(rows) * w / h);
   else {
      rows = 3;
      across = 4;
   }
   // Reached at the ends of the range, for example zooming in from 3 rows and 4 across, which
   // leads back to the same layout.
   if (rows == thumbs.y && across == thumbs.x)
      return false;
   prefs().setPreference("Project Browser : Num across", across);
   prefs().setPreference("Project Browser : Num down", rows);
   return true;
}

std::optional<ProjectList::eSortMethod> ProjectGrid::chosenSortMethod(const Glob* sender) const
{
   const DropDownMenuButton* sort = sortButton_.get();
   // The test for null is needed: without a page the handle gives null too, so a null sender would
   // match it and the missing button would be read below.
   if (!sender || sender != sort)
      return std::nullopt;
   const UIString chosen(sort->getSelectedItemNameW());
   for (ProjectList::eSortMethod method : sortMethods())
      if (getDisplayString(method) == chosen)
         return method;
   return std::nullopt;
}
