/*
 * Wraps one Cg effect parameter: its annotations are indexed by name at construction, while its
 * values stay in the Cg runtime and are read and written there through the handle. The setters
 * take their result from the runtime's error state. The annotation getters and hasAnnotation share
 * one lookup, and a missing name gives an empty string, zero or false instead of an error.
 */
#include "OS/Mac/OpenGLShaderParam.h"

OpenGLShaderParam::OpenGLShaderParam(CGparameter parameter) : parameter_(parameter)
{
   for (CGannotation a = cgGetFirstParameterAnnotation(parameter); a; a = cgGetNextAnnotation(a))
      annotations_.emplace(LightweightString<char>(cgGetAnnotationName(a)), a); // the first of a name stays
}

bool OpenGLShaderParam::setFloatValue(float value)
{
   cgSetParameter1f(parameter_, value);
   // cgGetError returns the pending error and resets it, so it is asked directly after the call it
   // has to judge.
   return cgGetError() == CG_NO_ERROR;
}

bool OpenGLShaderParam::setIntValue(int value)
{
   cgSetParameter1i(parameter_, value);
   return cgGetError() == CG_NO_ERROR;
}

bool OpenGLShaderParam::setBoolValue(bool value)
{
   cgSetParameter1i(parameter_, value ? 1 : 0);
   return cgGetError() == CG_NO_ERROR;
}

bool OpenGLShaderParam::setColourValue(const NormalisedRGB& value)
{
   const float rgba[4] = {value.r, value.g, value.b, value.a};
   cgSetParameter4fv(parameter_, rgba);
   return cgGetError() == CG_NO_ERROR;
}

float OpenGLShaderParam::getFloatValue() const
{
   // The caller gets this 0 when the runtime writes no value.
   float value = 0.0f;
   cgGetParameterValuefr(parameter_, 1, &value);
   return value;
}

int OpenGLShaderParam::getIntValue() const
{
   int value = 0;
   cgGetParameterValueir(parameter_, 1, &value);
   return value;
}

bool OpenGLShaderParam::getBoolValue() const
{
   return getIntValue() != 0;
}

NormalisedRGB OpenGLShaderParam::getColourValue() const
{
   // Components the runtime does not write stay 0, alpha included.
   float rgba[4] = {0, 0, 0, 0};
   cgGetParameterValuefr(parameter_, 4, rgba);
   return NormalisedRGB(rgba[0], rgba[1], rgba[2], rgba[3]);
}

LightweightString<char> OpenGLShaderParam::getID() const
{
   return LightweightString<char>(cgGetParameterName(parameter_));
}

iShaderParam::eType OpenGLShaderParam::getType() const
{
   // Types are matched exactly: a CG_FLOAT3 or CG_HALF parameter, for example, comes out as
   // eUnknown.
   switch (cgGetParameterType(parameter_)) {
   case CG_FLOAT:
      return eFloat;
   case CG_FLOAT4:
      return eColour;
   case CG_INT:
      return eInt;
   case CG_BOOL:
      return eBool;
   case CG_STRING:
      return eString;
   default:
      return eUnknown;
   }
}

CGannotation OpenGLShaderParam::annotation(const char* name) const
{
   if (!name)
      return nullptr;
   const auto it = annotations_.find(LightweightString<char>(name));
   return it == annotations_.end() ? nullptr : it->second;
}

LightweightString<char> OpenGLShaderParam::getAnnotationStringValue(const char* name) const
{
   const CGannotation a = annotation(name);
   const char* value = a ? cgGetStringAnnotationValue(a) : nullptr;
   return value ? LightweightString<char>(value) : LightweightString<char>();
}

float OpenGLShaderParam::getAnnotationFloatValue(const char* name) const
{
   const CGannotation a = annotation(name);
   int count = 0;
   const float* values = a ? cgGetFloatAnnotationValues(a, &count) : nullptr;
   // Only a single value counts: a float2 annotation has count 2 and reads as 0. A stored 0 looks
   // the same as a missing annotation here; hasAnnotation with eFloat tells them apart.
   return values && count == 1 ? values[0] : 0.0f;
}

bool OpenGLShaderParam::getAnnotationBoolValue(const char* name) const
{
   const CGannotation a = annotation(name);
   int count = 0;
   const CGbool* values = a ? cgGetBoolAnnotationValues(a, &count) : nullptr;
   return values && count == 1 && values[0] != CG_FALSE;
}

bool OpenGLShaderParam::hasAnnotation(const char* name, eType type) const
{
   const CGannotation a = annotation(name);
   if (!a)
      return false;
   // eColour and eInt reach the default, so asking for them gives false even when the annotation
   // exists.
   switch (type) {
   case eFloat:
      return cgGetAnnotationType(a) == CG_FLOAT;
   case eString:
      return cgGetAnnotationType(a) == CG_STRING;
   case eBool:
      return cgGetAnnotationType(a) == CG_BOOL;
   default:
      return false;
   }
}
