#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/BinData.h"
#include "outside/editing/BinHandle.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/configb.h"

#include <vector>

class ScrollList;

// The contents of a bin: under the bin's name, a list of its items, one line each with the
// item's name, kind and length (ItemWords; hidden edits left out). A click chooses a line; a
// double click loads the item as the bins do: a clip or sequence into the viewer (the
// component "viewer" with the "GROUPID" of a new view of it), a document into the document
// viewer ("DocumentViewer", "AssetID"), a bin into this list. Its bin comes from its settings
// ("BinHandle", BinHandle::asString text), else every item of the project
// (ProjectItemsFilter); dump writes the handle back. The list follows the bin (read again at
// most once a second, on time events). Found by idstring ("ContentManager"), its list by
// "BinItems".
class EDITORPANELS_API ContentManager : public StandardPanel
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      // The view kind (kept for the editor) and the size.
      InitArgs(int viewKind, int w, int h);
      int viewKind = 0;
   };

   explicit ContentManager(const InitArgs& args);
   // Bring up the search panel (recorded; then SearchPanel::show) and the local files of the
   // content manager (recorded).
   static void revealSearchPanel();
   static void revealLocalFiles();
   ~ContentManager() override;

   const BinHandle& getBinHandle() const { return bin_; }
   int getViewKind() const { return viewKind_; }
   // Writes "BinHandle".
   void dump(configb& settings) const override;

   // The bin shown: the handle's, else every item of the project.
   Cookie getBinID() const;

   // The items listed and their lines, as last read.
   const std::vector<Cookie>& getItems() const { return items_; }
   ScrollList* getList() const { return list_; }
   // Reads the bin again; the list changes only when its lines do.
   void refresh();
   // Loads the item of a line as a double click does; false for no line or nothing to load.
   bool loadItem(int line);

   // The item's line: its name, kind and length (clips, subclips and sequences; not stills);
   // an item without a name is named by its kind.
   static LightweightString<wchar_t> lineOf(const Cookie& item);

   // The background, drawBorder, then the bin's name; the list draws itself.
   void draw() override;
   // The panel's frame and title.
   virtual void drawBorder();

protected:
   void resized() override;

private:
   Zb::Ptr<BinData> readBin() const;
   void handleTimeEvent();

   BinHandle bin_;
   int viewKind_;
   ScrollList* list_ = nullptr;
   std::vector<Cookie> items_;
   LightweightString<wchar_t> binName_;
   uint32_t lastRead_ = 0;
   class TimeEvents;
   Zb::Ptr<TimeEvents> timeEvents_;
};
