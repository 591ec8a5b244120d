/*
 * Gives the cell editors their default behaviour and draws plain text cells. The defaults refuse
 * or answer with nothing, so an editor overrides just what it handles, and TableWidget goes on
 * with its own drawing and event handling for the rest. WStringEditor reads the text through the
 * table's adaptor and hands it to draw, which TableWidget::drawCell also calls directly.
 */
#include "outside/toolkit/TableCellEditors.h"

#include "OS/iFont.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/ListPainting.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/UifStd.h"

namespace {

LightweightString<wchar_t> cellText(const TableCellContext& context)
{
   const iTableAdaptor* adaptor = context.table ? context.table->adaptor() : nullptr;
   return adaptor ? adaptor->getFieldText(context.cell) : LightweightString<wchar_t>();
}

} // namespace

bool iCellEditor::drawField(TableCellContext&)
{
   return false;
}

bool iCellEditor::handleEvent(const TableCellContext&, const Event&)
{
   return false;
}

int iCellEditor::contextCursor(const TableCellContext&, const XY<int>&) const
{
   return 0;
}

LightweightString<wchar_t> iCellEditor::contextString(const TableCellContext&, const XY<int>&) const
{
   return {};
}

Glob* iCellEditor::getWidget(Glob*)
{
   // Null makes TableWidget::openCellEditor return false, so the cell does not open for editing.
   return nullptr;
}

void iCellEditor::initWidgetFromData(const TableCellContext&)
{
}

bool iCellEditor::storeData(const TableCellContext&)
{
   return false;
}

void iCellEditor::releaseWidget()
{
}

void iCellEditor::hide()
{
}

bool iCellEditor::hasFocus() const
{
   return false;
}

bool iCellEditor::isResponsibleForMessage(const LightweightString<char>&, Glob*) const
{
   return false;
}

ReadOnlyCellEditor::~ReadOnlyCellEditor() = default;

WStringEditor::~WStringEditor() = default;

bool WStringEditor::drawField(TableCellContext& context)
{
   // True is returned even for empty text, so the table does not go on to its ghost text.
   draw(context, cellText(context), UifStd::getWidgetGap());
   return true;
}

void WStringEditor::draw(const TableCellContext& context, const LightweightString<wchar_t>& text, int margin)
{
   if (context.table && !text.empty())
      ListPainting::drawTextIn(*context.table, text, context.area.x0 + margin, context.area.y0, context.area.x1 - margin,
                               context.area.y1, context.table->getFont(), context.colours.text, 0, 0);
}

