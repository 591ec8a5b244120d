#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/HTMLRenderer.h"
#include "outside/toolkit/TableCellEditors.h"
#include "outside/toolkit/iTableAdaptor.h"

#include <map>
#include <utility>
#include <vector>

class ColumnButton;

// A table of rows and columns.
//
// Columns come from addColumn, or, when the adaptor describes them
// (iTableAdaptor::getColumnDefinitions), from the adaptor at construction and at resetView.
// A cell of a field type with a registered editor is drawn and handled by that editor: it
// draws the cell, hears the mouse events that land in it and gives its tool-tip text; the
// table draws any other cell as its text (getFieldText, or getGhostText when that is empty).
// Rows may be tagged (marked) by the user; the table tells its parent tagsChangedMsg after
// each change of tags. A row of column headings runs along the top; rows follow below it,
// starting at the top row (the scroll position), each as high as the adaptor asks
// (iTableAdaptor::getRowHeight) or, when it does not, the table's row height. The cells'
// texts come from the table's adaptor; a cell of marked-up text shows one paragraph per
// line of its row's height. Shown columns sit side by side from the left in column order; a
// hidden column takes no room and its heading is hidden. Columns whose width the adaptor
// leaves to the table share, evenly, what the other shown columns leave of its width, and
// follow its size.
//
// The user: a click on a cell makes it the current cell (its row highlighted while the
// highlight flags are not 0) and, with row tags in use, tags the row (with Windows-style
// tagging that row alone, Control adding or removing it, Shift the rows from the current
// one); a click flips a boolean cell. A double click on a text cell that may be edited
// opens a text box over it (Return stores the text, Escape leaves it); on a cell of a
// registered editor with a widget, it opens that widget there. The wheel scrolls by rows.
class iFont;

class TOOLKIT_API TableWidget : public Glob
{
public:
   static constexpr int kHeadingHeight = 20;
   static constexpr int kRowHeight = 20;
   // A table flag: no row of column headings; the rows start at the top edge.
   static constexpr unsigned kNoHeadings = 0x10000;

   using iCellEditor = ::iCellEditor;
   static const char* const tagsChangedMsg; // "TableWidget::tagsChanged"

   // A table over an adaptor that the table does not own (a panel that is its own adaptor),
   // with the toolkit's table flags and a row height (0: kRowHeight).
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(iTableAdaptor* adaptor, int width, int height, unsigned flags, int rowHeight);
      iTableAdaptor* adaptor = nullptr;
      unsigned flags = 0;
      int rowHeight = 0;
   };

   struct Column
   {
      LightweightString<wchar_t> title;
      int fieldType = 'u';
      bool resizeable = true;
      // Whether the heading sorts when pressed.
      bool sortActive = false;
      // The column's heading button, a child of the table.
      ColumnButton* heading = nullptr;
      bool hidden = false;
      int width = 0;
      // The width is left to the table: a share of the room the other columns leave.
      bool fills = false;
   };

   explicit TableWidget(const GlobCreationInfo& info);
   explicit TableWidget(const InitArgs& args);
   ~TableWidget() override;

   // Appends a column with its heading.
   void addColumn(const LightweightString<wchar_t>& title, int width);
   void setColumnHidden(unsigned column, bool hidden);
   // A new width for a column (at least one pixel); the columns right of it move.
   void setColumnWidth(unsigned column, int width);
   const std::vector<Column>& getColumns() const { return columns_; }

   // Null when the table has none.
   const Zb::Ptr<iTableAdaptor>& getAdaptor() const { return adaptor_; }
   void setAdaptor(const Zb::Ptr<iTableAdaptor>& adaptor);
   // The adaptor, owned or not; null when none.
   iTableAdaptor* adaptor() const { return adaptor_.get(); }

   // Columns again from the adaptor's description (when it gives one), and a redraw.
   void resetView();
   // Asks for a row or a column to be drawn again; counted.
   void drawRow(unsigned row, int flags);
   void drawColumn(unsigned column, int flags);
   unsigned rowDrawCount() const { return rowDraws_; }
   void setSortButtonActive(unsigned column, bool active);
   bool isSortButtonActive(unsigned column) const;
   void setHighlightFlags(int flags) { highlightFlags_ = flags; }
   int getHighlightFlags() const { return highlightFlags_; }
   unsigned getFlags() const { return flags_; }
   int getRowHeight() const { return rowHeight_; }
   // The height of one row: the adaptor's for it, else the table's row height.
   int getRowHeight(unsigned row) const;
   // The font the cells' text is drawn in; the toolkit's default font until one is set.
   void setFont(const Zb::Ptr<iFont>& font);
   Zb::Ptr<iFont> getFont() const;

   // Cell editors by field type.
   void registerFieldEditor(int fieldType, const Zb::Ptr<iCellEditor>& editor);
   Zb::Ptr<iCellEditor> getFieldEditor(int fieldType) const;
   // The field type of a column; 'u' for none.
   int getFieldType(unsigned column) const;
   // The field type of a cell: the adaptor's for that cell, else its column's.
   int cellFieldType(const XY<int>& cell) const;
   // Asks for every row to be drawn again; counted.
   void drawRows(bool now);

   // The user edits a cell: refused (false) when the adaptor says it is read-only or
   // refuses the text; a boolean ('b') cell takes "true" or "false".
   bool editCell(const XY<int>& cell, const LightweightString<wchar_t>& text);
   // The user flips a boolean cell; false when refused.
   bool toggleCell(const XY<int>& cell);

   // Tagging.
   void setUseRowsForTags(bool rows) { rowTags_ = rows; }
   void setWindowsStyleTagging(bool windowsStyle) { windowsTagging_ = windowsStyle; }
   // The user tags or untags rows: the adaptor stores them and the parent hears
   // tagsChangedMsg.
   void setTags(const std::map<unsigned, bool>& tags);

   // The current cell.
   void setCurPos(const XY<int>& cell, int flags);
   const XY<int>& getCurPos() const { return curPos_; }

   // The height of a table of rows of the standard height, with its headings.
   static int calcHeight(int rows, int flags, int theme);
   // The width of a column that shows the widest of the texts.
   static int calcColumnWidth(const std::vector<UIString>& texts);

   // The first row shown under the headings.
   unsigned getTopRow() const { return topRow_; }
   void setTopRow(unsigned row);
   // The row and column under a point of the table's own coordinates; false for the
   // headings, the grid's empty part and outside the table.
   bool cellAt(const XY<int>& point, XY<int>& cell) const;

   // In-place editing: opens the editing widget over a cell (the text box for a text cell,
   // the registered editor's widget otherwise); false when the cell may not be edited.
   bool openCellEditor(const XY<int>& cell);
   // Closes it, storing what was typed when `store`.
   void closeCellEditor(bool store);
   // The open editing widget, null when none is open.
   Glob* getOpenCellEditor() const;

   // The first and last row that the table has room for below the headings, from the top
   // row; the last is fractional when a row is cut off, and is not limited by the number
   // of rows the adaptor has. (first, first - 1) when there is no room for rows at all.
   std::pair<double, double> getVisibleRowsInternal() const;
   // A cell's rectangle (x0, y0) bottom-left to (x1, y1) top-right, y up, relative to the
   // bottom-left corner of the table's heading row (rows below the headings have negative
   // y). `inner` leaves out the one-pixel grid lines around the cell.
   Zb::Rectangle<int> getCellArea(const XY<int>& cell, bool inner) const;

   static void registerUIThemeParams();

   // A mouse event over a cell of one of the adaptor's rows goes to the editor registered
   // for the cell's field type, with the cell and its area as drawn; when there is no such
   // editor or it does not take the event (iCellEditor::handleEvent false), the table's
   // own handling follows.
   int handleEvent(Event& event) override;
   // Over a cell whose editor gives a tool-tip text, that text (the editor is handed the
   // point relative to the cell area's bottom-left corner); else the table's own.
   LightweightString<wchar_t> contextString(int x, int y, CanvasClient* client = nullptr) const override;
   // Over a cell whose field type has an editor, the editor's cursor (handed the point as
   // above); else the table's own.
   int contextCursor(const XY<int>& point) const override;

   // Draws the cells of the rows that fit below the headings, column by column of each row:
   // each through the editor registered for its column's field type when there is one and
   // it draws it (iCellEditor::drawField true), else as text. A cell's colours are the
   // colour scheme's text and window colours as the adaptor changes them (getFieldColours).
   void draw() override;

protected:
   // The headings keep to the top edge.
   void resized() override;

private:
   // The height of the row of headings: none with kNoHeadings.
   int headingHeight() const { return (flags_ & kNoHeadings) ? 0 : kHeadingHeight; }
   void drawCell(const XY<int>& cell, const TableCellColours& rowColours);
   // Paragraphs in the colours of their runs, on at most `room` lines.
   void drawParagraphs(const TableCellContext& context, const HTMLRenderer::Document& paragraphs, int room);
   // The user's click on a cell that no editor took.
   void clickCell(const XY<int>& cell, const Event& event);
   bool rowHighlighted(unsigned row) const;
   // Rows whole in the view, at least one.
   unsigned pageRows() const;
   // What an editor is given of a cell: its area in the table's own coordinates, its colours.
   TableCellContext cellContext(const XY<int>& cell) const;
   // The editor of the cell under a point of the table, with the cell's context and the
   // point relative to the cell area's bottom-left corner; null when none.
   Zb::Ptr<iCellEditor> editorAt(const XY<int>& point, TableCellContext& context, XY<int>& inCell) const;
   void layoutHeadings();
   // The columns whose width is left to the table share the room the others leave.
   void shareFillWidths();
   // How far a row's top edge lies below the top row's (above it: negative).
   int rowOffset(unsigned row) const;

   void takeColumnsFromAdaptor();

   std::vector<Column> columns_;
   Zb::Ptr<iTableAdaptor> adaptor_;
   std::map<int, Zb::Ptr<iCellEditor>> editors_;
   unsigned flags_ = 0;
   int rowHeight_ = kRowHeight;
   Zb::Ptr<iFont> font_;
   int highlightFlags_ = 1;
   unsigned rowDraws_ = 0;
   bool rowTags_ = false;
   bool windowsTagging_ = false;
   XY<int> curPos_{-1, -1};
   unsigned topRow_ = 0;
   // The open in-place editor: its cell, the text box or the registered editor.
   XY<int> editing_{-1, -1};
   GlobHandle<Glob> cellBox_;
   GlobHandle<Glob> openWidget_;
   Zb::Ptr<iCellEditor> openEditor_;
};
