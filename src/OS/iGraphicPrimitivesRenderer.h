#pragma once

#include "OS/GraphicPrimitives.h"
#include "OS/iObject.h"

class iRegion;

// Draws arrays of drawing descriptions; each renderMulti draws count records of one kind in
// array order, count 0 drawing nothing. Used by one thread at a time.
class iGraphicPrimitivesRenderer : public iObject
{
public:
   ~iGraphicPrimitivesRenderer() override = default;

   // Restricts later drawing to the region; a null region removes the clip.
   virtual void setClipRegion(Zb::Ptr<iRegion> region) = 0;
   virtual void setAntialiasingEnabled(bool on) = 0;
   virtual unsigned getCaps() const { return 0; }
   virtual void renderMulti(const RectDescription* records, unsigned count) = 0;
   virtual void renderMulti(const EllipseDescription* records, unsigned count) = 0;
   virtual void renderMulti(const LineDescription* records, unsigned count) = 0;
   virtual void renderMulti(const TextDescription* records, unsigned count) = 0;
   virtual void renderMulti(const AlphaRectDescription* records, unsigned count) = 0;
   virtual void renderMulti(const BezierCurveDescription* records, unsigned count) = 0;
   virtual void renderMulti(const ImageDescription* records, unsigned count) = 0;
   virtual void renderMulti(const ImageDescriptionEx* records, unsigned count) = 0;
};
