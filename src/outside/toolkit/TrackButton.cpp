/*
 * A button that draws only its face, stretched over its whole current size.
 */
#include "outside/toolkit/TrackButton.h"

TrackButton::TrackButton(const UIString& label, const GlobCreationInfo& info) : Button(label, info)
{
}

TrackButton::~TrackButton() = default;

void TrackButton::draw()
{
   drawFace(0, 0, width(), height(), 0);
}
