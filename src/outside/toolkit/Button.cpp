/*
 * Turns mouse and key events into activations and draws the button's face from its state.
 * handleEvent tracks a press in pressed_ and, on a release inside or an accepted key, calls
 * activate, which runs the callback and then sends the requested message. The drawing of the
 * button kinds here goes through drawFace, which asks the virtual shownLabel for its text. Since a
 * callback may delete the button, activation comes last in both event paths.
 */
#include "outside/toolkit/Button.h"

#include "OS/iEventHandler.h"
#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"

#include "outside/utility/Journal.h"

#include <algorithm>

Button::Button(const GlobCreationInfo& info) : Glob(info)
{
}

Button::Button(const UIString& label, const GlobCreationInfo& info) : Glob(info), label_(label)
{
}

Button::~Button() = default;

void Button::setLabel(const UIString& label)
{
   label_ = label;
   redraw();
}

void Button::setState(int state)
{
   if (state_ == state)
      return;
   state_ = state;
   redraw();
}

void Button::setFontDescription(const FontDescription& font)
{
   font_ = font;
   redraw();
}

void Button::setDropDownLook(bool on)
{
   if (dropDownLook_ == on)
      return;
   dropDownLook_ = on;
   redraw();
}

int Button::handleEvent(Event& event)
{
   if (isKeyPressEvent(event) && hasKbdFocus()) {
      const uint32_t key = event.keyboard_.key;
      // The low 20 bits are compared as the character code; special keys are ruled out separately,
      // so one with the same low bits does not activate the button.
      const uint32_t code = key & 0xFFFFF;
      if ((key & KeyEvent::eSpecialKey) == 0 && (code == 13 || code == ' ') && isActive()) {
         activate();
         return 1;
      }
      return 0;
   }
   if (event.type_ == eMouseMove && pressed_ && (event.mouse_.buttons & 1) == 0) {
      // The button went up somewhere else: the press is over.
      pressed_ = false;
      redraw();
      return 0;
   }
   if (!mouse_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   if (!isActive())
      return 1; // an inactive button swallows clicks
   if (mouse_down_event(event)) {
      pressed_ = true;
      redraw();
      return 1;
   }
   if (mouse_up_event(event)) {
      const bool inside = event.mouse_.local.x >= 0 && event.mouse_.local.x < width() && event.mouse_.local.y >= 0 &&
                          event.mouse_.local.y < height();
      // Both halves of the click must belong to this button. The far edges are outside: at a width
      // of 80, x = 79 activates and x = 80 does not.
      const bool activated = pressed_ && inside;
      pressed_ = false;
      redraw();
      // The activation may delete the button: nothing of it is read after.
      if (activated)
         activate();
      return 1;
   }
   return 0;
}

void Button::activate()
{
   if (!isActive())
      return;
   // Raised before the callback runs, so that a callback reading activationCount sees this
   // activation included.
   ++activations_;
   // The callback may delete the button (a dialog closing itself): nothing of it is read after.
   const WidgetCallback callback = callback_;
   const LightweightString<char> message = message_;
   // Held as a handle rather than a pointer: if the callback deletes the target, valid() fails
   // below and no message is sent.
   const GlobHandle<> target = target_;
   const GlobHandle<> self(this);
   callback.execute();
   // Sent as from the button, or from no one when the callback deleted it.
   if (!message.empty() && target.valid())
      sendMsg(target.get(), self.get(), message);
}

void Button::requestCallback(const LightweightString<char>& message, Glob* target)
{
   message_ = message;
   // There is one message and one target; a later call replaces both.
   target_.set(target);
}

// Drawing --------------------------------------------------------------------------------------

LightweightString<wchar_t> Button::shownLabel() const
{
   // drawFace reads its text through this, so a subclass can show something else while label_
   // stays as set.
   return label_.getString();
}

void Button::draw()
{
   drawFace(0, 0, width(), height());
}

void Button::drawFace(int x0, int y0, int x1, int y1, int alignment, unsigned leadingGlyph)
{
   const Palette p = UifStd::getColourScheme();
   const bool active = isActive();
   // A held press shows only while the pointer is over the button: dragging off raises the face,
   // dragging back sinks it again, and pressed_ stays set meanwhile. A state of 1 shows sunk
   // wherever the pointer is.
   const bool sunk = active && (state_ == 1 || (pressed_ && isHovered()));
   const int face = sunk ? 2 : (active && isHovered() ? 1 : 0);
   ControlLook::drawButtonFace(*this, x0, y0, x1, y1, face);
   if (hasKbdFocus() && active)
      drawFrame(x0 + 3, y0 + 3, x1 - 3, y1 - 3, p.focusBorder(), 1);
   const NormalisedRGB ink = p.text(active ? 0 : 1);
   const int gap = UifStd::getWidgetGap();
   // Pressed, the label sinks by a pixel with the face.
   const int shift = sunk ? 1 : 0;
   int right = x1 - gap;
   if (dropDownLook_) {
      // The arrow takes its room from the label's right end. With a height of 24, x1 = 100 and a
      // gap of 4, the arrow is 10 wide and centred at 91, and the label must end at 82.
      const int arrow = std::min(10, (y1 - y0) / 2);
      const int cx = x1 - gap - arrow / 2;
      ControlLook::drawGlyph(*this, ZbTTF::eArrowDown, cx + shift, (y0 + y1) / 2 - shift, arrow, ink);
      right = cx - arrow / 2 - gap;
   }
   int left = x0;
   const LightweightString<wchar_t> label = shownLabel();
   if (leadingGlyph) {
      const int mark = std::min(14, (y1 - y0) * 3 / 5);
      // Without a label the glyph sits in the middle of the face. With one, at x0 = 0, a height of
      // 20 and a gap of 4, the mark is 12 wide, centred at 11, and left becomes 17.
      const int cx = label.empty() ? (x0 + x1) / 2 : x0 + gap + mark / 2 + 1;
      ControlLook::drawGlyph(*this, leadingGlyph, cx + shift, (y0 + y1) / 2 - shift, mark, ink);
      left = cx + mark / 2;
   }
   if (label.empty())
      return;
   if (font_.name_ == getZbUtilityFontName() && label.size() == 1) {
      const int size = std::min(right - left - gap, y1 - y0) * 3 / 5;
      // When the glyph cannot be drawn, the character falls through to the ordinary text path
      // below.
      if (ControlLook::drawGlyph(*this, unsigned(label[0]), (left + right + gap) / 2 + shift, (y0 + y1) / 2 - shift, size, ink))
         return;
   }
   const Zb::Ptr<iFont> font = ControlLook::fontFor(font_);
   // The label may fill the span from left + gap to right; the centred case below uses the middle
   // of that same span.
   const LightweightString<wchar_t> shown = ControlLook::elide(label, font, right - left - gap);
   const int top = ControlLook::lineTop(y0, y1, font) - shift;
   // A leading glyph forces left alignment whatever was asked for, which keeps the label next to
   // its mark.
   if (alignment == 0 || leadingGlyph)
      drawText(shown, left + gap + shift, top, font, ink, 0, 1, 0);
   else
      drawText(shown, (left + gap + right) / 2 + shift, top, font, ink, 2, 1, 0);
}

void Button::registerUIThemeParams()
{
   Journal::record("Button::registerUIThemeParams");
}

PushButton::~PushButton() = default;

int PushButton::calcHeight()
{
   return UifStd::getRowHeight();
}

void PushButton::registerUIThemeParams()
{
   Journal::record("PushButton::registerUIThemeParams");
}

SettingsButton::~SettingsButton() = default;

void SettingsButton::registerUIThemeParams()
{
   Journal::record("SettingsButton::registerUIThemeParams");
}

void SettingsButton::draw()
{
   drawFace(0, 0, width(), height(), 0, ZbTTF::eSettings);
}

ColumnButton::~ColumnButton() = default;

void ColumnButton::draw()
{
   drawFace(0, 0, width(), height(), 0);
}
