#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/Cue.h"
#include "outside/editing/Edit.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/Cookie.h"

#include <map>
#include <vector>

class TextLabel;

// The pop-up that shows review markers new to the user: one row per marker, under the name
// of the item that carries it ("<item> : <marker> — <comment>"). A top-level panel with the
// idstring "ReviewPopup"; each row is a TextLabel with the idstring "ReviewPopup.cue".
//
// Threads: make may be called from any thread; the panel is always made on the
// user-interface thread (the call is posted there with executeInMainThread), so callers on
// worker threads never touch widgets.
class EDITORPANELS_API ReviewPopup : public StandardPanel
{
public:
   // Markers by the item that carries them, each list in the item's order.
   using CueMap = std::map<Cookie, std::vector<Cue>>;

   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      explicit InitArgs(const CueMap& cues);
      CueMap cues;
   };

   // Posts the making of a pop-up listing the markers; nothing for an empty map.
   static void make(const CueMap& cues);
   // The same for one marker of an edit.
   static void make(const EditPtr& edit, const Cue& cue);

   explicit ReviewPopup(const InitArgs& args);
   ~ReviewPopup() override;

   // The rows' texts, in order.
   std::vector<LightweightString<wchar_t>> getRows() const;

private:
   std::vector<TextLabel*> rows_;
};
