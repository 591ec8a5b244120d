/*
 * Computes the bounding boxes of drawing descriptions and defines the constructors, copies and
 * destructors of those that hold counted handles. Releasing the last handle deletes the object,
 * which needs its complete type, so these members sit where the interface headers are included.
 * The boxes are worked out on each call from the current fields, so nothing has to be refreshed
 * when a description changes.
 */
#include "OS/GraphicPrimitives.h"

#include "OS/iFont.h"
#include "OS/iImageBase.h"
#include "OS/iShaderEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

Zb::Rectangle<int> LineDescription::getBounds() const
{
   // The ends may come in either order: (9, 2) to (3, 8) gives (3, 2, 9, 8). A horizontal or
   // vertical line has a box of zero height or width.
   return Zb::Rectangle<int>(std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                             std::max(start.y, end.y));
}

Zb::Rectangle<int> BezierCurveDescription::getBounds() const
{
   // A Bezier curve stays inside the convex hull of its four points, so their extremes enclose it,
   // though the box can be larger than the curve.
   const int xs[] = {start.x, end.x, control1.x, control2.x};
   const int ys[] = {start.y, end.y, control1.y, control2.y};
   return Zb::Rectangle<int>(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                             *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4));
}

TextDescription::TextDescription() = default;

TextDescription::TextDescription(const LightweightString<wchar_t>& t, const XY<int>& p, const NormalisedRGB& c,
                                 TextAlignment a, const Zb::Ptr<iFont>& f)
   : text(t), position(p), colour(c), font(f), alignment(a)
{
}

TextDescription::TextDescription(const TextDescription&) = default;
TextDescription& TextDescription::operator=(const TextDescription&) = default;
TextDescription::~TextDescription() = default;

// Top is below the baseline by the cap height and bottom above it by the descent, as the
// records have always been measured.
Zb::Rectangle<int> TextDescription::getBounds() const
{
   // Text cannot be measured without a font, so the box is all zeros, whatever the position.
   if (!font)
      return Zb::Rectangle<int>();
   const iFont::Metrics m = iFont::Metrics::unpack(font->getMetrics());
   const int w = font->measure(text, -1).x;
   return Zb::Rectangle<int>(position.x, position.y + m.capHeight, position.x + w, position.y - m.descent);
}

ImageDescription::ImageDescription() = default;

ImageDescription::ImageDescription(const Zb::Ptr<iImageBase>& i, const XY<int>& position, bool alpha)
   : image(i), useAlpha(alpha)
{
   if (!image)
      return;
   // A size may be negative. The destination uses its magnitude while the source keeps the sign:
   // (64, -32) at (10, 10) gives destination (10, 10, 74, 42) and source (0, 0, 64, -32).
   const XY<int> size = image->getSize();
   destination = Zb::Rectangle<int>(position.x, position.y, position.x + std::abs(size.x),
                                    position.y + std::abs(size.y));
   source = Zb::Rectangle<int>(0, 0, size.x, size.y);
}

ImageDescription::ImageDescription(const ImageDescription&) = default;
ImageDescription& ImageDescription::operator=(const ImageDescription&) = default;
ImageDescription::~ImageDescription() = default;

ShaderTechnique::ShaderTechnique() = default;

ShaderTechnique::ShaderTechnique(const Zb::Ptr<iShaderEffectBase>& e, const LightweightString<char>& name)
   : effect(e), techniqueName(name)
{
}

ShaderTechnique::ShaderTechnique(const ShaderTechnique&) = default;
ShaderTechnique& ShaderTechnique::operator=(const ShaderTechnique&) = default;
ShaderTechnique::~ShaderTechnique() = default;

ImageDescriptionEx::ImageDescriptionEx() = default;
ImageDescriptionEx::ImageDescriptionEx(const ImageDescriptionEx&) = default;
ImageDescriptionEx& ImageDescriptionEx::operator=(const ImageDescriptionEx&) = default;
ImageDescriptionEx::~ImageDescriptionEx() = default;

Zb::Rectangle<int> ImageDescriptionEx::getBounds() const
{
   // Rounds outwards so that partly covered pixels are included: 1.2 to 3.1 becomes 1 to 4.
   return Zb::Rectangle<int>(int(std::floor(destination.x0)), int(std::floor(destination.y0)),
                             int(std::ceil(destination.x1)), int(std::ceil(destination.y1)));
}
