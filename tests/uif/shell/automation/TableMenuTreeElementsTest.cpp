/*
 * These tests build live table, menu and tree view widgets and check the automation elements that
 * describe them to a client. Elements come either from wrapping a widget and listing its children
 * or straight from a widget plus a position or entry, and their answers are compared as the widget
 * scrolls, hides, loses items or is deleted. Changes asked for through an element take effect
 * later: values and toggles wait for Glib::runPendingCalls, invoked clicks wait in the toolkit
 * event queue for dispatchQueuedEvents. A test therefore checks the state before and after running
 * the queue, and the counts show whether a refused request queued something.
 */
#include "UIAutomationTestSupport.h"
#include "support/WaitFor.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TreeView.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "uif/shell/automation/MenuElements.h"
#include "uif/shell/automation/TableElements.h"
#include "uif/shell/automation/TreeElements.h"
#include "uif/shell/automation/WidgetElementFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using ZbTest::AutomationFixture;
using ZbTest::Element;
using ZbTest::idOf;
using ZbTest::ids;
using ZbTest::pattern;
using ZbTest::wrap;

namespace {

// A null element gives the text "null", so a failed lookup shows up as a readable mismatch instead
// of a crash.
std::wstring nameOf(const Element& element)
{
   return element ? element->getName().c_str() : L"null";
}

// Hands the queued toolkit events to the widgets, as the loop would.
void dispatchQueuedEvents()
{
   // The loop ends when event_receive returns null. Events that a handler queues during dispatch
   // are picked up too, and each event is freed only after its dispatch is over.
   while (Event* event = event_receive()) {
      Glob::dispatch(*event);
      event_free(event);
   }
}

// A table's data: `rows` rows; per column a field type, choices and read-only flag; every
// store is recorded.
class FakeAdaptor : public iTableAdaptor
{
public:
   // Tests change this directly, which alters getSize without the table being told.
   unsigned rows = 0;
   std::map<int, char> types;
   std::map<int, std::vector<std::wstring>> choices;
   std::map<int, bool> readOnly;
   // Each entry is {{column, row}, text} in the order of the calls.
   std::vector<std::pair<std::pair<int, int>, std::wstring>> stores;
   std::map<unsigned, bool> tags;

   // The text encodes the row first and then the column, though XY holds the column in x: cell
   // (1,2) reads "r2c1".
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override
   {
      return LightweightString<wchar_t>(
         (L"r" + std::to_wstring(cell.y) + L"c" + std::to_wstring(cell.x)).c_str());
   }
   unsigned getSize() const override { return rows; }
   // A column without an entry in types counts as 'A', so a plain fixture table has editable
   // cells.
   char getFieldType(const XY<int>& cell) const override
   {
      auto it = types.find(cell.x);
      return it == types.end() ? 'A' : it->second;
   }
   bool isReadOnly(const XY<int>& cell) const override
   {
      auto it = readOnly.find(cell.x);
      return it != readOnly.end() && it->second;
   }
   // Choices are appended to out; a column without any leaves it as it was.
   void getFieldChoices(const XY<int>& cell, std::vector<MenuItem>& out) const override
   {
      auto it = choices.find(cell.x);
      if (it != choices.end())
         for (const std::wstring& c : it->second)
            out.push_back(MenuItem(UIString(c.c_str())));
   }
   // The text is only recorded. getFieldText keeps giving the generated text, so a test sees a
   // store in stores and not by reading the cell back.
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) override
   {
      stores.push_back({{cell.x, cell.y}, text.c_str()});
      return true;
   }
   bool getTag(unsigned row) const override
   {
      auto it = tags.find(row);
      return it != tags.end() && it->second;
   }
   // Only the rows named in changed are touched; the tags of other rows stay.
   void setTags(const std::map<unsigned, bool>& changed, int) override
   {
      for (const auto& [row, tagged] : changed)
         tags[row] = tagged;
   }
};

// Gives each test a table of 20 rows and four columns, of which five rows fit on screen. The tests
// count on these numbers: with top row 17, for example, only rows 17 to 19 are left to show.
class TableElements : public AutomationFixture
{
protected:
   void SetUp() override
   {
      AutomationFixture::SetUp();
      // Room for five rows under the headings.
      table = new TableWidget(GlobCreationInfo(400, TableWidget::kHeadingHeight + 5 * TableWidget::kRowHeight));
      table->setPos(30, 40);
      table->addColumn(L"Name", 100);
      table->addColumn(L"Size", 60);
      // Column 2 has no title; the naming test needs this to see the fallback name.
      table->addColumn(L"", 80);
      table->addColumn(L"Date", 90);
      // The fixture keeps its own reference, so tests can change the data behind the table and
      // still read stores after the table is deleted.
      adaptor = Zb::Ptr<FakeAdaptor>(new FakeAdaptor);
      adaptor->rows = 20;
      table->setAdaptor(Zb::Ptr<iTableAdaptor>(adaptor));
   }

   // Builds the element without asking the table whether such a cell exists, which lets tests name
   // cells far outside it. The column comes first, then the row, both counted from 0.
   Element cell(int column, int row) { return Element(new VirtualTableCell(table, XY<int>(column, row))); }
   Element row(unsigned r) { return Element(new VirtualTableRow(table, r)); }

   // One test deletes the table itself; the pointer must not be used after that.
   TableWidget* table = nullptr;
   Zb::Ptr<FakeAdaptor> adaptor;
};

} // namespace

// Tables ------------------------------------------------------------------------------------

TEST_F(TableElements, RowsAndCellsAreNamedAndIdentifiedByTheirPlace)
{
   const std::string stamp = idOf(table);
   EXPECT_EQ(nameOf(row(5)), L"Row 6");
   // Row identities count from 1 while cell identities carry the 0-based pair: row 5 ends in "6",
   // but its cell in column 1 ends in "(1,5)".
   EXPECT_EQ(idOf(row(5)), stamp + "6");
   EXPECT_EQ(row(5)->getDescription(), LightweightString<wchar_t>(L"Row"));
   EXPECT_EQ(row(5)->getRole(), iUIAutomation::eTableRow);

   EXPECT_EQ(nameOf(cell(1, 5)), L"Size");
   EXPECT_EQ(idOf(cell(1, 5)), stamp + "(1,5)");
   EXPECT_EQ(nameOf(cell(2, 5)), L"Cell 3") << "an empty title names the cell by its column";
   EXPECT_EQ(cell(2, 5)->getDescription(), LightweightString<wchar_t>(L"Cell"));
   EXPECT_EQ(cell(2, 5)->getRole(), iUIAutomation::eGeneric);
   EXPECT_TRUE(cell(2, 5)->getHint().empty());

   // Numbers are not cut to 16 bits: far cells keep identities of their own.
   EXPECT_EQ(idOf(cell(65537, 70000)), stamp + "(65537,70000)");
   // Cut to 16 bits, 65536 would become 0 and this cell would share the identity of cell (0,0).
   EXPECT_NE(idOf(cell(65536, 0)), idOf(cell(0, 0)));
}

TEST_F(TableElements, TheTableElementListsOneRowPerVisibleRowOnly)
{
   const Element element = wrap(table);
   EXPECT_EQ(element->getRole(), iUIAutomation::eTable);
   const std::string stamp = idOf(table);
   EXPECT_EQ(ids(element->getChildren()), (std::vector<std::string>{stamp + "1", stamp + "2", stamp + "3", stamp + "4", stamp + "5"}));

   // Five rows fit, but from row 17 only 17, 18 and 19 exist, so the identities stop at "20" and
   // two places stay empty.
   table->setTopRow(17);
   EXPECT_EQ(ids(element->getChildren()), (std::vector<std::string>{stamp + "18", stamp + "19", stamp + "20"}))
      << "the last visible row is kept below the row count";

   // The table is not told of the new count, so its range of visible rows still stands; the
   // element has to check the adaptor's count as well.
   adaptor->rows = 0;
   EXPECT_TRUE(element->getChildren().empty()) << "no rows although rows are reported visible";
   table->setAdaptor(Zb::Ptr<iTableAdaptor>());
   EXPECT_TRUE(element->getChildren().empty()) << "no adaptor";
}

TEST_F(TableElements, RowsWalkOnlyWithinTheVisibleRows)
{
   table->setTopRow(3); // rows 3 to 7 shown of 20
   // Identities are one higher than row numbers: the row after 4 is row 5, identity "6", and the
   // one before is row 3, identity "4".
   EXPECT_EQ(idOf(row(4)->getNext()), idOf(table) + "6");
   EXPECT_EQ(idOf(row(4)->getPrev()), idOf(table) + "4");
   EXPECT_EQ(row(7)->getNext(), Element()) << "last visible row, though the table has more";
   EXPECT_EQ(row(3)->getPrev(), Element()) << "first visible row";
   EXPECT_EQ(idOf(row(4)->getParent()), idOf(table));
   EXPECT_EQ(row(4)->getParent()->getRole(), iUIAutomation::eTable);
   // A cell's parent is its row, not the table: row 4 has identity "5".
   EXPECT_EQ(idOf(cell(1, 4)->getParent()), idOf(table) + "5");
}

TEST_F(TableElements, ToggledRowsAreTaggedThroughTheTableWhichTellsItsParent)
{
   auto owner = std::make_unique<ZbTest::MessageListener>(GlobCreationInfo(500, 300));
   GlobCreationInfo info(400, TableWidget::kHeadingHeight + 5 * TableWidget::kRowHeight);
   // The table becomes a child of the listener, so the listener hears its messages and takes it
   // along when it is destroyed.
   info.parent = owner.get();
   auto* owned = new TableWidget(info);
   owned->addColumn(L"Name", 100);
   owned->setAdaptor(Zb::Ptr<iTableAdaptor>(adaptor));
   const Element second(new VirtualTableRow(owned, 1));
   // This is a plain pointer that keeps nothing alive; the element second has to outlive its uses.
   auto* toggle = pattern<iUIAutomation::iToggle>(second);
   ASSERT_NE(toggle, nullptr);
   toggle->setEnabled(true);
   EXPECT_FALSE(toggle->isEnabled()) << "queued";
   Glib::runPendingCalls();
   EXPECT_TRUE(toggle->isEnabled());
   EXPECT_TRUE(second->getState() & iUIAutomation::eChecked);
   EXPECT_FALSE(Element(new VirtualTableRow(owned, 0))->getState() & iUIAutomation::eChecked);
   // The whole list is compared, so a second message for the same toggle would fail here too.
   EXPECT_EQ(owner->heard, (std::vector<std::string>{TableWidget::tagsChangedMsg}));

   toggle->setEnabled(false);
   Glib::runPendingCalls();
   EXPECT_FALSE(adaptor->getTag(1));

   toggle->setEnabled(true);
   // The owner goes while the toggle call is still queued, so the call runs when its table no
   // longer exists.
   owner.reset();
   Glib::runPendingCalls();
   EXPECT_FALSE(toggle->isEnabled()) << "a table that went is left alone";
   // With the table already gone, the request is dropped when it is made, unlike the one above,
   // which was queued first and had to be dropped when run.
   toggle->setEnabled(true);
   EXPECT_EQ(Glib::runPendingCalls(), 0u) << "nothing queued for it";
}

TEST_F(TableElements, AHiddenColumnEndsTheCellWalkButTheRowStillListsLaterColumns)
{
   // Listing and walking differ here. The row leaves out column 2 and goes on to column 3, while
   // getNext from column 1 stops at the hidden neighbour, so a client reaches column 3 only
   // through the row's children.
   table->setColumnHidden(2, true);
   const std::string stamp = idOf(table);
   EXPECT_EQ(ids(row(1)->getChildren()), (std::vector<std::string>{stamp + "(0,1)", stamp + "(1,1)", stamp + "(3,1)"}));
   EXPECT_EQ(idOf(cell(0, 1)->getNext()), stamp + "(1,1)");
   EXPECT_EQ(cell(1, 1)->getNext(), Element()) << "next column hidden";
   EXPECT_EQ(cell(3, 1)->getPrev(), Element()) << "previous column hidden";
   EXPECT_EQ(cell(3, 1)->getNext(), Element()) << "last column";
   EXPECT_EQ(cell(0, 1)->getPrev(), Element()) << "column 0";
   EXPECT_TRUE(cell(0, 1)->getChildren().empty());
}

TEST_F(TableElements, RowAndCellBoundsLineUpWithTheColumnHeadings)
{
   table->setTopRow(2);
   const std::vector<TableWidget::Column>& columns = table->getColumns();
   const Zb::Rectangle<int> first = wrap(columns[0].heading)->getBounds();
   const Zb::Rectangle<int> size = wrap(columns[1].heading)->getBounds();
   const Zb::Rectangle<int> last = wrap(columns[3].heading)->getBounds();

   // Row 4 is the third row shown: two rows below the headings.
   const int top = first.y1 + 2 * TableWidget::kRowHeight;
   // A row reaches from the left edge of the first heading to the right edge of the last; a cell
   // takes its left and right edges from its own column's heading.
   EXPECT_EQ(row(4)->getBounds(), Zb::Rectangle<int>(first.x0, top, last.x1, top + TableWidget::kRowHeight));
   EXPECT_EQ(cell(1, 4)->getBounds(), Zb::Rectangle<int>(size.x0, top, size.x1, top + TableWidget::kRowHeight));

   // Hit testing finds the cell through the table element and its row.
   const Element hit = wrap(table)->getChildAt(XY<int>(size.x0 + 5, top + 5));
   EXPECT_EQ(idOf(hit), idOf(table) + "(1,4)");
}

TEST_F(TableElements, CellStatesFollowTheFieldTypeAndReadOnlyFlag)
{
   // Columns 2 and 3 are fixed for different reasons: 'x' is not an editable type, while column 3
   // has the editable type 'A' and is held back by its read-only flag alone.
   adaptor->types = {{0, 'A'}, {1, 'n'}, {2, 'x'}, {3, 'A'}};
   adaptor->readOnly = {{3, true}};
   const unsigned writable = iUIAutomation::eInteractive | iUIAutomation::ePickable;
   const unsigned fixed = iUIAutomation::eInactive | iUIAutomation::ePickable;
   EXPECT_EQ(cell(0, 0)->getState(), writable);
   EXPECT_EQ(cell(1, 0)->getState(), writable);
   EXPECT_EQ(cell(2, 0)->getState(), fixed) << "a type that cannot be edited";
   EXPECT_EQ(cell(3, 0)->getState(), fixed) << "read-only";
   // A row carries neither the interactive nor the inactive flag; only its cells do.
   EXPECT_EQ(row(0)->getState(), unsigned(iUIAutomation::ePickable));

   table->setVisible(false);
   // Hiding the table adds a flag and leaves the others, so a hidden cell still tells whether it
   // could be edited.
   EXPECT_EQ(cell(0, 0)->getState(), writable | iUIAutomation::eInvisible);
   EXPECT_EQ(row(0)->getState(), iUIAutomation::ePickable | iUIAutomation::eInvisible);

   table->setVisible(true);
   table->setAdaptor(Zb::Ptr<iTableAdaptor>());
   EXPECT_EQ(cell(0, 0)->getState(), fixed) << "no adaptor";
}

TEST(VirtualTableCell, ValuesAreCheckedAgainstTheFieldType)
{
   const std::vector<MenuItem> choices = {MenuItem(UIString(L"Red")), MenuItem(UIString(L"Green")),
                                          MenuItem(UIString(L"Blue"))};
   // An empty text is a valid 'w' value only when it is itself one of the choices, which this list
   // provides.
   const std::vector<MenuItem> withEmpty = {MenuItem(UIString(L"Red")), MenuItem(UIString(L""))};
   struct Case
   {
      char type;
      const std::vector<MenuItem>* choices;
      const wchar_t* value;
      bool accepted;
   };
   // Matching is exact, including case. 'W' takes choices joined by "|" and skips empty parts, so
   // "Red||Blue" passes while "Red|Pink" fails on its second part. 'f' allows a sign and a decimal
   // point but no exponent, and may be empty; 'n' refuses a decimal point.
   const Case cases[] = {
      {'b', &choices, L"true", true},      {'b', &choices, L"false", true},     {'b', &choices, L"True", false},
      {'b', &choices, L"FALSE", false},    {'b', &choices, L"", false},         {'w', &choices, L"Green", true},
      {'w', &choices, L"green", false},    {'w', &choices, L"", false},         {'w', &withEmpty, L"", true},
      {'W', &choices, L"Red|Blue", true},  {'W', &choices, L"Red|Pink", false}, {'W', &choices, L"", true},
      {'W', &choices, L"Red||Blue", true}, {'W', &choices, L"Red", true},       {'f', &choices, L"-1.5", true},
      {'f', &choices, L"1e5", false},      {'f', &choices, L"", true},          {'n', &choices, L"42", true},
      {'n', &choices, L"4.2", false},      {'A', &choices, L"anything", true},  {'x', &choices, L"", true},
   };
   for (const Case& c : cases)
      EXPECT_EQ(VirtualTableCell::isAcceptable(c.type, c.value, *c.choices), c.accepted)
         << "type " << c.type << " value " << LightweightString<char>(std::string(c.value, c.value + wcslen(c.value)).c_str()).c_str();
}

TEST_F(TableElements, AnAcceptedCellValueIsStoredOnTheUserInterfaceThreadAndARefusedOneQueuesNothing)
{
   adaptor->types = {{0, 'b'}, {1, 'W'}};
   adaptor->choices = {{1, {L"Red", L"Green", L"Blue"}}};
   // The element stays in a local because value, used to the end of the test, is a plain pointer
   // that does not keep it alive.
   const Element element = cell(1, 2);
   auto* value = pattern<iUIAutomation::iValue>(element);
   ASSERT_NE(value, nullptr);
   EXPECT_EQ(value->getValue(), LightweightString<wchar_t>(L"r2c1"));

   EXPECT_TRUE(value->setValue(L"Red|Blue"));
   EXPECT_TRUE(adaptor->stores.empty()) << "queued, not stored at once";
   // The check happens inside setValue, so the caller learns of a refusal at once; only the store
   // itself waits.
   EXPECT_FALSE(value->setValue(L"Red|Pink"));
   EXPECT_FALSE(pattern<iUIAutomation::iValue>(cell(0, 3))->setValue(L"True"));
   EXPECT_EQ(Glib::runPendingCalls(), 1u) << "only the accepted value was queued";
   ASSERT_EQ(adaptor->stores.size(), 1u);
   EXPECT_EQ(adaptor->stores[0].first, (std::pair<int, int>(1, 2)));
   // A multiple choice arrives at the adaptor as one joined text, not as one store per choice.
   EXPECT_EQ(adaptor->stores[0].second, L"Red|Blue");

   table->setAdaptor(Zb::Ptr<iTableAdaptor>());
   EXPECT_FALSE(value->setValue(L"Red")) << "no adaptor";
   EXPECT_TRUE(value->getValue().empty());
}

TEST_F(TableElements, ATableThatWentAnswersEmptyValuesAndItsQueuedValueIsDropped)
{
   Element c = cell(0, 1);
   Element r = row(1);
   const Zb::Rectangle<int> zero;
   // Column 0 has no type set and so counts as 'A', which takes any text; the value is accepted
   // and queued before the table goes.
   EXPECT_TRUE(pattern<iUIAutomation::iValue>(c)->setValue(L"x"));
   delete table;
   // The count is still 1: deleting the table does not take the call out of the queue, the call
   // runs and finds no table.
   EXPECT_EQ(Glib::runPendingCalls(), 1u);
   EXPECT_TRUE(adaptor->stores.empty()) << "the command checked its table";

   EXPECT_FALSE(pattern<iUIAutomation::iValue>(c)->setValue(L"x"));
   EXPECT_TRUE(pattern<iUIAutomation::iValue>(c)->getValue().empty());
   EXPECT_EQ(c->getState(), iUIAutomation::eInactive | iUIAutomation::ePickable);
   EXPECT_EQ(r->getState(), unsigned(iUIAutomation::ePickable));
   for (const Element& e : {c, r}) {
      EXPECT_EQ(e->getNext(), Element());
      EXPECT_EQ(e->getPrev(), Element());
      EXPECT_EQ(e->getParent(), Element());
      EXPECT_TRUE(e->getChildren().empty());
      EXPECT_EQ(e->getBounds(), zero);
   }
   // The name is fixed when the element is made, unlike state, bounds and neighbours, which are
   // looked up on each request.
   EXPECT_EQ(nameOf(r), L"Row 2") << "texts stay as built";
}

// Menus -------------------------------------------------------------------------------------

namespace {

// Gives each test a menu of three entries, exactly as high as those entries, so an entry's bounds
// are a third of the menu. Save, in the middle, is disabled.
class MenuElements : public AutomationFixture
{
protected:
   void SetUp() override
   {
      AutomationFixture::SetUp();
      MenuData data;
      data.add(MenuItem(UIString(L"Open"), "menu.open"));
      data.add(MenuItem(UIString(L"Save"), "menu.save", false));
      data.add(MenuItem(UIString(L"Close"), "menu.close"));
      menu = new Menu(data, GlobCreationInfo(120, 3 * Menu::kEntryHeight));
      menu->setPos(50, 200);
   }

   // The id must be in the menu, since the position found is used unchecked. Elements for entries
   // that are gone are built from a MenuItem instead.
   Element entry(const char* id)
   {
      const unsigned short at = menu->getMenuData().findItemById(id);
      return Element(new VirtualMenuItem(menu, menu->getMenuData().getItem(at)));
   }

   Menu* menu = nullptr;
};

} // namespace

TEST_F(MenuElements, TheMenuElementListsItsEntriesWhichWalkInOrder)
{
   const Element element = wrap(menu);
   EXPECT_EQ(element->getRole(), iUIAutomation::eGeneric);
   const std::vector<Element> entries = element->getChildren();
   // The disabled entry is listed and walked like the others; being disabled shows only in its
   // state.
   EXPECT_EQ(ids(entries), (std::vector<std::string>{"menu.open", "menu.save", "menu.close"}));
   EXPECT_EQ(nameOf(entries[1]), L"Save");
   EXPECT_EQ(entries[1]->getDescription(), LightweightString<wchar_t>(L"MenuItem"));

   EXPECT_EQ(idOf(entries[1]->getNext()), "menu.close");
   EXPECT_EQ(idOf(entries[1]->getPrev()), "menu.open");
   EXPECT_EQ(entries[0]->getPrev(), Element());
   EXPECT_EQ(entries[2]->getNext(), Element());
   EXPECT_EQ(idOf(entries[2]->getParent()), idOf(menu));
   EXPECT_TRUE(entries[2]->getChildren().empty());
}

TEST_F(MenuElements, EntriesReportEnabledHiddenAndBounds)
{
   EXPECT_EQ(entry("menu.open")->getState(), iUIAutomation::eInteractive | iUIAutomation::ePickable);
   EXPECT_EQ(entry("menu.save")->getState(), iUIAutomation::eInactive | iUIAutomation::ePickable);
   menu->setVisible(false);
   EXPECT_EQ(entry("menu.open")->getState(),
             iUIAutomation::eInteractive | iUIAutomation::eInvisible | iUIAutomation::ePickable);
   menu->setVisible(true);

   // The second entry is the middle third of the menu.
   const Zb::Rectangle<int> whole = wrap(menu)->getBounds();
   EXPECT_EQ(entry("menu.save")->getBounds(),
             Zb::Rectangle<int>(whole.x0, whole.y0 + Menu::kEntryHeight, whole.x1, whole.y0 + 2 * Menu::kEntryHeight));
   // Three pixels in from the left and bottom edges lies in the last entry.
   EXPECT_EQ(idOf(wrap(menu)->getChildAt(XY<int>(whole.x0 + 3, whole.y1 - 3))), "menu.close");
}

TEST_F(MenuElements, InvokingAnEntryClicksItInTheMenu)
{
   pattern<iUIAutomation::iInvoke>(entry("menu.close"))->invoke();
   // Invoking only queues the click; the menu has chosen nothing until the events are dispatched.
   dispatchQueuedEvents();
   EXPECT_EQ(menu->chosenCount(), 1u);
   EXPECT_EQ(menu->getChosenItem().getId(), LightweightString<char>("menu.close"));
}

TEST_F(MenuElements, AnEntryRemovedFromTheMenuIsInactiveWithoutBoundsAndIgnoresInvoke)
{
   const Element save = entry("menu.save");
   const Element open = entry("menu.open");
   menu->removeItem(menu->getMenuData().findItemById("menu.close"));
   // Made from the same text and id as the removed entry, this element finds no match in the menu,
   // so even the pickable flag is missing.
   const Element close(new VirtualMenuItem(menu, MenuItem(UIString(L"Close"), "menu.close")));
   EXPECT_EQ(close->getState(), unsigned(iUIAutomation::eInactive));
   EXPECT_EQ(close->getBounds(), Zb::Rectangle<int>());
   EXPECT_EQ(close->getNext(), Element());
   // The element was made while Close still followed it, so the neighbour must be looked up now
   // and not remembered.
   EXPECT_EQ(save->getNext(), Element()) << "follows its entry: now the last";
   pattern<iUIAutomation::iInvoke>(close)->invoke();
   // Clicks travel as toolkit events, so the event queue is checked here and not the pending
   // calls.
   EXPECT_EQ(event_queue_size(), 0u);

   menu->removeItem(menu->getMenuData().findItemById("menu.open"));
   // Save is now the first entry, and idOf gives "null" for the missing neighbour.
   EXPECT_EQ(idOf(save->getPrev()), "null");
   EXPECT_EQ(open->getState(), unsigned(iUIAutomation::eInactive));

   delete menu;
   EXPECT_EQ(save->getState(), unsigned(iUIAutomation::eInactive));
   EXPECT_EQ(save->getParent(), Element());
}

// Tree views --------------------------------------------------------------------------------

namespace {

// Gives each test a tree of four items with room for three. Keys and texts differ, the second item
// cannot be selected and the third key is not plain ASCII, so mixing up keys, texts or encodings
// fails a test.
class TreeElements : public AutomationFixture
{
protected:
   void SetUp() override
   {
      AutomationFixture::SetUp();
      tree = new TreeView(GlobCreationInfo(150, 3 * TreeView::kItemHeight));
      tree->setPos(20, 30);
      tree->addItem(L"clips", UIString(L"Clips"));
      tree->addItem(L"caption", UIString(L"Recent"), TreeView::kItemUnselectable);
      tree->addItem(L"s\u00e9quences", UIString(L"Sequences"));
      tree->addItem(L"audio", UIString(L"Audio"));
   }

   // The key must be in the tree: the position found is cast to unsigned without a check.
   Element item(const wchar_t* key) { return Element(new VirtualTreeViewItem(tree, unsigned(tree->findItem(key)))); }

   TreeView* tree = nullptr;
};

} // namespace

TEST_F(TreeElements, TheTreeElementListsItsVisibleItemsIdentifiedByKey)
{
   const Element element = wrap(tree);
   EXPECT_EQ(element->getRole(), iUIAutomation::eTreeView);
   EXPECT_EQ(ids(element->getChildren()), (std::vector<std::string>{"clips", "caption", "s\xc3\xa9quences"}))
      << "three rows of room; keys in UTF-8";
   // From position 2 only two items are left, so the third row of room stays empty.
   tree->setTopItem(2);
   EXPECT_EQ(ids(element->getChildren()), (std::vector<std::string>{"s\xc3\xa9quences", "audio"}));

   const Element clips = item(L"clips");
   EXPECT_EQ(nameOf(clips), L"Clips");
   EXPECT_EQ(clips->getDescription(), LightweightString<wchar_t>(L"TreeViewItem"));
   EXPECT_EQ(clips->getRole(), iUIAutomation::eGeneric);
}

TEST_F(TreeElements, ItemsWalkTheWholeTreeAndReportTheirState)
{
   EXPECT_EQ(item(L"clips")->getPrev(), Element()) << "position 0";
   EXPECT_EQ(idOf(item(L"clips")->getNext()), "caption");
   EXPECT_EQ(idOf(item(L"caption")->getPrev()), "clips");
   EXPECT_EQ(item(L"audio")->getNext(), Element()) << "last item";
   EXPECT_EQ(idOf(item(L"audio")->getParent()), idOf(tree));
   EXPECT_TRUE(item(L"audio")->getChildren().empty());

   // Tree items report inactive even when they can be selected; the pickable flag tells the two
   // kinds apart.
   EXPECT_EQ(item(L"clips")->getState(), iUIAutomation::eInactive | iUIAutomation::ePickable);
   EXPECT_EQ(item(L"caption")->getState(), unsigned(iUIAutomation::eInactive)) << "flag 4 is not pickable";

   // The element must be made before the removal, since item looks the key up in the tree.
   const Element audio = item(L"audio");
   tree->removeItem(L"audio");
   EXPECT_EQ(audio->getState(), unsigned(iUIAutomation::eInactive));
   EXPECT_EQ(audio->getBounds(), Zb::Rectangle<int>());
   EXPECT_EQ(audio->getPrev(), Element());
}

TEST_F(TreeElements, ItemBoundsAreRowsOfTheTreeAndInvokeClicksTheItem)
{
   const Zb::Rectangle<int> whole = wrap(tree)->getBounds();
   // Caption is at position 1, so with the tree at its top it fills the second row.
   EXPECT_EQ(item(L"caption")->getBounds(),
             Zb::Rectangle<int>(whole.x0, whole.y0 + TreeView::kItemHeight, whole.x1, whole.y0 + 2 * TreeView::kItemHeight));

   pattern<iUIAutomation::iInvoke>(item(L"s\u00e9quences"))->invoke();
   dispatchQueuedEvents();
   EXPECT_EQ(tree->getSelectedItemText(), LightweightString<wchar_t>(L"Sequences"));

   // Removing Clips moves the caption item to position 0. An element that remembered only its
   // position would now click that item, so it has to notice that its own item is gone.
   const Element gone = item(L"clips");
   tree->removeItem(L"clips");
   pattern<iUIAutomation::iInvoke>(gone)->invoke();
   EXPECT_EQ(event_queue_size(), 0u) << "an item that left the tree is not clicked";
}

TEST_F(TreeElements, TheTreeValueIsTheSelectionAndSettingItSelectsOnTheUserInterfaceThread)
{
   const Element element = wrap(tree);
   auto* value = pattern<iUIAutomation::iValue>(element);
   ASSERT_NE(value, nullptr);
   EXPECT_TRUE(value->getValue().empty());

   // The value is the item's text, "Audio", and not its key, "audio".
   EXPECT_TRUE(value->setValue(L"Audio"));
   EXPECT_TRUE(value->getValue().empty()) << "queued";
   EXPECT_FALSE(value->setValue(L"Nothing")) << "no such item: refused, nothing queued";
   EXPECT_EQ(Glib::runPendingCalls(), 1u);
   EXPECT_EQ(value->getValue(), LightweightString<wchar_t>(L"Audio"));

   EXPECT_TRUE(value->setValue(L"Clips"));
   // The selection of Clips is still queued here; it runs once more below and must not touch the
   // deleted tree.
   delete tree;
   EXPECT_EQ(Glib::runPendingCalls(), 1u) << "the command checks its tree view";
   EXPECT_FALSE(value->setValue(L"Clips"));
   EXPECT_TRUE(value->getValue().empty());
   EXPECT_TRUE(element->getChildren().empty());
}

TEST_F(TableElements, ACellQueriedFromAnotherThreadIsAnsweredOnTheUserInterfaceThread)
{
   const Element element = cell(1, 2);
   std::atomic<bool> done{false};
   LightweightString<wchar_t> value;
   unsigned state = 0;
   // The client thread writes value and state without a lock. That is sound because this thread
   // reads them only after the join.
   std::thread client([&] {
      value = pattern<iUIAutomation::iValue>(element)->getValue();
      state = element->getState();
      // Set last, so the wait below ends only when both answers have arrived.
      done = true;
   });
   // The answers need this thread to run the queued queries.
   EXPECT_TRUE(ZbTest::waitFor([&] {
      Glib::runPendingCalls();
      return done.load();
   }, std::chrono::seconds(10)));
   // Joining before the wait would block this thread while the client waits for it to run the
   // queries, and neither would go on.
   client.join();
   EXPECT_EQ(value, LightweightString<wchar_t>(L"r2c1"));
   EXPECT_EQ(state, iUIAutomation::eInteractive | iUIAutomation::ePickable);
}
