// The textured records of the OpenGL renderer: images, images through a shader effect, text.
#include "OS/Mac/GPURenderer.h"

#include "OS/Mac/OpenGLFontBase.h"
#include "OS/iFont.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iHostImage.h"
#include "platform/OpenGL/gl.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Absolute sides make a flipped rectangle count as well; zero means that at least one side has no
// length.
float area(const FloatRect& r)
{
   return std::fabs(r.x1 - r.x0) * std::fabs(r.y1 - r.y0);
}

bool sameRect(const FloatRect& a, const FloatRect& b)
{
   return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

FloatRect toFloat(const Zb::Rectangle<int>& r)
{
   return FloatRect{float(r.x0), float(r.y0), float(r.x1), float(r.y1)};
}

} // namespace

bool OpenGLGraphicPrimitivesRendererBase::clip(ImageDescriptionEx& record, const Zb::Rectangle<int>& rectangle)
{
   const FloatRect r = toFloat(rectangle);
   FloatRect& d = record.destination;
   FloatRect cut;
   // The test expects x0 <= x1 and y0 <= y1. Rectangles that merely touch pass it, but their cut
   // has zero area and is turned down below.
   if (!(d.x0 > r.x1 || d.y0 > r.y1 || d.x1 < r.x0 || d.y1 < r.y0))
      cut = FloatRect{std::max(d.x0, r.x0), std::max(d.y0, r.y0), std::min(d.x1, r.x1), std::min(d.y1, r.y1)};
   // Nothing was cut off: source keeps its exact values, and callers can recognise an uncut piece
   // by comparing destinations.
   if (sameRect(cut, d))
      return area(d) != 0.0f;
   // With source and destination both 0 to 100 in x and a clip from 10 to 60, source becomes 0 +
   // 10 = 10 to 100 - 40 = 60.
   if (area(cut) != 0.0f) {
      // One source unit per destination unit, whatever the scaling.
      FloatRect& s = record.source;
      s.x0 += cut.x0 - d.x0;
      s.y0 += cut.y0 - d.y0;
      s.x1 -= d.x1 - cut.x1;
      s.y1 -= d.y1 - cut.y1;
   }
   d = cut;
   return area(d) != 0.0f;
}

void OpenGLGraphicPrimitivesRendererBase::renderMulti(const ImageDescription* records, unsigned count)
{
   std::vector<ImageDescriptionEx> converted(count);
   for (unsigned i = 0; i < count; ++i) {
      converted[i].image = records[i].image;
      converted[i].source = toFloat(records[i].source);
      converted[i].destination = toFloat(records[i].destination);
      converted[i].useAlpha = records[i].useAlpha;
   }
   renderMulti(converted.data(), count);
}

void OpenGLGraphicPrimitivesRendererBase::renderMulti(const ImageDescriptionEx* records, unsigned count)
{
   if (count == 0)
      return;
   glActiveTexture(GL_TEXTURE0);
   glEnable(GL_TEXTURE_2D);
   // Replace mode takes the texel as it is; otherwise the colour left by earlier geometry calls
   // would tint the image.
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   const float height = float(size_.y);
   for (unsigned i = 0; i < count; ++i) {
      const ImageDescriptionEx& record = records[i];
      Zb::Ptr<iOpenGLImage> texture = Zb::dynamicCast<iOpenGLImage>(record.image);
      if (!texture) {
         // A host image is uploaded for this record only.
         if (Zb::Ptr<iHostImage> host = Zb::dynamicCast<iHostImage>(record.image))
            texture = Zb::dynamicCast<iOpenGLImage>(OS()->mediaServices()->copyToGPU(host, iGPUImage::eRGBA8));
      }
      // A record without a usable texture is passed over, and the remaining ones are still drawn.
      if (!texture || size_.x <= 0 || size_.y <= 0)
         continue;
      Zb::Ptr<iOpenGLShaderEffect> effect = Zb::dynamicCast<iOpenGLShaderEffect>(record.technique.effect);
      // Set for every record, since the previous one may have chosen differently.
      if (record.useAlpha) {
         glEnable(GL_BLEND);
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      } else {
         glDisable(GL_BLEND);
      }
      const XY<int> texSize = texture->getSize();
      const float w = float(texSize.x), h = float(texSize.y);

      if (effect) {
         ImageDescriptionEx copy = record;
         // The technique is set up once per record, ahead of the passes for its clipped pieces.
         copy.technique.setupShader();
         std::vector<iShaderEffect::Source> sources(1, iShaderEffect::Source("Input", texture));
         // The pointer stays valid because sources is not resized after this; each draw rewrites
         // the coordinates in place.
         XY<float>* tc = sources[0].texCoords;
         // Draws one piece with the effect's pass 0. Texture coordinates are ordered left then
         // right, first for rect.y0 and then for rect.y1.
         const auto draw = [&](const FloatRect& d, float s0, float t0, float s1, float t1) {
            Zb::Rectangle<float> rect(d.x0, d.y0, d.x1, d.y1);
            if (orientation_ == eTopDown) {
               // Mirrored: the piece's lower edge in OpenGL is its source's lower edge.
               rect.y0 = height - d.y1;
               // With height 100, a destination from y 10 to 30 becomes 70 to 90. The swap gives
               // the edge at 70 the coordinate that belonged to 30, so the image stays upright.
               rect.y1 = height - d.y0;
               std::swap(t0, t1);
            }
            tc[0] = XY<float>(s0, t0);
            tc[1] = XY<float>(s1, t0);
            tc[2] = XY<float>(s0, t1);
            tc[3] = XY<float>(s1, t1);
            effect->renderPass(0, rect, sources);
         };
         if (!clipRegion_) {
            // The whole texture, whatever source says.
            draw(record.destination, 0.0f, 0.0f, 1.0f, 1.0f);
         } else {
            for (const Zb::Rectangle<int>& clipRect : clipRects_) {
               ImageDescriptionEx piece = record;
               if (!clip(piece, clipRect))
                  continue;
               // An uncut piece is drawn just as without a region, over the full 0 to 1 range, and
               // only a cut one uses source. Both agree when source covers the whole texture, as
               // it does for text.
               if (sameRect(piece.destination, record.destination))
                  draw(piece.destination, 0.0f, 0.0f, 1.0f, 1.0f);
               else
                  draw(piece.destination, piece.source.x0 / w, piece.source.y0 / h, piece.source.x1 / w,
                       piece.source.y1 / h);
            }
         }
         // The effect has drawn the record, so the plain quad below must not draw it again.
         continue;
      }

      // Binding is not allowed inside a batch, so each record gets its own, holding all its
      // clipped pieces.
      glBindTexture(GL_TEXTURE_2D, texture->getTextureID());
      const auto quad = [&](const ImageDescriptionEx& r) {
         // Source is in texels and texture coordinates run from 0 to 1: 64 in a texture 256 wide
         // gives 0.25.
         const float s0 = r.source.x0 / w, s1 = r.source.x1 / w;
         const float t0 = r.source.y0 / h, t1 = r.source.y1 / h;
         const int x0 = int(r.destination.x0), x1 = int(r.destination.x1);
         // Mirroring comes before the cut to whole pixels: with height 100, a top-down y of 10.5
         // becomes 89.5 and then 89.
         const int y0 = int(mirror(r.destination.y0)), y1 = int(mirror(r.destination.y1));
         glTexCoord2f(s0, t0);
         glVertex2i(x0, y0);
         glTexCoord2f(s0, t1);
         glVertex2i(x0, y1);
         glTexCoord2f(s1, t1);
         glVertex2i(x1, y1);
         glTexCoord2f(s1, t0);
         glVertex2i(x1, y0);
      };
      glBegin(GL_QUADS);
      if (!clipRegion_) {
         quad(record);
      } else {
         for (const Zb::Rectangle<int>& clipRect : clipRects_) {
            ImageDescriptionEx piece = record;
            if (clip(piece, clipRect))
               quad(piece);
         }
      }
      glEnd();
   }
   glBindTexture(GL_TEXTURE_2D, 0);
   glDisable(GL_BLEND);
}

void OpenGLGraphicPrimitivesRendererBase::renderMulti(const TextDescription* records, unsigned count)
{
   if (count == 0)
      return;
   // Without the effect no text is drawn; a later call asks for it again.
   const Zb::Ptr<iShaderEffect> textEffect = getTextEffectsShader();
   if (!textEffect)
      return;
   for (unsigned i = 0; i < count; ++i) {
      const TextDescription& record = records[i];
      const Zb::Ptr<OpenGLFontBase> font = Zb::dynamicCast<OpenGLFontBase>(record.font);
      if (record.text.empty() || !font)
         continue;
      TextDescription key = record;
      // Fixed colours keep the record's own out of the text image, so one image can serve the same
      // text in any colour. The real colour is applied by the effect when drawing.
      key.colour = NormalisedRGB(1.0f, 1.0f, 1.0f, 1.0f);
      key.highlightColour = NormalisedRGB(0.0f, 0.0f, 0.0f, 1.0f);
      const Zb::Ptr<iGPUImage> image = font->renderText(key);
      if (!image)
         continue;

      const float w = float(image->getSize().x), h = float(image->getSize().y);
      const float x = float(record.position.x), y = float(record.position.y);
      ImageDescriptionEx desc;
      desc.image = image;
      desc.technique = ShaderTechnique(textEffect, "ClearTypeBlend");
      desc.source = FloatRect{0.0f, 0.0f, w, h};
      // The destination has the image's own size, so text is drawn unscaled.
      desc.destination = FloatRect{x, y, x + std::fabs(w), y + std::fabs(h)};
      desc.useAlpha = true;
      // The effect is shared by the whole process, so the colour is set anew for each record
      // before it is drawn.
      textEffect->setColour("FaceColour1", record.colour);

      // For x = 100 and w = 50, the default spans 100 to 150, value 1 ends at x (50 to 100), and
      // value 2 centres on it (75 to 125).
      if (record.alignment.horizontal == 1) {
         desc.destination.x0 = x - w;
         desc.destination.x1 = x;
      } else if (record.alignment.horizontal == 2) {
         desc.destination.x0 = x - w * 0.5f;
         desc.destination.x1 = desc.destination.x0 + w;
      }
      // Moves the image by the font's ascent, so that position.y marks the baseline: in a top-down
      // renderer, y = 40 with an ascent of 12 puts the top edge at 28.
      if (record.alignment.vertical == 1) {
         const float ascent = float(iFont::Metrics::unpack(font->getMetrics()).ascent);
         desc.destination.y0 -= ascent;
         desc.destination.y1 -= ascent;
      }

      if (record.selectionStart != record.selectionEnd) {
         std::vector<int> widths;
         font->measure(record.text, widths);
         // Either order of the ends selects the same characters; ends are kept within the
         // measured text so the width table is never read outside.
         const int length = int(widths.size());
         const int from = std::clamp(std::min(record.selectionStart, record.selectionEnd), 0, length);
         const int to = std::clamp(std::max(record.selectionStart, record.selectionEnd), 0, length);
         // Text that measured to no widths has both ends clamped to 0 and stops here; past this
         // test to is at least 1, so widths[to - 1] exists.
         if (from != to) {
            const int left = int(desc.destination.x0);
            RectDescription highlight;
            // Each width is used as the distance from the text's start to the end of that
            // character. With widths 8, 15, 24 and a selection from 1 to 3, the highlight runs
            // from left + 8 to left + 24.
            highlight.bounds = Zb::Rectangle<int>(left + (from < 1 ? 0 : widths[size_t(from - 1)]),
                                                  int(desc.destination.y0),
                                                  left + widths[size_t(to - 1)], int(desc.destination.y1));
            highlight.colour = record.highlightColour;
            highlight.gradientColour = NormalisedRGB(0.0f, 0.0f, 0.0f, 1.0f);
            highlight.blendMode = 0;
            highlight.isGradient = false;
            // Drawn before the text, which is then blended over it.
            renderMulti(&highlight, 1);
         }
      }
      // Goes through the effect branch of the image overload, so the clip region applies to text
      // too.
      renderMulti(&desc, 1);
   }
}
