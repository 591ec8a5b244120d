#pragma once

// A renderer that keeps the rectangles, texts and images drawn into it, in order, for tests
// that paint a widget (Glob::paint) and read back what it drew.

#include "OS/GraphicPrimitives.h"
#include "OS/Ptr.h"
#include "OS/iGraphicPrimitivesRenderer.h"

#include <vector>

namespace ZbTest {

class RecordingRenderer : public iGraphicPrimitivesRenderer
{
public:
   void setClipRegion(Zb::Ptr<iRegion>) override {}
   void setAntialiasingEnabled(bool) override {}
   void renderMulti(const RectDescription* records, unsigned count) override
   {
      rects.insert(rects.end(), records, records + count);
   }
   void renderMulti(const EllipseDescription*, unsigned) override {}
   void renderMulti(const LineDescription* records, unsigned count) override
   {
      lines.insert(lines.end(), records, records + count);
   }
   void renderMulti(const TextDescription* records, unsigned count) override
   {
      texts.insert(texts.end(), records, records + count);
   }
   void renderMulti(const AlphaRectDescription*, unsigned) override {}
   void renderMulti(const BezierCurveDescription*, unsigned) override {}
   void renderMulti(const ImageDescription* records, unsigned count) override
   {
      images.insert(images.end(), records, records + count);
   }
   void renderMulti(const ImageDescriptionEx*, unsigned) override {}

   std::vector<RectDescription> rects;
   std::vector<LineDescription> lines;
   std::vector<TextDescription> texts;
   std::vector<ImageDescription> images;
};

} // namespace ZbTest
