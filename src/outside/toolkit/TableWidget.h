#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/iTableAdaptor.h"

#include <utility>
#include <vector>

class ColumnButton;

// A table of rows and columns. A row of column headings runs along the top; rows of
// kRowHeight pixels follow below it, starting at the top row (the scroll position). The
// cells' texts come from the table's adaptor. Shown columns sit side by side from the
// left in column order; a hidden column takes no room and its heading is hidden.
class TOOLKIT_API TableWidget : public Glob
{
public:
   static constexpr int kHeadingHeight = 20;
   static constexpr int kRowHeight = 20;

   struct Column
   {
      LightweightString<wchar_t> title;
      // The column's heading button, a child of the table.
      ColumnButton* heading = nullptr;
      bool hidden = false;
      int width = 0;
   };

   explicit TableWidget(const GlobCreationInfo& info);
   ~TableWidget() override;

   // Appends a column with its heading.
   void addColumn(const LightweightString<wchar_t>& title, int width);
   void setColumnHidden(unsigned column, bool hidden);
   const std::vector<Column>& getColumns() const { return columns_; }

   // Null when the table has none.
   const Zb::Ptr<iTableAdaptor>& getAdaptor() const { return adaptor_; }
   void setAdaptor(const Zb::Ptr<iTableAdaptor>& adaptor);

   // The first row shown under the headings.
   unsigned getTopRow() const { return topRow_; }
   void setTopRow(unsigned row);

   // The first and last row that the table has room for below the headings, from the top
   // row; the last is fractional when a row is cut off, and is not limited by the number
   // of rows the adaptor has. (first, first - 1) when there is no room for rows at all.
   std::pair<double, double> getVisibleRowsInternal() const;
   // A cell's rectangle (x0, y0) bottom-left to (x1, y1) top-right, y up, relative to the
   // bottom-left corner of the table's heading row (rows below the headings have negative
   // y). `inner` leaves out the one-pixel grid lines around the cell.
   Zb::Rectangle<int> getCellArea(const XY<int>& cell, bool inner) const;

   static void registerUIThemeParams();

private:
   void layoutHeadings();

   std::vector<Column> columns_;
   Zb::Ptr<iTableAdaptor> adaptor_;
   unsigned topRow_ = 0;
};
