/*
 * Handles the mouse for a check box and draws it. A press sets pressed_, and the release flips the
 * box if it falls inside, redraws it and then tells the parent. Callers may change the flag
 * through setState, which sends no message.
 */
#include "outside/toolkit/Checkbox.h"

#include "outside/toolkit/GlobMessages.h"

#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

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
   // An inactive box still takes the event, so it goes no further, but changes nothing.
   if (!isActive())
      return 1;
   if (mouse_down_event(event)) {
      pressed_ = true;
      redraw();
      return 1;
   }
   if (mouse_up_event(event)) {
      const XY<int>& p = event.mouse_.local;
      // Needs the press to have begun here, and must be worked out before pressed_ is cleared. The
      // right and top limits are exclusive: in a box 100 wide, x may be 0 to 99.
      const bool flip = pressed_ && p.x >= 0 && p.x < width() && p.y >= 0 && p.y < height();
      pressed_ = false;
      redraw();
      if (flip) {
         setState(!ticked_);
         // The parent may delete the box: nothing of it after.
         sendMsg(parent(), this, ticked_ ? tickedMsg : clearedMsg);
      }
      return 1;
   }
   return 0;
}

void Checkbox::setLabel(const UIString& label)
{
   label_ = label;
   redraw();
}

void Checkbox::draw()
{
   const Palette p = UifStd::getColourScheme();
   const int h = height();
   // The square is 6 to 14 pixels a side: a height of 20 gives side 14 at y0 = 3, and a height of
   // 12 gives side 8 at y0 = 2.
   const int side = std::min(14, std::max(6, h - 4));
   const int y0 = (h - side) / 2;
   const bool active = isActive();
   NormalisedRGB inside = p.fieldBackground(active ? 0 : 1);
   // The pressed look goes away while the pointer is off the box, where a release would not flip
   // it.
   if (active && pressed_ && isHovered())
      inside = p.buttonFace(2);
   else if (active && isHovered())
      inside = p.buttonFace(1);
   fillRect(0, y0, side, y0 + side, inside);
   const bool focused = hasKbdFocus() && active;
   drawFrame(0, y0, side, y0 + side, focused ? p.focusBorder() : p.controlEdge(), 1);
   if (ticked_) {
      // Inset by one pixel to leave the frame visible.
      fillRect(1, y0 + 1, side - 1, y0 + side - 1, active ? p.selectionColour(0) : p.selectionColour(1));
      ControlLook::drawTick(*this, 0, y0, side, active ? p.caret() : p.text(1));
   }
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const int x = side + UifStd::getWidgetGap() + 2;
   drawText(ControlLook::elide(label_.getString(), font, width() - x), x, ControlLook::lineTop(0, h, font), font,
            p.text(active ? 0 : 1), 0, 1, 0);
}
