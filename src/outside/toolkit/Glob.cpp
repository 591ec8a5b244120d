/*
 * Implements the widget tree: placing, event routing, hover and focus, and painting. Each Glob has
 * a Canvas that holds its links to parent and children, while the Glob keeps its size and its
 * position relative to the parent, y up. An event enters at dispatch, which picks a target and
 * climbs to its parents until one answers non-zero. A change of look or place calls invalidate,
 * which asks for a later repaint; paint then walks down the tree and lends each widget the
 * renderer for the length of its draw. Handlers may delete widgets, so pointers kept across calls
 * are checked against the set of live ones.
 */
#include "outside/toolkit/Glob.h"

#include "outside/toolkit/CanvasClient.h"

#include "OS/GraphicPrimitives.h"
#include "OS/iEventHandler.h"
#include "OS/iFont.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRegion.h"
#include "OS/iRootWindow.h"
#include "OS/iWindowManager.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/DragDrop.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlibState.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UIThreadCallback.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_set>

namespace {

// Widgets that exist now. Automation reads widgets from other threads, so the set is locked.
std::mutex& liveLock()
{
   // Allocated and never freed, as is the set below, so a widget destroyed while the process exits
   // still finds both.
   static std::mutex* lock = new std::mutex;
   return *lock;
}

std::unordered_set<const Glob*>& liveGlobs()
{
   static auto* globs = new std::unordered_set<const Glob*>;
   return *globs;
}

// None of these three owns its widget. The destructor nulls each one that names the dying widget,
// and the lock of the live set does not cover them.
Glob* kbdFocus = nullptr;
Glob* hoverGlob = nullptr;
Glob* mouseGrab = nullptr;
// The clip in force while paint draws the children of a widget that clips them; null: none.
Zb::Ptr<iRegion> paintClip;

bool isMouse(const Event& e)
{
   return mouse_event(e);
}

bool isKey(const Event& e)
{
   return (e.type_ & 0x600) != 0 && !mouse_event(e);
}

// The front-most visible, pickable widget under a root point, searching below `canvas`.
Glob* hit(const Canvas* canvas, const XY<int>& point)
{
   Glob* found = nullptr;
   // The walk cannot be stopped early, so once something is found the remaining callbacks just
   // return. The first match wins, which makes the walk's order decide who is in front.
   canvas_walk_children(canvas, [&](Canvas* child) {
      if (found)
         return;
      Glob* g = canvas_to_glob(child);
      // A widget that fails one of these tests takes its whole subtree out of the search: a child
      // reaching outside its parent's box is not found there, even where it is drawn.
      if (!g || !g->isVisible() || !child->isPickable() || !g->containsRootPoint(point))
         return;
      Glob* deeper = hit(child, point);
      found = deeper ? deeper : g;
   });
   return found;
}

// A widget's position relative to its parent (the root widget when null) for a placement.
XY<int> placementPosition(const GlobPlacement& p, Glob* parent, int width, int height)
{
   Glob* base = parent ? parent : GlibState::rootGlob();
   // With a base at root x 100 and 400 wide, a widget 200 wide and no offset, rx is 100 + 100 =
   // 200 and the result is 100. Centred on a root 1000 wide at 0 instead, rx is 400 and the result
   // 300.
   if (p.kind == GlobPlacement::eCentre) {
      Glob* centreOn = p.mode == GlobPlacement::eCentreOnRoot ? GlibState::rootGlob() : base;
      // Centred in root coordinates, then made relative to the parent.
      const int rx = centreOn->getX() + (centreOn->width() - width) / 2 + p.x;
      const int ry = centreOn->getY() + (centreOn->height() - height) / 2 + p.y;
      return XY<int>(rx - base->getX(), ry - base->getY());
   }
   if (p.kind == GlobPlacement::eUserBottomLeft) {
      const Zb::Rectangle<int> area = base->getUserArea();
      return XY<int>(area.x0 + p.x, area.y0 + p.y);
   }
   if (p.kind == GlobPlacement::eUserTopLeft) {
      // The offset counts down from the top edge, but a position is the bottom-left corner, so the
      // height comes off too: an area up to 300, offset 10 and height 50 give y 240.
      const Zb::Rectangle<int> area = base->getUserArea();
      return XY<int>(area.x0 + p.x, area.y1 - p.y - height);
   }
   if (p.kind == GlobPlacement::eUserBottomRight) {
      const Zb::Rectangle<int> area = base->getUserArea();
      return XY<int>(area.x1 - p.x - width, area.y0 + p.y);
   }
   // The sibling's position is relative to its own parent, so the result fits only when both have
   // the same parent. A sibling at y 200, gap 5 and height 30 give 165. Without a sibling the
   // plain offsets below are used.
   if (p.kind == GlobPlacement::eBelow && p.sibling)
      return XY<int>(p.sibling->xpos(), p.sibling->ypos() - p.y - height);
   return XY<int>(p.x, p.y);
}

} // namespace

Glob* GlibState::widgetAt(const XY<int>& rootPoint)
{
   return hit(glib_rootcanvas(), rootPoint);
}

Canvas* canvas_pick(const Canvas* root, const XY<int>& point)
{
   Glob* found = root ? hit(root, point) : nullptr;
   return found ? found->canvas() : nullptr;
}

Glob* getOverlappedAtPosn(const XY<int>& rootPoint)
{
   return GlibState::widgetAt(rootPoint);
}

XY<int> GlibState::mousePos()
{
   return glib_getMousePos();
}

// Placement ---------------------------------------------------------------------------------------

Glob::Placement Glob::Centre(int x, int y, int mode)
{
   return Placement{Placement::eCentre, x, y, mode};
}

Glob::Placement Glob::UserTopLeft(int x, int y)
{
   return Placement{Placement::eUserTopLeft, x, y, 0};
}

Glob::Placement Glob::UserBottomRight(int x, int y)
{
   return Placement{Placement::eUserBottomRight, x, y, 0};
}

Glob::Placement Glob::Below(int gap, Glob* sibling)
{
   return Placement{Placement::eBelow, 0, gap, 0, sibling};
}

Glob* Glob::find(const LightweightString<char>& name) const
{
   // Depth first, oldest child first: a child's whole subtree is searched before the next child is
   // looked at. The widget's own name is not tested.
   for (Glob* child : children()) {
      if (child->idstring() == name)
         return child;
      if (Glob* found = child->find(name))
         return found;
   }
   return nullptr;
}

Glob::Placement Glob::UserBottomLeft(int x, int y)
{
   return Placement{Placement::eUserBottomLeft, x, y, 0};
}

Glob::Placement Glob::BottomLeft(int x, int y)
{
   return Placement{Placement::eNone, x, y, 0};
}

// Life ----------------------------------------------------------------------------------------------

Glob::Glob(const GlobCreationInfo& info)
   : info_(info), width_(std::max(0, info.width)), height_(std::max(0, info.height))
{
   init(info.parent);
}

Glob::Glob(int width, int height, Glob* parent)
   : width_(std::max(0, width)), height_(std::max(0, height))
{
   info_.width = width_;
   info_.height = height_;
   info_.parent = parent;
   init(parent);
}

// Makes a widget that stands at the top of a tree. It does not go through init, which would attach
// its canvas below another one, place it and announce it. The sizes are taken as given, without
// the clamp to 0 of the other constructors.
Glob::Glob(RootTag, int width, int height)
   : stamp_(IdStamp::make()), width_(width), height_(height)
{
   canvas_ = new Canvas(this);
   canvas_->setState(1);
   {
      std::lock_guard<std::mutex> hold(liveLock());
      liveGlobs().insert(this);
   }
   EventHandlerExistenceCheck::noteAlive(stamp_);
}

void Glob::init(Glob* parent)
{
   stamp_ = IdStamp::make();
   canvas_ = new Canvas(this);
   // The parent decides first; the canvas in the creation record counts only without one, and the
   // main root canvas is the last resort. The size must be set before init runs, because the
   // placement below computes with it.
   canvas_->attach(parent ? parent->canvas() : info_.canvas ? info_.canvas : glib_rootcanvas());
   canvas_->setState(1);
   {
      std::lock_guard<std::mutex> hold(liveLock());
      liveGlobs().insert(this);
   }
   EventHandlerExistenceCheck::noteAlive(stamp_);
   // Placed without announcing a move: the widget is announced once, where it ends up.
   const XY<int> pos = placementPosition(info_.placement, parent, width_, height_);
   x_ = pos.x;
   y_ = pos.y;
   // Runs inside the base constructor, so listeners see only the Glob part: the constructors of
   // derived classes have yet to run.
   GlobManager::instance()->notify(GlobManager::eGlobCreated, this);
   invalidate();
}

Glob::~Glob()
{
   // Announced while whole (as far as the Glob part goes): listeners may read it.
   if (canvas_->parent())
      GlobManager::instance()->notify(GlobManager::eGlobDeleted, this);
   // What it covered shows again; its children lie within it or repaint their own areas.
   invalidate();
   // Each child's destructor detaches its canvas, so the last child changes with every pass and
   // the loop ends. Children must therefore come from new and have no other owner. A canvas
   // without a widget is only detached.
   while (Canvas* child = canvas_->lastChild()) {
      Glob* g = canvas_to_glob(child);
      if (g)
         delete g;
      else
         child->detach();
   }
   if (kbdFocus == this)
      kbdFocus = nullptr;
   if (hoverGlob == this)
      hoverGlob = nullptr;
   if (mouseGrab == this)
      mouseGrab = nullptr;
   canvas_->detach();
   canvas_->setState(0);
   {
      std::lock_guard<std::mutex> hold(liveLock());
      liveGlobs().erase(this);
   }
   EventHandlerExistenceCheck::noteGone(stamp_);
   delete canvas_;
}

// Identity -------------------------------------------------------------------------------------------

LightweightString<wchar_t> Glob::contextString(int, int, CanvasClient*) const
{
   return context_;
}

int Glob::contextCursor(const XY<int>&) const
{
   return 0;
}

// Tree -------------------------------------------------------------------------------------------------

Glob* Glob::parent() const
{
   // A top-level widget answers null although its canvas has a parent. The climb in dispatch thus
   // ends there, and the root widget hears only events that have it as their target.
   Canvas* p = canvas_->parent();
   if (!p || p == glib_rootcanvas())
      return nullptr;
   return canvas_to_glob(p);
}

void Glob::reparent(Glob* parent)
{
   if (parent == this || (parent ? parent->canvas() : glib_rootcanvas()) == canvas_->parent())
      return;
   // Asked for twice because the widget covers one area under the old parent and another under the
   // new one. Its relative position is kept, so it shifts on the screen by the distance between
   // the two parents.
   invalidate();
   canvas_->attach(parent ? parent->canvas() : glib_rootcanvas());
   invalidate();
   GlobManager::instance()->notify(GlobManager::eGlobMoved, this);
}

std::vector<Glob*> Glob::children() const
{
   // The list is a copy, so a caller may change the tree while going through it, but the pointers
   // in it are not kept valid.
   std::vector<Glob*> out;
   canvas_walk_children_oldest_first(canvas_, [&](Canvas* c) {
      if (Glob* g = canvas_to_glob(c))
         out.push_back(g);
   });
   return out;
}

// Geometry ---------------------------------------------------------------------------------------------

int Glob::getX() const
{
   int x = x_;
   // Adds the offsets of all ancestors: 10 in a parent at 30 below a root at 0 gives 40. A canvas
   // without a widget adds nothing.
   for (Canvas* c = canvas_->parent(); c; c = c->parent())
      if (Glob* g = canvas_to_glob(c))
         x += g->x_;
   return x;
}

int Glob::getY() const
{
   int y = y_;
   for (Canvas* c = canvas_->parent(); c; c = c->parent())
      if (Glob* g = canvas_to_glob(c))
         y += g->y_;
   return y;
}

void Glob::setPos(int x, int y)
{
   if (x == x_ && y == y_)
      return;
   // The first call covers the area being left, the second the area taken. An unchanged position
   // returned above, so listeners hear of real moves only.
   invalidate();
   x_ = x;
   y_ = y;
   invalidate();
   GlobManager::instance()->notify(GlobManager::eGlobMoved, this);
}

void Glob::setMinSize(int width, int height)
{
   minWidth_ = std::max(0, width);
   minHeight_ = std::max(0, height);
   // The current size is passed on and resize raises it to the new minimum: 80 wide with a minimum
   // of 100 becomes 100. Lowering the minimum does not shrink the widget.
   if (width_ < minWidth_ || height_ < minHeight_)
      resize(width_, height_);
}

void Glob::resize(int width, int height)
{
   width = std::max(minWidth_, width);
   height = std::max(minHeight_, height);
   if (width == width_ && height == height_)
      return;
   invalidate();
   const XY<int> before(width_, height_);
   width_ = width;
   height_ = height;
   // Called with the new size in place but before the repaint request and the notice, so children
   // laid out here are settled when listeners hear of it. The bottom-left corner stays put; growth
   // goes up and to the right.
   resized();
   invalidate();
   // A change of size is announced as a move too. A widget whose canvas has no parent, such as a
   // root, is not announced.
   if (canvas_->parent())
      GlobManager::instance()->notify(GlobManager::eGlobMoved, this);
   if (this == GlibState::rootGlob())
      keepTopLevelPlaces(before);
}

void Glob::keepTopLevelPlaces(const XY<int>& before)
{
   // Positions count from the bottom-left corner, so widgets placed there stay; those
   // placed from the top or in the middle move with the edge they keep to.
   for (Glob* g : children()) {
      const GlobPlacement& placement = g->creationInfo().placement;
      if (placement.kind == GlobPlacement::eCentre) {
         // The two halved margins are subtracted, rather than the difference halved, to round as
         // the placement did: for a widget 100 wide and a root going from 801 to 1000, 450 - 350 =
         // 100, where half of 199 would give 99. Adding only the change keeps offsets and later
         // moves.
         const int dx = (width_ - g->width()) / 2 - (before.x - g->width()) / 2;
         const int dy = (height_ - g->height()) / 2 - (before.y - g->height()) / 2;
         g->setPos(g->xpos() + dx, g->ypos() + dy);
      } else if (placement.kind == GlobPlacement::eUserTopLeft) {
         // Keeps the distance to the top edge: a root growing from 600 to 700 moves the widget up
         // by 100.
         g->setPos(g->xpos(), g->ypos() + height_ - before.y);
      }
   }
}

void Glob::resized()
{
}

Zb::Rectangle<int> Glob::getUserArea() const
{
   return Zb::Rectangle<int>(0, 0, width_, height_);
}

void Glob::place(const Placement& placement)
{
   // The creation record is not touched, so a later resize of the root still follows the placement
   // given at creation.
   const XY<int> pos = placementPosition(placement, parent(), width_, height_);
   setPos(pos.x, pos.y);
}

bool Glob::containsRootPoint(const XY<int>& point) const
{
   const int x = getX();
   const int y = getY();
   // The right and top edges are outside: at x 10 and 5 wide, the points 10 to 14 belong to the
   // widget. Neighbours that touch never share a point, and an empty widget contains none.
   return point.x >= x && point.x < x + width_ && point.y >= y && point.y < y + height_;
}

// State -------------------------------------------------------------------------------------------------

void Glob::setVisible(bool visible)
{
   if (visible_ == visible)
      return;
   // Counted once, whichever way it goes: hidden, the area it left must still be drawn.
   ++redrawCount_;
   // Under the main root, invalidate does nothing for a hidden widget. The request must therefore
   // come before the flag changes when hiding and after it when showing.
   if (visible_)
      invalidate();
   visible_ = visible;
   invalidate();
}

void Glob::setActive(bool active)
{
   if (active_ == active)
      return;
   active_ = active;
   invalidate();
}

bool Glob::isShowing() const
{
   const Canvas* root = glib_rootcanvas();
   const Canvas* c = canvas_;
   // One hidden ancestor is enough to hide the widget. The climb must end at the main root or an
   // added one; a detached tree runs out of parents and reads as not showing. Being covered by
   // other widgets plays no part.
   for (; c && c != root && !GlibState::isAddedRoot(c); c = c->parent()) {
      const Glob* g = canvas_to_glob(c);
      if (!g || !g->visible_)
         return false;
   }
   return c != nullptr;
}

bool Glob::isHovered() const
{
   return hoverGlob == this;
}

bool Glob::canBeDestroyed(int) const
{
   return true;
}

bool Glob::isType(const LightweightString<char>& name) const
{
   // A widget created without a type name matches nothing, not even an empty name.
   return !info_.typeName.empty() && info_.typeName == name;
}

void Glob::claimKbdFocus()
{
   if (kbdFocus == this)
      return;
   // Both show the focus (a caret, a border): the one losing it and the one gaining it.
   Glob* const losing = kbdFocus;
   // No event is sent to either widget; each finds out by asking hasKbdFocus when it draws again.
   kbdFocus = this;
   if (is_good_glob_ptr(losing))
      losing->redraw();
   redraw();
}

bool Glob::hasKbdFocus() const
{
   return kbdFocus == this;
}

// Events -------------------------------------------------------------------------------------------------

int Glob::dispatch(Event* event)
{
   return event ? dispatch(*event) : 0;
}

// Chooses the target from the event's own canvas, then the mouse grab, the widget under the
// pointer or the keyboard focus, and offers the event from there upwards. A non-zero answer ends
// the climb and is returned; 0 means nobody took it.
int Glob::dispatch(Event& event)
{
   // A running drag takes the pointer's events before anything else.
   if (!event.canvas_ && isMouse(event)) {
      GlibState::setMousePos(event.mouse_.root);
      if (const int taken = DragDropManager::handleMouse(event))
         return taken;
   }
   // Open menus, Escape and tool-tips come before the widgets.
   if (!event.canvas_)
      if (const int taken = DialogueRules::preDispatch(event))
         return taken;
   Canvas* root = glib_rootcanvas();
   // A mouse event of an added root window looks for its widget there; what none takes goes
   // to that root's client.
   Canvas* mouseRoot = root;
   if (isMouse(event) && event.root_) {
      // An event that waited while its root window was removed is dropped, not handed to the main
      // root.
      if (!is_good_canvas_ptr(event.root_) || !GlibState::isAddedRoot(event.root_))
         return 0;
      mouseRoot = event.root_;
   }
   if (event.type_ == eMouseMove)
      GlibState::noteMouseMove();
   Glob* target = nullptr;
   if (event.canvas_) {
      // The event may have waited in the queue while its widget went.
      if (!is_good_canvas_ptr(event.canvas_))
         return 0;
      // An event addressed to a canvas without a live widget is dropped, except on the main root
      // canvas: there the target stays null and the root widget takes it further down.
      Glob* g = canvas_to_glob(event.canvas_);
      if (g && is_good_glob_ptr(g))
         target = g;
      else if (event.canvas_ != root)
         return 0;
   } else if (isMouse(event) && mouseGrab) {
      // While a widget holds the grab it gets mouse events wherever the pointer is, and neither
      // the hover nor the cursor is brought up to date.
      target = mouseGrab;
   } else if (isMouse(event)) {
      target = hit(mouseRoot, event.mouse_.root);
      if (target != hoverGlob) {
         Glob* before = is_good_glob_ptr(hoverGlob) ? hoverGlob : nullptr;
         if (before)
            before->invalidate();
         // Changed before the containment calls, so a handler that asks isHovered already gets the
         // new answer.
         hoverGlob = target;
         if (target)
            target->invalidate();
         tellContainment(before, target);
      }
      if (event.type_ == eMouseMove)
         GlibState::showContextCursor(target, event.mouse_.root);
   } else if (isKey(event)) {
      target = kbdFocus;
   }
   // Reached by mouse events only, since other events keep the main root as mouseRoot. A key
   // without a focus widget goes on to the root widget instead.
   if (!target && mouseRoot != root) {
      CanvasClient* client = mouseRoot->getClient();
      return client ? client->handleEvent(event) : 0;
   }
   if (!target)
      target = GlibState::rootGlob();

   if (target == GlibState::rootGlob() && event.type_ == eMessageEvent &&
       event.message_ == LightweightString<char>("exit_cobaltrine")) {
      Glib::sendShutdownRequestMessage();
      return 1;
   }

   const uint32_t zoomKeys = KeyEvent::eControl | KeyEvent::eCommand;
   // With Control or Command held, the wheel is first offered as a zoom along the whole chain. If
   // no widget takes it, the same event goes on below as an ordinary wheel event.
   if (event.type_ == eMouseWheel && event.mouse_.wheel != 0 && (event.keyboard_.modifiers & zoomKeys)) {
      for (Glob* g = target; g && is_good_glob_ptr(g); g = g == GlibState::rootGlob() ? nullptr : g->parent())
         if (const int r = g->handleZoom(event.mouse_.wheel))
            return r;
   }

   for (Glob* g = target; g;) {
      if (isMouse(event)) {
         // Worked out anew for each widget on the way up: root x 150 is local 50 in a widget at
         // 100 and local 120 in its parent at 30.
         event.mouse_.local = XY<int>(event.mouse_.root.x - g->getX(), event.mouse_.root.y - g->getY());
      }
      // Stamp and parent are read before the handler runs, because the widget may be gone
      // afterwards. The stamp also tells it from a new widget created at the same address, which
      // the pointer check alone would accept.
      const IdStamp stamp = g->idStamp();
      Glob* up = g->parent();
      if (const int r = g->handleEvent(event))
         return r;
      // The handler may have deleted the widget (and with it its parent's link).
      if (!is_good_glob_ptr(g) || g->idStamp() != stamp)
         return 0;
      if (g == GlibState::rootGlob())
         break;
      g = up ? up : nullptr;
   }
   // The client of an added root also gets what its widgets declined, provided a handler has not
   // removed that root meanwhile.
   if (mouseRoot != root && is_good_canvas_ptr(mouseRoot))
      if (CanvasClient* client = mouseRoot->getClient())
         return client->handleEvent(event);
   return 0;
}

int Glob::handleEvent(Event&)
{
   return 0;
}

int Glob::handleZoom(int)
{
   return 0;
}

// Drawing -------------------------------------------------------------------------------------------------

void Glob::draw()
{
}

void Glob::redraw()
{
   // Counts requests to redraw, not paints. invalidate alone leaves the count as it is, so hover
   // changes and moves do not show in it.
   ++redrawCount_;
   invalidate();
}

void Glob::invalidate() const
{
   // On an added root the top-level widget's off-screen buffer is made again after the turn,
   // whether it shows or not (the owner reads that too).
   Canvas* top = canvas_;
   // Stops at the canvas directly below a root, the one whose parent has no parent itself. For a
   // root or a detached widget that is the widget's own canvas, and the test below then fails for
   // want of a parent.
   while (top->parent() && top->parent()->parent())
      top = top->parent();
   if (top->parent() && GlibState::isAddedRoot(top->parent())) {
      top->markUpdated();
      GlibState::notePresentWanted(top->parent());
      return;
   }
   if (width_ <= 0 || height_ <= 0 || !isShowing())
      return;
   GlibState::invalidateRootRect(surfaceRect(GlibState::rootGlob()->height()));
}

Zb::Rectangle<int> Glob::surfaceRect(int surfaceHeight) const
{
   const int x = getX();
   // Turns y up into y down: on a surface 600 high, a widget at y 100 and 50 high spans 450 to
   // 500.
   const int top = surfaceHeight - (getY() + height_);
   return Zb::Rectangle<int>(x, top, x + width_, top + height_);
}

void Glob::paint(const Zb::Ptr<iGraphicPrimitivesRenderer>& renderer, int surfaceHeight,
                 const Zb::Rectangle<int>& area)
{
   if (!renderer)
      return;
   // paintAt adds the widget's own offset to the origin it is given, so that offset is taken off
   // here.
   paintAt(renderer.get(), surfaceHeight, area, XY<int>(getX() - x_, getY() - y_));
}

void Glob::paintAt(iGraphicPrimitivesRenderer* renderer, int surfaceHeight, const Zb::Rectangle<int>& area,
                   const XY<int>& parentOrigin)
{
   if (!visible_)
      return;
   // The root position is carried down the tree rather than walked up for every primitive.
   const XY<int> origin(parentOrigin.x + x_, parentOrigin.y + y_);
   // An empty area stands for the whole surface, not for nothing.
   const bool all = area.x1 <= area.x0 || area.y1 <= area.y0;
   bool touched = true;
   if (!all) {
      const int top = surfaceHeight - (origin.y + height_);
      touched = origin.x < area.x1 && area.x0 < origin.x + width_ && top < area.y1 && area.y0 < top + height_;
   }
   // Only the widget's own draw is skipped outside the area. The children are still visited, since
   // they may reach beyond their parent's box.
   if (touched) {
      painter_ = renderer;
      surfaceHeight_ = surfaceHeight;
      paintOrigin_ = origin;
      draw();
      // The drawing calls return at once without a painter, so they have an effect only within
      // draw.
      painter_ = nullptr;
   }
   Zb::Ptr<iRegion> outerClip;
   if (clipsChildren_) {
      // Saved here and put back after the children, so siblings painted later are not cut by this
      // widget's box. Nested clips intersect: 0 to 100 around 50 to 150 leaves 50 to 100. The
      // widget's own draw ran before the clip was set.
      outerClip = paintClip;
      const int top = surfaceHeight - (origin.y + height_);
      iWindowManager::RectVector rects{Zb::Rectangle<int>(origin.x, top, origin.x + width_, top + height_)};
      Zb::Ptr<iRegion> own = OS()->windowMgr()->createRegion(rects);
      paintClip = outerClip && own ? outerClip->getIntersection(own) : own;
      // An empty intersection is a null region, which would mean no clip: nothing shows.
      if (outerClip && !paintClip)
         paintClip = OS()->windowMgr()->createRegion(iWindowManager::RectVector());
      renderer->setClipRegion(paintClip);
   }
   for (Canvas* c = canvas_->firstChild(); c; c = c->nextSibling())
      if (Glob* child = canvas_to_glob(c))
         child->paintAt(renderer, surfaceHeight, area, origin);
   if (clipsChildren_) {
      paintClip = outerClip;
      renderer->setClipRegion(outerClip);
   }
}

void Glob::paintOffscreen(const Zb::Ptr<iGraphicPrimitivesRenderer>& renderer)
{
   if (!renderer)
      return;
   const bool visible = visible_;
   visible_ = true; // drawn whether shown or not; the owner decides what to composite
   // The negated position cancels the widget's own offset, which puts its bottom-left corner at
   // the origin of a buffer as high as the widget. Only this widget's flag is forced; hidden
   // children stay out of the picture.
   paintAt(renderer.get(), height_, Zb::Rectangle<int>(), XY<int>(-x_, -y_));
   visible_ = visible;
}

XY<int> Glob::toSurface(int x, int y) const
{
   // Uses the origin and height that paintAt stored for the current draw. With an origin at y 100
   // on a surface 600 high, y 20 becomes 480.
   return XY<int>(paintOrigin_.x + x, surfaceHeight_ - (paintOrigin_.y + y));
}

Zb::Rectangle<int> Glob::surfaceBox(int x0, int y0, int x1, int y1) const
{
   const XY<int> a = toSurface(x0, y0);
   const XY<int> b = toSurface(x1, y1);
   // Flipping y swaps which corner is the upper one, so the corners are sorted again. Callers may
   // give them in any order.
   return Zb::Rectangle<int>(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

void Glob::fillRect(int x0, int y0, int x1, int y1, const NormalisedRGB& colour)
{
   if (!painter_)
      return;
   RectDescription rect(surfaceBox(x0, y0, x1, y1), colour);
   painter_->renderMulti(&rect, 1);
}

void Glob::fillTwoColourRect(int x0, int y0, int x1, int y1, const NormalisedRGB& top, const NormalisedRGB& bottom)
{
   if (!painter_)
      return;
   RectDescription rect(surfaceBox(x0, y0, x1, y1), top);
   rect.gradientColour = bottom;
   rect.isGradient = true;
   painter_->renderMulti(&rect, 1);
}

void Glob::drawFrame(int x0, int y0, int x1, int y1, const NormalisedRGB& colour, int thickness)
{
   const int t = std::max(1, thickness);
   const int left = std::min(x0, x1), right = std::max(x0, x1);
   const int bottom = std::min(y0, y1), top = std::max(y0, y1);
   // The four bars lie inside the box, and the limits keep them there when it is thinner than the
   // frame: in a box 3 high with thickness 5, the bottom bar stops at the top edge.
   fillRect(left, bottom, right, std::min(top, bottom + t), colour);
   fillRect(left, std::max(bottom, top - t), right, top, colour);
   fillRect(left, bottom, std::min(right, left + t), top, colour);
   fillRect(std::max(left, right - t), bottom, right, top, colour);
}

void Glob::drawLine(int x0, int y0, int x1, int y1, const NormalisedRGB& colour, int width)
{
   if (!painter_)
      return;
   LineDescription line(toSurface(x0, y0), toSurface(x1, y1), colour, uint32_t(std::max(1, width)));
   painter_->renderMulti(&line, 1);
}

void Glob::drawImage(const Zb::Ptr<iHostImage>& image, int x, int y)
{
   if (!painter_ || !image)
      return;
   const XY<int> size = image->getSize();
   // (x, y) is the image's bottom-left corner; the description wants its top-left.
   const XY<int> topLeft = toSurface(x, y + size.y);
   ImageDescription description(Zb::Ptr<iImageBase>(image), topLeft, true);
   painter_->renderMulti(&description, 1);
}

void Glob::drawImage(const Zb::Ptr<iHostImage>& image, int x, int y, int width, int height)
{
   if (!painter_ || !image || width <= 0 || height <= 0)
      return;
   const XY<int> topLeft = toSurface(x, y + height);
   ImageDescription description(Zb::Ptr<iImageBase>(image), topLeft, true);
   description.destination = Zb::Rectangle<int>(topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height);
   // The whole image is the source, so it is stretched or shrunk to fill the box asked for.
   const XY<int> size = image->getSize();
   description.source = Zb::Rectangle<int>(0, 0, size.x, size.y);
   painter_->renderMulti(&description, 1);
}

void Glob::drawImagePart(const Zb::Ptr<iHostImage>& image, const Zb::Rectangle<int>& source, int x, int y)
{
   if (!painter_ || !image || source.x1 <= source.x0 || source.y1 <= source.y0)
      return;
   // The part keeps its own size: a source from 40 to 60 is drawn 20 wide, with (x, y) as its
   // bottom-left corner.
   const int width = source.x1 - source.x0;
   const int height = source.y1 - source.y0;
   const XY<int> topLeft = toSurface(x, y + height);
   ImageDescription description(Zb::Ptr<iImageBase>(image), topLeft, false);
   description.destination = Zb::Rectangle<int>(topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height);
   description.source = source;
   painter_->renderMulti(&description, 1);
}

void Glob::drawText(const LightweightString<wchar_t>& text, int x, int y, const Zb::Ptr<iFont>& font,
                    const NormalisedRGB& colour, int alignX, int alignY, int style)
{
   if (!painter_ || text.empty())
      return;
   // The window's renderer starts text at its position on the baseline whatever the
   // alignment: the alignment is resolved here into that position.
   XY<int> at = toSurface(x, y);
   if (font && alignX != 0) {
      // With text 80 wide, 1 moves the start left by 80 so that the text ends at x; any other
      // non-zero value moves it by 40 to centre it. Without a font nothing can be measured and the
      // text starts at x.
      const int w = font->measure(text, 0).x;
      at.x -= alignX == 1 ? w : w / 2;
   }
   if (font && alignY == 1)
      at.y += iFont::Metrics::unpack(font->getMetrics()).ascent;
   TextDescription description(text, at, colour, TextAlignment(), font);
   description.style = style;
   painter_->renderMulti(&description, 1);
}

// Free functions ------------------------------------------------------------------------------------------

bool is_good_glob_ptr(const Glob* glob)
{
   if (!glob)
      return false;
   // Only the address is looked up and the widget is not read, so a pointer to a deleted widget
   // may be asked about. The answer holds for the moment of the lookup.
   std::lock_guard<std::mutex> hold(liveLock());
   return liveGlobs().count(glob) != 0;
}

namespace {

std::vector<Glob*> withAncestors(Glob* glob)
{
   std::vector<Glob*> chain;
   for (; glob; glob = glob->parent())
      chain.push_back(glob);
   return chain;
}

} // namespace

void Glob::tellContainment(Glob* before, Glob* after)
{
   // Both chains are gathered before any handler runs. Going from a button to a label in the same
   // panel, the button is told it was left and the label that it was entered; the panel, in both
   // chains, hears nothing.
   const std::vector<Glob*> left = withAncestors(before);
   const std::vector<Glob*> entered = withAncestors(after);
   const IdStamp afterStamp = after ? after->idStamp() : IdStamp();
   for (Glob* glob : left)
      if (is_good_glob_ptr(glob) && std::find(entered.begin(), entered.end(), glob) == entered.end())
         glob->handleMouseContainment(false);
   // A widget told it was left may have taken the new one with it.
   if (!after || !is_good_glob_ptr(after) || after->idStamp() != afterStamp)
      return;
   // Backwards through the chain, so the outermost widget is told first and the innermost last;
   // leaving went the other way.
   for (auto it = entered.rbegin(); it != entered.rend(); ++it)
      if (is_good_glob_ptr(*it) && std::find(left.begin(), left.end(), *it) == left.end())
         (*it)->handleMouseContainment(true);
}

void Glob::handleMouseContainment(bool inside)
{
   mouseContained_ = inside;
}

void Glob::grabMouse()
{
   // Takes the grab from a previous holder without telling it. Its later releaseMouse then does
   // nothing, because only the current holder can let go.
   mouseGrab = this;
}

void Glob::releaseMouse()
{
   if (mouseGrab == this)
      mouseGrab = nullptr;
}

bool Glob::hasMouseGrab() const
{
   return mouseGrab == this;
}

const Canvas* Glob::walkRoot()
{
   return glib_rootcanvas();
}

std::vector<Glob*> Glob::findAll(const LightweightString<char>& name)
{
   std::vector<Glob*> found;
   visitAll([&](Glob* glob) {
      // Answering false keeps the walk going, so that every match is gathered; findFirst answers
      // true at its match to end it there.
      if (glob->idstring() == name)
         found.push_back(glob);
      return false;
   });
   return found;
}

Glob* Glob::findFirst(const LightweightString<char>& name)
{
   return visitAll([&](Glob* glob) { return glob->idstring() == name; });
}

bool Glob::isParentedTo(const Glob* ancestor) const
{
   if (!ancestor)
      return false;
   // Looks at ancestors of any depth, starting above the widget, so a widget is not parented to
   // itself.
   for (const Canvas* c = canvas_->parent(); c; c = c->parent())
      if (c == ancestor->canvas())
         return true;
   return false;
}

Glob* walk_all_globs(Glob* previous)
{
   // The list is built anew at each call, parents before their children, so the tree may change
   // between calls. With A holding A1, and B beside it, null gives A, then come A1, B and null.
   std::vector<Glob*> all;
   std::function<void(Canvas*)> visit = [&all, &visit](Canvas* canvas) {
      if (Glob* glob = canvas_to_glob(canvas))
         all.push_back(glob);
      canvas_walk_children_oldest_first(canvas, visit);
   };
   canvas_walk_children_oldest_first(glib_rootcanvas(), visit);
   if (!previous)
      return all.empty() ? nullptr : all.front();
   auto at = std::find(all.begin(), all.end(), previous);
   // The first test keeps the iterator from stepping past the end. A previous widget that has gone
   // is not found, which ends the walk with null.
   return at == all.end() || ++at == all.end() ? nullptr : *at;
}

Glob* get_kbd_focus()
{
   return kbdFocus;
}

Glob* get_hover_glob()
{
   return hoverGlob;
}

XY<int> glib_rootXYToScreenXY(const XY<int>& rootXY)
{
   Glob* root = GlibState::rootGlob();
   if (iRootWindow* window = GlibState::rootWindow()) {
      const XY<int> origin = GlibState::contentOrigin(*window);
      // With the content's corner at screen y 50 and a root 600 high, root y 20 becomes 50 + 580 =
      // 630. Without a window only the flip is done.
      return XY<int>(origin.x + rootXY.x, origin.y + (root->height() - rootXY.y));
   }
   return XY<int>(rootXY.x, root->height() - rootXY.y);
}

void Glob::popToTop(bool)
{
   if (Canvas* parentCanvas = canvas_->parent()) {
      // Attaches again to the parent it already has, to change its place among the siblings;
      // reparent would return early for an unchanged parent.
      canvas_->attach(parentCanvas);
      redraw();
   }
}

void Glob::dump(configb&) const
{
}
