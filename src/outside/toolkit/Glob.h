#pragma once

#include "OS/LightweightString.h"
#include "OS/NormalisedRGB.h"
#include "OS/PtrFwd.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobCreationInfo.h"
#include "misc/IdStamp.h"

#include <type_traits>
#include <utility>
#include <vector>

class iFont;
class iGraphicPrimitivesRenderer;
class iHostImage;

// On whose behalf a widget asks another for its context text (a bar asking the panel it
// divides); the asked widget may answer differently for it. See CanvasClient.h.
class CanvasClient;
class Glob;
TOOLKIT_API bool is_good_glob_ptr(const Glob* glob);

// A widget: a node of the widget tree with its own canvas. Geometry is in pixels, y up:
// a widget's position is its bottom-left corner relative to its parent's bottom-left corner;
// getX and getY give that corner in root canvas coordinates. Children belong to their
// parent and are deleted with it; a widget without parent sits on the root canvas until it
// is deleted. Widgets live on the main thread.
//
// The widget manager (GlobManager) hears every widget created (after the Glob part is
// built), moved or resized, and deleted (before anything of it goes).
class TOOLKIT_API Glob
{
public:
   using Placement = GlobPlacement;

   // Placement values for GlobCreationInfo::placement.
   static Placement Centre(int x, int y, int mode);
   static Placement UserBottomLeft(int x, int y);
   static Placement UserTopLeft(int x, int y);
   static Placement UserBottomRight(int x, int y);
   // Under sibling (a child of the same parent), gap pixels below it, left edges aligned.
   static Placement Below(int gap, Glob* sibling);
   static Placement BottomLeft(int x, int y);

   // Built from the record: size, parent (root canvas when none) and placement.
   explicit Glob(const GlobCreationInfo& info);
   Glob(int width, int height, Glob* parent = nullptr);
   virtual ~Glob();
   Glob(const Glob&) = delete;
   Glob& operator=(const Glob&) = delete;

   // Identity --------------------------------------------------------------------------------
   const IdStamp& idStamp() const { return stamp_; }
   const LightweightString<char>& idstring() const { return idstring_; }
   void setIdString(const LightweightString<char>& id) { idstring_ = id; }
   // The context (tool-tip) text at a point of the widget, in its own coordinates.
   virtual LightweightString<wchar_t> contextString(int x, int y, CanvasClient* client = nullptr) const;
   void setContextString(const LightweightString<wchar_t>& text) { context_ = text; }
   // The toolkit cursor (glib_setCursor's number) the pointer shows over a point of the
   // widget, in its own coordinates; 0, the arrow, unless a kind says otherwise.
   virtual int contextCursor(const XY<int>& point) const;

   // Tree -------------------------------------------------------------------------------------
   Canvas* canvas() const { return canvas_; }
   Glob* parent() const;
   // Oldest first.
   std::vector<Glob*> children() const;
   // Makes a T from args as a child of this widget, placed as `placement` says (args'
   // own placement when none is given). The one way children are made: `more` are the
   // further arguments T's constructor takes beside its creation record, after it when T
   // has that constructor (T(args, more...)), else before it (a label or a title:
   // T(more..., args)).
   template <class T, class Args, class... More>
   T* createChild(const Args& args, const Placement* placement, More&&... more)
   {
      Args copy(args);
      copy.parent = this;
      if (placement)
         copy.placement = *placement;
      if constexpr (std::is_constructible_v<T, const Args&, More&&...>)
         return new T(copy, std::forward<More>(more)...);
      else
         return new T(std::forward<More>(more)..., copy);
   }
   template <class T, class Args>
   T* createChild(const Args& args)
   {
      return createChild<T>(args, nullptr);
   }
   template <class T, class Args, class... More>
   T* createChild(const Args& args, const Placement& placement, More&&... more)
   {
      return createChild<T>(args, &placement, std::forward<More>(more)...);
   }
   // Moves the widget, with its children, under another parent (the root canvas for null),
   // keeping its position numbers; the caller places it there.
   void reparent(Glob* parent);
   // Deletes `old` when it is a live child of this widget and makes a T in its place (at
   // old's position); without a live old child, as createChild.
   template <class T, class Args> T* replaceChild(Glob* old, const Args& args)
   {
      if (!is_good_glob_ptr(old) || old->parent() != this)
         return createChild<T>(args);
      const Placement at{Placement::eNone, old->xpos(), old->ypos(), 0};
      delete old;
      return createChild<T>(args, &at);
   }
   // The first descendant, depth first and oldest first, whose idstring is name; null
   // for none.
   Glob* find(const LightweightString<char>& name) const;
   // The settings the widget was built with.
   const GlobCreationInfo& creationInfo() const { return info_; }
   // Visits the widget's descendants in subtree order (depth first, oldest first) until the
   // visitor answers true; that widget, or null. Canvases carrying no widget are passed
   // through. The visitor may not change the tree.
   template <class Visitor>
   Glob* visitSubtree(Visitor&& visitor) const
   {
      return visitBelow(canvas_, visitor);
   }
   // Every widget, in the order of walk_all_globs, for which the visitor answers true ends
   // the walk: that widget, or null.
   template <class Visitor>
   static Glob* visitAll(Visitor&& visitor)
   {
      return visitBelow(walkRoot(), visitor);
   }
   // Every widget named `name`, in the order of walk_all_globs.
   static std::vector<Glob*> findAll(const LightweightString<char>& name);
   // The first of them; null for none.
   static Glob* findFirst(const LightweightString<char>& name);
   // Whether the widget lies inside `ancestor` (a descendant of it; not the widget itself).
   bool isParentedTo(const Glob* ancestor) const;

   // Geometry ---------------------------------------------------------------------------------
   int width() const { return width_; }
   int height() const { return height_; }
   // Relative to the parent.
   int xpos() const { return x_; }
   int ypos() const { return y_; }
   // Bottom-left corner in root canvas coordinates.
   int getX() const;
   int getY() const;
   void setPos(int x, int y);
   // Of the root widget, also keeps its children where their placements put them: at the
   // bottom-left, under the top edge or in the centre.
   void resize(int width, int height);
   // The least size resize gives the widget (0 by 0 at first); a smaller widget grows to it.
   void setMinSize(int width, int height);
   XY<int> getMinSize() const { return XY<int>(minWidth_, minHeight_); }
   // The part of the widget its children are laid out in, in own coordinates with y up:
   // (x0, y0) its bottom-left corner, (x1, y1) its top-right (exclusive). All of it here.
   virtual Zb::Rectangle<int> getUserArea() const;
   // Puts the widget as the placement says, in its parent (or on the root canvas).
   void place(const Placement& placement);
   // Brings the widget in front of its siblings (newest among them); redraw: draw it at once.
   void popToTop(bool redrawNow);
   // Whether a root point lies in the widget.
   bool containsRootPoint(const XY<int>& point) const;

   // State ------------------------------------------------------------------------------------
   bool isVisible() const { return visible_; }
   void setVisible(bool visible);
   bool isActive() const { return active_; }
   // Drawn again when the state changes.
   void setActive(bool active);
   // Whether the widget is on the screen: it and every ancestor visible, up to the root.
   bool isShowing() const;
   // Whether the pointer rests over the widget (the front-most one under it).
   bool isHovered() const;
   // The pointer came into the widget or one of its children (true), or left them all
   // (false); told as the pointer moves, outermost widget first on the way in. Here the
   // widget notes it (isMouseContained); overrides call it.
   virtual void handleMouseContainment(bool inside);
   // Whether the pointer is in the widget or one of its children, as last told.
   bool isMouseContained() const { return mouseContained_; }
   // While a widget holds the mouse, every mouse event goes to it wherever the pointer is
   // (a drag that leaves it); one widget at a time, released with the widget.
   void grabMouse();
   void releaseMouse();
   bool hasMouseGrab() const;
   bool isPickable() const { return canvas_->isPickable(); }
   void setPickable(bool pickable) { canvas_->setPickable(pickable); }
   // Whether the widget lets itself be deleted now; `reason` 1 is the editor's exit.
   virtual bool canBeDestroyed(int reason) const;
   // An indestructible top-level widget outlives deleteAllGlobs.
   void setIndestructible(bool on) { indestructible_ = on; }
   bool isIndestructible() const { return indestructible_; }
   // A persistable top-level widget made by type name is one of a room's windows
   // (GlobManager::getDumpableGlobs). Persistable from the start.
   void setPersistable(bool on) { persistable_ = on; }
   bool isPersistable() const { return persistable_; }
   // Whether the widget was made as the UI component type `name` (GlobManager::create).
   bool isType(const LightweightString<char>& name) const;

   // Keyboard focus --------------------------------------------------------------------------
   void claimKbdFocus();
   bool hasKbdFocus() const;

   // Events -----------------------------------------------------------------------------------
   // Sends an event to the widget it is meant for: the live widget of its canvas; else, for
   // a mouse event, the front-most visible pickable widget under its root point; for a key
   // event, the keyboard focus; else the root. When a widget answers 0 its parents are asked
   // in turn. A message "exit_cobaltrine" to the root canvas asks the loop to end. Returns
   // the first non-zero answer, or 0.
   static int dispatch(Event& event);
   static int dispatch(Event* event);
   // This widget's answer to an event: 0 not handled. Nothing here.
   virtual int handleEvent(Event& event);
   // Zoom of what the widget shows: direction > 0 in (fewer, larger items), < 0 out. The
   // wheel turned with Control or Command (a Linux keyboard's Ctrl) held asks the widget
   // under the pointer, then its parents in turn, instead of sending them the wheel event;
   // 0 not handled. Nothing here.
   virtual int handleZoom(int direction);

   // Drawing ----------------------------------------------------------------------------------
   // Draws the widget into the renderer that paints it; nothing here.
   virtual void draw();
   // Adds the widget's own settings, as its creation record would carry them (none here).
   virtual void dump(configb& settings) const;
   // Asks for the widget to be drawn again: counts the request and has the root window
   // repaint the widget's rectangle (when there is a root window and the widget shows).
   // Appearing, going, moving, resizing and state changes repaint without counting.
   void redraw();
   unsigned redrawCount() const { return redrawCount_; }
   // Draws this widget and its visible children, oldest first, into a renderer whose
   // surface is `surfaceHeight` pixels high (top-down, origin at the root's top-left).
   // Widgets whose rectangle misses `area` (top-down surface coordinates; empty for all)
   // are not drawn, though their children are visited.
   void paint(const Zb::Ptr<iGraphicPrimitivesRenderer>& renderer, int surfaceHeight,
              const Zb::Rectangle<int>& area = Zb::Rectangle<int>());
   // Draws this widget and its visible children into a renderer of a surface of the widget's
   // own size (top-down), as an added root's off-screen buffer is drawn.
   void paintOffscreen(const Zb::Ptr<iGraphicPrimitivesRenderer>& renderer);
   // The widget's rectangle in top-down surface coordinates of a root `surfaceHeight` high.
   Zb::Rectangle<int> surfaceRect(int surfaceHeight) const;

   // Drawing helpers for draw(); own coordinates, y up. They draw nothing outside paint.
   void fillRect(int x0, int y0, int x1, int y1, const NormalisedRGB& colour);
   // The outline of a rectangle, `thickness` pixels wide inside its edges.
   void drawFrame(int x0, int y0, int x1, int y1, const NormalisedRGB& colour, int thickness = 1);
   // A rectangle shading from `top` at its top edge to `bottom` at its bottom edge.
   void fillTwoColourRect(int x0, int y0, int x1, int y1, const NormalisedRGB& top, const NormalisedRGB& bottom);
   // A line from (x0, y0) to (x1, y1).
   void drawLine(int x0, int y0, int x1, int y1, const NormalisedRGB& colour, int width = 1);
   void drawImage(const Zb::Ptr<iHostImage>& image, int x, int y);
   // The whole image scaled into the box of that size with its bottom-left corner at (x, y).
   void drawImage(const Zb::Ptr<iHostImage>& image, int x, int y, int width, int height);
   // The part `source` of the image (its pixels, top-down), unscaled, with the part's
   // bottom-left corner at (x, y).
   void drawImagePart(const Zb::Ptr<iHostImage>& image, const Zb::Rectangle<int>& source, int x, int y);
   // One line of text anchored at (x, y), aligned as TextAlignment says (horizontal 0 left,
   // 1 right, 2 centred; vertical 0 on the baseline, 1 top of the line); style as
   // TextDescription::style. The renderer gets the left end of the baseline (alignment 0, 0).
   void drawText(const LightweightString<wchar_t>& text, int x, int y, const Zb::Ptr<iFont>& font,
                 const NormalisedRGB& colour, int alignX, int alignY, int style);

protected:
   // The root canvas's own widget: on no canvas of its own parent, never announced.
   struct RootTag
   {
   };
   Glob(RootTag, int width, int height);
   // After resize has changed the size: lays out what hangs on the size; nothing here.
   virtual void resized();
   // Children are drawn only inside this widget's rectangle (they may be larger than it).
   void setClipsChildren(bool clips) { clipsChildren_ = clips; }

private:
   static const Canvas* walkRoot();
   template <class Visitor>
   static Glob* visitBelow(const Canvas* top, Visitor& visitor)
   {
      if (!top)
         return nullptr;
      const Canvas* c = top->firstChild();
      while (c) {
         if (Glob* glob = c->glob(); glob && visitor(glob))
            return glob;
         if (c->firstChild()) {
            c = c->firstChild();
            continue;
         }
         while (c != top && !c->nextSibling())
            c = c->parent();
         if (c == top)
            break;
         c = c->nextSibling();
      }
      return nullptr;
   }
   static void tellContainment(Glob* before, Glob* after);
   void keepTopLevelPlaces(const XY<int>& before);
   void init(Glob* parent);
   // Has the root window repaint the widget's rectangle as it stands now, when it shows.
   void invalidate() const;
   // Top-down surface coordinates of an own point; during paint only.
   XY<int> toSurface(int x, int y) const;
   // The box of two own corners in surface coordinates; during paint only.
   Zb::Rectangle<int> surfaceBox(int x0, int y0, int x1, int y1) const;
   void paintAt(iGraphicPrimitivesRenderer* renderer, int surfaceHeight, const Zb::Rectangle<int>& area,
                const XY<int>& parentOrigin);

   IdStamp stamp_;
   GlobCreationInfo info_;
   Canvas* canvas_ = nullptr;
   LightweightString<char> idstring_;
   LightweightString<wchar_t> context_;
   int x_ = 0;
   int y_ = 0;
   int width_ = 0;
   int height_ = 0;
   int minWidth_ = 0;
   int minHeight_ = 0;
   bool visible_ = true;
   bool active_ = true;
   bool indestructible_ = false;
   bool persistable_ = true;
   bool mouseContained_ = false;
   bool clipsChildren_ = false;
   unsigned redrawCount_ = 0;
   // Set while paint draws this widget.
   iGraphicPrimitivesRenderer* painter_ = nullptr;
   int surfaceHeight_ = 0;
   // The widget's bottom-left corner in root coordinates while paint draws it.
   XY<int> paintOrigin_;
};

// Whether the pointer names a widget that exists now.
TOOLKIT_API bool is_good_glob_ptr(const Glob* glob);
// The next widget after `previous` in a walk of every widget (depth first, oldest first,
// from the root canvas's children); the first for null, null after the last.
TOOLKIT_API Glob* walk_all_globs(Glob* previous);
// The widget holding the keyboard focus, or null.
TOOLKIT_API Glob* get_kbd_focus();
// The widget the pointer rests over (front-most under it), or null.
TOOLKIT_API Glob* get_hover_glob();
// Root canvas coordinates (y up) to screen coordinates (top-down): through the root
// window's position and height when it exists, else the root canvas's height.
TOOLKIT_API XY<int> glib_rootXYToScreenXY(const XY<int>& rootXY);
