#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"

// The small buttons of a panel's own title area.
//
// PootButton: appearance 1 minimises the root window (glib_setRootWindowMinimised); any
// other appearance asks the parent panel to go ("poot", sendMsg).
class TOOLKIT_API PootButton : public Button
{
public:
   explicit PootButton(const GlobCreationInfo& info);
   ~PootButton() override;
   void setAppearance(int appearance);
   int getAppearance() const { return appearance_; }
   // A flat title-bar button: a minimise bar (appearance 1) or a close cross.
   void draw() override;

private:
   int handlePress(const NotifyMsg& message);
   int appearance_ = 0;
};

// SizeButton: tells the parent panel to flip its size (flipSizeMsg, sendMsg), or, when built
// with a callback, runs the callback instead; the owner puts the button back to its
// released state (setState(0)) when it has acted.
class TOOLKIT_API SizeButton : public Button
{
public:
   static constexpr const char* flipSizeMsg = "FlipSize";
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      // `flag` is kept for the toolkit.
      InitArgs(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, bool flag, int w, int h)
         : GlobCreationInfo(w, h), callback(callback), flag(flag)
      {
      }
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback;
      bool flag = false;
   };
   explicit SizeButton(const GlobCreationInfo& info);
   explicit SizeButton(const InitArgs& args);
   ~SizeButton() override;
   void setAppearance(int appearance);
   int getAppearance() const { return appearance_; }
   // A flat title-bar button showing a window outline.
   void draw() override;

private:
   int handlePress(const NotifyMsg& message);
   int appearance_ = 0;
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> owner_;
};

// A panel's answer to the messages of its own close and size buttons: "poot" runs
// panel.handlePoot(), SizeButton::flipSizeMsg runs panel.handleFlipSize(); 1 when the event was
// one of the two, else 0 (the panel's other handling goes on).
template <class Panel> int dispatchTitleButtonMessage(const Event& event, Panel& panel)
{
   if (event.type_ != eMessageEvent)
      return 0;
   if (event.message_ == "poot") {
      panel.handlePoot();
      return 1;
   }
   if (event.message_ == SizeButton::flipSizeMsg) {
      panel.handleFlipSize();
      return 1;
   }
   return 0;
}
