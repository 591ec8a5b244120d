/*
 * Builds a tool window where component kinds are dragged from a list onto a tree of nested cells
 * that split and collapse. A list row starts the drag and creates the dragged item. As it moves,
 * the designer finds the leaf under the pointer and stores it in indicated_, while the leaf keeps
 * the chosen side. The drop reads both back, so indication must run before acceptance, except on
 * the empty root. Removal travels the other way, as a message from a cell up to the designer.
 * Coordinates grow upwards: the upper half of a cell has the larger y values.
 */
#include "project/layouts/FixedLayoutDesignerPanel.h"

#include "OS/iFont.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "outside/toolkit/WidgetCallback.h"
#include "outside/utility/CommandMap.h"

#include <algorithm>

// Class names repeat in this table (both effects rows, both metadata rows), so code that has to
// tell two kinds apart must compare the display names.
const ComponentDescription kWidgetTypes[] = {
   {L"Content manager", "ContentManager"},
   {L"Record viewer", "SourceRecordViewerPanel"},
   {L"Record timeline", "FixedEditTimeline"},
   {L"Record metadata", "LogMetadataPanel"},
   {L"Video Effects", "FixedEffectSettingsPanel"},
   {L"Audio Effects", "FixedEffectSettingsPanel"},
   {L"Source viewer", "FixedViewer"},
   {L"Source timeline", "StripView"},
   {L"Source metadata", "LogMetadataPanel"},
   {{}, {}},
};

namespace {

// The face of a cell.
NormalisedRGB cellFace()
{
   return Palette::scaled(UifStd::getColourScheme().window(3), 1.3);
}

// The colour of what a drop would make: the palette's colour of headings and selections.
NormalisedRGB subheading()
{
   return UifStd::getColourScheme().selectionColour(0);
}

NormalisedRGB mix(const NormalisedRGB& a, const NormalisedRGB& b, float weightOfA)
{
   const float w = weightOfA, v = 1 - weightOfA;
   return NormalisedRGB(a.r * w + b.r * v, a.g * w + b.g * v, a.b * w + b.b * v, a.a * w + b.a * v);
}

// A name centred in a box of the widget (own coordinates).
void drawCentred(Glob& glob, const LightweightString<wchar_t>& text, const Zb::Rectangle<int>& box,
                 const NormalisedRGB& colour)
{
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const int height = box.y1 - box.y0;
   // The x handed over is the middle of the box, for example 60 for a box from 10 to 110; the y is
   // the box's lower edge plus an offset worked out from the box height and the font.
   glob.drawText(text, box.x0 + (box.x1 - box.x0) / 2, box.y0 + getFontYOffset(height, font), font, colour, 2, 1, 0);
}

// The object is passed on as a plain pointer, so it must live as long as the callback can fire.
// Here the callback sits on a button that is a child of that object.
template <class T>
WidgetCallback callbackTo(T* object, int (T::*method)(const NotifyMsg&))
{
   return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<T, NotifyMsg, int>(object, method)), {});
}

void openDesigner()
{
   FixedLayoutDesignerPanel::InitArgs args;
   GlobManager::create<FixedLayoutDesignerPanel>(args);
}

// Constructing this object at static initialisation is what registers the command; nothing else
// refers to it.
const CommandRegistrar designerCommand("FixedLayoutDesignerTest", &openDesigner, UIString(999999), UIString(999999),
                                       eCmdScopeGlobal, MapItem());

} // namespace

// Cells -------------------------------------------------------------------------------------------

ComponentWidget::InitArgs::InitArgs(const ComponentDescription& description, unsigned short width,
                                    unsigned short height)
   : SpaceDivider::InitArgs(width, height, eStacked, 0.5f), description(description)
{
}

// A new cell has no panes and is therefore a leaf. It turns into a container later, when the
// designer's accept() creates two panes in it.
ComponentWidget::ComponentWidget(const InitArgs& args) : SpaceDivider(args), description_(args.description)
{
   setIdString("ComponentWidget");
   // The gap keeps neighbouring cells apart.
   setBorder(Border(0, UifStd::getWidgetGap() / 2, 0));
   setResizable(false);
   // Messages of the cells inside (their removal) go on up to the designer.
   setForwardMessages(true);
   const int r = UifStd::getRowHeight() - 6;
   close_ = createChild<PootButton>(GlobCreationInfo(r, r), Glob::BottomLeft(0, 0));
   close_->setIdString("Close");
   close_->setCallback(callbackTo(this, &ComponentWidget::handlePoot));
   // An empty cell has nothing to remove, so its button stays hidden until setComponentType()
   // gives it a component.
   close_->setVisible(!description_.className.empty());
   // resized() uses close_ without a null check, so this call has to come after the button is
   // created.
   resized();
}

ComponentWidget::~ComponentWidget() = default;

// Decided by the panes and not by the description: the empty root counts as a leaf, and a cell
// with at least one pane does not, even while accept() has yet to clear its description.
bool ComponentWidget::isLeaf() const
{
   return !getWidget(eWidget1) && !getWidget(eWidget2);
}

ComponentWidget* ComponentWidget::cell(eWidgetId pane) const
{
   // The cast gives null both for an empty pane and for a pane that holds some other kind of
   // widget.
   return dynamic_cast<ComponentWidget*>(getWidget(pane));
}

void ComponentWidget::resized()
{
   SpaceDivider::resized();
   // The close button keeps to the top-right corner.
   const int inset = UifStd::getWidgetGap();
   // With a width of 300, an 18 pixel button and a gap of 4, x is 278. As y grows upwards,
   // subtracting from the height puts the button at the top.
   close_->setPos(width() - close_->width() - inset, height() - close_->height() - inset);
   close_->popToTop(false);
}

// Serves three callers' needs: filling an empty cell, turning a container back into a leaf, and
// clearing the description of a cell that has just been split. Any drop indication is reset as
// well, so a caller that still needs the indicated side must read it first.
void ComponentWidget::setComponentType(const ComponentDescription& description)
{
   // Copied before the panes are removed below, so the new description no longer depends on
   // anything a pane owns.
   description_ = description;
   location_ = eLocationNone;
   indicated_ = ComponentDescription();
   // An empty description must not get in here: accept() ends a split by passing one to the new
   // container, and its two fresh panes have to survive that call.
   if (!description_.className.empty() && !isLeaf()) {
      removeWidget(getWidget(eWidget1), true);
      removeWidget(getWidget(eWidget2), true);
      removeWidget(getSplitter(), true);
   }
   close_->setVisible(!description_.className.empty());
   if (close_->isVisible())
      close_->popToTop(false);
   redraw();
}

void ComponentWidget::replaceComponent(ComponentWidget* old, ComponentWidget* replacement)
{
   // paneOf() is negative for a widget that is not one of the panes. If either check fails, the
   // tree is left as it was and the cell is merely laid out and drawn again.
   const int pane = paneOf(old);
   if (pane >= 0 && replacement && old->paneOf(replacement) >= 0) {
      // Detached without deletion, so that the replacement does not go down with the old cell it
      // sits in.
      old->removeWidget(replacement, false);
      // Deletes old, with what is left in it.
      setWidget(eWidgetId(pane), replacement);
   }
   layout();
   redraw();
}

// Searches depth first, with the point in the same coordinates as getX() and getY(). Both edges
// count: a cell at x = 100 with width 50 takes 100 to 150. Each container checks its own box
// before it asks its panes.
ComponentWidget* ComponentWidget::findComponentAt(const XY<int>& point)
{
   const int x = getX(), y = getY();
   if (point.x < x || point.x > x + width() || point.y < y || point.y > y + height())
      return nullptr;
   if (isLeaf())
      return this;
   if (ComponentWidget* first = cell(eWidget1))
      if (ComponentWidget* found = first->findComponentAt(point))
         return found;
   if (ComponentWidget* second = cell(eWidget2))
      return second->findComponentAt(point);
   // The point lies inside the container but in neither pane, as it does over the splitter.
   return nullptr;
}

void ComponentWidget::indicateAcceptability(const ComponentDescription& dragged, eComponentLocation location)
{
   // Compared by display name because the two effects kinds share one class name: moving from one
   // to the other must still redraw.
   if (location == location_ && dragged.displayName == indicated_.displayName)
      return;
   location_ = location;
   indicated_ = dragged;
   redraw();
}

// The cell does not remove itself, because its container has to collapse too and only the designer
// handles that. The message goes to the parent, and container cells forward it upwards.
int ComponentWidget::handlePoot(const NotifyMsg&)
{
   // The designer may delete this cell: nothing of it is read afterwards.
   if (Glob* up = parent())
      sendMsg(up, this, removeMsg);
   return 0;
}

void ComponentWidget::draw()
{
   // A split container leaves the space between its cells to the designer's background.
   if (isLeaf())
      drawBackground();
}

// Paints the face over the whole cell, then divides it into `box`, the preview of the drop, and
// `rest`, what is left for the cell's own component. Without an indication, `rest` stays the full
// cell.
void ComponentWidget::drawBackground()
{
   const NormalisedRGB face = cellFace();
   const Palette p = UifStd::getColourScheme();
   const int gap = UifStd::getWidgetGap();
   const int x0 = 0, y0 = 0, x1 = width(), y1 = height();
   fillRect(x0, y0, x1, y1, face);

   Zb::Rectangle<int> rest(x0, y0, x1, y1);
   if (!indicated_.className.empty()) {
      const int midX = x0 + (x1 - x0) / 2, midY = y0 + (y1 - y0) / 2;
      Zb::Rectangle<int> box = rest;
      switch (location_) {
      case eLocationLeft:
         // With width 200 and a gap of 5, midX is 100, the left part ends at 98 and the right part
         // starts at 103. Writing `- gap / 2 + gap` keeps the full 5 pixels for odd gaps, where `+
         // gap / 2` would leave 4.
         box = Zb::Rectangle<int>(x0, y0, midX - gap / 2, y1);
         rest = Zb::Rectangle<int>(midX - gap / 2 + gap, y0, x1, y1);
         break;
      case eLocationRight:
         box = Zb::Rectangle<int>(midX - gap / 2 + gap, y0, x1, y1);
         rest = Zb::Rectangle<int>(x0, y0, midX - gap / 2, y1);
         break;
      case eLocationUpper:
         box = Zb::Rectangle<int>(x0, midY - gap / 2 + gap, x1, y1);
         rest = Zb::Rectangle<int>(x0, y0, x1, midY - gap / 2);
         break;
      case eLocationLower:
         box = Zb::Rectangle<int>(x0, y0, x1, midY - gap / 2);
         rest = Zb::Rectangle<int>(x0, midY - gap / 2 + gap, x1, y1);
         break;
      default:
         // The drop takes the whole cell: the empty rectangle makes the size check below skip the
         // cell's own frame and name.
         rest = Zb::Rectangle<int>(x0, y0, x0, y0);
         break;
      }
      fillRect(box.x0, box.y0, box.x1, box.y1, mix(face, subheading(), 0.9f));
      drawFrame(box.x0, box.y0, box.x1, box.y1, subheading(), 2);
      drawCentred(*this, indicated_.displayName, box, subheading());
   }
   if (rest.x1 > rest.x0 && rest.y1 > rest.y0 && !description_.className.empty()) {
      drawFrame(rest.x0, rest.y0, rest.x1, rest.y1, p.window(0), 1);
      drawCentred(*this, description_.displayName, rest, p.text(0));
   }
}

// List rows ---------------------------------------------------------------------------------------

ComponentSourceWidget::InitArgs::InitArgs(const ComponentDescription& description, int width, int height)
   : StandardPanel::InitArgs(width, height), description(description)
{
}

ComponentSourceWidget::ComponentSourceWidget(const InitArgs& args)
   : StandardPanel(args), description_(args.description)
{
   setIdString("ComponentSource");
   setResizable(false);
   setContextString(description_.displayName);
}

ComponentSourceWidget::~ComponentSourceWidget() = default;

void ComponentSourceWidget::draw()
{
   const Palette p = UifStd::getColourScheme();
   fillRect(0, 0, width(), height(), isHovered() ? p.listHover() : p.listBackground());
   fillRect(0, 0, width(), 1, p.listSeparator());
   drawCentred(*this, description_.displayName, Zb::Rectangle<int>(0, 0, width(), height()), p.text(0));
}

int ComponentSourceWidget::handleEvent(Event& event)
{
   // Mouse events end here, even when handleMouseEvent() answers 0; the base class sees the other
   // events.
   if (mouse_event(event))
      return handleMouseEvent(event);
   return StandardPanel::handleEvent(event);
}

int ComponentSourceWidget::handleMouseEvent(const Event& event)
{
   if (!mouse_move_event(event) || !mouse_left_event(event))
      return 0;
   // The row passes itself as the drag source; canCreate() and create() below supply the item for
   // this type.
   if (isMouseMoveSignificant(event))
      DragDropManager::beginDrag(this, DraggedComponent::kType, event.mouse_.root);
   return 1;
}

bool ComponentSourceWidget::canCreate(DragDropItemType type) const
{
   return type == DraggedComponent::kType;
}

DragDropItem* ComponentSourceWidget::create(DragDropItemType type, const XY<int>&)
{
   if (!canCreate(type))
      return nullptr;
   // The item carries its own copy of the description and starts with the row's size and position,
   // so it first appears exactly over the row it was taken from.
   DraggedComponent::InitArgs args(description_, width(), height());
   args.placement = Glob::BottomLeft(getX(), getY());
   return GlobManager::create<DraggedComponent>(args);
}

// The dragged item ------------------------------------------------------------------------------------

DraggedComponent::InitArgs::InitArgs(const ComponentDescription& description, int width, int height)
   : GlobCreationInfo(width, height), description(description)
{
}

DraggedComponent::DraggedComponent(const InitArgs& args) : DragDropItemBase(args), description_(args.description)
{
   setIdString("DraggedComponent");
   setColours(NormalisedRGB(0, 0, 0), NormalisedRGB(0.85f, 0.9f, 0.95f));
}

DraggedComponent::~DraggedComponent() = default;

void DraggedComponent::drawBackground()
{
   // The base class paints first, otherwise its background would cover the name.
   DragDropItemBase::drawBackground();
   drawCentred(*this, description_.displayName, Zb::Rectangle<int>(0, 0, width(), height()), textColour());
}

// The designer ----------------------------------------------------------------------------------------

FixedLayoutDesignerPanel::InitArgs::InitArgs() : StandardPanel::InitArgs(1500, 800)
{
   placement = Glob::Centre(0, 0, 2);
   title = L"Layout Designer";
}

FixedLayoutDesignerPanel::FixedLayoutDesignerPanel(const InitArgs& args) : StandardPanel(args)
{
   setIdString("FixedLayoutDesignerPanel");
   setBorder(getDefaultBorder());
   setTitle(L"Layout Designer");
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   // With a row height of 24 this is a 20 pixel button at width - 24 and height - 22, which leaves
   // 4 pixels to the right of it and 2 above.
   auto* close = createChild<PootButton>(GlobCreationInfo(row - 4, row - 4),
                                         Glob::BottomLeft(width() - row, height() - row + 2));
   close->setIdString("Close");

   const Zb::Rectangle<int> area = getUserArea();
   VerticalScrollingBase::InitArgs list(10 * row, area.y1 - area.y0, gap);
   list.setWidgetSurround(3, 15, 0, 0, 0.3, 0);
   list_ = createChild<VerticalScrollingBase>(list, Glob::UserTopLeft(0, 0));
   list_->setIdString("ComponentList");
   const Zb::Rectangle<int> rows = list_->getUserArea();
   const int rowWidth = rows.x1 - rows.x0;
   int index = 0;
   // Stops at the first entry with an empty class name, so such an entry must stay at the end of
   // the table. With a row height of 24 the third row sits 48 below the top.
   for (const ComponentDescription* kind = kWidgetTypes; !kind->className.empty(); ++kind, ++index)
      list_->createChild<ComponentSourceWidget>(ComponentSourceWidget::InitArgs(*kind, rowWidth, row),
                                                Glob::UserTopLeft(0, index * row));
   list_->reshape();

   // The list has to exist by now, since its width decides where the components area begins.
   const Zb::Rectangle<int> components = getComponentsArea();
   // Clamped before the cast: a width of -4 would otherwise wrap to 65532.
   ComponentWidget::InitArgs root(ComponentDescription(), (unsigned short)std::max(0, components.x1 - components.x0),
                                  (unsigned short)std::max(0, components.y1 - components.y0));
   root.setWidgetSurround(3, 15, 0, 0, 0.3, 0);
   root_ = createChild<ComponentWidget>(root, Glob::UserBottomRight(0, 0));
}

FixedLayoutDesignerPanel::~FixedLayoutDesignerPanel() = default;

Zb::Rectangle<int> FixedLayoutDesignerPanel::getComponentsArea() const
{
   Zb::Rectangle<int> area = getUserArea();
   // With a user area from 10 to 1490, a list 240 wide and a gap of 5, the area starts at 10 + 240
   // + 10 = 260. In a narrow window the start stops at x1, which gives an area of zero width and
   // not a negative one.
   area.x0 = std::min(area.x1, area.x0 + (list_ ? list_->width() : 0) + 2 * UifStd::getWidgetGap());
   return area;
}

void FixedLayoutDesignerPanel::resized()
{
   StandardPanel::resized();
   // Until the constructor has made both children there is nothing to arrange.
   if (!list_ || !root_)
      return;
   const Zb::Rectangle<int> area = getComponentsArea();
   list_->resize(list_->width(), area.y1 - area.y0);
   list_->place(Glob::UserTopLeft(0, 0));
   list_->reshape();
   root_->resize(area.x1 - area.x0, area.y1 - area.y0);
   root_->place(Glob::UserBottomRight(0, 0));
}

ComponentWidget* FixedLayoutDesignerPanel::findComponentAt(const XY<int>& point) const
{
   return root_ ? root_->findComponentAt(point) : nullptr;
}

bool FixedLayoutDesignerPanel::canAccept(DragDropItemType type, eDropReason) const
{
   return type == DraggedComponent::kType;
}

bool FixedLayoutDesignerPanel::canAccept(DragDropItem* item, eDropReason reason) const
{
   if (!item || !dynamic_cast<DraggedComponent*>(item))
      return false;
   // The item's centre, moved into the panel's own coordinates: an item at 500, 240 wide, over a
   // panel at 200 gives 420. The cell itself is chosen by the pointer position, in
   // indicateAcceptability().
   const int x = item->getX() + item->width() / 2 - getX();
   const int y = item->getY() + item->height() / 2 - getY();
   const Zb::Rectangle<int> area = getComponentsArea();
   if (x < area.x0 || x > area.x1 || y < area.y0 || y > area.y1)
      return false;
   // A drop must say where it goes, except on the empty composition.
   if (reason == eDropRelease && !indicated_.get())
      return root_->isLeaf() && root_->getComponentType().className.empty();
   return true;
}

// Also makes the cell redraw without its preview. accept() and removeCell() clear only the handle,
// since they change or delete the cell themselves.
void FixedLayoutDesignerPanel::clearIndication()
{
   if (ComponentWidget* before = indicated_.get())
      before->indicateAcceptability(ComponentDescription(), eLocationNone);
   indicated_.clear();
}

void FixedLayoutDesignerPanel::indicateAcceptability(DragDropItem* item, eAcceptance acceptance)
{
   auto* dragged = dynamic_cast<DraggedComponent*>(item);
   if (acceptance != eAcceptable || !dragged) {
      clearIndication();
      return;
   }
   const XY<int> mouse = glib_getMousePos();
   ComponentWidget* found = findComponentAt(mouse);
   // Stays the whole cell for an empty leaf, which has no component to share the space with.
   eComponentLocation location = eLocationWhole;
   if (found && !found->getComponentType().className.empty() && found->width() > 0 && found->height() > 0) {
      // Fractions of the cell: fx runs from 0 at the left to 1 at the right, fy from 0 at the
      // bottom to 1 at the top. At fx = 0.25 and fy = 0.875 the top is nearest (0.125), giving the
      // upper half; at fy = 0.75 top and left tie at 0.25 and the left side is chosen.
      const double fx = double(mouse.x - found->getX()) / found->width();
      const double fy = double(mouse.y - found->getY()) / found->height();
      // Exactly in the middle, at 0.5, the comparison fails and the right side is taken.
      const eComponentLocation leftRight = 1 - fx > fx ? eLocationLeft : eLocationRight;
      // The nearest edge wins; ties go to the sides.
      if (fy > 1 - fy)
         location = (1 - fy < fx && 1 - fy < 1 - fx) ? eLocationUpper : leftRight;
      else
         location = (fy < fx && fy < 1 - fx) ? eLocationLower : leftRight;
   }
   // The old cell is cleared only when the pointer has moved to another one; within the same cell
   // the new side simply replaces the old.
   if (found != indicated_.get())
      clearIndication();
   indicated_.set(found);
   if (found)
      found->indicateAcceptability(dragged->description(), location);
}

bool FixedLayoutDesignerPanel::accept(DragDropItem* item, eDropReason)
{
   auto* dragged = dynamic_cast<DraggedComponent*>(item);
   if (!dragged)
      return false;
   const Glib::UpdateDeferrer deferred(canvas());
   const ComponentDescription description = dragged->description();
   // The empty composition takes a drop without an indicated cell, matching the exception that
   // canAccept() makes on release.
   if (root_->isLeaf() && root_->getComponentType().className.empty()) {
      root_->setComponentType(description);
      indicated_.clear();
      return true;
   }
   ComponentWidget* target = indicated_.get();
   if (!target)
      return false;
   // Read now, because setComponentType() resets the side to eLocationNone.
   const eComponentLocation location = target->indicatedLocation();
   if (target->isLeaf() && target->getComponentType().className.empty()) {
      target->setComponentType(description);
      indicated_.clear();
      return true;
   }
   // The target itself becomes the container and its component moves into a new pane. The target's
   // parent, or root_, therefore goes on pointing at the same widget.
   const ComponentDescription own = target->getComponentType();
   target->setOrientation(location == eLocationLeft || location == eLocationRight ? SpaceDivider::eSideBySide
                                                                                  : SpaceDivider::eStacked);
   // The first pane is the left or upper one. Dropping B on the right half of A makes A the first
   // pane and B the second.
   const bool newFirst = location == eLocationLeft || location == eLocationUpper;
   target->createWidget1<ComponentWidget>(ComponentWidget::InitArgs(newFirst ? description : own, 0, 0));
   target->createWidget2<ComponentWidget>(ComponentWidget::InitArgs(newFirst ? own : description, 0, 0));
   // Must follow the creation of both panes: the container loses its description, its close button
   // and its indication, and keeps the panes.
   target->setComponentType(ComponentDescription());
   indicated_.clear();
   redraw();
   return true;
}

int FixedLayoutDesignerPanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent)
      return handleMessageEvent(event.message_, event.sender_);
   return StandardPanel::handleEvent(event);
}

int FixedLayoutDesignerPanel::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   if (message != LightweightString<char>(ComponentWidget::removeMsg))
      return 0;
   // The pointer is checked before the cast, which would otherwise read a sender that may already
   // be gone.
   auto* cell = is_good_glob_ptr(sender) ? dynamic_cast<ComponentWidget*>(sender) : nullptr;
   if (!cell || !ownsCell(cell) || !cell->isLeaf())
      return 0;
   removeCell(cell);
   return 1;
}

// Climbs from the cell towards root_, requiring at every step that the parent is a cell and holds
// the current one as a pane. A cell of another designer, or one already detached, never reaches
// root_ and is refused.
bool FixedLayoutDesignerPanel::ownsCell(const ComponentWidget* cell) const
{
   for (const ComponentWidget* c = cell; c; ) {
      if (c == root_)
         return true;
      auto* up = dynamic_cast<const ComponentWidget*>(c->parent());
      if (!up || up->paneOf(c) < 0)
         return false;
      c = up;
   }
   return false;
}

// Expects a leaf that ownsCell() has confirmed. The root is merely emptied; any other cell takes
// its container with it, and the sibling moves up into the freed place.
void FixedLayoutDesignerPanel::removeCell(ComponentWidget* cell)
{
   // The handle may point at a cell that is deleted below.
   indicated_.clear();
   if (cell == root_) {
      if (!root_->getComponentType().className.empty())
         root_->setComponentType(ComponentDescription());
      return;
   }
   // The plain cast relies on ownsCell(), which has established that the parent of a cell other
   // than the root is itself a cell.
   auto* container = static_cast<ComponentWidget*>(cell->parent());
   ComponentWidget* sibling = container->cell(container->paneOf(cell) == SpaceDivider::eWidget1 ? SpaceDivider::eWidget2 : SpaceDivider::eWidget1);
   if (!sibling)
      return;
   if (sibling->isLeaf()) {
      // Both cells and the splitter go; the container stands for the sibling's component.
      container->setComponentType(sibling->getComponentType());
   } else if (auto* above = dynamic_cast<ComponentWidget*>(container->parent())) {
      // Removing A from X | (A | (B | C)) puts the inner pair in the container's place and gives X
      // | (B | C); the container goes, with A still in it.
      above->replaceComponent(container, sibling);
   } else {
      // The container is the root: the sibling's tree becomes the composition.
      container->removeWidget(sibling, false);
      // The sibling is detached and given its new parent before the container is deleted, which
      // takes the removed cell with it.
      sibling->reparent(this);
      root_ = sibling;
      delete container;
      const Zb::Rectangle<int> area = getComponentsArea();
      // The sibling filled just one pane until now and has to grow to the whole area.
      root_->resize(area.x1 - area.x0, area.y1 - area.y0);
      root_->place(Glob::UserBottomRight(0, 0));
   }
   redraw();
}
