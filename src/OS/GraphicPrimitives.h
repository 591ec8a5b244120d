#pragma once

#include "OS/LightweightString.h"
#include "OS/NormalisedRGB.h"
#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"

#include <cstdint>
#include <vector>

class iFont;
class iImageBase;
class iShaderEffectBase;
class iShaderParamValue;

// Drawing descriptions: small value records handed in arrays to a renderer. Coordinates are
// integer pixels of the drawing surface in logical units, top-down. Both renderers and their
// callers depend on the field order. Records holding counted handles define their copy and
// destruction out of line, so this header needs only the handles' declarations.

class iGraphicPrimitive
{
public:
   virtual ~iGraphicPrimitive() = default;
   virtual Zb::Rectangle<int> getBounds() const = 0;
};

// A filled rectangle, plain or with a vertical gradient.
class RectDescription : public iGraphicPrimitive
{
public:
   RectDescription() = default;
   RectDescription(const Zb::Rectangle<int>& rect, const NormalisedRGB& fill, int32_t blend = 1)
      : bounds(rect), colour(fill), blendMode(blend)
   {
   }
   Zb::Rectangle<int> getBounds() const override { return bounds; }

   Zb::Rectangle<int> bounds;
   NormalisedRGB colour;
   NormalisedRGB gradientColour; // bottom colour of a gradient
   int32_t blendMode = 1;        // 1 source-over, anything else copy
   bool isGradient = false;
};

// A translucent rectangle: renderers read bounds, colour's red, green and blue, and alpha.
class AlphaRectDescription : public iGraphicPrimitive
{
public:
   Zb::Rectangle<int> getBounds() const override { return bounds; }

   Zb::Rectangle<int> bounds;
   NormalisedRGB colour;
   NormalisedRGB gradientColour;
   int32_t blendMode = 1;
   bool isGradient = false;
   uint32_t alphaMode = 0; // 0..2 replace the destination; larger keeps the blend mode in force
   float alpha = 1.0f;
};

// An ellipse or an arc.
class EllipseDescription : public iGraphicPrimitive
{
public:
   Zb::Rectangle<int> getBounds() const override { return bounds; }

   Zb::Rectangle<int> bounds;
   int32_t style = 0; // 0 filled, 1 outline only, 2 filled and outlined
   NormalisedRGB fillColour;
   NormalisedRGB lineColour;
   uint16_t lineWidth = 1; // device pixels
   int16_t startAngle = 0; // degrees; 0 to 360 is the whole ellipse
   int16_t endAngle = 360;
};

// A straight line.
class HOSTOS_API LineDescription : public iGraphicPrimitive
{
public:
   LineDescription() = default;
   LineDescription(const XY<int>& from, const XY<int>& to, const NormalisedRGB& c, uint32_t width = 1)
      : start(from), end(to), colour(c), lineWidth(width)
   {
   }
   Zb::Rectangle<int> getBounds() const override;

   XY<int> start;
   XY<int> end;
   NormalisedRGB colour;
   NormalisedRGB colour2;
   int32_t lineStyle = 0; // 1 dashed
   bool flag = false;
   uint32_t lineWidth = 1; // logical pixels
};

// A cubic curve.
class HOSTOS_API BezierCurveDescription : public iGraphicPrimitive
{
public:
   Zb::Rectangle<int> getBounds() const override;

   XY<int> start;
   XY<int> end;
   XY<int> control1;
   XY<int> control2;
   NormalisedRGB colour;
   uint32_t lineWidth = 1; // device pixels
};

struct TextAlignment
{
   int32_t horizontal = 0; // 0 left, 1 right, 2 centred on the position
   int32_t vertical = 0;   // 0 the position is on the baseline, 1 it is the top of the line
};

// One line of text.
class HOSTOS_API TextDescription : public iGraphicPrimitive
{
public:
   TextDescription();
   TextDescription(const LightweightString<wchar_t>& text, const XY<int>& position, const NormalisedRGB& colour,
                   TextAlignment alignment, const Zb::Ptr<iFont>& font);
   TextDescription(const TextDescription&);
   TextDescription& operator=(const TextDescription&);
   ~TextDescription() override;
   Zb::Rectangle<int> getBounds() const override;

   LightweightString<wchar_t> text;
   XY<int> position; // left end of the baseline
   NormalisedRGB colour;
   NormalisedRGB highlightColour{0.0f, 0.0f, 0.0f, 1.0f};
   NormalisedRGB colour3{0.0f, 0.0f, 0.0f, 1.0f};
   Zb::Ptr<iFont> font;
   TextAlignment alignment;
   int32_t style = 0; // 3 underlined
   int32_t selectionStart = 0;
   int32_t selectionEnd = 0;
};

// An image drawn unchanged.
class HOSTOS_API ImageDescription : public iGraphicPrimitive
{
public:
   ImageDescription();
   ImageDescription(const Zb::Ptr<iImageBase>& image, const XY<int>& position, bool useAlpha);
   ImageDescription(const ImageDescription&);
   ImageDescription& operator=(const ImageDescription&);
   ~ImageDescription() override;
   Zb::Rectangle<int> getBounds() const override { return destination; }

   Zb::Ptr<iImageBase> image;
   Zb::Rectangle<int> destination;
   Zb::Rectangle<int> source; // in the image's logical pixels
   bool useAlpha = true;
   float opacity = 1.0f;
};

// A shader effect, the technique to run and its parameter values.
class HOSTOS_API ShaderTechnique
{
public:
   ShaderTechnique();
   ShaderTechnique(const Zb::Ptr<iShaderEffectBase>& effect, const LightweightString<char>& techniqueName);
   ShaderTechnique(const ShaderTechnique&);
   ShaderTechnique& operator=(const ShaderTechnique&);
   ~ShaderTechnique();

   // Selects the technique (when named) on the effect and applies the parameter values in order.
   void setupShader();
   // Appends a value for the named parameter (defined with the shader effects, iShaderEffect.h).
   template <class T> void setShaderParamValue(const LightweightString<char>& name, const T& value);

   Zb::Ptr<iShaderEffectBase> effect;
   LightweightString<char> techniqueName;
   std::vector<Zb::Ptr<iShaderParamValue>> parameterValues;
};

struct FloatRect
{
   float x0 = 0.0f;
   float y0 = 0.0f;
   float x1 = 0.0f;
   float y1 = 0.0f;
};

// An image drawn through a shader effect.
class HOSTOS_API ImageDescriptionEx : public iGraphicPrimitive
{
public:
   ImageDescriptionEx();
   ImageDescriptionEx(const ImageDescriptionEx&);
   ImageDescriptionEx& operator=(const ImageDescriptionEx&);
   ~ImageDescriptionEx() override;
   Zb::Rectangle<int> getBounds() const override;

   Zb::Ptr<iImageBase> image;
   ShaderTechnique technique;
   FloatRect source;
   FloatRect destination;
   bool useAlpha = true;
   uint32_t reserved[2] = {0, 0};
};
