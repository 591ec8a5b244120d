/*
 * Keeps the event handler pointer and offers an empty root element.
 */
#include "uif/shell/UIAutomation.h"

Zb::Ptr<iUIAutomation::iWidget> UIAutomation::getRootWidget() const
{
   return Zb::Ptr<iWidget>();
}

void UIAutomation::setEventHandler(iWidgetEventHandler* handler) const
{
   eventHandler_ = handler;
}
