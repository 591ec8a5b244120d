/*
 * Draws text into a host image through that image's own renderer, after measuring has fixed the
 * size.
 */
#include "OS/Mac/GPUFont.h"

#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/Font.h"
#include "OS/iGraphicPrimitivesRenderer.h"

GPUFont::GPUFont(const LightweightString<wchar_t>& name, unsigned size, unsigned style, unsigned extra)
   : OpenGLFontBase(Zb::Ptr<iFont>(new Font(name, size, style, extra)))
{
}

Zb::Ptr<iHostImage> GPUFont::renderHostText(const TextDescription& key) const
{
   const XY<int> size = measure(key.text, -1);
   const int w = size.x;
   const int h = size.y;
   // Null comes back only for a measured size of -2 × -2; a measured 0 × 0 still gives a 2 × 2
   // image.
   if (w + 2 == 0 && h + 2 == 0)
      return Zb::Ptr<iHostImage>();

   const Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(w + 2, h + 2), 1));
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer = image->getPrimitivesRenderer(true);
   if (renderer) {
      RectDescription background(Zb::Rectangle<int>(0, 0, w + 2, h + 2), NormalisedRGB(0.0f, 0.0f, 0.0f, 1.0f), 0);
      background.gradientColour = NormalisedRGB(0.0f, 0.0f, 0.0f, 1.0f);
      // The background fills the whole image, so it has to go in before the text.
      renderer->renderMulti(&background, 1);
      renderer->renderMulti(&key, 1);
      renderer = nullptr;
   }
   return image;
}
