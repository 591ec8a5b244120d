#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/editing/Edit.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/FileCard.h"
#include "outside/toolkit/TipWindowBase.h"

class TileView;

// The card of a subclip's editable log attributes, ready for typing the first value.
class PROJECT_API CustomFileCard : public FileCard
{
public:
   // Lists the editable attributes other than the tape name (type 23).
   class PROJECT_API EditableAttributeFilter : public FileCard::DefaultAttributeFilter
   {
   public:
      EditableAttributeFilter() : FileCard::DefaultAttributeFilter(true) {}
      bool isEligible(const EditPtr& edit, const LogAttribute& attribute) const override;
   };

   class PROJECT_API InitArgs : public FileCard::InitArgs
   {
   public:
      InitArgs(const Zb::Ptr<Vob>& vob, int w, int h);
   };

   explicit CustomFileCard(const InitArgs& args);
   ~CustomFileCard() override;

   // The height of a card of all the edit's editable attributes: a row each.
   static unsigned short calcMaxHeight(const EditPtr& edit);
};

// The tip window that pops up above the preview's time strip when a subclip is made there:
// the subclip's thumbnail tile over a card of its editable attributes; editing the title
// renames the subclip. Made modal (GlobManager::createModal). A client of the subclip's
// view while it lives. User-interface thread.
class PROJECT_API SubclipPreviewWindow : public TipWindowBase, public VobClient
{
public:
   class PROJECT_API InitArgs : public TipWindowBase::InitArgs
   {
   public:
      explicit InitArgs(const EditPtr& edit);
      EditPtr edit;
   };

   explicit SubclipPreviewWindow(const InitArgs& args);
   ~SubclipPreviewWindow() override;

   // The window size for the subclip: a thumbnail tile over a card of at most ten rows.
   static XY<int> calcSize(const EditPtr& edit);
   // The thumbnail tile: the standard picture (preset 3) with a tile border on every side.
   static XY<int> calcThumbSize();

   // The tip window's user area less the title line.
   Zb::Rectangle<int> getUserArea() const override;
   // Only the title separator; no frame.
   void drawBorder() override;
   // A title other than the subclip's name renames the subclip.
   void handleTitleChange() override;

   CustomFileCard* getCard() const { return card_; }
   TileView* getTile() const { return tile_; }

private:
   CustomFileCard* card_ = nullptr;
   TileView* tile_ = nullptr;
};
