#pragma once

#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/ZbExport.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/StandardPanel.h"

class Button;

// The docked layout's picture viewer of a view, its features chosen by its display options
// (0x8000: the undo and redo buttons at the user area's bottom-right corner).
class PROJECT_API FixedViewer : public StandardPanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const Zb::Ptr<Vob>& vob, unsigned displayOptions);
      Zb::Ptr<Vob> vob;
      unsigned displayOptions = 0;
   };

   explicit FixedViewer(const InitArgs& args);
   ~FixedViewer() override;

   const Zb::Ptr<Vob>& getVob() const { return vob_; }
   unsigned getDisplayOptions() const { return displayOptions_; }
   // Null without option 0x8000.
   Button* getUndoButton() const { return undo_; }
   Button* getRedoButton() const { return redo_; }
   // Where the picture goes, in own coordinates.
   virtual Zb::Rectangle<int> getAreaForImages() const;

protected:
   void resized() override;

   Button* undo_ = nullptr;
   Button* redo_ = nullptr;

private:
   Zb::Ptr<Vob> vob_;
   unsigned displayOptions_;
};
