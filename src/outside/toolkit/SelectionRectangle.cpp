/*
 * Paints a tinted face and then a one-pixel outline over it, both from one colour read from the
 * scheme at construction and kept until setColour replaces it.
 */
#include "outside/toolkit/SelectionRectangle.h"

#include "outside/toolkit/UifStd.h"

SelectionRectangle::SelectionRectangle(const InitArgs& args)
   : Glob(args), colour_(UifStd::getColourScheme().selectionColour(0)), fill_(args.fill)
{
   setIdString("SelectionRectangle");
   setPickable((args.flags & InitArgs::kClickThrough) == 0);
}

SelectionRectangle::~SelectionRectangle() = default;

void SelectionRectangle::drawBackground()
{
   if (fill_ <= 0.0f)
      return;
   NormalisedRGB tint = colour_;
   // Scales the colour's own alpha: 0.8 with a fill of 0.25 gives 0.2.
   tint.a = colour_.a * fill_;
   fillRect(0, 0, width(), height(), tint);
}

void SelectionRectangle::draw()
{
   drawBackground();
   drawFrame(0, 0, width(), height(), colour_, 1);
}
