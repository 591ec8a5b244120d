#include "outside/toolkit/TitleButtons.h"

#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"

namespace {

template <class T>
WidgetCallback pressCallback(T* button, int (T::*method)(const NotifyMsg&))
{
   return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<T, NotifyMsg, int>(button, method)), {});
}

} // namespace

PootButton::PootButton(const GlobCreationInfo& info) : Button(info)
{
   setIdString("Poot");
   setCallback(pressCallback(this, &PootButton::handlePress));
}

PootButton::~PootButton() = default;

int PootButton::handlePress(const NotifyMsg&)
{
   if (appearance_ == 1) {
      glib_setRootWindowMinimised(true);
      return 0;
   }
   // The parent may delete this button: nothing of it is read afterwards.
   if (Glob* panel = parent())
      sendMsg(panel, this, "poot");
   return 0;
}

SizeButton::SizeButton(const GlobCreationInfo& info) : Button(info)
{
   setIdString("Size");
   setCallback(pressCallback(this, &SizeButton::handlePress));
}

SizeButton::~SizeButton() = default;

int SizeButton::handlePress(const NotifyMsg&)
{
   setState(1);
   if (Glob* panel = parent())
      sendMsg(panel, this, flipSizeMsg);
   return 0;
}
