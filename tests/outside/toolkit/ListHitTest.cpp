// The list widgets pick what the user sees under the pointer, after resizes and scrolling,
// and ask for a repaint whenever their look changes.

#include "support/ToolkitFixture.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/ScrollListGridView.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TreeView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using ZbTest::ToolkitFixture;

namespace {

// Sends one event at a point given in the widget's own coordinates, y counted up from its bottom
// edge. The event names no canvas, so the widget that gets it is found from the root position: two
// widgets over the same point would compete for it.
void send(Glob* glob, uint32_t type, int x, int y, int wheel = 0)
{
   Event event(type);
   event.mouse_.root = XY<int>(glob->getX() + x, glob->getY() + y);
   event.mouse_.wheel = wheel;
   Glob::dispatch(event);
}

// Press and release both carry the double-click bit when it is given, so one call stands for the
// second half of a double click, without a first click before it.
void clickAt(Glob* glob, int x, int y, uint32_t doubleBit = 0)
{
   send(glob, eMouseLeftPress | doubleBit, x, y);
   send(glob, eMouseLeftRelease | doubleBit, x, y);
}

// The own y at the middle of a row `row` rows below the top edge, rows `pitch` apart.
int middleOfRow(const Glob* glob, int row, int pitch, int below = 0)
{
   // y grows upwards while rows count downwards, hence the subtractions. In a 200-pixel list with
   // rows of 20, row 1 gives 200 - 0 - 20 - 10 = 170. `below` is the strip above the first row,
   // such as a table's headings.
   return glob->height() - below - row * pitch - pitch / 2;
}

std::vector<LightweightString<wchar_t>> numbered(int count)
{
   std::vector<LightweightString<wchar_t>> out;
   for (int i = 0; i < count; ++i)
      out.push_back(LightweightString<wchar_t>(std::to_wstring(i).c_str()));
   return out;
}

// An adaptor that keeps what is stored in it, so a test can read back an edit. Texts are kept by
// row alone and shown in column 0; other columns, and rows nothing was stored for, read as "x".
class Rows : public iTableAdaptor
{
public:
   explicit Rows(unsigned count) : count_(count) {}
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override
   {
      const auto found = texts_.find(cell.y);
      return found != texts_.end() && cell.x == 0 ? found->second : LightweightString<wchar_t>(L"x");
   }
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) override
   {
      texts_[cell.y] = text;
      return true;
   }
   unsigned getSize() const override { return count_; }
   bool getTag(unsigned row) const override { return tags_.count(row) && tags_.at(row); }
   void setTags(const std::map<unsigned, bool>& tags, int) override
   {
      // Merges into the tags already held: a row missing from the argument keeps its tag.
      for (const auto& [row, on] : tags)
         tags_[row] = on;
   }

private:
   unsigned count_;
   std::map<int, LightweightString<wchar_t>> texts_;
   std::map<unsigned, bool> tags_;
};

class Tile : public ScrollListGridViewItemBase
{
public:
   class InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(int, unsigned short w, unsigned short h) : GlobCreationInfo(w, h) {}
   };
   explicit Tile(const InitArgs& args) : ScrollListGridViewItemBase(args) {}
};

// A place as the user sees it: the widget's height after a resize and how far it is scrolled.
struct View
{
   const char* name;
   int height;
   int wheelNotches; // towards the user (shows lower rows)
};

const View kViews[] = {
   {"as built", 200, 0},
   {"taller", 260, 0},
   {"shorter", 120, 0},
   {"scrolled", 200, 3},
   {"shorter and scrolled", 120, 2},
   {"scrolled then grown", 300, 2},
};

} // namespace

TEST_F(ToolkitFixture, AClickPicksTheRowDrawnThereAfterResizesAndScrolling)
{
   // For each view the widget is resized first and the wheel turned after. One notch moves by one
   // row, and 30 entries are enough that two or three notches do not reach the end at these
   // heights.
   for (const View& view : kViews) {
      SCOPED_TRACE(view.name);
      // A list: rows of 20 pixels; the second row shown from the top is picked.
      auto list = std::make_unique<ScrollList>(GlobCreationInfo(150, 200));
      list->setItems(numbered(30));
      list->resize(150, view.height);
      for (int i = 0; i < view.wheelNotches; ++i)
         send(list.get(), eMouseWheel, 10, 10, -1);
      // Row 1 as shown is one below the top row. With three notches the top row is 3, so the click
      // must pick entry 4; a widget that forgot its scroll position would pick 1.
      clickAt(list.get(), 20, middleOfRow(list.get(), 1, list->getRowHeight()));
      EXPECT_EQ(list->getSelectedItem(), view.wheelNotches + 1) << "list";
      // No widget here is given a position, so they would lie over one another. Each is destroyed
      // before the next is made, or the pointer events might land on the earlier one.
      list.reset();

      auto tree = std::make_unique<TreeView>(GlobCreationInfo(150, 200));
      for (int i = 0; i < 30; ++i)
         tree->addItem(LightweightString<wchar_t>(std::to_wstring(i).c_str()), UIString(std::to_wstring(i).c_str()));
      tree->resize(150, view.height);
      for (int i = 0; i < view.wheelNotches; ++i)
         send(tree.get(), eMouseWheel, 10, 10, -1);
      clickAt(tree.get(), 60, middleOfRow(tree.get(), 1, TreeView::kItemHeight));
      EXPECT_EQ(tree->getSelectedItemText(), LightweightString<wchar_t>(std::to_wstring(view.wheelNotches + 1).c_str()))
         << "tree";
      tree.reset();

      // A table: rows below the heading row; the heading stays at the top edge.
      auto table = std::make_unique<TableWidget>(GlobCreationInfo(200, 200));
      table->setAdaptor(Zb::Ptr<iTableAdaptor>(new Rows(30)));
      table->addColumn(L"A", 100);
      table->addColumn(L"B", 100);
      table->resize(200, view.height);
      EXPECT_EQ(table->getColumns()[1].heading->ypos(), view.height - TableWidget::kHeadingHeight) << "heading";
      for (int i = 0; i < view.wheelNotches; ++i)
         send(table.get(), eMouseWheel, 10, 10, -1);
      clickAt(table.get(), 150, middleOfRow(table.get(), 1, table->getRowHeight(), TableWidget::kHeadingHeight));
      EXPECT_EQ(table->getCurPos(), XY<int>(1, view.wheelNotches + 1)) << "table";
      table.reset();

      // A grid: two tiles across, 40-pixel tiles 10 apart; the right tile of the second row.
      using Grid = ScrollListGridView<Tile, int>;
      auto grid = std::make_unique<Grid>(Grid::InitArgs(std::vector<int>(30, 0), XY<int>(40, 40), 2, 10, 200));
      grid->resize(grid->width(), view.height);
      for (int i = 0; i < view.wheelNotches; ++i)
         send(grid.get(), eMouseWheel, 10, 10, -1);
      // The pitch is 50, 40 of tile and 10 of gap below it, so the middle of a tile is 5 above the
      // middle of its pitch. x 70 is the middle of the right tile, which spans 50 to 90. After
      // three notches the pick is row 4, column 1: 2 * 4 + 1 = 9.
      clickAt(grid.get(), 70, middleOfRow(grid.get(), 1, 50) + 5);
      EXPECT_EQ(grid->getSelectedItem(), 2 * (view.wheelNotches + 1) + 1) << "grid";
   }
}

TEST_F(ToolkitFixture, AClosedTreeNodeGivesItsRowsToTheItemsBelowIt)
{
   auto tree = std::make_unique<TreeView>(GlobCreationInfo(150, 200));
   tree->addItem(L"a", UIString(L"A"));
   // The last argument is the depth: A1 and A2, one deeper, become children of the A before them.
   // Indices follow the order of adding: A 0, A1 1, A2 2, B 3.
   tree->addItem(L"a1", UIString(L"A1"), 0, 1);
   tree->addItem(L"a2", UIString(L"A2"), 0, 1);
   tree->addItem(L"b", UIString(L"B"));
   // The mark of A sits left of its text; a click on it closes A.
   clickAt(tree.get(), TreeView::kIndent / 2 + 2, middleOfRow(tree.get(), 0, TreeView::kItemHeight));
   EXPECT_FALSE(tree->isShown(1));
   clickAt(tree.get(), 60, middleOfRow(tree.get(), 1, TreeView::kItemHeight));
   EXPECT_EQ(tree->getSelectedItemText(), LightweightString<wchar_t>(L"B")) << "B moved up into A1's row";
   // A double click on A opens it again.
   clickAt(tree.get(), 60, middleOfRow(tree.get(), 0, TreeView::kItemHeight), eDoubleClickBit);
   EXPECT_TRUE(tree->isShown(2));
   // The second number is one past the last visible item. Eleven rows of 18 fit in 200 pixels, but
   // it stops at the four items there are.
   EXPECT_EQ(tree->getVisibleItems(), std::make_pair(0, 4));
}

TEST_F(ToolkitFixture, ChangesOfSelectionAndViewAskForARepaint)
{
   auto list = std::make_unique<ScrollList>(GlobCreationInfo(150, 100));
   list->setItems(numbered(30));
   auto tree = std::make_unique<TreeView>(GlobCreationInfo(150, 100));
   tree->addItem(L"a", UIString(L"A"));
   tree->addItem(L"b", UIString(L"B"), 0, 1);
   auto table = std::make_unique<TableWidget>(GlobCreationInfo(200, 100));
   table->setAdaptor(Zb::Ptr<iTableAdaptor>(new Rows(30)));
   table->addColumn(L"A", 100);
   using Grid = ScrollListGridView<Tile, int>;
   auto grid = std::make_unique<Grid>(Grid::InitArgs(std::vector<int>(9, 0), XY<int>(40, 40), 3, 10, 90));
   // Side by side, so that the wheel reaches each.
   tree->setPos(200, 0);
   table->setPos(400, 0);
   grid->setPos(650, 0);

   struct Change
   {
      const char* name;
      const Glob* repainted;
      std::function<void()> change;
   };
   // The changes run in this order on the same widgets, and some lean on earlier ones. The wheel
   // turn up can move the list because selecting 25 scrolled it down first, and the grid because
   // selecting item 8, in the third row, brought that row into a view two rows high. Reordering
   // them could leave nothing to repaint.
   const Change changes[] = {
      {"list selection", list.get(), [&] { list->select(3); }},
      {"list clearing its selection", list.get(), [&] { list->clearSelection(); }},
      {"list selection far down scrolls", list.get(), [&] { list->select(25); }},
      {"list scrolled by the wheel", list.get(), [&] { send(list.get(), eMouseWheel, 5, 5, 1); }},
      {"list contents", list.get(), [&] { list->addItem(L"new"); }},
      {"tree selection", tree.get(), [&] { tree->changeSelectedItem(L"B"); }},
      {"tree node closed", tree.get(), [&] { tree->setExpanded(L"a", false); }},
      {"table current row", table.get(), [&] { table->setCurPos(XY<int>(0, 4), 0); }},
      {"table tags", table.get(), [&] { table->setTags({{2, true}}); }},
      {"table column width", table.get(), [&] { table->setColumnWidth(0, 60); }},
      {"table scrolled by the wheel", table.get(), [&] { send(table.get(), eMouseWheel, 5, 5, -1); }},
      {"grid item selected", grid->getItem(4), [&] { grid->setSelectedItem(4); }},
      {"grid item deselected", grid->getItem(4), [&] { grid->setSelectedItem(8); }},
      {"grid scrolled", grid.get(), [&] { send(grid.get(), eMouseWheel, 5, 5, 1); }},
   };
   for (const Change& c : changes) {
      const unsigned before = c.repainted->redrawCount();
      c.change();
      EXPECT_GT(c.repainted->redrawCount(), before) << c.name;
   }
}

TEST_F(ToolkitFixture, ADoubleClickedTableCellOpensATextBoxThatStoresOnReturnAndLeavesOnEscape)
{
   auto table = std::make_unique<TableWidget>(GlobCreationInfo(200, 100));
   table->setAdaptor(Zb::Ptr<iTableAdaptor>(new Rows(3)));
   table->addColumn(L"Name", 200);
   const int row1 = middleOfRow(table.get(), 1, table->getRowHeight(), TableWidget::kHeadingHeight);

   clickAt(table.get(), 50, row1, eDoubleClickBit);
   auto* box = dynamic_cast<TextBox*>(table->getOpenCellEditor());
   ASSERT_NE(box, nullptr);
   EXPECT_TRUE(box->isShowing());
   EXPECT_TRUE(box->hasKbdFocus());
   XY<int> cell;
   ASSERT_TRUE(table->cellAt(XY<int>(box->xpos() + 1, box->ypos() + 1), cell));
   EXPECT_EQ(cell, XY<int>(0, 1)) << "the box lies over its cell";
   // Typing adds to the "x" the cell already had, and the carriage return stores the text and
   // closes the box. `box` is not touched after this; the second edit asks the table for its new
   // editor.
   box->type(L"ab\r");
   EXPECT_EQ(table->getOpenCellEditor(), nullptr);
   EXPECT_EQ(table->adaptor()->getFieldText(XY<int>(0, 1)), LightweightString<wchar_t>(L"xab"));

   clickAt(table.get(), 50, row1, eDoubleClickBit);
   ASSERT_NE(table->getOpenCellEditor(), nullptr);
   static_cast<TextBox*>(table->getOpenCellEditor())->type(L"zz");
   // The key event names neither a point nor a widget; it relies on the open box having the
   // keyboard focus.
   Event escape(eKeyPress);
   escape.keyboard_.key = 27;
   Glob::dispatch(escape);
   EXPECT_EQ(table->getOpenCellEditor(), nullptr);
   EXPECT_EQ(table->adaptor()->getFieldText(XY<int>(0, 1)), LightweightString<wchar_t>(L"xab")) << "Escape stores nothing";
}

TEST_F(ToolkitFixture, AGridMakesTheWidgetsOfTheRowsItShowsAndOfTheItemsAskedFor)
{
   // 1,000 tiles two across, four rows of 40-pixel tiles 10 apart in view.
   using Grid = ScrollListGridView<Tile, int>;
   auto grid = std::make_unique<Grid>(Grid::InitArgs(std::vector<int>(1000, 0), XY<int>(40, 40), 2, 10, 200));
   EXPECT_EQ(grid->getNumItems(), 1000u);
   EXPECT_EQ(grid->children().size(), 8u);

   for (int i = 0; i < 3; ++i)
      send(grid.get(), eMouseWheel, 10, 10, -1);
   // Rows 0 to 6 have been in view by now, 7 * 2 = 14. Tiles scrolled out of view are hidden and
   // kept, not destroyed.
   EXPECT_EQ(grid->children().size(), 14u) << "three more rows shown";
   EXPECT_FALSE(grid->getItem(0)->isVisible());
   EXPECT_TRUE(grid->getItem(6)->isVisible());

   // An item asked for is made where it belongs, selected when it is the selected one.
   grid->setSelectedItem(999);
   // Item 999 is in row 499, the last one; with four rows in view the grid scrolls just far
   // enough, to rows 496 to 499.
   EXPECT_EQ(grid->getFirstVisibleRow(), 496);
   EXPECT_TRUE(grid->getItem(999)->isVisible());
   EXPECT_TRUE(grid->getItem(999)->getState());
   // Item 500 is in row 250, far from the view. Asking makes its tile, but neither shows nor
   // selects it.
   ScrollListGridViewItemBase* hidden = grid->getItem(500);
   EXPECT_FALSE(hidden->isVisible());
   EXPECT_FALSE(hidden->getState());
   EXPECT_EQ(grid->getItem(1000), nullptr);
   clickAt(grid.get(), 70, middleOfRow(grid.get(), 3, 50) + 5);
   EXPECT_EQ(grid->getSelectedItem(), 999);
}
