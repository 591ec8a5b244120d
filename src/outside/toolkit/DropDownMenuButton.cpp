#include "outside/toolkit/DropDownMenuButton.h"

#include "outside/toolkit/UifStd.h"

#include <algorithm>

#include "outside/toolkit/GlobMessages.h"

DropDownMenuData::~DropDownMenuData() = default;

bool DropDownMenuData::setSelectedItemPhysical(unsigned short index, bool notify)
{
   if (index >= size())
      return false;
   if (index != selected_) {
      selected_ = index;
      if (notify)
         ++selections_;
   }
   return true;
}

DropDownMenuButton::DropDownMenuButton(const GlobCreationInfo& info) : Button(info)
{
   setDropDownLook(true);
}

LightweightString<wchar_t> DropDownMenuButton::shownLabel() const
{
   const LightweightString<wchar_t> selected = getSelectedItemNameW();
   return selected.empty() ? getLabel().getString() : selected;
}

DropDownMenuButton::~DropDownMenuButton() = default;

LightweightString<wchar_t> DropDownMenuButton::getSelectedItemNameW() const
{
   const unsigned short selected = data_.getSelectedItem();
   if (selected == MenuData::kNoItem)
      return LightweightString<wchar_t>();
   return data_.getItem(selected).getText().getString();
}

const char* const DropDownMenuButton::dropDownMenuButtonMsg = "DropDownMenuButton::choice";

void DropDownMenuButton::chooseItem(unsigned short index)
{
   if (data_.setSelectedItemPhysical(index, true)) {
      redraw();
      sendMsg(parent(), this, dropDownMenuButtonMsg);
   }
}

void DropDownMenuButton::setStrings(const std::vector<UIString>& texts)
{
   DropDownMenuData fresh;
   for (const UIString& text : texts)
      fresh.add(MenuItem(text));
   data_ = fresh;
   redraw();
}

int DropDownMenuButton::calcWidth(const std::vector<UIString>& texts)
{
   int widest = 0;
   for (const UIString& text : texts)
      widest = std::max(widest, UifStd::calcTextWidth(text.getString()));
   // Room for the margins and the drop-down arrow.
   return widest + 2 * UifStd::getWidgetGap() + UifStd::getRowHeight();
}
