#pragma once

#include "OS/LightweightStringFwd.h"
#include "misc/UIString.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glob.h"

#include <algorithm>

// A widget of class T with a title beside it: the title takes the left part (half the
// width unless told), the widget the rest. Its idstring is "Titled" followed by the
// widget's.
template <class T>
class TitledGlob : public Glob
{
public:
   using WidgetInitArgs = typename T::InitArgs;

   class InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const UIString& t, const WidgetInitArgs& w, int width, int height, int tw = -1)
         : GlobCreationInfo(width, height), title(t), widget(w), titleWidth(tw)
      {
      }
      UIString title;
      WidgetInitArgs widget;
      // -1: half the width.
      int titleWidth = -1;
   };

   explicit TitledGlob(const InitArgs& args) : Glob(args), title_(args.title)
   {
      const int titleWidth = args.titleWidth < 0 ? width() / 2 : std::min(args.titleWidth, width());
      WidgetInitArgs inner(args.widget);
      inner.width = std::min(inner.width > 0 ? inner.width : width() - titleWidth, width() - titleWidth);
      inner.height = height();
      widget_ = createChild<T>(inner, Placement{Placement::eNone, titleWidth, 0, 0});
      setIdString(LightweightString<char>("Titled") + widget_->idstring());
   }
   ~TitledGlob() override = default;

   const UIString& getTitle() const { return title_; }
   T* getWidget() const { return widget_; }
   // The title in the part left of the widget.
   void draw() override { ControlLook::drawTitle(*this, title_.getString(), widget_->xpos(), height(), isActive()); }
   // The widget and its titled holder together.
   void setActive(bool active)
   {
      Glob::setActive(active);
      widget_->setActive(active);
   }

private:
   UIString title_;
   T* widget_ = nullptr;
};
