/*
 * Supplies the toolkit's colours and standard measures. Palette stores nothing: its colours come
 * from constants, some of them by way of window(), childWindow() or selectionColour(), so a change
 * to one of those also changes the colours built on it. UifStd gives out a Palette by value, fixed
 * pixel counts and text widths measured in the default font. The window arrangement lives in the
 * editor preferences and is looked up again at each call, so no copy here can go stale.
 */
#include "outside/toolkit/UifStd.h"

#include "OS/iFont.h"
#include "outside/toolkit/Glib.h"

#include "outside/utility/EditorPreferences.h"

#include <algorithm>

namespace {

// A dark grey scheme: window shades step evenly from near black to mid grey.
NormalisedRGB grey(float level)
{
   // Equal channels make a neutral grey, and alpha 1 makes it opaque.
   return NormalisedRGB(level, level, level, 1.0f);
}

} // namespace

NormalisedRGB Palette::window(int shade) const
{
   const int s = std::clamp(shade, 0, 7);
   // Shade 0 gives 0.08, shade 3 gives 0.26 and shade 7 gives 0.50; a shade of 9 is clamped and
   // also gives 0.50.
   return grey(0.08f + 0.06f * float(s));
}

NormalisedRGB Palette::selectionColour(int appearance) const
{
   // Any appearance other than 0 counts as inactive.
   return appearance == 0 ? NormalisedRGB(0.25f, 0.5f, 0.9f, 1.0f) : NormalisedRGB(0.3f, 0.4f, 0.55f, 1.0f);
}

NormalisedRGB Palette::childWindow(int type) const
{
   return type == 1 ? grey(0.12f) : grey(0.2f);
}

NormalisedRGB Palette::text(int appearance) const
{
   return appearance == 0 ? grey(0.9f) : grey(0.55f);
}

// Menus, panels, dialogues and tips ----------------------------------------------------------

NormalisedRGB Palette::menuBackground() const
{
   return grey(0.27f);
}

NormalisedRGB Palette::menuFrame() const
{
   return grey(0.05f);
}

NormalisedRGB Palette::menuSeparator() const
{
   return grey(0.38f);
}

NormalisedRGB Palette::panelBackground() const
{
   return window(3);
}

NormalisedRGB Palette::panelBorder() const
{
   return grey(0.42f);
}

NormalisedRGB Palette::panelTitleStrip() const
{
   // Shade 5 (0.38) is also what tabCurrent() uses, so the strip and the current tab match, while
   // tabOther() stays at 0.20.
   return window(5);
}

NormalisedRGB Palette::tabCurrent() const
{
   return window(5);
}

NormalisedRGB Palette::tabOther() const
{
   return window(2);
}

NormalisedRGB Palette::tabMark() const
{
   return selectionColour(0);
}

NormalisedRGB Palette::tipBackground() const
{
   return NormalisedRGB(0.98f, 0.95f, 0.78f, 1.0f);
}

NormalisedRGB Palette::tipFrame() const
{
   return grey(0.3f);
}

NormalisedRGB Palette::tipText() const
{
   return grey(0.08f);
}

NormalisedRGB Palette::warningMark() const
{
   return NormalisedRGB(0.95f, 0.7f, 0.15f, 1.0f);
}

NormalisedRGB Palette::warning() const
{
   return NormalisedRGB(0.95f, 0.35f, 0.25f, 1.0f);
}

NormalisedRGB Palette::subheadingText() const
{
   return NormalisedRGB(0.55f, 0.75f, 0.95f, 1.0f);
}

// Lists, grids, tables and trees ---------------------------------------------------------------

NormalisedRGB Palette::listBackground(bool alternate) const
{
   // Plain rows follow childWindow(1), now 0.12, but the alternate grey is a number of its own:
   // changing the inset grey alone alters the contrast between rows.
   return alternate ? grey(0.145f) : childWindow(1);
}

NormalisedRGB Palette::listHover() const
{
   return grey(0.24f);
}

NormalisedRGB Palette::listSeparator() const
{
   return grey(0.26f);
}

NormalisedRGB Palette::listTagged() const
{
   return NormalisedRGB(0.2f, 0.3f, 0.45f, 1.0f);
}

NormalisedRGB Palette::listHeading() const
{
   return window(3);
}

NormalisedRGB Palette::listScrollThumb() const
{
   return grey(0.45f);
}

NormalisedRGB Palette::listScrollTrack() const
{
   return grey(0.1f);
}

// Controls (buttons, fields, check boxes, sliders, scroll bars) -----------------------------

NormalisedRGB Palette::buttonFace(int state) const
{
   // Pressed reads as sunk: darker than the face around it.
   return state == 2 ? grey(0.17f) : state == 1 ? grey(0.38f) : grey(0.30f);
}

NormalisedRGB Palette::controlEdge() const
{
   return grey(0.11f);
}

NormalisedRGB Palette::fieldBackground(int appearance) const
{
   return appearance == 0 ? grey(0.13f) : grey(0.17f);
}

NormalisedRGB Palette::caret() const
{
   return grey(0.95f);
}

NormalisedRGB Palette::focusBorder() const
{
   return selectionColour(0);
}

NormalisedRGB Palette::track() const
{
   return grey(0.14f);
}

NormalisedRGB Palette::thumb(int state) const
{
   // Unlike buttonFace(), the thumb gets lighter when held; a state other than 1 or 2 gives the
   // normal grey.
   return state == 2 ? grey(0.62f) : state == 1 ? grey(0.55f) : grey(0.45f);
}

NormalisedRGB Palette::titleBar() const
{
   return window(4);
}

NormalisedRGB Palette::scaled(const NormalisedRGB& colour, double factor)
{
   // Channels are not clamped here: 0.9 with a factor of 1.5 hands 1.35 to the constructor.
   return NormalisedRGB(float(colour.r * factor), float(colour.g * factor), float(colour.b * factor), colour.a);
}

NormalisedRGB Palette::mixed(const NormalisedRGB& first, const NormalisedRGB& second, double weight)
{
   // With weight 0.25, channels 0.8 and 0.4 give 0.2 + 0.3 = 0.5.
   const auto blend = [weight](float a, float b) { return float(a * weight + b * (1.0 - weight)); };
   return NormalisedRGB(blend(first.r, second.r), blend(first.g, second.g), blend(first.b, second.b),
                        blend(first.a, second.a));
}

UifStd* UifStd::instance()
{
   // Built on the first call and shared from then on; callers must not delete the pointer.
   static UifStd std;
   return &std;
}

int UifStd::getWindowArrangement()
{
   // The stored number is returned unchecked, so it need not be one of the enum's values.
   return prefs().getPreference("UI : Window Arrangement", 0);
}

int UifStd::getRowHeight()
{
   // VerticalScrollingBase derives its bar width (22 / 2 = 11) and, with the row gap, its wheel
   // step (22 + 2 = 24) from this.
   return 22;
}

int UifStd::getWidgetGap()
{
   return 4;
}

int UifStd::getRowGap()
{
   return 2;
}

int UifStd::calcTextWidth(const LightweightString<wchar_t>& text)
{
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   return font ? font->measure(text, 0).x : 0;
}

int UifStd::getIndentWidth()
{
   return 8;
}

Palette UifStd::getColourScheme()
{
   return Palette();
}

void UifStd::setWindowArrangement(eWindowArrangement arrangement)
{
   // The key must stay the same as in getWindowArrangement(), or a stored choice would not be read
   // back.
   prefs().setSharedPreference("UI : Window Arrangement", int(arrangement));
}
