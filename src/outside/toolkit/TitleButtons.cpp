/*
 * Draws and runs the small buttons of a title area. Both kinds share one face routine, which
 * paints the hover or pressed background and hands back the centre, size and ink for the symbol
 * drawn on top. A press reaches handlePress through a callback that each constructor installs on
 * the button itself, and from there goes to the root window, the parent or an owner's callback.
 * Those receivers may delete the button, so handing over is the last step of a press.
 */
#include "outside/toolkit/TitleButtons.h"

#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbTTF.h"

#include <algorithm>

namespace {

// The callback holds the button as a plain pointer, so it must not be run after the button is
// gone.
template <class T>
WidgetCallback pressCallback(T* button, int (T::*method)(const NotifyMsg&))
{
   return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<T, NotifyMsg, int>(button, method)), {});
}

// A title-bar button: flat until the pointer is over it or it is pressed.
void drawTitleBarFace(Button& button, int& cx, int& cy, int& size, NormalisedRGB& ink)
{
   const Palette p = UifStd::getColourScheme();
   const int w = button.width(), h = button.height();
   const bool active = button.isActive();
   // State 1 keeps the pressed look without the pointer; a mouse press shows it only while the
   // pointer is still over the button.
   if (active && (button.getState() == 1 || (button.isPressed() && button.isHovered())))
      ControlLook::drawButtonFace(button, 0, 0, w, h, 2);
   else if (active && button.isHovered())
      ControlLook::drawButtonFace(button, 0, 0, w, h, 1);
   // With the keys (Return presses it), as a push button shows it.
   if (active && button.hasKbdFocus())
      button.drawFrame(2, 2, w - 2, h - 2, p.focusBorder(), 1);
   cx = w / 2;
   cy = h / 2;
   // Half the shorter side, but at least 4: a button of 20 by 16 gives a symbol of 8 around (10,
   // 8).
   size = std::max(4, std::min(w, h) / 2);
   ink = p.text(active ? 0 : 1);
}

} // namespace

void PootButton::setAppearance(int appearance)
{
   appearance_ = appearance;
   redraw();
}

void PootButton::draw()
{
   int cx, cy, size;
   NormalisedRGB ink;
   drawTitleBarFace(*this, cx, cy, size, ink);
   if (appearance_ == 1)
      fillRect(cx - size / 2, cy - size / 2, cx + size / 2, cy - size / 2 + 2, ink);
   else
      ControlLook::drawGlyph(*this, ZbTTF::eClose, cx, cy, size, ink);
}

void SizeButton::setAppearance(int appearance)
{
   appearance_ = appearance;
   redraw();
}

void SizeButton::draw()
{
   int cx, cy, size;
   NormalisedRGB ink;
   drawTitleBarFace(*this, cx, cy, size, ink);
   const int half = size / 2;
   drawFrame(cx - half, cy - half, cx + half, cy + half, ink, 1);
   // Thickens the top edge of the outline, like the title bar of a small window.
   fillRect(cx - half, cy + half - 2, cx + half, cy + half, ink);
}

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

// The owner's callback is kept apart from the button's own, so handlePress still runs first and
// can set the state.
SizeButton::SizeButton(const InitArgs& args) : Button(args), owner_(args.callback)
{
   setIdString("Size");
   setCallback(pressCallback(this, &SizeButton::handlePress));
}

SizeButton::~SizeButton() = default;

int SizeButton::handlePress(const NotifyMsg& message)
{
   // Set before anyone is told, since the button may not exist afterwards and the receiver may
   // want to set it back to 0 at once.
   setState(1);
   if (owner_) {
      // A callback held by value: the owner may delete this button while it runs.
      const Zb::Ptr<iCallbackBase<int, NotifyMsg>> owner = owner_;
      owner->execute(message);
      return 0;
   }
   if (Glob* panel = parent())
      sendMsg(panel, this, flipSizeMsg);
   return 0;
}
