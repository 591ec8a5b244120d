#pragma once

// The objects behind the shader runtime's handles, shared by its core and its OpenGL binding.

#include "platform/Cg/CgEffectParser.h"
#include "platform/Cg/cgGL.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

struct _CGannotation
{
   CgFile::Annotation desc;
   CGtype type = CG_UNKNOWN_TYPE;
   std::vector<int> ints; // the values as ints, for the int and bool readers
   _CGannotation* next = nullptr;
};

struct _CGstate
{
   std::string name;
   CGtype type;
};

struct _CGstateassignment
{
   CgFile::StateAssignment desc;
   _CGstate* state = nullptr;
   _CGparameter* texture = nullptr;
   _CGstateassignment* next = nullptr;
};

struct _CGparameter
{
   _CGeffect* effect = nullptr;
   CgFile::Parameter desc;
   CGtype type = CG_UNKNOWN_TYPE;
   float values[4] = {0, 0, 0, 0};
   std::vector<std::unique_ptr<_CGannotation>> annotations;
   std::vector<std::unique_ptr<_CGstateassignment>> states;
   // Samplers: the unit index among the effect's samplers and the texture given to it.
   int unit = -1;
   GLuint texture = 0;
   _CGparameter* next = nullptr;
};

struct _CGpass
{
   _CGtechnique* technique = nullptr;
   CgFile::Pass desc;
   std::vector<std::unique_ptr<_CGannotation>> annotations;
   GLuint program = 0;
   bool compiled = false; // a compile was tried; program 0 means it failed
   _CGpass* next = nullptr;
};

struct _CGtechnique
{
   _CGeffect* effect = nullptr;
   std::string name;
   std::vector<std::unique_ptr<_CGannotation>> annotations;
   std::vector<std::unique_ptr<_CGpass>> passes;
   bool validated = false;
   _CGtechnique* next = nullptr;
};

struct _CGeffect
{
   _CGcontext* context = nullptr;
   std::string prelude; // version, definitions, uniforms and code blocks
   std::vector<std::unique_ptr<_CGparameter>> parameters;
   std::vector<std::unique_ptr<_CGtechnique>> techniques;
};

struct _CGcontext
{
   std::list<std::unique_ptr<_CGeffect>> effects;
   std::string listing;
   bool hasListing = false;
   CGenum settingMode = CG_IMMEDIATE_PARAMETER_SETTING;
   bool statesRegistered = false;
};

namespace CgRuntime {

void setError(CGerror error);
bool isContext(CGcontext context);
bool isEffect(CGeffect effect);

// The OpenGL side (CgGL.cpp).
bool hasCurrentGLContext();
// Compiles and links the pass's program once; false with the log in listing on failure.
bool compilePass(_CGpass& pass, std::string& listing);
void deletePrograms(_CGeffect& effect);
void applyPass(_CGpass& pass, bool bindSamplers);
void resetPass();

} // namespace CgRuntime
