#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"

class Splitter;

// A panel divided in two panes, side by side or one above the other, with a splitter bar
// between them. Each pane holds at most one widget, sized to the pane whenever the divider
// is laid out (on a resize, a placement, or a change of orientation or split value).
//
// The split value is the bar's position as a fraction of the user area, measured from its
// left edge (side by side) or its bottom edge (stacked): in a stacked divider it is the
// share of the bottom pane, the second. A value below 0 means no preferred position (the
// middle); values above 1 are taken as 1.
class TOOLKIT_API SpaceDivider : public StandardPanel
{
public:
   // The panes: the first is the left or the upper one.
   enum eWidgetId
   {
      eWidget1 = 0,
      eWidget2 = 1
   };
   enum eOrientation
   {
      eStacked = 0,
      eSideBySide = 1
   };

   class TOOLKIT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(int w, int h, int orientation = eStacked, float splitValue = -1);
      InitArgs(const StandardPanel::InitArgs& panel, int orientation, float splitValue);
      int orientation = eStacked;
      float splitValue = -1;
   };

   explicit SpaceDivider(const InitArgs& args);
   ~SpaceDivider() override;

   int getOrientation() const { return orientation_; }
   void setOrientation(int orientation);
   float getSplitValue() const { return splitValue_; }
   void setSplitValue(float value);

   // The pane's widget; null when the pane is empty.
   Glob* getWidget(eWidgetId pane) const;
   // Which pane holds the widget; -1 for none.
   int paneOf(const Glob* widget) const;
   Splitter* getSplitter() const;
   // The pane's rectangle in the divider's own coordinates (y up; x1, y1 exclusive).
   Zb::Rectangle<int> paneArea(eWidgetId pane) const;

   // Makes a T from args in the pane: the first at the pane's top-left corner, the second at
   // its bottom-right, sized to the pane; then the splitter (createSplitter). A widget the
   // pane held is deleted.
   template <class T, class Args> T* createWidget(eWidgetId pane, const Args& args)
   {
      removeWidget(getWidget(pane), true);
      T* widget = createChild<T>(args);
      setWidget(pane, widget);
      return widget;
   }
   template <class T, class Args> T* createWidget1(const Args& args) { return createWidget<T>(eWidget1, args); }
   template <class T, class Args> T* createWidget2(const Args& args) { return createWidget<T>(eWidget2, args); }
   // Puts a widget into the pane (taking it from where it was), in place of the one there,
   // which is deleted; then the splitter.
   void setWidget(eWidgetId pane, Glob* widget);
   // Makes the splitter bar when there is none, and lays the panes out.
   void createSplitter();
   // Takes a pane's widget or the splitter out of the divider: deleted with destroy, else
   // left a child of the divider for the caller to move on. False when it is neither.
   bool removeWidget(Glob* widget, bool destroy);

protected:
   void resized() override;
   // Sizes and places the pane widgets and the splitter.
   void layout();

private:
   int splitPosition() const;

   int orientation_;
   float splitValue_;
   GlobHandle<> widgets_[2];
   GlobHandle<Splitter> splitter_;
};
