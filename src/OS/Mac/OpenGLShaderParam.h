/*
 * Presents a Cg parameter handle as an iShaderParam, with typed access to its value and lookup of
 * its annotations by name.
 */
#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/iShaderEffect.h"
#include "platform/Cg/cg.h"

#include <map>

// A parameter of a compiled effect. Values are set in the runtime's deferred mode: they reach
// the GPU at the next pass drawn.
class OpenGLShaderParam : public iShaderParam
{
public:
   explicit OpenGLShaderParam(CGparameter parameter);

   bool setFloatValue(float value) override;
   bool setIntValue(int value) override;
   bool setBoolValue(bool value) override;
   bool setColourValue(const NormalisedRGB& value) override;
   float getFloatValue() const override;
   int getIntValue() const override;
   bool getBoolValue() const override;
   NormalisedRGB getColourValue() const override;
   LightweightString<char> getID() const override;
   eType getType() const override;
   LightweightString<char> getAnnotationStringValue(const char* name) const override;
   float getAnnotationFloatValue(const char* name) const override;
   bool getAnnotationBoolValue(const char* name) const override;
   bool hasAnnotation(const char* name, eType type) const override;

   CGparameter getParamHandle() const { return parameter_; }

private:
   // Null for a null or unknown name; callers test for that before passing the result to Cg.
   CGannotation annotation(const char* name) const;

   // Filled in the constructor and not changed afterwards.
   std::map<LightweightString<char>, CGannotation> annotations_;
   // Borrowed: nothing in this class destroys it, so the effect it belongs to must still exist
   // when a method is called.
   CGparameter parameter_;
};
