#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TextBox.h"

// A drop-down panel holding one search text box. Return in the box starts a search: the
// panel hands on the message "StartSearch=" followed by the text (UTF-8), which a drop-down
// button passes to its owner. Without repeated searches, the same text twice in a row
// starts one search. User-interface thread only.
class TOOLKIT_API DropDownSearchPanel : public StandardPanel
{
public:
   static const char* const startSearchMsg; // "StartSearch"

   class TOOLKIT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(int w, int h) : StandardPanel::InitArgs(w, h) {}
      bool allowRepeatedSearch = false;
   };

   explicit DropDownSearchPanel(const InitArgs& args);
   ~DropDownSearchPanel() override;

   TextBox* getSearchBox() const { return box_; }
   int handleEvent(Event& event) override;

private:
   TextBox* box_ = nullptr;
   bool allowRepeatedSearch_ = false;
   LightweightString<wchar_t> lastSearch_;
   bool searched_ = false;
};
