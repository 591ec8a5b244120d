#pragma once

#include "OS/GraphicPrimitives.h"
#include "OS/LightweightString.h"
#include "OS/NormalisedRGB.h"
#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/iGPUImage.h"
#include "OS/iObject.h"

#include <vector>

// Shader effects: compiled effect files whose parameters callers set by name, whose texture
// inputs they bind to GPU images, and which render into GPU images.

class iShaderEffectBase : public iObject
{
public:
   ~iShaderEffectBase() override = default;

   virtual bool setValue(const LightweightString<char>& name, float value) = 0;
   virtual bool setValue(const LightweightString<char>& name, const NormalisedRGB& value) = 0;
   virtual bool setValue(const LightweightString<char>& name, int value) = 0;
   // False when there is no such technique; the current one stays.
   virtual bool setTechnique(const LightweightString<char>& name) = 0;
   virtual bool setTechnique(unsigned index) = 0;
};

// One parameter of an effect, with its annotations.
class iShaderParam : public iObject
{
public:
   enum eType
   {
      eUnknown = 0,
      eFloat = 1,
      eString = 2,
      eBool = 3,
      eInt = 4,
      eColour = 5
   };

   ~iShaderParam() override = default;

   // Setters answer false when the runtime refuses the value.
   virtual bool setFloatValue(float value) = 0;
   virtual bool setIntValue(int value) = 0;
   virtual bool setBoolValue(bool value) = 0;
   virtual bool setColourValue(const NormalisedRGB& value) = 0;
   virtual float getFloatValue() const = 0;
   virtual int getIntValue() const = 0;
   virtual bool getBoolValue() const = 0;
   virtual NormalisedRGB getColourValue() const = 0;
   virtual LightweightString<char> getID() const = 0;
   virtual eType getType() const = 0;
   // Empty, 0 or false when the annotation is missing or not of that kind.
   virtual LightweightString<char> getAnnotationStringValue(const char* name) const = 0;
   virtual float getAnnotationFloatValue(const char* name) const = 0;
   virtual bool getAnnotationBoolValue(const char* name) const = 0;
   // Whether the annotation exists with the type (eFloat, eString or eBool).
   virtual bool hasAnnotation(const char* name, eType type) const = 0;
};

class iShaderEffect : public iShaderEffectBase
{
public:
   // A compiler definition, "-D" name "=" value.
   struct CompilerDefinition
   {
      LightweightString<char> name;
      LightweightString<char> value;
   };

   // A texture input: its name and its "Resource" annotation (empty without one).
   struct Input
   {
      LightweightString<char> name;
      LightweightString<char> resource;
   };

   // What a caller binds to an input, with the texture coordinates of the corners (x0, y0),
   // (x1, y0), (x0, y1), (x1, y1) of the rectangle drawn.
   struct Source
   {
      Source() : Source(LightweightString<char>(), Zb::Ptr<iGPUResource>()) {}
      Source(const LightweightString<char>& sourceName, const Zb::Ptr<iGPUResource>& sourceResource)
         : name(sourceName), resource(sourceResource), texCoords{{0, 0}, {1, 0}, {0, 1}, {1, 1}}
      {
      }

      LightweightString<char> name;
      Zb::Ptr<iGPUResource> resource;
      XY<float> texCoords[4];
   };

   ~iShaderEffect() override = default;

   virtual LightweightString<wchar_t> getSourceFile() const = 0;
   // Texture inputs, render targets not counted.
   virtual unsigned getNumInputs() const = 0;
   virtual unsigned getNumParams() const = 0;
   // Null when out of range or unknown.
   virtual Zb::Ptr<iShaderParam> getParam(unsigned index) const = 0;
   virtual Zb::Ptr<iShaderParam> getParam(const char* name) const = 0;
   // Empty name and resource when out of range.
   virtual Input getInput(unsigned index) const = 0;
   // A new image of the size rendered by the current technique; null without one.
   virtual Zb::Ptr<iGPUImage> render(const XY<int>& size, const std::vector<Source>& sources,
                                     iGPUImage::eFormat format) = 0;
   virtual void render(Zb::Ptr<iGPUImage> target, const std::vector<Source>& sources) = 0;

   // The parameter of that name takes the value; false when there is none or the runtime
   // refuses the value.
   bool setFloat(const LightweightString<char>& name, float value)
   {
      Zb::Ptr<iShaderParam> p = getParam(name.c_str());
      return p && p->setFloatValue(value);
   }
   bool setInt(const LightweightString<char>& name, int value)
   {
      Zb::Ptr<iShaderParam> p = getParam(name.c_str());
      return p && p->setIntValue(value);
   }
   bool setColour(const LightweightString<char>& name, const NormalisedRGB& value)
   {
      Zb::Ptr<iShaderParam> p = getParam(name.c_str());
      return p && p->setColourValue(value);
   }
};

class iOpenGLShaderEffect : public iShaderEffect
{
public:
   ~iOpenGLShaderEffect() override = default;

   // Draws one pass into rect of the current render target; the caller holds the GL lock.
   virtual void renderPass(unsigned short pass, const Zb::Rectangle<float>& rect, const std::vector<Source>& sources) = 0;
};

// The answer of a compilation: the effect, or null with the compiler's listing.
struct ShaderCompileResult
{
   Zb::Ptr<iShaderEffect> effect;
   LightweightString<char> listing;
};

// One parameter value that a technique sets on its effect before drawing.
class iShaderParamValue : public iObject
{
public:
   ~iShaderParamValue() override = default;

   virtual void applyTo(Zb::Ptr<iShaderEffectBase> effect) = 0;
};

template <class T>
class ShaderParamValue : public iShaderParamValue
{
public:
   ShaderParamValue(const LightweightString<char>& paramName, const T& paramValue) : name(paramName), value(paramValue) {}

   void applyTo(Zb::Ptr<iShaderEffectBase> effect) override
   {
      if (effect)
         effect->setValue(name, value);
   }

   LightweightString<char> name;
   T value;
};

template <class T>
void ShaderTechnique::setShaderParamValue(const LightweightString<char>& name, const T& value)
{
   parameterValues.push_back(Zb::Ptr<iShaderParamValue>(new ShaderParamValue<T>(name, value)));
}
