/*
 * Carries one item at a time from a source to a destination, using a single static Drag record
 * that every function here shares. beginDrag fills the record, handleMouse then feeds moves to
 * moveTo and the left release to drop, and endDrag clears it and deletes the item. Widgets may be
 * deleted between events, so the item and the current destination are kept with their stamps and
 * looked up afresh through live().
 */
#include "outside/toolkit/DragDrop.h"

#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlibState.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kSignificantMove = 4;

// A widget pointer with the stamp it had, so that a widget gone meanwhile is noticed.
struct Held
{
   Glob* glob = nullptr;
   IdStamp stamp;

   void set(Glob* g)
   {
      glob = g;
      stamp = g ? g->idStamp() : IdStamp();
   }
   Glob* live() const { return glob && is_good_glob_ptr(glob) && glob->idStamp() == stamp ? glob : nullptr; }
};

struct Drag
{
   bool running = false;
   DragDropItemType type = 0;
   Held item;
   // Pointer position less the item's position when the drag began.
   XY<int> grab;
   Held destination;
   // Noted on each left press even when no drag runs, as isMouseMoveSignificant measures from it
   // before a drag starts.
   XY<int> leftPress;
};

Drag& drag()
{
   static Drag d;
   return d;
}

DragDropItem* liveItem()
{
   // The cast holds because beginDrag is the only place that sets a non-null item, and it stores a
   // DragDropItem.
   return static_cast<DragDropItem*>(drag().item.live());
}

// The nearest widget under the point, or above it, that takes items of the kind.
iDragDropDestination* destinationAt(const XY<int>& point, DragDropItemType type, Glob*& widget)
{
   // A widget that refuses the kind does not end the search; its parents are asked in turn, so a
   // panel can take what its child will not.
   for (Glob* g = GlibState::widgetAt(point); g; g = g->parent())
      if (auto* d = dynamic_cast<iDragDropDestination*>(g))
         if (d->canAccept(type, iDragDropDestination::eDropHover)) {
            widget = g;
            return d;
         }
   widget = nullptr;
   return nullptr;
}

void tellLeft(DragDropItem* item)
{
   Drag& d = drag();
   if (Glob* before = d.destination.live())
      if (auto* dest = dynamic_cast<iDragDropDestination*>(before))
         dest->indicateAcceptability(item, iDragDropDestination::eLeft);
   // Cleared even when the widget has gone, so that no destination hears eLeft twice for one
   // visit.
   d.destination.set(nullptr);
}

void endDrag()
{
   Drag& d = drag();
   Glob* item = d.item.live();
   // The record is emptied before the delete, so code run by the item's destructor already sees no
   // drag running.
   d.running = false;
   d.item.set(nullptr);
   d.destination.set(nullptr);
   delete item;
}

void moveTo(const XY<int>& point)
{
   Drag& d = drag();
   DragDropItem* item = liveItem();
   if (!item) {
      endDrag();
      return;
   }
   // Keeps the item at the same offset from the pointer. A drag begun at (110, 60) on an item at
   // (100, 50) has grab (10, 10), so a pointer at (210, 80) puts the item at (200, 70).
   item->setPos(point.x - d.grab.x, point.y - d.grab.y);
   Glob* widget = nullptr;
   iDragDropDestination* dest = destinationAt(point, d.type, widget);
   // The old destination hears eLeft before the new one hears anything. Moves within the same
   // widget skip this.
   if (widget != d.destination.live())
      tellLeft(item);
   if (!dest)
      return;
   d.destination.set(widget);
   // destinationAt asked about the kind only; this asks about the item itself at its new position.
   // A widget that refuses it still becomes the destination and is told eRefused.
   const bool takes = dest->canAccept(item, iDragDropDestination::eDropHover);
   dest->indicateAcceptability(item, takes ? iDragDropDestination::eAcceptable : iDragDropDestination::eRefused);
}

void drop(const XY<int>& point)
{
   // Brings the item and the destination up to date with the release point, which may differ from
   // the last move. If the item has gone, this already ends the drag, and the endDrag below then
   // finds nothing to delete.
   moveTo(point);
   Drag& d = drag();
   DragDropItem* item = liveItem();
   Glob* widget = d.destination.live();
   if (item && widget) {
      auto* dest = dynamic_cast<iDragDropDestination*>(widget);
      if (dest && dest->canAccept(item, iDragDropDestination::eDropRelease)) {
         // The copy keeps the widget's stamp for the check after accept, while the shared record
         // no longer names a destination during that call.
         const Held target = d.destination;
         d.destination.set(nullptr);
         dest->accept(item, iDragDropDestination::eDropRelease);
         // The destination may have rebuilt itself: tell it only when it is still there.
         if (Glob* still = target.live())
            if (auto* again = dynamic_cast<iDragDropDestination*>(still))
               again->indicateAcceptability(item, iDragDropDestination::eLeft);
      } else {
         tellLeft(item);
      }
   }
   // The item is deleted whether or not it was taken, so a destination must not keep a pointer to
   // it after accept.
   endDrag();
}

} // namespace

// Items --------------------------------------------------------------------------------------------

DragDropItem::DragDropItem(const GlobCreationInfo& info) : Glob(info)
{
   // The pointer's hit tests look through the item to what lies under it.
   setPickable(false);
}

DragDropItem::~DragDropItem() = default;

DragDropItemBase::DragDropItemBase(const GlobCreationInfo& info) : DragDropItem(info)
{
   // Colours come from the scheme as it is now; a later scheme change does not reach an existing
   // item.
   const Palette p = UifStd::getColourScheme();
   text_ = p.text(0);
   background_ = p.window(4);
}

DragDropItemBase::~DragDropItemBase() = default;

void DragDropItemBase::setColours(const NormalisedRGB& text, const NormalisedRGB& background)
{
   text_ = text;
   background_ = background;
   redraw();
}

void DragDropItemBase::draw()
{
   drawBackground();
}

void DragDropItemBase::drawBackground()
{
   // The fill has to come first, or it would cover the frame.
   fillRect(0, 0, width(), height(), background_);
   drawFrame(0, 0, width(), height(), text_);
}

// Destinations -------------------------------------------------------------------------------------

DragDropDestination::~DragDropDestination() = default;

bool DragDropDestination::canAccept(DragDropItemType, eDropReason) const
{
   // Refusing every kind makes destinationAt pass over this widget until a class overrides it.
   return false;
}

bool DragDropDestination::canAccept(DragDropItem*, eDropReason) const
{
   return false;
}

bool DragDropDestination::accept(DragDropItem*, eDropReason)
{
   return false;
}

void DragDropDestination::indicateAcceptability(DragDropItem*, eAcceptance)
{
}

NormalisedRGB DragDropDestination::getDropIndicatorColour()
{
   return UifStd::getColourScheme().focusBorder();
}

namespace {

class DropIndicator : public Glob
{
public:
   DropIndicator(const GlobCreationInfo& info, const NormalisedRGB& colour, int kind) : Glob(info), colour_(colour), kind_(kind)
   {
      setIdString("DropIndicator");
      // Otherwise the pointer's hit tests could find the indicator instead of the destination
      // under it.
      setPickable(false);
   }
   void draw() override
   {
      if (kind_ == 1)
         drawFrame(0, 0, width(), height(), colour_, 2);
      else
         fillRect(0, 0, width(), height(), colour_);
   }

private:
   NormalisedRGB colour_;
   int kind_;
};

} // namespace

Glob* DragDropDestination::makeDropIndicator(const NormalisedRGB& colour, const Zb::Rectangle<int>& box, int kind)
{
   // A box with crossed corners gets size 0 rather than a negative one.
   GlobCreationInfo info(std::max(0, box.x1 - box.x0), std::max(0, box.y1 - box.y0));
   info.placement = GlobPlacement{GlobPlacement::eNone, box.x0, box.y0, 0};
   return new DropIndicator(info, colour, kind);
}

iDragDropDestination::AcceptanceRequest::AcceptanceRequest(DragDropItem* item, eDropReason reason)
   : item_(item), stamp_(item ? item->idStamp() : IdStamp()), reason_(reason)
{
}

iDragDropDestination::AcceptanceRequest::~AcceptanceRequest() = default;

iDragDropDestination::AcceptanceCheck::AcceptanceCheck(DragDropItem* item, eDropReason reason)
   : AcceptanceRequest(item, reason)
{
}

iDragDropDestination::AcceptanceCheck::~AcceptanceCheck() = default;

DragDropItem* iDragDropDestination::AcceptanceRequest::getItem() const
{
   // The address alone is not enough, since a new widget may occupy it; the stamp must match too.
   return item_ && is_good_glob_ptr(item_) && item_->idStamp() == stamp_ ? item_ : nullptr;
}

// The manager --------------------------------------------------------------------------------------

bool DragDropManager::beginDrag(DragDropSource* source, DragDropItemType type, const XY<int>& position)
{
   Drag& d = drag();
   // A drag already running is left untouched, and the source is not asked for an item.
   if (d.running || !source || !source->canCreate(type))
      return false;
   DragDropItem* item = source->create(type, position);
   if (!item)
      return false;
   d.running = true;
   d.type = type;
   d.item.set(item);
   // Measured from where create placed the item, so the source must position it before returning
   // it.
   d.grab = XY<int>(position.x - item->getX(), position.y - item->getY());
   d.destination.set(nullptr);
   return true;
}

bool DragDropManager::isDragging()
{
   return drag().running;
}

DragDropItem* DragDropManager::currentItem()
{
   return drag().running ? liveItem() : nullptr;
}

void DragDropManager::cancelDrag()
{
   if (!drag().running)
      return;
   // The destination is told while the item still exists, as endDrag deletes it.
   if (DragDropItem* item = liveItem())
      tellLeft(item);
   endDrag();
}

int DragDropManager::handleMouse(const Event& event)
{
   Drag& d = drag();
   if (event.type_ == eMouseLeftPress)
      d.leftPress = event.mouse_.root;
   if (!d.running)
      return 0;
   // The double-click bit is masked out of the type so that a left release carrying it still drops
   // the item.
   if (event.type_ == eMouseMove)
      moveTo(event.mouse_.root);
   else if ((event.type_ & ~uint32_t(eDoubleClickBit)) == eMouseLeftRelease)
      drop(event.mouse_.root);
   // Other buttons and the wheel do nothing while an item is carried.
   return 1;
}

bool mouse_move_event(const Event& event)
{
   return event.type_ == eMouseMove;
}

bool mouse_left_event(const Event& event)
{
   return (event.mouse_.buttons & 1u) != 0 || (event.type_ & 0x20u) != 0;
}

bool isMouseMoveSignificant(const Event& event)
{
   if (!mouse_move_event(event) || !(event.mouse_.buttons & 1u))
      return false;
   // Each axis counts by itself: from (100, 100), a move to (104, 100) is significant, but one to
   // (103, 103) is not.
   const XY<int>& from = drag().leftPress;
   return std::abs(event.mouse_.root.x - from.x) >= kSignificantMove ||
          std::abs(event.mouse_.root.y - from.y) >= kSignificantMove;
}
