#pragma once

#include "OS/NormalisedRGB.h"
#include "OS/Rectangle.h"
#include "OS/iObject.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

class Event;

// Dragging widgets' items onto other widgets inside the program. A source makes the item
// that follows the pointer; the widgets under the pointer that are destinations are asked
// whether they take it, told where it hovers, and handed it when the left button is let go.
// Main thread only.
//
//    // In a source's mouse handling, once the move is significant:
//    DragDropManager::beginDrag(this, kMyItemType, event.mouse_.root);

using DragDropItemType = int;

// The thing that follows the pointer during a drag: a top-level widget that the pointer's
// hit tests pass through. Its kind tells destinations what it carries.
class TOOLKIT_API DragDropItem : public Glob
{
public:
   explicit DragDropItem(const GlobCreationInfo& info);
   ~DragDropItem() override;
   virtual DragDropItemType dragDropType() const = 0;
};

// An item drawn as a plain box of its palette's colours (background and text), where the
// class draws its own contents over drawBackground.
class TOOLKIT_API DragDropItemBase : public DragDropItem
{
public:
   explicit DragDropItemBase(const GlobCreationInfo& info);
   ~DragDropItemBase() override;
   // Background first, then the frame; drawBackground then whatever the class adds.
   void setColours(const NormalisedRGB& text, const NormalisedRGB& background);
   const NormalisedRGB& textColour() const { return text_; }
   void draw() override;
   virtual void drawBackground();

private:
   NormalisedRGB text_;
   NormalisedRGB background_;
};

// A widget that may take dragged items.
class TOOLKIT_API iDragDropDestination
{
public:
   enum eDropReason
   {
      eDropHover = 0, // asked while the item moves over the widget
      eDropRelease = 1 // asked when the left button is let go over the widget
   };
   enum eAcceptance
   {
      eAcceptable = 0, // the item hovers over the widget and would be taken
      eRefused = 1,    // it hovers over the widget, which would not take it
      eLeft = 2        // it went away from the widget, or the drag ended
   };
   // A drop handed on to another widget to decide on (the data of a message): the item, while
   // it still exists, and why it is offered.
   class TOOLKIT_API AcceptanceRequest : public iObject
   {
   public:
      AcceptanceRequest(DragDropItem* item, eDropReason reason);
      ~AcceptanceRequest() override;
      // Null once the item has gone.
      DragDropItem* getItem() const;
      eDropReason getReason() const { return reason_; }

   private:
      DragDropItem* item_;
      IdStamp stamp_;
      eDropReason reason_;
   };

   // The question a widget hands a callback about an item under the pointer (the payload of
   // its notice): check 1 while the item hovers, 2 when the button is let go over it.
   class TOOLKIT_API AcceptanceCheck : public AcceptanceRequest
   {
   public:
      AcceptanceCheck(DragDropItem* item, eDropReason reason);
      ~AcceptanceCheck() override;
      int getCheck() const { return getReason() == eDropHover ? 1 : 2; }
   };

   virtual ~iDragDropDestination() = default;
   // Whether items of the kind are ever taken.
   virtual bool canAccept(DragDropItemType type, eDropReason reason) const = 0;
   // Whether this item, where it is now, would be taken.
   virtual bool canAccept(DragDropItem* item, eDropReason reason) const = 0;
   // Takes the dropped item; the manager deletes the item afterwards.
   virtual bool accept(DragDropItem* item, eDropReason reason) = 0;
   // Called on every move over the widget, and once with eLeft when the item leaves it.
   virtual void indicateAcceptability(DragDropItem* item, eAcceptance acceptance) = 0;
};

// A destination that takes nothing: classes override what they take.
class TOOLKIT_API DragDropDestination : public iDragDropDestination
{
public:
   ~DragDropDestination() override;
   bool canAccept(DragDropItemType type, eDropReason reason) const override;
   bool canAccept(DragDropItem* item, eDropReason reason) const override;
   bool accept(DragDropItem* item, eDropReason reason) override;
   void indicateAcceptability(DragDropItem* item, eAcceptance acceptance) override;

   // The colour that shows a place would take the item.
   static NormalisedRGB getDropIndicatorColour();
   // A new top-level widget that marks a box (root coordinates, y up, (x0, y0) its bottom-left
   // corner) in the colour, over every other widget and transparent to the pointer: kind 1 a
   // frame round it, any other kind the box filled. The caller deletes it.
   static Glob* makeDropIndicator(const NormalisedRGB& colour, const Zb::Rectangle<int>& box, int kind);
};

// A widget that items may be dragged from.
class TOOLKIT_API DragDropSource
{
public:
   virtual ~DragDropSource() = default;
   virtual bool canCreate(DragDropItemType type) const = 0;
   // The item of the kind, a new top-level widget; `position` is where the drag began
   // (root coordinates).
   virtual DragDropItem* create(DragDropItemType type, const XY<int>& position) = 0;
};

// The one drag at a time. The toolkit hands it every mouse event of the window while a drag
// runs (before the widgets see them): a move moves the item with the pointer and asks the
// destination under the pointer, the left button's release drops the item there.
class TOOLKIT_API DragDropManager
{
public:
   // Starts a drag of the source's item of that kind from `position` (root coordinates);
   // false when a drag already runs or the source makes no item.
   static bool beginDrag(DragDropSource* source, DragDropItemType type, const XY<int>& position);
   static bool isDragging();
   // The item being dragged; null when no drag runs.
   static DragDropItem* currentItem();
   // Ends a running drag without a drop (the destination is told the item left).
   static void cancelDrag();

   // The toolkit's hook: notes presses, and takes every mouse event while a drag runs
   // (non-zero: taken).
   static int handleMouse(const Event& event);
};

// Whether a mouse move with the left button held has gone far enough from where the button
// went down (4 pixels either way) to be a drag rather than a wobble of a click.
TOOLKIT_API bool isMouseMoveSignificant(const Event& event);
// Whether the event is a mouse move, and whether the left button is held in it.
TOOLKIT_API bool mouse_move_event(const Event& event);
TOOLKIT_API bool mouse_left_event(const Event& event);
