#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/BinHandle.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/configb.h"

// The contents of a bin: a panel that lists the names of the bin's items under the bin's
// name. Its bin comes from its settings ("BinHandle", BinHandle::asString text); dump writes
// it back. Found by idstring ("ContentManager").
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

   // The background, drawBorder, then the list.
   void draw() override;
   // The panel's frame and title.
   virtual void drawBorder();

private:
   BinHandle bin_;
   int viewKind_;
};
