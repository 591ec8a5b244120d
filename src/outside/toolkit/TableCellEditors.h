#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/iTableAdaptor.h"

class Glob;

// What edits or draws the cells of one field type of a table (TableWidget::
// registerFieldEditor). The table holds its editors counted. Every operation has a default:
// a cell drawn as its text, no widget, no editing.
class TOOLKIT_API iCellEditor : public iObject
{
public:
   ~iCellEditor() override = default;

   // Draws the cell; false leaves it to the table.
   virtual bool drawField(TableCellContext& context);
   // An event in the cell; true when taken.
   virtual bool handleEvent(const TableCellContext& context, const Event& event);
   virtual int contextCursor(const TableCellContext& context, const XY<int>& position) const;
   virtual LightweightString<wchar_t> contextString(const TableCellContext& context, const XY<int>& position) const;

   // The editing widget, made in parent when there is none; null for none.
   virtual Glob* getWidget(Glob* parent);
   virtual void initWidgetFromData(const TableCellContext& context);
   // Hands the edited value back to the adaptor; true when stored.
   virtual bool storeData(const TableCellContext& context);
   virtual void releaseWidget();
   virtual bool hasChanged() const { return changed_; }
   virtual void clearChanged() { changed_ = false; }
   virtual void hide();
   virtual bool hasFocus() const;
   // Whether a message that reaches the table is this editor's (it then stores its data).
   virtual bool isResponsibleForMessage(const LightweightString<char>& name, Glob* sender) const;

protected:
   bool changed_ = false;
};

// A cell that is shown and never edited.
class TOOLKIT_API ReadOnlyCellEditor : public iCellEditor
{
public:
   ~ReadOnlyCellEditor() override;
};

// A text cell.
class TOOLKIT_API WStringEditor : public ReadOnlyCellEditor
{
public:
   ~WStringEditor() override;
   bool drawField(TableCellContext& context) override;
   // Draws text in the cell, `margin` pixels in from its left edge, in the cell's text colour.
   static void draw(const TableCellContext& context, const LightweightString<wchar_t>& text, int margin);
};

// A cell editor whose editing widget is a W, kept in a handle: released, hidden and asked
// for the focus through it.
template <class W>
class CellEditorBase : public ReadOnlyCellEditor
{
public:
   void releaseWidget() override { widget_.clear(); }
   void hide() override
   {
      if (W* widget = widget_.get())
         widget->setVisible(false);
   }
   bool hasFocus() const override
   {
      const W* widget = widget_.get();
      return widget && widget->hasKbdFocus();
   }
   bool handleEvent(const TableCellContext&, const Event& event) override
   {
      W* widget = widget_.get();
      if (!widget || !widget->isVisible())
         return false;
      Event copy(event);
      return widget->handleEvent(copy) != 0;
   }

protected:
   GlobHandle<W> widget_;
};
