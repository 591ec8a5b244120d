#pragma once

#include "uif/shell/iUIAutomation.h"

// The program's automation service. Made once by the start-up and held by the widget
// toolkit through the root window's creation record. The element tree grows here; until
// then there is no root element to offer.
class UIAutomation : public iUIAutomation
{
public:
   UIAutomation() = default;
   ~UIAutomation() override = default;

   Zb::Ptr<iWidget> getRootWidget() const override;
   void setEventHandler(iWidgetEventHandler* handler) const override;

   iWidgetEventHandler* eventHandler() const { return eventHandler_; }

private:
   mutable iWidgetEventHandler* eventHandler_ = nullptr;
};
