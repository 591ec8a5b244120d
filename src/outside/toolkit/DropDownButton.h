#pragma once

#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

// The creation record of a latching button that drops a widget down.
class TOOLKIT_API DropDownButtonInitArgs : public GlobCreationInfo
{
public:
   DropDownButtonInitArgs(const UIString& label, int width, int height) : GlobCreationInfo(width, height), label(label) {}
   // A button with the drop-down look on or off, and no label.
   DropDownButtonInitArgs(bool dropDownLook, int width, int height) : GlobCreationInfo(width, height), dropDownLook(dropDownLook)
   {
   }
   UIString label;
   bool dropDownLook = true;
   bool latching = true;
};

class iDropDownOwner
{
public:
   virtual ~iDropDownOwner() = default;
   // The dropped-down widget is going.
   virtual void dropDownGone() = 0;
   // A message of the dropped-down widget that it did not take itself.
   virtual int handleDropDownMessage(const LightweightString<char>& name) = 0;
};

// The dropped-down widget: a T that tells its button when it goes and hands the messages it
// does not take to the button. The button may be gone first.
template <class T>
class DropDownWidgetWithDtorNotify : public T
{
public:
   DropDownWidgetWithDtorNotify(const typename T::InitArgs& args, Button* button) : T(args), button_(button) {}
   ~DropDownWidgetWithDtorNotify() override
   {
      if (auto* owner = dynamic_cast<iDropDownOwner*>(button_.get()))
         owner->dropDownGone();
   }

   int handleEvent(Event& event) override
   {
      const GlobHandle<Glob> self(this);
      const int answer = T::handleEvent(event);
      if (answer || !self.valid() || event.type_ != eMessageEvent)
         return answer;
      auto* owner = dynamic_cast<iDropDownOwner*>(button_.get());
      return owner ? owner->handleDropDownMessage(event.message_) : 0;
   }

private:
   GlobHandle<Button> button_;
};

// A latching button that drops down a T (built from stored InitArgs) beside it when pressed
// and takes it away when pressed again, when it goes, or when the T goes. The T is a
// top-level widget, at least as wide as the button.
template <class T>
class DropDownButton : public Button, public iDropDownOwner
{
public:
   using WidgetInitArgs = typename T::InitArgs;

   DropDownButton(const DropDownButtonInitArgs& button, const WidgetInitArgs& widget)
      : Button(button.label, button), widgetArgs_(widget)
   {
      // The face shows a down arrow; it stays pressed while the drop-down is shown.
      setDropDownLook(button.dropDownLook);
   }
   ~DropDownButton() override { removeMenuFromScreen(); }

   // The shown drop-down, or null.
   T* getDropDown() const { return dropDown_.get(); }
   WidgetInitArgs& getDropDownInitArgs() { return widgetArgs_; }
   const WidgetInitArgs& getDropDownInitArgs() const { return widgetArgs_; }
   // Where the drop-down goes: (1, 4) under the button, left edges aligned; (3, 4) under
   // it, right edges aligned.
   void setDropDownPlacement(int horizontal, int vertical)
   {
      horizontal_ = horizontal;
      vertical_ = vertical;
   }
   void setDropDownWidth(int width) { widgetArgs_.width = width; }

   // Shows the drop-down unless one is shown; true when it is there.
   bool displayDropDown()
   {
      if (dropDown_.valid() || !isActive())
         return false;
      if (UifStd::getWindowArrangement() == UifStd::eFloating && parent())
         parent()->popToTop(false);
      T* widget = generateDropDown();
      dropDown_.set(widget);
      setState(dropDown_.valid() ? 1 : 0);
      return dropDown_.valid();
   }
   void removeMenuFromScreen()
   {
      if (dropDown_.valid()) {
         T* widget = dropDown_.get();
         dropDown_.clear();
         delete widget;
      }
      dropDown_.clear();
   }
   // On: show the drop-down; off (or on while shown): take it away.
   void switchState(int state, bool)
   {
      if (state && !dropDown_.valid())
         displayDropDown();
      else
         removeMenuFromScreen();
      setState(dropDown_.valid() ? 1 : 0);
   }
   // A press while the drop-down is shown; takes it away unless a button says otherwise.
   virtual void handleSecondClick() { removeMenuFromScreen(); }
   // A press of the user; with setTellsParentOfClicks the parent hears of it first
   // ("ddBtnClickMsg").
   void press()
   {
      const GlobHandle<Glob> self(this);
      if (tellsParent_)
         sendMsg(parent(), this, "ddBtnClickMsg");
      if (!self.valid())
         return;
      if (dropDown_.valid())
         handleSecondClick();
      else
         displayDropDown();
      setState(dropDown_.valid() ? 1 : 0);
   }
   void setTellsParentOfClicks(bool on) { tellsParent_ = on; }

   int handleEvent(Event& event) override
   {
      const unsigned before = activationCount();
      const GlobHandle<Glob> self(this);
      const int answer = Button::handleEvent(event);
      if (self.valid() && activationCount() != before)
         press();
      return answer;
   }

   // iDropDownOwner
   // The drop-down a button made itself (generateDropDown's own widget kept in the handle).
   void adoptDropDown(T* widget)
   {
      dropDown_.set(widget);
      setState(dropDown_.valid() ? 1 : 0);
   }

   void dropDownGone() override
   {
      dropDown_.clear();
      setState(0);
   }
   int handleDropDownMessage(const LightweightString<char>&) override { return 0; }

protected:
   virtual T* generateDropDown()
   {
      WidgetInitArgs args(widgetArgs_);
      args.parent = nullptr;
      args.width = std::max(args.width, width());
      const int x = horizontal_ == 3 ? getX() + width() - args.width : getX();
      args.placement = GlobPlacement{GlobPlacement::eNone, x, getY() - args.height, 0};
      return new DropDownWidgetWithDtorNotify<T>(args, this);
   }

private:
   WidgetInitArgs widgetArgs_;
   GlobHandle<T> dropDown_;
   int horizontal_ = 1;
   int vertical_ = 4;
   bool tellsParent_ = false;
};

// A drop-down button whose drop-down's unhandled messages go on to the button's parent, but
// "poot": that is the drop-down's own request to go, never the parent's.
template <class T>
class DropDownButtonEx : public DropDownButton<T>
{
public:
   class InitArgs : public DropDownButtonInitArgs
   {
   public:
      InitArgs(const DropDownButtonInitArgs& button, const typename T::InitArgs& widget)
         : DropDownButtonInitArgs(button), widget(widget)
      {
      }
      typename T::InitArgs widget;
   };

   explicit DropDownButtonEx(const InitArgs& args) : DropDownButton<T>(args, args.widget) {}
   DropDownButtonEx(const DropDownButtonInitArgs& button, const typename T::InitArgs& widget) : DropDownButton<T>(button, widget)
   {
   }

   int handleDropDownMessage(const LightweightString<char>& name) override
   {
      return name == "poot" ? 0 : sendMsg(this->parent(), this, name);
   }
};
