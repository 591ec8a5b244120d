/*
 * Lists the file names of the LUT folder once, at construction, and turns a click on the list into
 * a choice for the owner. The click arrives in handleEvent as a message from the list; the name is
 * stored in chosen_ and the same event is passed on under another name. Files added to the folder
 * later do not appear until a new chooser is made.
 */
#include "outside/toolkit/LUTChooser.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/PathsLite.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>

const char* const LUTChooser::lutChosenMsg = "LUTChooser::chosen";

LUTChooser::LUTChooser(const InitArgs& args) : StandardPanel(args)
{
   setIdString("LUTChooser");
   const Zb::Rectangle<int> area = getUserArea();
   GlobCreationInfo info(area.x1 - area.x0, area.y1 - area.y0);
   list_ = createChild<ScrollList>(info);
   list_->setIdString("LUTs");
   list_->setPos(area.x0, area.y0);
   list_->setRowHeight(UifStd::getRowHeight());
   list_->setItems(findLUTs());
   list_->setHintText(UIString(L"No LUT files"));
}

LUTChooser::~LUTChooser() = default;

LightweightString<wchar_t> LUTChooser::getLUTFolder()
{
   return getLUTDirectory(0);
}

std::vector<LightweightString<wchar_t>> LUTChooser::findLUTs()
{
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(getLUTFolder(), items, true, false);
   std::vector<LightweightString<wchar_t>> names;
   for (const iFileManager::DirectoryItem& item : items)
      if (!item.name.empty() && item.name.c_str()[0] != L'.')
         names.push_back(item.name);
   // The comparison must be strictly less-than: std::sort requires that equal names compare false
   // both ways.
   std::sort(names.begin(), names.end(), [](const LightweightString<wchar_t>& a, const LightweightString<wchar_t>& b) {
      return wstrxcmp(a, b) < 0;
   });
   return names;
}

int LUTChooser::handleEvent(Event& event)
{
   if (event.type_ != eMessageEvent || event.sender_ != list_ || event.message_ != ScrollList::clickMsg())
      return StandardPanel::handleEvent(event);
   // A click that selects nothing is answered here, so no choice reaches the button.
   if (!list_->hasSelection())
      return 1;
   // Stored before the event travels on, since the receiver reads the name back through
   // getChosenLUT.
   chosen_ = list_->getSelectedText();
   // Left unanswered under its own name, the choice goes on to the drop-down's button.
   event.message_ = lutChosenMsg;
   return 0;
}
