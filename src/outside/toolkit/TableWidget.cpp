#include "outside/toolkit/TableWidget.h"

#include "outside/toolkit/Button.h"
#include "outside/utility/Journal.h"

TableWidget::TableWidget(const GlobCreationInfo& info) : Glob(info)
{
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

void TableWidget::registerUIThemeParams()
{
   Journal::record("TableWidget::registerUIThemeParams");
}
