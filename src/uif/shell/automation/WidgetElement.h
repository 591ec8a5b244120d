#pragma once

#include "outside/toolkit/UIThreadCallback.h"
#include "uif/shell/automation/WidgetWrapperBase.h"

// The element of an ordinary widget, and the base of the elements of particular widget
// classes (which build on what this constructor sets). Siblings found by the parent's
// getChildren are remembered as links; the others are found by walking the canvas tree.
class GlobWrapper : public WidgetWrapperBase
{
public:
   // Hands the keyboard focus to a widget on the user-interface thread; a widget that went
   // before it runs is left alone.
   class SetFocusCommand : public iExecutableAction
   {
   public:
      explicit SetFocusCommand(Glob* glob) : glob_(glob) {}
      explicit SetFocusCommand(const WidgetHandle& handle) : glob_(handle) {}
      void execute() override;

   private:
      WidgetHandle glob_;
   };

   explicit GlobWrapper(Glob* glob);
   ~GlobWrapper() override = default;

   Zb::Ptr<iWidget> getNext() const override;
   Zb::Ptr<iWidget> getPrev() const override;
   Zb::Ptr<iWidget> getParent() const override;
   // The last bounds computed when the widget has gone (zeros if none were).
   Zb::Rectangle<int> getBounds() const override;
   // The last state computed when the widget has gone.
   unsigned int getState() const override;
   std::vector<Zb::Ptr<iWidget>> getChildren() const override;
   void setFocus() override;

   void setNext(Glob* glob);
   void setPrev(Glob* glob);

   const WidgetHandle& widget() const { return widget_; }

   // The state bits every widget element starts from: inactive, invisible, pickable.
   // User-interface thread; the widget must be valid.
   static unsigned int widgetState(const Glob* glob);
   // Whether the widget's canvas is pickable and attached (what makes it ePickable).
   static bool isPickableWidget(const Glob* glob);

protected:
   WidgetHandle widget_;
   WidgetHandle next_;
   WidgetHandle prev_;
   mutable Zb::Rectangle<int> lastBounds_;
};
