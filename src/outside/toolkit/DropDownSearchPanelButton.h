#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/DropDownButton.h"
#include "outside/toolkit/DropDownSearchPanel.h"

// A button that drops down a search panel; the searches started in it go to the button's
// parent as "StartSearch=<text>" messages.
class TOOLKIT_API DropDownSearchPanelButton : public DropDownButtonEx<DropDownSearchPanel>
{
public:
   explicit DropDownSearchPanelButton(const InitArgs& args);
   ~DropDownSearchPanelButton() override;

   // Whether the same text searched twice in a row starts a second search.
   void setAllowRepeatedSearch(bool allow) { getDropDownInitArgs().allowRepeatedSearch = allow; }
   // The search box of the shown drop-down, or null.
   TextBox* getSearchBox() const;
};
