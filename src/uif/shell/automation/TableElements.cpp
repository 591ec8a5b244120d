/*
 * Presents a table, its rows and its cells to automation clients, though rows and cells have no
 * widgets of their own. VirtualTableElement does the shared work: it moves to the user-interface
 * thread, checks the table handle, then asks the row or cell for its sibling, parent or column
 * span. Rows and cells hold just numbers, so they are cheap to make anew and may outlive what they
 * point at, and the queries test for that. Reads wait for their answer, while changes are queued
 * as commands that check the table again when they run.
 */
#include "uif/shell/automation/TableElements.h"

#include "Zb/StringSplit.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/NumericTextBox.h"
#include "outside/utility/StringConversion.h"
#include "uif/shell/PersistableXY.h"
#include "uif/shell/automation/SetValueCommand.h"
#include "uif/shell/automation/WidgetElementFactory.h"

#include <cmath>
#include <cstdlib>

namespace {

// The wide parameter lets callers add 1 without wrapping: row 4294967295 is shown as 4294967296.
LightweightString<wchar_t> decimal(unsigned long long n)
{
   return LightweightString<wchar_t>(std::to_wstring(n).c_str());
}

// Root (y up) corners to screen bounds: left and top from the upper-left corner, right and
// bottom from the lower-right one.
Zb::Rectangle<int> screenBounds(int left, int top, int right, int bottom)
{
   const XY<int> upperLeft = glib_rootXYToScreenXY(XY<int>(left, top));
   const XY<int> lowerRight = glib_rootXYToScreenXY(XY<int>(right, bottom));
   return Zb::Rectangle<int>(upperLeft.x, upperLeft.y, lowerRight.x, lowerRight.y);
}

// Field types whose cells getState may report as interactive. Letter case matters: 'W' and 'w' are
// separate types with different rules in isAcceptable.
const wchar_t kEditableTypes[] = L"AWabfnuw";

// The value carried by a queued tag change. It is copied into the command, so the row element may
// be gone by the time the command runs.
struct RowTag
{
   unsigned int row;
   bool tagged;
};

// The value carried by a queued cell edit, keeping the text together with the cell it is meant
// for.
struct CellText
{
   XY<int> cell;
   LightweightString<wchar_t> text;
};

} // namespace

// Table ------------------------------------------------------------------------------------

TableWidgetWrapper::TableWidgetWrapper(TableWidget* table) : GlobWrapper(table)
{
   role_ = iUIAutomation::eTable;
}

// A table without an adaptor counts as having no rows. The table itself must not be null.
int TableWidgetWrapper::rowCount(const TableWidget* table)
{
   const Zb::Ptr<iTableAdaptor>& adaptor = table->getAdaptor();
   return adaptor ? static_cast<int>(adaptor->getSize()) : 0;
}

void TableWidgetWrapper::visibleRows(const TableWidget* table, int& first, int& last)
{
   // The toolkit reports fractional rows, and truncation keeps those partly in view: 2.6 to 9.3
   // becomes 2 to 9. With only 8 rows the last is pulled back to 7, and with none it becomes -1,
   // so a loop from 0 to last does nothing.
   const std::pair<double, double> rows = table->getVisibleRowsInternal();
   first = static_cast<int>(std::trunc(rows.first));
   last = static_cast<int>(std::trunc(rows.second));
   const int count = rowCount(table);
   if (last >= count)
      last = count - 1;
}

std::vector<Zb::Ptr<iUIAutomation::iWidget>> TableWidgetWrapper::getChildren() const
{
   std::vector<Zb::Ptr<iWidget>> children;
   runOnUIThread([&] {
      const TableWidget* table = widget_.getTyped<TableWidget>();
      if (!table || rowCount(table) == 0)
         return;
      int first = 0;
      int last = 0;
      visibleRows(table, first, last);
      // Starting at 0 or later matters because the row is cast to unsigned, where a negative
      // number would become a huge one. Only rows in view get elements, so scrolling changes the
      // list of children.
      for (int row = std::max(first, 0); row <= last; ++row)
         children.push_back(Zb::Ptr<iWidget>(new VirtualTableRow(table, static_cast<unsigned>(row))));
   });
   return children;
}

// Row or cell ------------------------------------------------------------------------------

VirtualTableElement::VirtualTableElement(const TableWidget* table) : table_(const_cast<TableWidget*>(table))
{
}

Zb::Ptr<iUIAutomation::iWidget> VirtualTableElement::getNext() const
{
   Zb::Ptr<iWidget> next;
   runOnUIThread([&] {
      // sibling is left to the row or cell and runs with a table known to exist, so overrides need
      // no check of their own for that.
      if (const TableWidget* table = table_.get())
         next = sibling(*table, +1);
   });
   return next;
}

Zb::Ptr<iUIAutomation::iWidget> VirtualTableElement::getPrev() const
{
   Zb::Ptr<iWidget> prev;
   runOnUIThread([&] {
      if (const TableWidget* table = table_.get())
         prev = sibling(*table, -1);
   });
   return prev;
}

Zb::Ptr<iUIAutomation::iWidget> VirtualTableElement::getParent() const
{
   Zb::Ptr<iWidget> parent;
   runOnUIThread([&] {
      if (TableWidget* table = table_.get())
         parent = parentIn(*table);
   });
   return parent;
}

Zb::Rectangle<int> VirtualTableElement::getBounds() const
{
   Zb::Rectangle<int> bounds;
   runOnUIThread([&] {
      const TableWidget* table = table_.get();
      XY<int> cell;
      size_t firstColumn = 0;
      size_t lastColumn = 0;
      // span supplies the cell that gives the height and the columns that give the width. When it
      // refuses, as for a column that no longer exists, the bounds stay at their starting value.
      if (!table || !span(*table, cell, firstColumn, lastColumn))
         return;
      const Zb::Rectangle<int> area = table->getCellArea(cell, false);
      const Glob* leftHeading = table->getColumns()[firstColumn].heading;
      const Glob* rightHeading = table->getColumns()[lastColumn].heading;
      // Horizontal edges come from the headings, not from the cell. Headings at x 10 with width 50
      // and at x 60 with width 100 give a row from 10 to 160.
      const int left = leftHeading->getX();
      const int right = rightHeading->getX() + rightHeading->width();
      // The cell area's y0 is applied as an offset from the heading's y. With the heading at 300
      // and an area from -40 to -20, the bottom is 260 and the top 280. Taking the absolute
      // difference gives the height whichever way round the two values come.
      const int bottom = leftHeading->getY() + area.y0;
      const int top = bottom + std::abs(area.y1 - area.y0);
      bounds = screenBounds(left, top, right, bottom);
   });
   return bounds;
}

// Row --------------------------------------------------------------------------------------

VirtualTableRow::VirtualTableRow(const TableWidget* table, unsigned int row) : VirtualTableElement(table), row_(row)
{
   role_ = iUIAutomation::eTableRow;
   name_ = L"Row ";
   // Rows are numbered from 0 inside and from 1 in the name and identifier, so row 0 is "Row 1".
   name_ += decimal(row + 1ull).c_str();
   description_ = L"Row";
   if (table) {
      // The table's own stamp comes first, so rows with the same number in different tables keep
      // different identifiers.
      id_ = table->idStamp().asString();
      id_ += toUTF8(decimal(row + 1ull)).c_str();
   }
   state_ = iUIAutomation::ePickable;
}

Zb::Ptr<iUIAutomation::iWidget> VirtualTableRow::sibling(const TableWidget& table, int step) const
{
   int first = 0;
   int last = 0;
   // Neighbours are limited to the rows in view, matching getChildren. With rows 2 to 9 showing,
   // row 9 has no next and row 2 no previous.
   TableWidgetWrapper::visibleRows(&table, first, last);
   // A signed, wider copy keeps the comparisons with first and last signed and lets the step of -1
   // be added without wrapping.
   const long long row = row_;
   // Also stops a row left past the end (rows removed) from walking on without bound.
   if (step > 0 ? row < last : row > 0 && row > first)
      return Zb::Ptr<iWidget>(new VirtualTableRow(&table, static_cast<unsigned>(row + step)));
   return {};
}

Zb::Ptr<iUIAutomation::iWidget> VirtualTableRow::parentIn(TableWidget& table) const
{
   return WidgetWrapperFactory::instance()->makeWrapper(&table);
}

std::vector<Zb::Ptr<iUIAutomation::iWidget>> VirtualTableRow::getChildren() const
{
   std::vector<Zb::Ptr<iWidget>> children;
   runOnUIThread([&] {
      const TableWidget* table = table_.get();
      if (!table)
         return;
      const std::vector<TableWidget::Column>& columns = table->getColumns();
      // Hidden columns are left out, but the index still counts them, because cells address the
      // table's full column list. With column 1 of three hidden, the cells are 0 and 2.
      for (size_t c = 0; c < columns.size(); ++c)
         if (!columns[c].hidden)
            children.push_back(Zb::Ptr<iWidget>(new VirtualTableCell(table, XY<int>(static_cast<int>(c), static_cast<int>(row_)))));
   });
   return children;
}

bool VirtualTableRow::span(const TableWidget& table, XY<int>& cell, size_t& firstColumn, size_t& lastColumn) const
{
   // The last index is the size minus 1, which would wrap for a table without columns.
   if (table.getColumns().empty())
      return false;
   // Column 0 stands for the whole row here, since getBounds takes only the vertical extent from
   // this cell.
   cell = XY<int>(0, static_cast<int>(row_));
   firstColumn = 0;
   lastColumn = table.getColumns().size() - 1;
   return true;
}

unsigned int VirtualTableRow::getState() const
{
   unsigned int state = iUIAutomation::ePickable;
   runOnUIThread([&] {
      if (const TableWidget* table = table_.get()) {
         if (!table->isVisible())
            state |= iUIAutomation::eInvisible;
         // The checked flag mirrors the row's tag in the adaptor; isEnabled and setEnabled work on
         // that same tag.
         if (table->getAdaptor() && table->getAdaptor()->getTag(row_))
            state |= iUIAutomation::eChecked;
      }
   });
   state_ = state;
   return state;
}

bool VirtualTableRow::isEnabled() const
{
   // Asks the table again instead of using the stored state_, which may be out of date.
   return (getState() & iUIAutomation::eChecked) != 0;
}

void VirtualTableRow::setEnabled(bool enabled)
{
   // The handle is tested early only on the user-interface thread. From another thread the change
   // is queued regardless, and the command drops it if the table has gone.
   if (isUIThread() && !table_.valid())
      return;
   // The function must capture nothing, because the command stores it as a plain function pointer.
   // The row and its new tag travel in RowTag instead.
   queueSetValue(table_, RowTag{row_, enabled},
                 [](TableWidget& table, const RowTag& tag) { table.setTags({{tag.row, tag.tagged}}); });
}

// Cell -------------------------------------------------------------------------------------

VirtualTableCell::VirtualTableCell(const TableWidget* table, const XY<int>& cell)
   : VirtualTableElement(table), cell_(cell)
{
   role_ = iUIAutomation::eGeneric;
   // The column's title names the cell when there is one. The range is tested first because the
   // cell number comes from the caller.
   if (table && cell.x >= 0 && static_cast<size_t>(cell.x) < table->getColumns().size())
      name_ = table->getColumns()[cell.x].title;
   if (name_.empty()) {
      // A cell without a title is named by its column counted from 1, so column 2 becomes "Cell
      // 3".
      name_ = L"Cell ";
      name_ += decimal(static_cast<unsigned long long>(static_cast<unsigned>(cell.x)) + 1).c_str();
   }
   description_ = L"Cell";
   if (table) {
      // Full-width numbers: cells past 65,535 rows or columns keep identities of their own.
      id_ = table->idStamp().asString();
      id_ += toUTF8(PersistableXY<unsigned int>(static_cast<unsigned>(cell.x), static_cast<unsigned>(cell.y)).asString()).c_str();
   }
   state_ = iUIAutomation::ePickable;
}

Zb::Ptr<iUIAutomation::iWidget> VirtualTableCell::sibling(const TableWidget& table, int step) const
{
   const std::vector<TableWidget::Column>& columns = table.getColumns();
   // The sum is formed in a wider type so that adding the step cannot overflow, and it is checked
   // against both ends before it is used as an index.
   const long long column = static_cast<long long>(cell_.x) + step;
   if (cell_.x >= 0 && column >= 0 && static_cast<size_t>(column) < columns.size() && !columns[static_cast<size_t>(column)].hidden)
      return Zb::Ptr<iWidget>(new VirtualTableCell(&table, XY<int>(static_cast<int>(column), cell_.y)));
   return {};
}

Zb::Ptr<iUIAutomation::iWidget> VirtualTableCell::parentIn(TableWidget& table) const
{
   // The row element is made anew from the cell's row number, and its identifier equals that of
   // the row element the cell was listed under.
   return Zb::Ptr<iWidget>(new VirtualTableRow(&table, static_cast<unsigned>(cell_.y)));
}

std::vector<Zb::Ptr<iUIAutomation::iWidget>> VirtualTableCell::getChildren() const
{
   return {};
}

bool VirtualTableCell::span(const TableWidget& table, XY<int>& cell, size_t& firstColumn, size_t& lastColumn) const
{
   // The column is checked against the table as it is now, since columns may have been removed
   // after this element was made.
   if (cell_.x < 0 || static_cast<size_t>(cell_.x) >= table.getColumns().size())
      return false;
   cell = cell_;
   firstColumn = lastColumn = static_cast<size_t>(cell_.x);
   return true;
}

unsigned int VirtualTableCell::getState() const
{
   // Inactive is the answer unless a cell proves editable: it stands for a missing table or
   // adaptor, another field type and a read-only cell.
   unsigned int state = iUIAutomation::eInactive | iUIAutomation::ePickable;
   runOnUIThread([&] {
      const TableWidget* table = table_.get();
      if (!table)
         return;
      const Zb::Ptr<iTableAdaptor>& adaptor = table->getAdaptor();
      if (adaptor) {
         const char type = adaptor->getFieldType(cell_);
         // Type 0 must be ruled out first. wcschr also matches the terminating zero of its string,
         // so a cell without a type would otherwise count as editable.
         const bool editableType = type != 0 && std::wcschr(kEditableTypes, static_cast<wchar_t>(type)) != nullptr;
         if (editableType && !adaptor->isReadOnly(cell_))
            state = iUIAutomation::eInteractive | iUIAutomation::ePickable;
      }
      if (!table->isVisible())
         state |= iUIAutomation::eInvisible;
   });
   state_ = state;
   return state;
}

LightweightString<wchar_t> VirtualTableCell::getValue() const
{
   LightweightString<wchar_t> value;
   runOnUIThread([&] {
      // The text stays empty when the table or its adaptor is missing, which a client cannot tell
      // from an empty cell.
      if (const TableWidget* table = table_.get())
         if (const Zb::Ptr<iTableAdaptor>& adaptor = table->getAdaptor())
            value = adaptor->getFieldText(cell_);
   });
   return value;
}

// Judges a value by field type alone, without touching the table, so setValue has to collect the
// choices beforehand. They matter only for 'W' and 'w'.
bool VirtualTableCell::isAcceptable(char fieldType, const LightweightString<wchar_t>& value,
                                    const std::vector<MenuItem>& choices)
{
   auto isChoice = [&](const LightweightString<wchar_t>& text) {
      for (const MenuItem& choice : choices)
         if (choice.getText().getString() == text)
            return true;
      return false;
   };
   switch (fieldType) {
   case 'W': {
      // An empty piece always counts: the list of choices has an extra empty one.
      Zb::StringToVec<LightweightString<wchar_t>>::VecT pieces;
      // The value is a list joined by '|', and its pieces are checked separately. With choices "a"
      // and "b", the values "a|b", "a||b" and an empty text pass, while "a|x" is refused.
      Zb::splitIf(value, Zb::IsMatchingChar<wchar_t>(L'|'), pieces, 1);
      for (const LightweightString<wchar_t>& piece : pieces)
         if (!piece.empty() && !isChoice(piece))
            return false;
      return true;
   }
   case 'w':
      // The whole text must equal one choice, so "a|b" is not split here and an empty text passes
      // only if an empty choice is offered.
      return isChoice(value);
   case 'b':
      // The spelling must match exactly; "True" and "1" are refused.
      return value == L"true" || value == L"false";
   case 'f':
   case 'n':
      // Characters are checked one at a time, with the flag set for 'f' and clear for 'n'. This
      // does not prove that the text forms a number: an empty text passes too.
      for (uint32_t i = 0; i < value.size(); ++i)
         if (!NumericTextBox::isAllowed(value[i], fieldType == 'f'))
            return false;
      return true;
   default:
      return true;
   }
}

bool VirtualTableCell::setValue(const LightweightString<wchar_t>& value)
{
   bool accepted = false;
   // Checking happens at once on the user-interface thread, because the caller needs the verdict
   // as the return value. A missing table or adaptor leaves it false.
   runOnUIThread([&] {
      const TableWidget* table = table_.get();
      if (!table)
         return;
      const Zb::Ptr<iTableAdaptor>& adaptor = table->getAdaptor();
      if (!adaptor)
         return;
      std::vector<MenuItem> choices;
      const char type = adaptor->getFieldType(cell_);
      // The choices are fetched just for the two types that are compared with them.
      if (type == 'W' || type == 'w')
         adaptor->getFieldChoices(cell_, choices);
      accepted = isAcceptable(type, value, choices);
   });
   // Storing is left to a queued command, so true means that the value was accepted, not that the
   // table already shows it. A getValue straight afterwards may still return the old text.
   if (accepted)
      queueSetValue(table_, CellText{cell_, value}, [](TableWidget& table, const CellText& change) {
         // The adaptor is fetched again because the table may have lost or changed it between the
         // check and this call.
         if (const Zb::Ptr<iTableAdaptor>& adaptor = table.getAdaptor())
            adaptor->storeFieldText(change.text, change.cell);
      });
   return accepted;
}
