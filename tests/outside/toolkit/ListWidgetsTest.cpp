/*
 * Drives menus, tables, trees, a grid item and the number box through their own methods and
 * through synthetic clicks, and checks the layout and choices they report back. Points and widget
 * positions count y up from the bottom edge, so first rows have the highest y; a table's cell
 * areas instead put y 0 at the lower edge of the headings and go negative downwards. Two table
 * tests hold a reference to the table's own column list, so their later checks read the state
 * after each change.
 */
#include "support/ToolkitFixture.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/NumericTextBox.h"
#include "outside/toolkit/ScrollListGridViewItemBase.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TreeView.h"

#include <gtest/gtest.h>
#include <memory>

using ZbTest::ToolkitFixture;

namespace {

// A press and release (`type` with the double-click bit or not) at a point of the widget's own.
void clickAt(Glob* glob, int x, int y, uint32_t doubleBit = 0)
{
   for (uint32_t type : {eMouseLeftPress, eMouseLeftRelease}) {
      Event event(type | doubleBit);
      event.mouse_.root = XY<int>(glob->getX() + x, glob->getY() + y);
      event.canvas_ = glob->canvas();
      Glob::dispatch(event);
   }
}

MenuData threeEntries()
{
   // Indices are 0, 1 and 2 in the order added. Save is disabled by its last argument, which the
   // click test needs; text and identifier differ in case, so a lookup in the wrong one fails.
   MenuData data;
   data.add(MenuItem(UIString(L"Open"), "open"));
   data.add(MenuItem(UIString(L"Save"), "save", false));
   data.add(MenuItem(UIString(L"Close"), "close"));
   return data;
}

} // namespace

TEST(MenuData, FindsEntriesByExactTextAndIdentifier)
{
   const MenuData data = threeEntries();
   EXPECT_EQ(data.findItem(L"Save"), 1);
   EXPECT_EQ(data.findItem(L"save"), MenuData::kNoItem) << "case counts";
   EXPECT_EQ(data.findItemById("close"), 2);
   EXPECT_EQ(data.findItemById("nope"), MenuData::kNoItem);
   EXPECT_TRUE(data.getItem(7).getId().empty()) << "past the end gives an empty entry";
}

TEST_F(ToolkitFixture, AMenuShowsItsEntriesTopDownLinkedInOrder)
{
   auto menu = std::make_unique<Menu>(threeEntries(), GlobCreationInfo(100, 60));
   const std::vector<Menu::ShownEntry>& shown = menu->getShownEntries();
   ASSERT_EQ(shown.size(), 3u);
   // 60 pixels shared by three entries gives 20 each. Rectangles are x0, y0, x1, y1, so the first
   // entry spans y 40 to 60 and the last 0 to 20.
   EXPECT_EQ(shown[0].rect, Zb::Rectangle<int>(0, 40, 100, 60)) << "first entry at the top, y up";
   EXPECT_EQ(shown[2].rect, Zb::Rectangle<int>(0, 0, 100, 20));
   EXPECT_EQ(shown[0].prev, MenuData::kNoItem);
   EXPECT_EQ(shown[0].next, 1);
   EXPECT_EQ(shown[2].next, MenuData::kNoItem);

   menu->removeItem(0);
   ASSERT_EQ(menu->getShownEntries().size(), 2u);
   // `item` is an index into the menu's data, which closed up after the removal: Save is now 0 and
   // leads the list. Being disabled does not keep an entry from being shown.
   EXPECT_EQ(menu->getMenuData().getItem(menu->getShownEntries()[0].item).getId(), LightweightString<char>("save"));
   EXPECT_EQ(menu->getShownEntries()[1].next, MenuData::kNoItem);
}

TEST_F(ToolkitFixture, AMenuIsNeverNarrowerThanItsLongestEntry)
{
   MenuData longer = threeEntries();
   longer.add(MenuItem(UIString(L"Show in file browser"), "reveal"));
   const struct
   {
      const char* what;
      int madeWidth;
      MenuData data;
   } rows[] = {
      {"made narrower than its entries", 40, threeEntries()},
      {"made wide enough", 300, threeEntries()},
      {"a long entry", 60, longer},
   };
   for (const auto& row : rows) {
      auto menu = std::make_unique<Menu>(row.data, GlobCreationInfo(row.madeWidth, 80));
      EXPECT_EQ(menu->width(), std::max(row.madeWidth, menu->calcNaturalWidth())) << row.what;
      for (const Menu::ShownEntry& entry : menu->getShownEntries())
         EXPECT_EQ(entry.rect.x1, menu->width()) << row.what << ": each entry as wide as the menu";
   }
   // New entries widen an open menu too.
   auto menu = std::make_unique<Menu>(threeEntries(), GlobCreationInfo(40, 60));
   const int before = menu->width();
   menu->setMenuData(longer);
   EXPECT_GT(menu->width(), before);
   EXPECT_EQ(menu->width(), menu->calcNaturalWidth());
}

TEST_F(ToolkitFixture, AMenuClickChoosesOnlyEnabledEntries)
{
   auto menu = std::make_unique<Menu>(threeEntries(), GlobCreationInfo(100, 60));
   // Moved off the origin so that a mix-up of root and own coordinates would show: the click at
   // (50, 50) arrives at root (60, 60).
   menu->setPos(10, 10);
   std::vector<std::string> chosen;
   menu->setChoiceHandler([&](const MenuItem& item) { chosen.push_back(item.getId().c_str()); });
   clickAt(menu.get(), 50, 50); // Open
   clickAt(menu.get(), 50, 30); // Save, disabled
   clickAt(menu.get(), 50, 5);  // Close
   EXPECT_EQ(chosen, (std::vector<std::string>{"open", "close"}));
   EXPECT_EQ(menu->chosenCount(), 2u);
}

TEST_F(ToolkitFixture, ATableLaysItsHeadingsOutAndLeavesHiddenColumnsNoRoom)
{
   auto table = std::make_unique<TableWidget>(GlobCreationInfo(300, 130));
   table->addColumn(L"Name", 100);
   table->addColumn(L"Size", 50);
   table->addColumn(L"Date", 80);
   const std::vector<TableWidget::Column>& columns = table->getColumns();
   ASSERT_EQ(columns.size(), 3u);
   EXPECT_EQ(columns[1].heading->parent(), table.get());
   EXPECT_EQ(columns[1].heading->getLabel().getString(), LightweightString<wchar_t>(L"Size"));
   EXPECT_EQ(columns[2].heading->xpos(), 150);
   EXPECT_EQ(columns[2].heading->ypos(), 130 - TableWidget::kHeadingHeight) << "headings along the top";

   table->setColumnHidden(1, true);
   EXPECT_FALSE(columns[1].heading->isVisible());
   // Only the shown columns count, so the 100 of the first is left. The hidden column keeps its
   // width of 50, which is why showing it again gives 150.
   EXPECT_EQ(columns[2].heading->xpos(), 100);
   table->setColumnHidden(1, false);
   EXPECT_EQ(columns[2].heading->xpos(), 150);
}

TEST_F(ToolkitFixture, ATableReportsItsVisibleRowsAndCellAreasBelowTheHeadings)
{
   auto table = std::make_unique<TableWidget>(GlobCreationInfo(300, 130)); // room for 5.5 rows
   table->addColumn(L"Name", 100);
   table->addColumn(L"Size", 50);
   std::pair<double, double> rows = table->getVisibleRowsInternal();
   EXPECT_DOUBLE_EQ(rows.first, 0);
   // The second number is the top row plus the rows in view less one. The 130 pixels less 20 of
   // headings hold 110 / 20 = 5.5 rows, so 0 + 5.5 - 1 = 4.5; from top row 10 it is 14.5.
   EXPECT_DOUBLE_EQ(rows.second, 4.5);
   table->setTopRow(10);
   rows = table->getVisibleRowsInternal();
   EXPECT_DOUBLE_EQ(rows.first, 10);
   EXPECT_DOUBLE_EQ(rows.second, 14.5);

   EXPECT_EQ(table->getCellArea(XY<int>(1, 10), false), Zb::Rectangle<int>(100, -20, 150, 0)) << "top row under the headings";
   EXPECT_EQ(table->getCellArea(XY<int>(0, 12), false), Zb::Rectangle<int>(0, -60, 100, -40));
   // With true the area is drawn in by one pixel on each side, leaving out the grid lines.
   EXPECT_EQ(table->getCellArea(XY<int>(0, 12), true), Zb::Rectangle<int>(1, -59, 99, -41));
}

namespace {

// A name column of its own width and two whose widths are left to the table; row 1 is two
// rows high.
class TallRows : public iTableAdaptor
{
public:
   LightweightString<wchar_t> getFieldText(const XY<int>&) const override { return L"x"; }
   unsigned getSize() const override { return 6; }
   std::vector<TableColumnDescription> getColumnDefinitions() const override
   {
      return {TableColumnDescription(UIString(L"Name"), 'u', 100, false), TableColumnDescription(UIString(L"In"), 'u', 0, true),
              TableColumnDescription(UIString(L"Out"), 'u', 0, true)};
   }
   // 0 leaves the row at the table's own height.
   int getRowHeight(unsigned row) const override { return row == 1 ? 2 * TableWidget::kRowHeight : 0; }
};

} // namespace

TEST_F(ToolkitFixture, ATablesRowsTakeTheAdaptorsHeightsAndItsColumnsShareTheWidthLeftToThem)
{
   TallRows rows;
   auto table = std::make_unique<TableWidget>(TableWidget::InitArgs(&rows, 301, 130, 0, 0)); // 110 under the headings
   const std::vector<TableWidget::Column>& columns = table->getColumns();
   ASSERT_EQ(columns.size(), 3u);
   // 301 - 100 leaves 201 for two columns. It does not divide evenly, and the sum checks that the
   // odd pixel is not lost.
   EXPECT_EQ(columns[1].width + columns[2].width, 201) << "the columns left to the table fill it";
   EXPECT_EQ(columns[2].heading->xpos() + columns[2].heading->width(), 301);

   table->resize(240, 130);
   EXPECT_EQ(columns[1].width, 70) << "and follow its width";
   EXPECT_EQ(columns[2].heading->xpos() + columns[2].heading->width(), 240);
   table->setColumnHidden(1, true);
   EXPECT_EQ(columns[2].width, 140) << "a hidden column leaves its share to the others";
   table->setColumnHidden(1, false);
   table->resize(150, 130);
   EXPECT_LE(columns[2].heading->xpos() + columns[2].heading->width(), 150) << "no heading runs past the table";
   table->resize(80, 130);
   // Now the first column alone is wider than the table. Its heading is cut to 80 and the next,
   // which would start at 100, is hidden; widening the table again must undo both, as the checks
   // after the next resize show.
   EXPECT_EQ(columns[0].heading->width(), 80) << "a wider column's heading is cut at the edge";
   EXPECT_FALSE(columns[1].heading->isVisible()) << "a heading beyond the edge is hidden";
   table->resize(301, 130);
   EXPECT_TRUE(columns[1].heading->isVisible());
   EXPECT_EQ(columns[0].heading->width(), 100);

   // Rows: 20, 40, 20, 20 fill 100 of 110; half of row 4 shows.
   EXPECT_EQ(table->getRowHeight(1u), 40);
   EXPECT_EQ(table->getRowHeight(7u), TableWidget::kRowHeight) << "past the rows: the table's height";
   // Four whole rows and half of the fifth make 4.5, less one as for rows of equal height.
   EXPECT_DOUBLE_EQ(table->getVisibleRowsInternal().second, 3.5);
   EXPECT_EQ(table->getCellArea(XY<int>(0, 1), false), Zb::Rectangle<int>(0, -60, 100, -20));
   EXPECT_EQ(table->getCellArea(XY<int>(0, 2), false), Zb::Rectangle<int>(0, -80, 100, -60));
   XY<int> cell;
   const int headingsBottom = 130 - TableWidget::kHeadingHeight;
   // `below` is measured down from the headings. Row edges lie at 20, 60, 80 and 100, so 21 and 59
   // are just inside the two ends of the tall row 1, and 61 is just past it.
   for (const auto& [below, row] : {std::pair<int, int>{10, 0}, {21, 1}, {59, 1}, {61, 2}, {85, 3}}) {
      ASSERT_TRUE(table->cellAt(XY<int>(10, headingsBottom - below), cell)) << below;
      EXPECT_EQ(cell.y, row) << below << " under the headings";
   }
   table->setTopRow(1);
   EXPECT_EQ(table->getCellArea(XY<int>(0, 0), false), Zb::Rectangle<int>(0, 0, 100, 20)) << "above the top row";
   EXPECT_EQ(table->getCellArea(XY<int>(0, 2), false), Zb::Rectangle<int>(0, -60, 100, -40));
}

TEST_F(ToolkitFixture, ATreeViewFindsItemsAndSelectsOnlySelectableOnes)
{
   auto tree = std::make_unique<TreeView>(GlobCreationInfo(120, 40)); // room for 2.2 items
   tree->addItem(L"k1", UIString(L"Alpha"));
   tree->addItem(L"k2", UIString(L"Captions"), TreeView::kItemUnselectable);
   tree->addItem(L"k3", UIString(L"Gamma"));
   tree->addItem(L"k4", UIString(L"Delta"));
   EXPECT_EQ(tree->findItem(L"k3"), 2);
   EXPECT_EQ(tree->findItem(L"k9"), -1);
   EXPECT_EQ(tree->findItemByName(L"Gamma"), LightweightString<wchar_t>(L"Gamma"));
   EXPECT_TRUE(tree->findItemByName(L"gamma").empty());

   EXPECT_TRUE(tree->changeSelectedItem(L"Gamma"));
   EXPECT_FALSE(tree->changeSelectedItem(L"Captions"));
   EXPECT_FALSE(tree->changeSelectedItem(L"Nothing"));
   EXPECT_EQ(tree->getSelectedItemText(), LightweightString<wchar_t>(L"Gamma"));

   // The second number is one past the last visible item: 40 / 18 is 2.2, so items 0, 1 and 2 show
   // at least in part.
   EXPECT_EQ(tree->getVisibleItems(), (std::pair<int, int>(0, 3))) << "a partly shown item counts";
   EXPECT_EQ(tree->getItemBounds(1, 1), Zb::Rectangle<int>(0, 4, 120, 22));
   // Item 3 is the last, yet it may be the top one; the view is not held back to stay full. The
   // range then ends at the item count.
   tree->setTopItem(3);
   EXPECT_EQ(tree->getVisibleItems(), (std::pair<int, int>(3, 4)));
   EXPECT_EQ(tree->getItemBounds(3, 1), Zb::Rectangle<int>(0, 22, 120, 40));

   tree->removeItem(L"k1");
   EXPECT_EQ(tree->findItem(L"k3"), 1);
}

TEST_F(ToolkitFixture, ATreeViewClickSelectsTheItemUnderThePointer)
{
   auto tree = std::make_unique<TreeView>(GlobCreationInfo(120, 54));
   tree->addItem(L"k1", UIString(L"Alpha"));
   tree->addItem(L"k2", UIString(L"Captions"), TreeView::kItemUnselectable);
   tree->addItem(L"k3", UIString(L"Gamma"));
   // Three items of 18 fill the 54 pixels: the third spans y 0 to 18, the second 18 to 36, the
   // first 36 to 54. The clicks at 5, 30 and 50 go through them from the bottom up.
   clickAt(tree.get(), 10, 5); // third row from the top
   EXPECT_EQ(tree->getSelectedItemText(), LightweightString<wchar_t>(L"Gamma"));
   clickAt(tree.get(), 10, 30);
   EXPECT_EQ(tree->getSelectedItemText(), LightweightString<wchar_t>(L"Gamma")) << "captions are not selected";
   clickAt(tree.get(), 10, 50);
   EXPECT_EQ(tree->getSelectedItemText(), LightweightString<wchar_t>(L"Alpha"));
}

TEST_F(ToolkitFixture, AGridItemTicksOnAClickAndOpensOnADoubleClick)
{
   auto item = std::make_unique<ScrollListGridViewItemBase>(UIString(L"Clip 1"), GlobCreationInfo(80, 60));
   clickAt(item.get(), 40, 30);
   EXPECT_TRUE(item->getState());
   EXPECT_EQ(item->openCount(), 0u);
   // This stands for the second click, the first being the plain one above. Both its press and its
   // release carry the bit; a release taken for a plain click would untick the item.
   clickAt(item.get(), 40, 30, eDoubleClickBit);
   EXPECT_EQ(item->openCount(), 1u);
   EXPECT_TRUE(item->getState()) << "the second click of a double click does not tick again";
}

TEST(NumericTextBox, AllowsTheCharactersOfANumber)
{
   struct Case
   {
      wchar_t ch;
      bool whole;
      bool fractional;
   };
   // Each character is judged alone, without its place in the text, so a sign is allowed anywhere.
   // The fractional form adds the point; the comma and the exponent letter are refused in both.
   const Case cases[] = {{L'0', true, true}, {L'9', true, true}, {L'-', true, true}, {L'+', true, true},
                         {L'.', false, true}, {L'e', false, false}, {L' ', false, false}, {L',', false, false}};
   for (const Case& c : cases) {
      EXPECT_EQ(NumericTextBox::isAllowed(c.ch, false), c.whole) << char(c.ch);
      EXPECT_EQ(NumericTextBox::isAllowed(c.ch, true), c.fractional) << char(c.ch);
   }
}
