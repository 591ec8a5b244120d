/*
 * Lets the user choose who may see and who may change a project, with two scope menus over a table
 * of users. rows_ holds the ticks and value_ the resulting summary: a menu choice or an edited
 * tick goes through informChanged, which rebuilds the access fields from the menus and rows_ and
 * notifies the value's listeners. Cells are drawn from both, so a tick implied by the scope shows
 * as set without being stored in the row. The menus must be set from the value before
 * informChanged first runs, because it reads them back.
 */
#include "project/card/ProjectUserPanel.h"

#include "outside/editing/iPermissionsManager.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"
#include "project/texts/LobbyTileTexts.h"
#include "project/texts/ProjectCardTexts.h"

#include <algorithm>
#include <set>

namespace {

// The entries have to match eAccessScope and getDisplayString: informChanged compares the selected
// item with the scopes, and updateWidgets selects an entry by its text.
const std::vector<MenuItem> kScopeItems = {MenuItem(UIString(LobbyTileTexts::kEveryone)),
                                           MenuItem(UIString(ProjectCardTexts::kSelectedUsers))};

bool contains(const std::vector<LightweightString<wchar_t>>& names, const LightweightString<wchar_t>& name)
{
   return std::find(names.begin(), names.end(), name) != names.end();
}

// The known users' names, each once, in the order of wstrxcmp, without the owner.
std::vector<LightweightString<wchar_t>> otherUsers(const LightweightString<wchar_t>& owner)
{
   struct Less
   {
      bool operator()(const LightweightString<wchar_t>& a, const LightweightString<wchar_t>& b) const
      {
         return wstrxcmp(a, b) < 0;
      }
   };
   // Names that wstrxcmp finds equal collapse into one. The owner is left out because the
   // constructor gives that name the first row itself.
   std::set<LightweightString<wchar_t>, Less> names;
   for (const iPermissionsManager::User& user : iPermissionsManager::instance()->getUserList())
      if (user.userName_ != owner)
         names.insert(user.userName_);
   return {names.begin(), names.end()};
}

const StandardPanel::Border kBorder(2, 0, 15);

} // namespace

ProjectUserPanel::InitArgs::InitArgs(const Zb::Ptr<Value>& v) : value(v)
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
}

int ProjectUserPanel::headerWidth()
{
   return DropDownMenuButton::calcWidth({UIString(ProjectCardTexts::kMember), UIString(ProjectCardTexts::kEditor)});
}

XY<int> ProjectUserPanel::calcSize()
{
   std::vector<UIString> names;
   for (const iPermissionsManager::User& user : iPermissionsManager::instance()->getUserList())
      names.push_back(UIString(user.userName_));
   const int row = UifStd::getRowHeight();
   const int content = DropDownMenuButton::calcWidth(names) + 2 * headerWidth() + row;
   // Ten table rows and two menus with their gaps: with a row of 20 and a gap of 4 that is 200 +
   // 48 = 248 before the border.
   const int contentHeight = 10 * row + 2 * (row + UifStd::getRowGap());
   // The border: its size on three sides, and its top on top of that.
   return XY<int>(content + 2 * kBorder.size_, contentHeight + 2 * kBorder.size_ + kBorder.top_);
}

UIString ProjectUserPanel::getDisplayString(eAccessScope scope)
{
   return UIString(scope == eAllUsers ? LobbyTileTexts::kEveryone : ProjectCardTexts::kSelectedUsers);
}

ProjectUserPanel::ProjectUserPanel(const InitArgs& args) : StandardPanel(args), value_(args.value)
{
   setIdString("ProjectUserPanel");
   setBorder(kBorder);
   setResizable(false);

   const Zb::ProjectSummary& summary = value_->value();
   // Row 0 is the owner, ticked in both columns; isReadOnly and getFieldColours rely on that
   // position.
   rows_.push_back(User{summary.ownerName_, true, true});
   for (const LightweightString<wchar_t>& name : otherUsers(summary.ownerName_))
      rows_.push_back(User{name, contains(summary.members_, name), contains(summary.editors_, name)});

   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getRowGap();
   const int areaWidth = getUserArea().width();
   TitleMenuButton::InitArgs visibility(UIString(LobbyTileTexts::kCanSee), kScopeItems, 0, areaWidth, row);
   visibility_ = createChild<TitleMenuButton>(visibility, Glob::UserTopLeft(0, 0));
   visibility_->setIdString("Visibility");
   TitleMenuButton::InitArgs editing(UIString(LobbyTileTexts::kCanChange), kScopeItems, 0, areaWidth, row);
   editing_ = createChild<TitleMenuButton>(editing, Glob::Below(gap, visibility_));
   editing_->setIdString("Editing");
   TableWidget::InitArgs table(this, areaWidth, 10 * row, 70, row);
   table_ = createChild<TableWidget>(table, Glob::Below(gap, editing_));
   table_->setIdString("Users");
   table_->setHighlightFlags(0);
   updateWidgets(0);
}

ProjectUserPanel::~ProjectUserPanel() = default;

void ProjectUserPanel::updateWidgets(int redraw)
{
   const Zb::ProjectSummary& summary = value_->value();
   visibility_->setSelectedItem(getDisplayString(summary.public_ ? eAllUsers : eSelectedUsers));
   editing_->setSelectedItem(getDisplayString(summary.readOnly_ ? eSelectedUsers : eAllUsers));
   // informChanged stores a project that is not public as read-only, so the editing menu has no
   // choice to offer until everyone can see the project.
   editing_->setActive(summary.public_);
   table_->setSortButtonActive(0, !summary.public_ || summary.readOnly_);
   table_->setSortButtonActive(1, !summary.public_);
   table_->setSortButtonActive(2, summary.readOnly_);
   if (redraw == 1) {
      visibility_->redraw();
      editing_->redraw();
      table_->redraw();
   }
}

void ProjectUserPanel::informChanged()
{
   Zb::ProjectSummary copy(value_->value());
   // The lists are refilled only for a restricted scope. Open to everyone leaves both empty,
   // public with restricted editing fills editors_ alone, and not public fills both. rows_ keeps
   // its ticks, so they return when the scope is restricted again.
   copy.members_.clear();
   copy.editors_.clear();
   copy.public_ = visibility_->getSelectedItem() == eAllUsers;
   copy.readOnly_ = !copy.public_ || editing_->getSelectedItem() == eSelectedUsers;
   for (unsigned short index = 0; index < rows_.size(); ++index) {
      User& user = rows_[index];
      if (!copy.readOnly_)
         continue;
      if (!copy.public_) {
         // An editor must also be able to see the project. If Bob is ticked as editor only and the
         // project stops being public, he becomes a member and lands in both lists.
         if (user.editor && !user.member)
            user.member = true;
         if (user.member)
            copy.members_.push_back(user.name);
      }
      if (user.editor)
         copy.editors_.push_back(user.name);
   }
   value_->preNotifyValChanged();
   value_->updateAndNotify(copy);
}

int ProjectUserPanel::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message != DropDownMenuButton::dropDownMenuButtonMsg)
      return 0;
   // The order matters: updateWidgets sets the menus from the value, so running it first would
   // undo the choice just made.
   informChanged();
   updateWidgets(1);
   return 1;
}

int ProjectUserPanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && handleMessageEvent(event.message_, event.sender_))
      return 1;
   return StandardPanel::handleEvent(event);
}

LightweightString<wchar_t> ProjectUserPanel::getFieldText(const XY<int>& cell) const
{
   if (cell.y < 0 || size_t(cell.y) >= rows_.size())
      return {};
   const User& user = rows_[size_t(cell.y)];
   const Zb::ProjectSummary& summary = value_->value();
   switch (cell.x) {
   case 0:
      return user.name;
   case 1:
      return user.member || summary.public_ ? L"true" : L"false";
   case 2:
      return user.editor || !summary.readOnly_ ? L"true" : L"false";
   default:
      return {};
   }
}

bool ProjectUserPanel::isReadOnly(const XY<int>& cell) const
{
   const Zb::ProjectSummary& summary = value_->value();
   // The names and the owner's row are fixed, and a tick column opens only while its own scope is
   // restricted: in a public, read-only project only the editor column can be changed.
   return cell.x == 0 || cell.y == 0 || (cell.x == 1 && summary.public_) || (cell.x == 2 && !summary.readOnly_);
}

void ProjectUserPanel::getFieldColours(const XY<int>& cell, TableCellColours& colours) const
{
   const Zb::ProjectSummary& summary = value_->value();
   // Cells settled by ownership or by the scope get their own text colour; the other users' names
   // join them only when neither scope is restricted.
   if (cell.y == 0 || (cell.x == 1 && summary.public_) || (cell.x == 2 && !summary.readOnly_) ||
       (cell.x == 0 && summary.public_ && !summary.readOnly_))
      colours.text = UifStd::getColourScheme().text(1);
}

std::vector<TableColumnDescription> ProjectUserPanel::getColumnDefinitions() const
{
   std::vector<TableColumnDescription> columns;
   // The order fixes the column numbers the cell methods and sort buttons use: 0 name, 1 member, 2
   // editor.
   columns.emplace_back(UIString(ProjectCardTexts::kUser), 'u', 0, false);
   columns.emplace_back(UIString(ProjectCardTexts::kMember), 'b', headerWidth(), false);
   columns.emplace_back(UIString(ProjectCardTexts::kEditor), 'b', headerWidth(), false);
   columns[0].setting = 0;
   columns[1].settingPair = XY<int>(2, 1);
   columns[2].settingPair = XY<int>(2, 1);
   return columns;
}

bool ProjectUserPanel::storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell)
{
   if (cell.y < 0 || size_t(cell.y) >= rows_.size())
      return false;
   User& user = rows_[size_t(cell.y)];
   const Zb::ProjectSummary& summary = value_->value();
   const bool ticked = text == L"true";
   if (cell.x == 1) {
      user.member = ticked;
      if (!ticked && summary.readOnly_) {
         // The editor tick has to go as well, or informChanged would make this user a member
         // again. The row is redrawn because a second cell changed.
         user.editor = false;
         table_->drawRow(unsigned(cell.y), 12);
      }
   } else if (cell.x == 2) {
      user.editor = ticked;
      if (ticked && !summary.public_) {
         user.member = true;
         table_->drawRow(unsigned(cell.y), 12);
      }
   } else {
      return false;
   }
   informChanged();
   return true;
}
