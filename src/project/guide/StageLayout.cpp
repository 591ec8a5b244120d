/*
 * Gives wizard pages a shared two-column body, in which the list's width follows from the row
 * height alone and the message box takes what is left.
 */
#include "project/guide/StageLayout.h"

#include "outside/toolkit/Glob.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UifStd.h"

ChoiceListLayout layChoiceList(Glob& page, const char* listName, const std::vector<LightweightString<wchar_t>>& rows)
{
   const Zb::Rectangle<int> area = page.getUserArea();
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const int listWidth = 10 * row;
   const int height = area.y1 - area.y0;
   ChoiceListLayout laid;
   laid.list = page.createChild<ScrollList>(GlobCreationInfo(listWidth, height), Glob::UserTopLeft(0, 0));
   laid.list->setIdString(listName);
   laid.list->setRowHeight(row);
   laid.list->setItems(rows);
   // With an area 500 wide from x 0, rows of 20 and a gap of 5, the list takes 200, so the box
   // starts at 205 and is 295 wide, ending at 500.
   laid.message = page.createChild<MultiLineTextBox>(GlobCreationInfo(area.x1 - area.x0 - listWidth - gap, height),
                                                     Glob::Placement{Glob::Placement::eNone, area.x0 + listWidth + gap, area.y0, 0},
                                                     std::vector<LightweightString<wchar_t>>());
   laid.message->setIdString("Message");
   return laid;
}
