#pragma once

#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "uif/shell/automation/WidgetElement.h"

// The element of a table widget: its children are its visible rows.
class TableWidgetWrapper : public GlobWrapper
{
public:
   explicit TableWidgetWrapper(TableWidget* table);
   ~TableWidgetWrapper() override = default;

   // One row element per visible row; empty when the table has gone or has no rows.
   std::vector<Zb::Ptr<iWidget>> getChildren() const override;

   // The first and last visible row of a table, the last kept below the adaptor's row
   // count. last < first when no row is shown. User-interface thread.
   static void visibleRows(const TableWidget* table, int& first, int& last);
   // The adaptor's row count, 0 without adaptor.
   static int rowCount(const TableWidget* table);
};

// What rows and cells share: the table they stand in, and the walk to their neighbours,
// their parent and their bounds. Each answers null or empty bounds once the table has gone;
// the questions below are asked on the user-interface thread while it is still there.
class VirtualTableElement : public WidgetWrapperBase
{
public:
   Zb::Ptr<iWidget> getNext() const override;
   Zb::Ptr<iWidget> getPrev() const override;
   Zb::Ptr<iWidget> getParent() const override;
   Zb::Rectangle<int> getBounds() const override;

protected:
   explicit VirtualTableElement(const TableWidget* table);

   // The element one step along (+1 next, -1 previous); null at the end.
   virtual Zb::Ptr<iWidget> sibling(const TableWidget& table, int step) const = 0;
   virtual Zb::Ptr<iWidget> parentIn(TableWidget& table) const = 0;
   // The cell whose area gives the element's height, and the columns it spans from left to
   // right; false when it has no area.
   virtual bool span(const TableWidget& table, XY<int>& cell, size_t& firstColumn, size_t& lastColumn) const = 0;

   GlobHandle<TableWidget> table_;
};

// A row of a table: no widget of its own. It keeps its row number while rows come and go.
// Toggling it tags or untags the row, as a user marks rows to act on them.
class VirtualTableRow : public VirtualTableElement, public iUIAutomation::iToggle
{
public:
   VirtualTableRow(const TableWidget* table, unsigned int row);
   ~VirtualTableRow() override = default;

   // ePickable, plus eChecked while the row is tagged, plus eInvisible while the table is
   // hidden.
   unsigned int getState() const override;
   // One cell per column that is not hidden, in column order.
   std::vector<Zb::Ptr<iWidget>> getChildren() const override;

   // Whether the adaptor has the row tagged; false once the table has gone.
   bool isEnabled() const override;
   // Queues the tagging, done through the table, which tells its parent; nothing when the
   // table has gone.
   void setEnabled(bool enabled) override;

private:
   Zb::Ptr<iWidget> sibling(const TableWidget& table, int step) const override;
   Zb::Ptr<iWidget> parentIn(TableWidget& table) const override;
   bool span(const TableWidget& table, XY<int>& cell, size_t& firstColumn, size_t& lastColumn) const override;

   unsigned int row_;
};

// A cell of a table: its value is the adaptor's text for it; a new value is checked against
// the cell's field type and stored through the adaptor on the user-interface thread.
class VirtualTableCell : public VirtualTableElement, public iUIAutomation::iValue
{
public:
   VirtualTableCell(const TableWidget* table, const XY<int>& cell);
   ~VirtualTableCell() override = default;

   unsigned int getState() const override;
   std::vector<Zb::Ptr<iWidget>> getChildren() const override;

   LightweightString<wchar_t> getValue() const override;
   // True only when the value suits the cell and was queued for storing through the adaptor.
   bool setValue(const LightweightString<wchar_t>& value) override;

   // Whether a value suits a cell of that field type with those choices.
   static bool isAcceptable(char fieldType, const LightweightString<wchar_t>& value, const std::vector<MenuItem>& choices);

private:
   Zb::Ptr<iWidget> sibling(const TableWidget& table, int step) const override;
   Zb::Ptr<iWidget> parentIn(TableWidget& table) const override;
   bool span(const TableWidget& table, XY<int>& cell, size_t& firstColumn, size_t& lastColumn) const override;

   XY<int> cell_;
};
