/*
 * Shows an adaptor's rows as a scrolled grid under a strip of heading buttons and edits cells in
 * place. Columns are built from the adaptor's definitions or added one by one; cell text is asked
 * for afresh at each draw, and edits go back through storeFieldText or a registered editor. A
 * mouse event goes to the cell's editor first and then to clickCell, which sets tags and the
 * current cell and may open an editor. Opening and closing share editing_, openWidget_,
 * openEditor_ and cellBox_. The y axis points up, so rows further down have smaller y values.
 */
#include "outside/toolkit/TableWidget.h"

#include "OS/iFont.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/ListPainting.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <algorithm>

namespace {

// What the in-place text box sends the table on Return.
const char* const kCellEnteredMsg = "TableWidget::cellEntered";
constexpr unsigned kEscape = 27;

// A column heading: its title on the heading shade, a line at its right and bottom edges, and
// a sort mark at its right end while the column sorts.
class TableHeading : public ColumnButton
{
public:
   TableHeading(const UIString& title, const GlobCreationInfo& info) : ColumnButton(title, info) {}
   void setSortMark(bool shown)
   {
      if (shown != sortMark_) {
         sortMark_ = shown;
         redraw();
      }
   }
   void draw() override
   {
      const Palette palette = UifStd::getColourScheme();
      const bool pressed = getState() != 0;
      fillRect(0, 0, width(), height(), pressed ? palette.listHover() : palette.listHeading());
      fillRect(width() - 1, 2, width(), height() - 2, palette.listSeparator());
      fillRect(0, 0, width(), 1, palette.listSeparator());
      // While the mark shows, the title's box ends 12 pixels early, left of the triangle placed at
      // width() - 9.
      const int mark = sortMark_ ? 12 : 0;
      ListPainting::drawTextIn(*this, getLabel().getString(), 0, 0, width() - mark, height(), Glib::getDefaultFont(0),
                               palette.text(0), 0, UifStd::getWidgetGap());
      if (sortMark_)
         ListPainting::drawTriangle(*this, width() - 9, height() / 2, 8, 1, palette.text(0));
   }

private:
   bool sortMark_ = false;
};

// An exact comparison is enough for drawCell, where a colour the adaptor left alone is still a
// copy of the row's.
bool sameColour(const NormalisedRGB& a, const NormalisedRGB& b)
{
   return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Hands every call on to an adaptor that someone else owns (a panel that is its own
// adaptor): the table's count never deletes it.
class UnownedAdaptor : public iTableAdaptor
{
public:
   // Keeps a bare pointer, so the target must outlive this object. It must not be null either, as
   // each call goes straight through; the TableWidget constructor tests for that before wrapping.
   explicit UnownedAdaptor(iTableAdaptor* target) : t_(target) {}
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override { return t_->getFieldText(cell); }
   unsigned getSize() const override { return t_->getSize(); }
   char getFieldType(const XY<int>& cell) const override { return t_->getFieldType(cell); }
   int getCellFieldType(const XY<int>& cell) const override { return t_->getCellFieldType(cell); }
   bool isReadOnly(const XY<int>& cell) const override { return t_->isReadOnly(cell); }
   void getFieldChoices(const XY<int>& cell, std::vector<MenuItem>& choices) const override
   {
      t_->getFieldChoices(cell, choices);
   }
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) override
   {
      return t_->storeFieldText(text, cell);
   }
   std::vector<TableColumnDescription> getColumnDefinitions() const override { return t_->getColumnDefinitions(); }
   void getFieldColours(const XY<int>& cell, TableCellColours& colours) const override { t_->getFieldColours(cell, colours); }
   int getRowHeight(unsigned row) const override { return t_->getRowHeight(row); }
   LightweightString<wchar_t> getGhostText(const XY<int>& cell) const override { return t_->getGhostText(cell); }
   bool getTag(unsigned row) const override { return t_->getTag(row); }
   void setTags(const std::map<unsigned, bool>& tags, int flag) override { t_->setTags(tags, flag); }
   unsigned getNumTagged() const override { return t_->getNumTagged(); }
   bool swapFields(unsigned a, unsigned b, int third) override { return t_->swapFields(a, b, third); }

private:
   iTableAdaptor* t_;
};

} // namespace

const char* const TableWidget::tagsChangedMsg = "TableWidget::tagsChanged";

TableWidget::InitArgs::InitArgs(iTableAdaptor* a, int width, int height, unsigned f, int r)
   : GlobCreationInfo(width, height), adaptor(a), flags(f), rowHeight(r)
{
}

TableWidget::TableWidget(const GlobCreationInfo& info) : Glob(info)
{
}

TableWidget::TableWidget(const InitArgs& args)
   : Glob(args), flags_(args.flags), rowHeight_(args.rowHeight > 0 ? args.rowHeight : kRowHeight)
{
   if (args.adaptor)
      adaptor_ = Zb::Ptr<iTableAdaptor>(new UnownedAdaptor(args.adaptor));
   takeColumnsFromAdaptor();
}

// Builds the columns anew, so hidden states, sort marks and widths set by hand are lost. An
// adaptor without definitions leaves the present columns standing, such as those made with
// addColumn.
void TableWidget::takeColumnsFromAdaptor()
{
   if (!adaptor_)
      return;
   const std::vector<TableColumnDescription> definitions = adaptor_->getColumnDefinitions();
   if (definitions.empty())
      return;
   // A Column holds just a pointer to its heading; clearing the list first would leave the old
   // headings behind as child widgets.
   for (Column& column : columns_)
      delete column.heading;
   columns_.clear();
   for (const TableColumnDescription& definition : definitions) {
      // A width of zero or less marks a column that fills. It starts at one pixel and gets its
      // real width from shareFillWidths once the fixed widths of the whole set are known.
      addColumn(definition.header.getString(), std::max(1, definition.width));
      columns_.back().fieldType = definition.fieldType;
      columns_.back().resizeable = definition.resizeable;
      columns_.back().fills = definition.width <= 0;
   }
   shareFillWidths();
   layoutHeadings();
}

// Splits the width that the fixed columns leave among the visible filling columns. In a table 501
// wide with 200 fixed and three fillers, room is 301 and the shares are 301 / 3 = 100, 201 / 2 =
// 100 and 101 / 1 = 101, so no pixel is lost.
void TableWidget::shareFillWidths()
{
   int fixed = 0;
   int fillers = 0;
   for (const Column& column : columns_) {
      if (column.hidden)
         continue;
      if (column.fills)
         ++fillers;
      else
         fixed += column.width;
   }
   if (fillers == 0)
      return;
   // At least one pixel for each filler, even when the fixed columns need more than the table has:
   // width 100, fixed 150 and two fillers give a room of 2.
   int room = std::max(fillers, width() - fixed);
   for (Column& column : columns_) {
      if (column.hidden || !column.fills)
         continue;
      // The first take the rounding down; the last what is left.
      const int share = room / fillers--;
      room -= share;
      column.width = share;
      column.heading->resize(share, kHeadingHeight);
   }
}

void TableWidget::resetView()
{
   takeColumnsFromAdaptor();
   redraw();
}

// Asks for a redraw of the whole table, whichever row is named; rowDraws_ counts these requests,
// not the paints.
void TableWidget::drawRow(unsigned, int)
{
   ++rowDraws_;
   redraw();
}

void TableWidget::drawColumn(unsigned, int)
{
   redraw();
}

void TableWidget::setSortButtonActive(unsigned column, bool active)
{
   if (column < columns_.size()) {
      columns_[column].sortActive = active;
      columns_[column].heading->setActive(active);
      if (auto* heading = dynamic_cast<TableHeading*>(columns_[column].heading))
         heading->setSortMark(active);
   }
}

bool TableWidget::isSortButtonActive(unsigned column) const
{
   return column < columns_.size() && columns_[column].sortActive;
}

// A second registration for a type replaces the first, and a null pointer gives the type back to
// the table's own drawing and text box.
void TableWidget::registerFieldEditor(int fieldType, const Zb::Ptr<iCellEditor>& editor)
{
   editors_[fieldType] = editor;
}

Zb::Ptr<TableWidget::iCellEditor> TableWidget::getFieldEditor(int fieldType) const
{
   const auto found = editors_.find(fieldType);
   return found == editors_.end() ? Zb::Ptr<iCellEditor>() : found->second;
}

int TableWidget::cellFieldType(const XY<int>& cell) const
{
   const int own = adaptor_ ? adaptor_->getCellFieldType(cell) : 0;
   // A cell type of 0 means the adaptor has none of its own for this cell, so the column's counts.
   // A negative x becomes a huge unsigned column, which getFieldType treats as out of range.
   return own ? own : getFieldType(unsigned(cell.x));
}

void TableWidget::drawRows(bool)
{
   ++rowDraws_;
   redraw();
}

int TableWidget::getFieldType(unsigned column) const
{
   return column < columns_.size() ? columns_[column].fieldType : 'u';
}

bool TableWidget::editCell(const XY<int>& cell, const LightweightString<wchar_t>& text)
{
   // The row is checked before isReadOnly is called, so the adaptor is not asked about a row it
   // does not have.
   if (!adaptor_ || !isActive() || cell.x < 0 || cell.y < 0 || unsigned(cell.y) >= adaptor_->getSize() ||
       adaptor_->isReadOnly(cell))
      return false;
   // A tick cell takes just the two words that drawCell and toggleCell compare with; "True" or an
   // empty text is refused.
   if (cellFieldType(cell) == 'b' && text != L"true" && text != L"false")
      return false;
   const bool stored = adaptor_->storeFieldText(text, cell);
   // Drawing reads the adaptor again, so the cell shows what it now holds, whether the text was
   // stored or refused.
   redraw();
   return stored;
}

bool TableWidget::toggleCell(const XY<int>& cell)
{
   // The row is checked here as well as in editCell, because the present text is read before
   // editCell runs. Text other than "true" counts as unticked, so an empty field becomes "true".
   if (!adaptor_ || cell.y < 0 || unsigned(cell.y) >= adaptor_->getSize())
      return false;
   return editCell(cell, adaptor_->getFieldText(cell) == L"true" ? L"false" : L"true");
}

void TableWidget::setTags(const std::map<unsigned, bool>& tags)
{
   if (!adaptor_)
      return;
   adaptor_->setTags(tags, 0);
   redraw();
   // Sent after the adaptor has the tags, so a parent that reads them on this message finds the
   // new state.
   sendMsg(parent(), this, tagsChangedMsg);
}

void TableWidget::setCurPos(const XY<int>& cell, int)
{
   // The cell is neither checked against the adaptor nor scrolled into view. A negative row
   // highlights nothing and gives a shift click no start.
   curPos_ = cell;
   redraw();
}

int TableWidget::calcHeight(int rows, int, int)
{
   // Counts rows at the default kRowHeight, not at a table's or an adaptor's own height; a
   // negative count is taken as no rows.
   return kHeadingHeight + std::max(0, rows) * kRowHeight;
}

int TableWidget::calcColumnWidth(const std::vector<UIString>& texts)
{
   int widest = 0;
   for (const UIString& text : texts)
      widest = std::max(widest, UifStd::calcTextWidth(text.getString()));
   return widest + 2 * UifStd::getWidgetGap();
}

TableWidget::~TableWidget() = default;

void TableWidget::addColumn(const LightweightString<wchar_t>& title, int width)
{
   Column column;
   column.title = title;
   column.width = width;
   column.heading = createChild<TableHeading>(GlobCreationInfo(width, kHeadingHeight), nullptr, UIString(title));
   columns_.push_back(column);
   layoutHeadings();
}

void TableWidget::setColumnHidden(unsigned column, bool hidden)
{
   if (column >= columns_.size())
      return;
   // A hidden column keeps its place in columns_, so cell.x still means the same column to the
   // adaptor.
   columns_[column].hidden = hidden;
   shareFillWidths();
   layoutHeadings();
}

void TableWidget::setColumnWidth(unsigned column, int width)
{
   if (column >= columns_.size())
      return;
   // A width given to a column is its own from then on; the others that fill make room.
   columns_[column].fills = false;
   columns_[column].width = std::max(1, width);
   columns_[column].heading->resize(columns_[column].width, kHeadingHeight);
   // Needs the new width in place. In a table 500 wide with a fixed column of 100 and one filler
   // of 400, setting the first to 150 brings the filler to 350.
   shareFillWidths();
   layoutHeadings();
}

void TableWidget::resized()
{
   shareFillWidths();
   layoutHeadings();
}

void TableWidget::layoutHeadings()
{
   // Headings are child widgets, which nothing clips: a heading that would run past the
   // table's right edge is cut at it, and one that starts beyond it is hidden.
   int x = 0;
   for (Column& column : columns_) {
      // With a table 300 wide and four columns of 120, x is 0, 120, 240 and 360, and shown is 120,
      // 120, 60 and -60: the third heading is cut and the fourth hidden.
      const int shown = std::min(column.width, width() - x);
      column.heading->setVisible(!column.hidden && headingHeight() > 0 && shown > 0);
      // Invisible headings are placed too, since getCellArea and the grid lines take a column's
      // left edge from its heading.
      column.heading->setPos(x, height() - kHeadingHeight);
      // Just the heading is cut; column.width keeps the full value, so the heading grows back when
      // the table gets wider.
      if (shown > 0 && shown != column.heading->width())
         column.heading->resize(shown, kHeadingHeight);
      if (!column.hidden)
         x += column.width;
   }
   redraw();
}

// An adaptor's height of zero or less means the table's own, as does a row past the end, which
// lets the page counts run beyond the last row. The result must stay above zero: pageRows and
// getVisibleRowsInternal loop until the room is used up, and the latter divides by it.
int TableWidget::getRowHeight(unsigned row) const
{
   if (adaptor_ && row < adaptor_->getSize())
      if (const int own = adaptor_->getRowHeight(row); own > 0)
         return own;
   return rowHeight_;
}

// Distance from the top of the first shown row down to the top of this one, negative for rows
// scrolled off above. At most one of the loops runs: with topRow_ 2 and rows of 20, row 5 gives 60
// and row 0 gives -40.
int TableWidget::rowOffset(unsigned row) const
{
   int offset = 0;
   for (unsigned r = topRow_; r < row; ++r)
      offset += getRowHeight(r);
   for (unsigned r = row; r < topRow_; ++r)
      offset -= getRowHeight(r);
   return offset;
}

void TableWidget::setAdaptor(const Zb::Ptr<iTableAdaptor>& adaptor)
{
   // The columns stay as they are; resetView takes them from the new adaptor.
   adaptor_ = adaptor;
   redraw();
}

void TableWidget::setTopRow(unsigned row)
{
   // The row is stored unclamped. The wheel handling limits it before calling, and other callers
   // must choose a sensible row themselves.
   topRow_ = row;
   redraw();
}

std::pair<double, double> TableWidget::getVisibleRowsInternal() const
{
   const double first = topRow_;
   int room = height() - headingHeight();
   // Without room the range is empty: its last row lies before its first.
   if (room <= 0)
      return {first, first - 1};
   // A row that only partly fits counts by the part that is shown.
   unsigned row = topRow_;
   for (int h = getRowHeight(row); room >= h; h = getRowHeight(row)) {
      room -= h;
      ++row;
   }
   // With topRow_ 3, a room of 50 and rows of 20, rows 3 and 4 fit, row ends at 5 with 10 pixels
   // left, and the last value is 5 - 1 + 10 / 20 = 4.5.
   return {first, double(row) - 1 + double(room) / getRowHeight(row)};
}

// Measured from the bottom of the heading strip, so y is zero or below for shown rows; cellContext
// turns it into the table's own coordinates. With topRow_ 0 and rows of 20, row 2 spans -60 to
// -40, or -59 to -41 for the inner area.
Zb::Rectangle<int> TableWidget::getCellArea(const XY<int>& cell, bool inner) const
{
   Zb::Rectangle<int> area;
   if (cell.x >= 0 && static_cast<size_t>(cell.x) < columns_.size()) {
      area.x0 = columns_[cell.x].heading->xpos();
      area.x1 = area.x0 + columns_[cell.x].width;
   }
   const unsigned row = unsigned(std::max(0, cell.y));
   area.y1 = -rowOffset(row);
   area.y0 = area.y1 - getRowHeight(row);
   // One pixel in on each side keeps cell contents off the grid lines, which take the bottom and
   // right pixels of a cell.
   if (inner) {
      area.x0 += 1;
      area.x1 -= 1;
      area.y0 += 1;
      area.y1 -= 1;
   }
   return area;
}

bool TableWidget::rowHighlighted(unsigned row) const
{
   return highlightFlags_ != 0 && curPos_.y >= 0 && unsigned(curPos_.y) == row;
}

void TableWidget::draw()
{
   const Palette palette = UifStd::getColourScheme();
   const int headingsBottom = height() - headingHeight();
   fillRect(0, 0, width(), headingsBottom, palette.listBackground(false));
   // The heading strip right of the last column.
   fillRect(0, headingsBottom, width(), height(), palette.listHeading());
   if (!adaptor_)
      return;
   const unsigned rows = adaptor_->getSize();
   const double last = getVisibleRowsInternal().second;
   int right = 0;
   for (const Column& column : columns_)
      if (!column.hidden)
         right += column.width;
   // Row shades end at the last visible column or the table's edge, whichever comes first; to the
   // right of them the list background stays.
   right = std::min(right, width());
   int top = headingsBottom;
   for (unsigned row = topRow_; row < rows && double(row) <= last && top > 0; ++row) {
      const int rowHeight = getRowHeight(row);
      const int bottom = std::max(0, top - rowHeight);
      TableCellColours colours;
      colours.text = palette.text(isActive() ? 0 : 1);
      colours.window = palette.listBackground(row % 2 == 1);
      // The highlight wins over a tag, and a tag over the striping. Tags are not asked for unless
      // the table uses them.
      if (rowHighlighted(row))
         colours.window = palette.selectionColour(isActive() ? 0 : 1);
      else if (rowTags_ && adaptor_->getTag(row))
         colours.window = palette.listTagged();
      fillRect(0, bottom, right, top, colours.window);
      for (unsigned column = 0; column < columns_.size(); ++column)
         if (!columns_[column].hidden)
            drawCell(XY<int>(int(column), int(row)), colours);
      // The line under the row.
      fillRect(0, top - rowHeight, right, top - rowHeight + 1, palette.listSeparator());
      top -= rowHeight;
   }
   // Lines between the columns, down from the headings.
   const int gridBottom = std::max(0, top);
   // Runs after the rows, when top has come down to the bottom of the last one drawn, so the lines
   // stop there. A column that reaches past the right limit gets no line.
   for (const Column& column : columns_)
      if (!column.hidden && column.heading->xpos() + column.width <= right)
         fillRect(column.heading->xpos() + column.width - 1, gridBottom, column.heading->xpos() + column.width,
                  headingsBottom, palette.listSeparator());
   // Drawn last, so that it lies over the rows and grid lines.
   if (rows > pageRows())
      ListPainting::drawScrollBar(*this, width() - ListPainting::scrollBarWidth(), 0, width(), headingsBottom, int(topRow_),
                                  int(pageRows()), int(rows));
}

// Counts the rows that fit whole from topRow_ on, so the result can change while scrolling if row
// heights differ. A room of 50 with rows of 20 gives 2; a table too low for one row still gives 1,
// which keeps the scroll bar and wheel limits usable.
unsigned TableWidget::pageRows() const
{
   int room = height() - headingHeight();
   unsigned whole = 0;
   for (unsigned row = topRow_; room >= getRowHeight(row); ++row) {
      room -= getRowHeight(row);
      ++whole;
   }
   return std::max(1u, whole);
}

TableCellContext TableWidget::cellContext(const XY<int>& cell) const
{
   TableCellContext context;
   context.cell = cell;
   // Editors draw through the table; those asked only for a tool-tip leave it alone.
   context.table = const_cast<TableWidget*>(this);
   // Own coordinates: the cell area is measured from the bottom of the heading row.
   context.area = getCellArea(cell, true);
   // With a height of 200 and a heading strip of 20, the inner area -59 to -41 becomes 121 to 139.
   const int headingsBottom = height() - headingHeight();
   context.area.y0 += headingsBottom;
   context.area.y1 += headingsBottom;
   const Palette scheme = UifStd::getColourScheme();
   context.colours.text = scheme.text(isActive() ? 0 : 1);
   context.colours.window = scheme.listBackground(cell.y % 2 == 1);
   // Called after the defaults are filled in, so the adaptor need change just the colours it cares
   // about.
   if (adaptor_)
      adaptor_->getFieldColours(cell, context.colours);
   return context;
}

void TableWidget::setFont(const Zb::Ptr<iFont>& font)
{
   font_ = font;
}

Zb::Ptr<iFont> TableWidget::getFont() const
{
   return font_ ? font_ : Glib::getDefaultFont(0);
}

// Tries the ways to draw a cell in order: a registered editor, the tick box, text in several
// paragraphs, then plain or ghost text. It counts on an adaptor being set; draw returns before its
// row loop without one.
void TableWidget::drawCell(const XY<int>& cell, const TableCellColours& rowColours)
{
   TableCellContext context = cellContext(cell);
   // The row's own colours, unless the adaptor gives the cell others.
   TableCellColours asked = rowColours;
   if (adaptor_)
      adaptor_->getFieldColours(cell, asked);
   context.colours = asked;
   // draw has already laid the row's shade, so a fill is needed just where the adaptor chose
   // another one.
   if (!sameColour(asked.window, rowColours.window))
      fillRect(context.area.x0, context.area.y0, context.area.x1, context.area.y1, asked.window);
   // Under an open text box nothing needs drawing.
   if (cell.x == editing_.x && cell.y == editing_.y && getOpenCellEditor())
      return;
   const Zb::Ptr<iCellEditor> editor = getFieldEditor(cellFieldType(cell));
   if (editor && editor->drawField(context))
      return;
   if (cellFieldType(cell) == 'b') {
      // At most 14 pixels, with a pixel spare above and below in low rows, then centred. An area
      // from 121 to 139 gives size 14 and y = (260 - 14) / 2 = 123; one 12 high gives size 10.
      const int size = std::min(14, context.area.y1 - context.area.y0 - 2);
      const int x = (context.area.x0 + context.area.x1 - size) / 2;
      const int y = (context.area.y0 + context.area.y1 - size) / 2;
      ListPainting::drawTickBox(*this, x, y, size, adaptor_->getFieldText(cell) == L"true",
                                isActive() && !adaptor_->isReadOnly(cell));
      return;
   }
   // Text of several paragraphs shows a paragraph per line while the row has lines for
   // them, the last line holding the rest, one after another: marked-up text in the colours
   // of its runs, plain text split at its line feeds.
   const LightweightString<wchar_t> field = adaptor_->getFieldText(cell);
   // The inner area is two pixels lower than the row, so they are added back before dividing: a
   // row of 60 has an area of 58, and (58 + 2) / 20 gives 3 lines. Without the 2 it would give 2.
   const int room = std::max(1, (context.area.y1 - context.area.y0 + 2) / rowHeight_);
   HTMLRenderer::Document paragraphs;
   if (HTMLRenderer::isMarkedUp(field)) {
      paragraphs = HTMLRenderer::parse(field, UifStd::getColourScheme(), context.colours.text);
   } else if (room > 1 && field.find(L"\n") >= 0) {
      const std::wstring lines(field.c_str());
      for (size_t from = 0;;) {
         // "a\nb" gives "a" with from moving to 2, then "b". After a trailing line feed from
         // equals the length, which substr accepts, and the last paragraph is empty.
         const size_t end = lines.find(L'\n', from);
         const std::wstring line = lines.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
         paragraphs.push_back({{HTMLRenderer::Run{LightweightString<wchar_t>(line.c_str()), context.colours.text, 0}}});
         if (end == std::wstring::npos)
            break;
         from = end + 1;
      }
   }
   if (!paragraphs.empty()) {
      drawParagraphs(context, paragraphs, room);
      return;
   }
   LightweightString<wchar_t> text = field;
   // Ghost text stands in for an empty field and is not stored; the text box opens with the
   // field's real text.
   if (text.empty())
      text = adaptor_->getGhostText(cell);
   WStringEditor::draw(context, text, UifStd::getWidgetGap());
}

// With a room of 2, the paragraphs A, B, C and D become the lines "A" and "B, C, D".
void TableWidget::drawParagraphs(const TableCellContext& context, const HTMLRenderer::Document& paragraphs, int room)
{
   // Each paragraph's runs in their colours; the paragraphs past the last line join it after
   // a comma. Neighbouring runs of one colour and style are drawn as one text.
   std::vector<HTMLRenderer::Line> lines;
   const auto add = [&lines](const HTMLRenderer::Run& run) {
      // Needs a line to exist. room is at least 1 in drawCell's call, so the first paragraph opens
      // one before its runs are added.
      HTMLRenderer::Line& line = lines.back();
      if (!line.empty() && line.back().style == run.style && sameColour(line.back().colour, run.colour))
         line.back().text = line.back().text + run.text;
      else
         line.push_back(run);
   };
   for (const HTMLRenderer::Paragraph& paragraph : paragraphs) {
      if (int(lines.size()) < room)
         lines.emplace_back();
      else
         add(HTMLRenderer::Run{L", ", context.colours.text, 0});
      for (const HTMLRenderer::Run& run : paragraph.runs)
         add(run);
   }
   const Zb::Ptr<iFont> font = getFont();
   const int margin = UifStd::getWidgetGap();
   for (size_t i = 0; i < lines.size(); ++i) {
      // A single line gets the whole height of the cell. Several are stacked from the top in
      // strips of rowHeight_: with y1 at 139 and a height of 20, the first spans 121 to 139 and
      // the second 101 to 119.
      const int bottom = lines.size() == 1 ? context.area.y0 : context.area.y1 - int(i + 1) * rowHeight_ + 2;
      const int height = lines.size() == 1 ? context.area.y1 - context.area.y0 : rowHeight_ - 2;
      HTMLRenderer::drawLine(*this, lines[i], context.area.x0 + margin, context.area.x1 - margin,
                             ListPainting::baselineIn(bottom, height, font), 0, font);
   }
}

// Finds the cell under a point in the table's coordinates and writes cell just when it returns
// true. With the headings' bottom at 180 and rows of 20, y 160 is 20 below and still in the first
// shown row, while y 159 is 21 below and in the next.
bool TableWidget::cellAt(const XY<int>& point, XY<int>& cell) const
{
   // Rows run down from the bottom of the heading row; a cell holds its bottom edge, not
   // its top one, as the grid line above it belongs to the row above.
   const int below = height() - headingHeight() - point.y;
   if (!adaptor_ || below <= 0 || point.y < 0 || point.x < 0 || point.x >= width())
      return false;
   const unsigned rows = adaptor_->getSize();
   unsigned row = topRow_;
   for (int passed = 0; row < rows && below > passed + getRowHeight(row); ++row)
      passed += getRowHeight(row);
   if (row >= rows)
      return false;
   for (unsigned column = 0; column < columns_.size(); ++column) {
      // A hidden column's heading shares its x with the next visible column, so testing it would
      // claim that column's points.
      if (columns_[column].hidden)
         continue;
      const Zb::Rectangle<int> area = getCellArea(XY<int>(int(column), int(row)), false);
      if (point.x >= area.x0 && point.x < area.x1) {
         cell = XY<int>(int(column), int(row));
         return true;
      }
   }
   return false;
}

int TableWidget::handleEvent(Event& event)
{
   XY<int> cell;
   // A registered editor hears the mouse before the table does. What it takes goes no further: no
   // tagging, no change of the current cell, nothing for the parent.
   if (mouse_event(event) && cellAt(event.mouse_.local, cell))
      if (const Zb::Ptr<iCellEditor> editor = getFieldEditor(cellFieldType(cell)))
         if (editor->handleEvent(cellContext(cell), event))
            return 1;
   if (event.type_ == eMessageEvent) {
      // The sender is compared as well as the name, so a message of this name from another widget
      // is passed on.
      if (event.message_ == kCellEnteredMsg && event.sender_ == cellBox_.get()) {
         closeCellEditor(true);
         return 1;
      }
      if (openEditor_ && openEditor_->isResponsibleForMessage(event.message_, event.sender_)) {
         closeCellEditor(true);
         return 1;
      }
      return Glob::handleEvent(event);
   }
   // Escape is taken just while an editor is open, and drops the edit; otherwise it goes on to
   // Glob.
   if (isKeyPressEvent(event) && (event.keyboard_.key & 0xFFFF) == kEscape && getOpenCellEditor()) {
      closeCellEditor(false);
      return 1;
   }
   if (event.type_ == eMouseWheel && adaptor_) {
      // A notch towards the user (-1) shows the rows below.
      const int most = std::max(0, int(adaptor_->getSize()) - int(pageRows()));
      // With 30 rows and 10 to a page, most is 20, and a wheel of -1 moves row 5 to 6. If
      // setTopRow has gone past most, say to 25, the upper limit is 25 as well, so the view does
      // not jump back to 20.
      const int next = std::clamp(int(topRow_) - event.mouse_.wheel, 0, std::max(most, int(topRow_)));
      if (unsigned(next) != topRow_)
         setTopRow(unsigned(next));
      return 1;
   }
   if (mouse_down_event(event) && (event.type_ & 0x20) != 0) {
      if (!isActive())
         return 1;
      if (cellAt(event.mouse_.local, cell))
         clickCell(cell, event);
      else if (getOpenCellEditor())
         closeCellEditor(true);
   }
   // The parent hears the mouse too (a panel may act on a click in its table).
   return Glob::handleEvent(event);
}

void TableWidget::clickCell(const XY<int>& cell, const Event& event)
{
   // Stores the edit in the other cell before tags or the current cell change. A click in the cell
   // being edited leaves its editor open.
   if (getOpenCellEditor() && !(cell.x == editing_.x && cell.y == editing_.y))
      closeCellEditor(true);
   const unsigned row = unsigned(cell.y);
   if (rowTags_ && adaptor_) {
      const uint32_t mods = event.keyboard_.modifiers;
      std::map<unsigned, bool> tags;
      // Without windowsTagging_, or with Control or Command held, a click flips this row's tag and
      // leaves the others alone.
      if (!windowsTagging_ || (mods & (KeyEvent::eControl | KeyEvent::eCommand)))
         tags[row] = !adaptor_->getTag(row);
      else if ((mods & KeyEvent::eShift) && curPos_.y >= 0) {
         // The range runs from the current row to the clicked one in either direction: row 5
         // current and row 2 clicked tags 2 to 5. Tags outside it stay.
         const unsigned from = std::min(row, unsigned(curPos_.y)), to = std::max(row, unsigned(curPos_.y));
         for (unsigned r = from; r <= to; ++r)
            tags[r] = true;
      } else {
         for (unsigned r = 0, rows = adaptor_->getSize(); r < rows; ++r)
            if (adaptor_->getTag(r) != (r == row))
               tags[r] = r == row;
      }
      if (!tags.empty())
         setTags(tags);
   }
   // Must follow the tagging, which uses the old position as the start of a shift range.
   setCurPos(cell, 0);
   if ((event.type_ & eDoubleClickBit) != 0)
      openCellEditor(cell);
   else if (cellFieldType(cell) == 'b' && !getFieldEditor('b'))
      toggleCell(cell);
}

bool TableWidget::openCellEditor(const XY<int>& cell)
{
   if (!adaptor_ || !isActive() || cell.x < 0 || unsigned(cell.x) >= columns_.size() || columns_[cell.x].hidden ||
       cell.y < 0 || unsigned(cell.y) >= adaptor_->getSize() || adaptor_->isReadOnly(cell))
      return false;
   // Comes after the checks, so a refused cell leaves the open editor alone, and before the
   // context is made, since storing the old edit may change what the adaptor answers.
   closeCellEditor(true);
   const TableCellContext context = cellContext(cell);
   const Zb::Rectangle<int>& area = context.area;
   const int type = cellFieldType(cell);
   Glob* widget = nullptr;
   if (const Zb::Ptr<iCellEditor> editor = getFieldEditor(type)) {
      widget = editor->getWidget(this);
      if (!widget)
         return false;
      // Set once there is a widget, so that handleEvent and closeCellEditor do not meet an editor
      // that failed to open.
      openEditor_ = editor;
      editor->initWidgetFromData(context);
   } else if (type == 'b') {
      return false;
   } else {
      // One text box serves every text cell: hidden while no cell is edited.
      auto* box = static_cast<TextBox*>(cellBox_.get());
      if (!box) {
         GlobCreationInfo info(area.x1 - area.x0, area.y1 - area.y0);
         box = createChild<TextBox>(info);
         box->setIdString("CellEditor");
         box->requestCallback(kCellEnteredMsg, this, TextBox::kCommitEvent);
         cellBox_.set(box);
      }
      box->setString(UIString(adaptor_->getFieldText(cell)));
      widget = box;
   }
   editing_ = cell;
   openWidget_.set(widget);
   widget->resize(area.x1 - area.x0, area.y1 - area.y0);
   widget->setPos(area.x0, area.y0);
   widget->setVisible(true);
   widget->claimKbdFocus();
   redraw();
   return true;
}

Glob* TableWidget::getOpenCellEditor() const
{
   Glob* widget = openWidget_.get();
   // A negative editing_.x stands for no edited cell. A widget that has been hidden counts as
   // closed even if editing_ still names its cell.
   return editing_.x >= 0 && widget && widget->isVisible() ? widget : nullptr;
}

void TableWidget::closeCellEditor(bool store)
{
   // The state is copied and reset before anything is stored or hidden, so a call that comes back
   // here meanwhile finds no cell being edited and returns.
   const XY<int> cell = editing_;
   editing_ = XY<int>(-1, -1);
   openWidget_.clear();
   if (cell.x < 0)
      return;
   if (Glob* box = cellBox_.get(); box && box->isVisible()) {
      // The box may be the sender of the message that closes it: it is hidden, never deleted here.
      const LightweightString<wchar_t> text = static_cast<TextBox*>(box)->getString();
      // Asked before the box is hidden; the table takes the keyboard focus back just when the box
      // had it.
      const bool focused = box->hasKbdFocus();
      box->setVisible(false);
      if (focused)
         claimKbdFocus();
      // Unchanged text is not stored, so opening a cell and leaving it makes no edit.
      if (store && adaptor_ && text != adaptor_->getFieldText(cell))
         editCell(cell, text);
   } else if (const Zb::Ptr<iCellEditor> editor = openEditor_) {
      // The local pointer keeps the editor alive after this reset. Storing comes before hide,
      // while the widget is still shown with its value.
      openEditor_.reset();
      if (store && cell.x >= 0)
         editor->storeData(cellContext(cell));
      editor->hide();
   } else {
      return;
   }
   redraw();
}

// Fills context and inCell just when it returns an editor, so callers must test the result first.
// inCell counts from the inner area's lower left corner, so a point on the cell's outermost left
// pixel gives x = -1.
Zb::Ptr<iCellEditor> TableWidget::editorAt(const XY<int>& point, TableCellContext& context, XY<int>& inCell) const
{
   XY<int> cell;
   if (!cellAt(point, cell))
      return {};
   Zb::Ptr<iCellEditor> editor = getFieldEditor(cellFieldType(cell));
   if (editor) {
      context = cellContext(cell);
      inCell = XY<int>(point.x - context.area.x0, point.y - context.area.y0);
   }
   return editor;
}

LightweightString<wchar_t> TableWidget::contextString(int x, int y, CanvasClient* client) const
{
   TableCellContext context;
   XY<int> inCell;
   if (const Zb::Ptr<iCellEditor> editor = editorAt(XY<int>(x, y), context, inCell)) {
      LightweightString<wchar_t> text = editor->contextString(context, inCell);
      // An empty answer from the editor falls back to the text Glob gives.
      if (!text.empty())
         return text;
   }
   return Glob::contextString(x, y, client);
}

int TableWidget::contextCursor(const XY<int>& point) const
{
   TableCellContext context;
   XY<int> inCell;
   // Unlike the context string, the editor's answer is final here, even 0.
   if (const Zb::Ptr<iCellEditor> editor = editorAt(point, context, inCell))
      return editor->contextCursor(context, inCell);
   return Glob::contextCursor(point);
}

void TableWidget::registerUIThemeParams()
{
   Journal::record("TableWidget::registerUIThemeParams");
}
