#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/DragDrop.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/SpaceDivider.h"
#include "outside/toolkit/StandardPanel.h"

class PootButton;
class VerticalScrollingBase;

// What a cell of the layout designer stands for: a component kind's shown name and its class
// or user-interface type name. An empty class name stands for no component.
struct PROJECT_API ComponentDescription
{
   LightweightString<wchar_t> displayName;
   LightweightString<char> className;
};

// The component kinds the designer offers, in the list's order, ended by an entry with an
// empty class name.
PROJECT_API extern const ComponentDescription kWidgetTypes[];

// Where a dragged component would go in a cell: its left, right, upper or lower half (the
// new component beside or above or below the cell's own), or the whole cell.
enum eComponentLocation : int32_t
{
   eLocationNone = 0,
   eLocationLeft = 1,
   eLocationRight = 2,
   eLocationUpper = 3,
   eLocationLower = 4,
   eLocationWhole = 5
};

// One cell of the composition: a leaf standing for one component (or, as the empty root, for
// none), or a split container of two cells with a splitter between them and no description.
// A leaf that stands for a component shows its name and a close button, which asks the
// designer to remove it ("RemoveMsg" to the cell's parent, passed up to the designer).
class PROJECT_API ComponentWidget : public SpaceDivider
{
public:
   class PROJECT_API InitArgs : public SpaceDivider::InitArgs
   {
   public:
      // Stacked, split in the middle.
      InitArgs(const ComponentDescription& description, unsigned short width, unsigned short height);
      ComponentDescription description;
   };

   static constexpr const char* removeMsg = "RemoveMsg";

   explicit ComponentWidget(const InitArgs& args);
   ~ComponentWidget() override;

   // Stands for the component from now on; a container given a component becomes a leaf
   // again (its cells and splitter go). The close button shows for a component only.
   void setComponentType(const ComponentDescription& description);
   ComponentDescription getComponentType() const { return description_; }
   bool isLeaf() const;
   ComponentWidget* cell(eWidgetId pane) const;
   // Puts `replacement`, a cell inside `old`, in the place of `old`, one of this cell's own
   // cells, which goes.
   void replaceComponent(ComponentWidget* old, ComponentWidget* replacement);
   // The leaf under a root point (edges included); null outside, or over a splitter.
   ComponentWidget* findComponentAt(const XY<int>& point);
   // Shows where a dragged component would go (none: location 0 and an empty description);
   // drawn again only when that changes.
   void indicateAcceptability(const ComponentDescription& dragged, eComponentLocation location);
   eComponentLocation indicatedLocation() const { return location_; }
   const ComponentDescription& indicatedComponent() const { return indicated_; }
   PootButton* closeButton() const { return close_; }

   void draw() override;
   virtual void drawBackground();

protected:
   void resized() override;

private:
   int handlePoot(const NotifyMsg& message);

   eComponentLocation location_ = eLocationNone;
   ComponentDescription indicated_;
   ComponentDescription description_;
   PootButton* close_ = nullptr;
};

// A row of the designer's list of component kinds, from which the kind is dragged.
class PROJECT_API ComponentSourceWidget : public StandardPanel, public DragDropSource
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const ComponentDescription& description, int width, int height);
      ComponentDescription description;
   };

   explicit ComponentSourceWidget(const InitArgs& args);
   ~ComponentSourceWidget() override;

   const ComponentDescription& description() const { return description_; }
   void draw() override;
   int handleEvent(Event& event) override;
   // A left-button move far enough from the press starts a drag of the kind; every
   // left-button move is taken.
   int handleMouseEvent(const Event& event);
   bool canCreate(DragDropItemType type) const override;
   DragDropItem* create(DragDropItemType type, const XY<int>& position) override;

private:
   ComponentDescription description_;
};

// The component kind following the pointer during a drag.
class PROJECT_API DraggedComponent : public DragDropItemBase
{
public:
   static constexpr DragDropItemType kType = 12;

   class PROJECT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const ComponentDescription& description, int width, int height);
      ComponentDescription description;
   };

   explicit DraggedComponent(const InitArgs& args);
   ~DraggedComponent() override;

   const ComponentDescription& description() const { return description_; }
   void drawBackground() override;
   DragDropItemType dragDropType() const override { return kType; }

private:
   ComponentDescription description_;
};

// A tool for composing a page of the fixed layout: the component kinds on the left are
// dragged onto the composition on the right. A drop on the empty composition fills it; a
// drop near an edge of a component splits it, the new component on that side. A component's
// close button removes it and collapses its split. Nothing is read or written: the cells
// only stand for the components. Opened by the command "FixedLayoutDesignerTest".
class PROJECT_API FixedLayoutDesignerPanel : public StandardPanel, public DragDropDestination
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs();
   };

   explicit FixedLayoutDesignerPanel(const InitArgs& args);
   ~FixedLayoutDesignerPanel() override;

   // The user area right of the component list and its gaps (own coordinates).
   Zb::Rectangle<int> getComponentsArea() const;
   ComponentWidget* findComponentAt(const XY<int>& point) const;
   ComponentWidget* root() const { return root_; }
   ComponentWidget* indicated() const { return indicated_.get(); }
   VerticalScrollingBase* componentList() const { return list_; }

   int handleEvent(Event& event) override;
   // "RemoveMsg" from one of the composition's own cells removes that cell (1); every other
   // message is left (0).
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);

   bool canAccept(DragDropItemType type, eDropReason reason) const override;
   bool canAccept(DragDropItem* item, eDropReason reason) const override;
   bool accept(DragDropItem* item, eDropReason reason) override;
   void indicateAcceptability(DragDropItem* item, eAcceptance acceptance) override;

protected:
   void resized() override;

private:
   // Whether the cell is the root or lies in the root's tree as a pane of its parent.
   bool ownsCell(const ComponentWidget* cell) const;
   void clearIndication();
   void removeCell(ComponentWidget* cell);

   VerticalScrollingBase* list_ = nullptr;
   ComponentWidget* root_ = nullptr;
   GlobHandle<ComponentWidget> indicated_;
};
