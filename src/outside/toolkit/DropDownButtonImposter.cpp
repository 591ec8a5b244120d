/*
 * Derives the style and the look from the drop-down flag at each draw, before the button paints,
 * so a style set from outside lasts only until the next draw.
 */
#include "outside/toolkit/DropDownButtonImposter.h"

DropDownButtonImposter::DropDownButtonImposter(const GlobCreationInfo& info) : Button(info)
{
}

DropDownButtonImposter::~DropDownButtonImposter() = default;

void DropDownButtonImposter::draw()
{
   setStyle(dropDownLook_ ? 2 : 0);
   setDropDownLook(style_ == 2);
   Button::draw();
}
