#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/Cookie.h"

// The file card of an edit: a movable panel of its facts, one text line each ("Name",
// "Type", "Length"), found by idstring ("FileCard"). One card per edit: opening it again
// brings the card forward.
class EDITORPANELS_API FileCard : public StandardPanel
{
public:
   FileCard(const Cookie& edit, const InitArgs& args);
   const Cookie& getCookie() const { return cookie_; }

   // The card of the play machine's edit, else of the record machine's; null without either.
   static FileCard* showForPlayMachine();

private:
   Cookie cookie_;
};
