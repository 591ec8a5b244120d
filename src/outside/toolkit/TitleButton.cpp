/*
 * Splits a button's area in two: the title is drawn on the left and the inherited face fills the
 * rest. Both parts take their boundary from faceLeft, so they cannot overlap.
 */
#include "outside/toolkit/TitleButton.h"

#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

TitleButton::TitleButton(const UIString& title, const UIString& label, const GlobCreationInfo& info)
   : Button(label, info), title_(title)
{
}

TitleButton::~TitleButton() = default;

int TitleButton::faceLeft() const
{
   const LightweightString<wchar_t> title = title_.getString();
   if (title.empty())
      return 0;
   // With width 200, a title 60 wide and gap 8, the face begins at 76; a title 120 wide stops at
   // 100.
   return std::min(width() / 2, ControlLook::textWidth(title, Glib::getDefaultFont(0)) + 2 * UifStd::getWidgetGap());
}

void TitleButton::draw()
{
   const int left = faceLeft();
   ControlLook::drawTitle(*this, title_.getString(), left, height(), isActive());
   drawFace(left, 0, width(), height());
}
