#pragma once

#include "OS/LightweightString.h"
#include "OS/NormalisedRGB.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/iObject.h"
#include "misc/UIString.h"
#include "outside/toolkit/MenuData.h"

#include <map>
#include <vector>

class TableWidget;

// One column as an adaptor describes it: its heading, the kind of its cells (a letter such
// as 'u' text or 'b' boolean, or a field type with a registered cell editor), its width
// (0: the table's default) and whether the user may resize it. The two settings are the
// table's own; it keeps them.
struct TableColumnDescription
{
   TableColumnDescription() = default;
   TableColumnDescription(const UIString& header, int fieldType, int width, bool resizeable)
      : header(header), fieldType(fieldType), width(width), resizeable(resizeable)
   {
   }
   UIString header;
   int fieldType = 'u';
   int width = 0;
   bool resizeable = true;
   int setting = 0;
   XY<int> settingPair;
   // The space the table leaves on each side of a cell's text.
   static int textMargin() { return 4; }
};

// The colours a cell is drawn in.
struct TableCellColours
{
   NormalisedRGB text;
   NormalisedRGB window;
};

// What a cell editor is told of the cell it draws or handles.
struct TableCellContext
{
   XY<int> cell;
   // Relative to the table, y up.
   Zb::Rectangle<int> area;
   TableCellColours colours;
   TableWidget* table = nullptr;
};

// What a table widget shows and edits: the table asks its adaptor for each cell's text,
// kind and choices, and hands edited text back. Cells are (column, row), both from 0.
// Everything past the first two operations has a default.
class iTableAdaptor : public iObject
{
public:
   using CellContext = TableCellContext;

   ~iTableAdaptor() override = default;

   virtual LightweightString<wchar_t> getFieldText(const XY<int>& cell) const = 0;
   // The number of rows.
   virtual unsigned getSize() const = 0;
   // A character naming the cell's kind of value (the adaptor's own convention).
   virtual char getFieldType(const XY<int>&) const { return 'u'; }
   // The field type of one cell when cells of a column differ (an editor's registered type);
   // 0: the column's.
   virtual int getCellFieldType(const XY<int>&) const { return 0; }
   virtual bool isReadOnly(const XY<int>&) const { return false; }
   // Appends the values the cell may take, for cells that offer a choice.
   virtual void getFieldChoices(const XY<int>&, std::vector<MenuItem>&) const {}
   // Stores edited text; false when the adaptor refuses it.
   virtual bool storeFieldText(const LightweightString<wchar_t>&, const XY<int>&) { return false; }

   // The table's columns; none: the table keeps the columns it was given.
   virtual std::vector<TableColumnDescription> getColumnDefinitions() const { return {}; }
   // May change the colours a cell is drawn in.
   virtual void getFieldColours(const XY<int>&, TableCellColours&) const {}
   // 0: the table's row height.
   virtual int getRowHeight(unsigned) const { return 0; }
   // Shown in an empty cell.
   virtual LightweightString<wchar_t> getGhostText(const XY<int>&) const { return {}; }

   // Tags: rows the user has marked.
   virtual bool getTag(unsigned) const { return false; }
   virtual void setTags(const std::map<unsigned, bool>&, int) {}
   virtual unsigned getNumTagged() const
   {
      unsigned tagged = 0;
      for (unsigned row = 0, rows = getSize(); row < rows; ++row)
         tagged += getTag(row) ? 1 : 0;
      return tagged;
   }
   bool anyTagged() const { return getNumTagged() != 0; }
   // Swaps two rows; false when the adaptor does not move rows.
   virtual bool swapFields(unsigned, unsigned, int) { return false; }
};
