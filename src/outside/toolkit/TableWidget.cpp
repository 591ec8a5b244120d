#include "outside/toolkit/TableWidget.h"

#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>
#include "outside/utility/Journal.h"

namespace {

// Hands every call on to an adaptor that someone else owns (a panel that is its own
// adaptor): the table's count never deletes it.
class UnownedAdaptor : public iTableAdaptor
{
public:
   explicit UnownedAdaptor(iTableAdaptor* target) : t_(target) {}
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override { return t_->getFieldText(cell); }
   unsigned getSize() const override { return t_->getSize(); }
   char getFieldType(const XY<int>& cell) const override { return t_->getFieldType(cell); }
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

void TableWidget::takeColumnsFromAdaptor()
{
   if (!adaptor_)
      return;
   const std::vector<TableColumnDescription> definitions = adaptor_->getColumnDefinitions();
   if (definitions.empty())
      return;
   for (Column& column : columns_)
      delete column.heading;
   columns_.clear();
   const int defaultWidth = std::max(1, width() / int(definitions.size()));
   for (const TableColumnDescription& definition : definitions) {
      addColumn(definition.header.getString(), definition.width > 0 ? definition.width : defaultWidth);
      columns_.back().fieldType = definition.fieldType;
      columns_.back().resizeable = definition.resizeable;
   }
}

void TableWidget::resetView()
{
   takeColumnsFromAdaptor();
   redraw();
}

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
   }
}

bool TableWidget::isSortButtonActive(unsigned column) const
{
   return column < columns_.size() && columns_[column].sortActive;
}

void TableWidget::registerFieldEditor(int fieldType, const Zb::Ptr<iCellEditor>& editor)
{
   editors_[fieldType] = editor;
}

Zb::Ptr<TableWidget::iCellEditor> TableWidget::getFieldEditor(int fieldType) const
{
   const auto found = editors_.find(fieldType);
   return found == editors_.end() ? Zb::Ptr<iCellEditor>() : found->second;
}

int TableWidget::getFieldType(unsigned column) const
{
   return column < columns_.size() ? columns_[column].fieldType : 'u';
}

bool TableWidget::editCell(const XY<int>& cell, const LightweightString<wchar_t>& text)
{
   if (!adaptor_ || !isActive() || cell.x < 0 || cell.y < 0 || unsigned(cell.y) >= adaptor_->getSize() ||
       adaptor_->isReadOnly(cell))
      return false;
   if (getFieldType(unsigned(cell.x)) == 'b' && text != L"true" && text != L"false")
      return false;
   const bool stored = adaptor_->storeFieldText(text, cell);
   redraw();
   return stored;
}

bool TableWidget::toggleCell(const XY<int>& cell)
{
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
   sendMsg(parent(), this, tagsChangedMsg);
}

void TableWidget::setCurPos(const XY<int>& cell, int)
{
   curPos_ = cell;
   redraw();
}

int TableWidget::calcHeight(int rows, int, int)
{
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
   GlobCreationInfo info(width, kHeadingHeight);
   info.parent = this;
   Column column;
   column.title = title;
   column.width = width;
   column.heading = new ColumnButton(UIString(title), info);
   columns_.push_back(column);
   layoutHeadings();
}

void TableWidget::setColumnHidden(unsigned column, bool hidden)
{
   if (column >= columns_.size())
      return;
   columns_[column].hidden = hidden;
   layoutHeadings();
}

void TableWidget::layoutHeadings()
{
   int x = 0;
   for (Column& column : columns_) {
      column.heading->setVisible(!column.hidden);
      column.heading->setPos(x, height() - kHeadingHeight);
      if (!column.hidden)
         x += column.width;
   }
   redraw();
}

void TableWidget::setAdaptor(const Zb::Ptr<iTableAdaptor>& adaptor)
{
   adaptor_ = adaptor;
   redraw();
}

void TableWidget::setTopRow(unsigned row)
{
   topRow_ = row;
   redraw();
}

std::pair<double, double> TableWidget::getVisibleRowsInternal() const
{
   const double first = topRow_;
   const double room = static_cast<double>(height() - kHeadingHeight) / kRowHeight;
   if (room <= 0)
      return {first, first - 1};
   // A row that only partly fits counts by the part that is shown.
   return {first, first + room - 1};
}

Zb::Rectangle<int> TableWidget::getCellArea(const XY<int>& cell, bool inner) const
{
   Zb::Rectangle<int> area;
   if (cell.x >= 0 && static_cast<size_t>(cell.x) < columns_.size()) {
      area.x0 = columns_[cell.x].heading->xpos();
      area.x1 = area.x0 + columns_[cell.x].width;
   }
   area.y1 = -(cell.y - static_cast<int>(topRow_)) * kRowHeight;
   area.y0 = area.y1 - kRowHeight;
   if (inner) {
      area.x0 += 1;
      area.x1 -= 1;
      area.y0 += 1;
      area.y1 -= 1;
   }
   return area;
}

void TableWidget::draw()
{
   if (!adaptor_)
      return;
   const unsigned rows = adaptor_->getSize();
   const double last = getVisibleRowsInternal().second;
   for (unsigned row = topRow_; row < rows && double(row) <= last; ++row)
      for (unsigned column = 0; column < columns_.size(); ++column)
         if (!columns_[column].hidden)
            drawCell(XY<int>(int(column), int(row)));
}

TableCellContext TableWidget::cellContext(const XY<int>& cell) const
{
   TableCellContext context;
   context.cell = cell;
   // Editors draw through the table; those asked only for a tool-tip leave it alone.
   context.table = const_cast<TableWidget*>(this);
   // Own coordinates: the cell area is measured from the bottom of the heading row.
   context.area = getCellArea(cell, true);
   const int headingsBottom = height() - kHeadingHeight;
   context.area.y0 += headingsBottom;
   context.area.y1 += headingsBottom;
   const Palette scheme = UifStd::getColourScheme();
   context.colours.text = scheme.text(0);
   context.colours.window = scheme.window(3);
   if (adaptor_)
      adaptor_->getFieldColours(cell, context.colours);
   return context;
}

void TableWidget::drawCell(const XY<int>& cell)
{
   TableCellContext context = cellContext(cell);
   const Zb::Ptr<iCellEditor> editor = getFieldEditor(getFieldType(unsigned(cell.x)));
   if (editor && editor->drawField(context))
      return;
   LightweightString<wchar_t> text = adaptor_->getFieldText(cell);
   if (text.empty())
      text = adaptor_->getGhostText(cell);
   WStringEditor::draw(context, text, UifStd::getWidgetGap());
}

bool TableWidget::cellAt(const XY<int>& point, XY<int>& cell) const
{
   // Rows run down from the bottom of the heading row; a cell holds its bottom edge, not
   // its top one, as the grid line above it belongs to the row above.
   const int below = height() - kHeadingHeight - point.y;
   if (!adaptor_ || below <= 0 || point.y < 0 || point.x < 0 || point.x >= width())
      return false;
   const unsigned row = topRow_ + unsigned((below - 1) / kRowHeight);
   if (row >= adaptor_->getSize())
      return false;
   for (unsigned column = 0; column < columns_.size(); ++column) {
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
   if (mouse_event(event) && cellAt(event.mouse_.local, cell))
      if (const Zb::Ptr<iCellEditor> editor = getFieldEditor(getFieldType(unsigned(cell.x))))
         if (editor->handleEvent(cellContext(cell), event))
            return 1;
   return Glob::handleEvent(event);
}

LightweightString<wchar_t> TableWidget::contextString(int x, int y, CanvasClient* client) const
{
   XY<int> cell;
   if (cellAt(XY<int>(x, y), cell))
      if (const Zb::Ptr<iCellEditor> editor = getFieldEditor(getFieldType(unsigned(cell.x)))) {
         const TableCellContext context = cellContext(cell);
         LightweightString<wchar_t> text =
            editor->contextString(context, XY<int>(x - context.area.x0, y - context.area.y0));
         if (!text.empty())
            return text;
      }
   return Glob::contextString(x, y, client);
}

void TableWidget::registerUIThemeParams()
{
   Journal::record("TableWidget::registerUIThemeParams");
}
