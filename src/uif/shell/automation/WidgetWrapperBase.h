#pragma once

#include "OS/LightweightString.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobHandle.h"
#include "uif/shell/automation/iUIAutomation.h"

#include <functional>

// A weak handle on a widget: valid() tells whether the widget is still the one it was set on.
using WidgetHandle = GlobHandle<Glob>;

// The common base of every automation element. The texts, role and identity are taken when
// the element is made; the state is recomputed by subclasses that can and kept as the last
// value seen for when they no longer can.
class WidgetWrapperBase : public iUIAutomation::iWidget
{
public:
   WidgetWrapperBase() = default;
   ~WidgetWrapperBase() override = default;

   LightweightString<char> getID() const override;
   LightweightString<wchar_t> getName() const override;
   LightweightString<wchar_t> getDescription() const override;
   LightweightString<wchar_t> getHint() const override;
   int getRole() const override;
   unsigned int getState() const override;
   // The deepest element whose bounds hold the point; children are tried in getChildren
   // order and the first that holds it answers.
   Zb::Ptr<iWidget> getChildAt(const XY<int>& point) const override;
   void setFocus() override;

   // A synthetic left click (press then release), sent at once through the toolkit's event
   // queue. A point of (-1234, -1234) means the widget's centre. Own coordinates, y up.
   static void sendClickEvent(Glob* glob, XY<int> point);
   // The same click followed by a press and release carrying the double-click bit.
   static void sendDoubleClickEvent(Glob* glob, XY<int> point);

   // The point that stands for "the widget's centre" in the two above.
   static constexpr int kCentre = -1234;

   // Runs fn on the user-interface thread: at once when called there; from another thread
   // it is carried there and waited for, at most kUIThreadWaitMs. Returns false when fn did
   // not run in time: it then never runs, and the caller answers its empty value. Element
   // queries that read widgets go through this.
   static bool runOnUIThread(const std::function<void()>& fn);
   static constexpr int kUIThreadWaitMs = 2000;

protected:
   int role_ = 0;
   LightweightString<wchar_t> name_;
   LightweightString<wchar_t> description_;
   LightweightString<wchar_t> hint_;
   LightweightString<char> id_;
   mutable unsigned int state_ = 0;
};
