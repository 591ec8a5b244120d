#include "outside/toolkit/TableWidget.h"

#include "outside/utility/Journal.h"

TableWidget::TableWidget(const GlobCreationInfo& info) : Glob(info)
{
}

TableWidget::~TableWidget() = default;

void TableWidget::registerUIThemeParams()
{
   Journal::record("TableWidget::registerUIThemeParams");
}
