#include "outside/toolkit/Checkbox.h"

#include "outside/toolkit/GlobMessages.h"

Checkbox::Checkbox(const GlobCreationInfo& info) : Glob(info)
{
}

Checkbox::Checkbox(const UIString& label, const GlobCreationInfo& info) : Glob(info), label_(label)
{
}

Checkbox::~Checkbox() = default;

const char* const Checkbox::tickedMsg = "Checkbox TICKED";
const char* const Checkbox::clearedMsg = "Checkbox CLEARED";

void Checkbox::setState(bool ticked)
{
   if (ticked_ == ticked)
      return;
   ticked_ = ticked;
   redraw();
}

int Checkbox::handleEvent(Event& event)
{
   if (!mouse_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   if (!isActive())
      return 1;
   if (mouse_down_event(event)) {
      pressed_ = true;
      return 1;
   }
   if (mouse_up_event(event)) {
      const XY<int>& p = event.mouse_.local;
      const bool flip = pressed_ && p.x >= 0 && p.x < width() && p.y >= 0 && p.y < height();
      pressed_ = false;
      if (flip) {
         setState(!ticked_);
         // The parent may delete the box: nothing of it after.
         sendMsg(parent(), this, ticked_ ? tickedMsg : clearedMsg);
      }
      return 1;
   }
   return 0;
}
