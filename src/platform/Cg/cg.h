#pragma once

// The shader runtime as the OS layer calls it: contexts, effects read from effect files,
// techniques, passes, parameters, annotations, sampler states, profiles and errors. Effect
// files are in our own format (CgEffectParser.h) and their passes carry GLSL; the OpenGL side
// (profiles, samplers, compiling the passes) is declared in cgGL.h.
//
// Handles are pointers to objects the runtime owns: a context owns its effects, an effect its
// techniques, passes, parameters and annotations. A null or destroyed handle is an error.
// The runtime is not thread-safe: callers serialise all calls (the OS layer calls it only
// under the GL lock). Errors are kept per thread and read (and cleared) with cgGetError.

struct _CGcontext;
struct _CGeffect;
struct _CGtechnique;
struct _CGpass;
struct _CGparameter;
struct _CGannotation;
struct _CGstate;
struct _CGstateassignment;

using CGcontext = _CGcontext*;
using CGeffect = _CGeffect*;
using CGtechnique = _CGtechnique*;
using CGpass = _CGpass*;
using CGparameter = _CGparameter*;
using CGannotation = _CGannotation*;
using CGstate = _CGstate*;
using CGstateassignment = _CGstateassignment*;

using CGbool = int;
constexpr CGbool CG_FALSE = 0;
constexpr CGbool CG_TRUE = 1;

enum CGtype : int
{
   CG_UNKNOWN_TYPE = 0,
   CG_STRING = 1135,
   CG_TEXTURE = 1137,
   CG_SAMPLER2D = 1066,
   CG_SAMPLER3D = 1067,
   CG_BOOL = 1114,
   CG_FLOAT = 1045,
   CG_FLOAT2 = 1046,
   CG_FLOAT3 = 1047,
   CG_FLOAT4 = 1048,
   CG_INT = 1093
};

enum CGerror : int
{
   CG_NO_ERROR = 0,
   CG_COMPILER_ERROR = 1,
   CG_INVALID_PARAMETER_ERROR = 2,
   CG_INVALID_PROFILE_ERROR = 3,
   CG_FILE_READ_ERROR = 4,
   CG_INVALID_CONTEXT_HANDLE_ERROR = 16,
   CG_INVALID_PARAM_HANDLE_ERROR = 21,
   CG_INVALID_EFFECT_HANDLE_ERROR = 39,
   CG_INVALID_TECHNIQUE_HANDLE_ERROR = 40,
   CG_INVALID_PASS_HANDLE_ERROR = 41,
   CG_INVALID_ANNOTATION_HANDLE_ERROR = 42,
   CG_INVALID_STATE_ASSIGNMENT_HANDLE_ERROR = 44,
   CG_NOT_ENOUGH_DATA_ERROR = 46,
   CG_INVALID_PARAMETER_TYPE_ERROR = 65
};

enum CGenum : int
{
   CG_IMMEDIATE_PARAMETER_SETTING = 4132,
   CG_DEFERRED_PARAMETER_SETTING = 4133
};

enum CGprofile : int
{
   CG_PROFILE_UNKNOWN = 6145,
   CG_PROFILE_GLSLV = 7007,
   CG_PROFILE_GLSLF = 7008
};

// Contexts.
CGcontext cgCreateContext();
void cgDestroyContext(CGcontext context);
// Both modes send values to the GPU when a pass's state is set or its parameters updated.
void cgSetParameterSettingMode(CGcontext context, CGenum mode);
CGenum cgGetParameterSettingMode(CGcontext context);

// The last error of the calling thread; reading it clears it.
CGerror cgGetError();
const char* cgGetErrorString(CGerror error);
// The listing of the context's last failed compilation; null when the last one succeeded.
const char* cgGetLastListing(CGcontext context);

// Effects. args: compiler arguments ended by a null entry; "-DNAME=VALUE" (or "-DNAME")
// defines NAME for the GLSL of every pass, others are ignored. Null (error
// CG_COMPILER_ERROR with a listing, or CG_FILE_READ_ERROR) when the file cannot be read or
// parsed.
CGeffect cgCreateEffectFromFile(CGcontext context, const char* filename, const char** args);
CGeffect cgCreateEffect(CGcontext context, const char* source, const char** args);
void cgDestroyEffect(CGeffect effect);
CGcontext cgGetEffectContext(CGeffect effect);

// Techniques, in file order.
CGtechnique cgGetFirstTechnique(CGeffect effect);
CGtechnique cgGetNextTechnique(CGtechnique technique);
CGtechnique cgGetNamedTechnique(CGeffect effect, const char* name);
const char* cgGetTechniqueName(CGtechnique technique);
// Whether every pass can run: each has a fragment program and, with an OpenGL context current
// on the calling thread, its GLSL compiles and links. Without a current context only the
// structure is checked and programs are compiled when first used.
CGbool cgValidateTechnique(CGtechnique technique);
CGbool cgIsTechniqueValidated(CGtechnique technique);
CGeffect cgGetTechniqueEffect(CGtechnique technique);

// Passes, in file order.
CGpass cgGetFirstPass(CGtechnique technique);
CGpass cgGetNextPass(CGpass pass);
const char* cgGetPassName(CGpass pass);
CGtechnique cgGetPassTechnique(CGpass pass);
// Makes the pass's program current with the values of the effect's parameters and binds the
// textures of its samplers.
void cgSetPassState(CGpass pass);
// Sends the effect's parameter values to the pass's program.
void cgUpdatePassParameters(CGpass pass);
// No program is current afterwards.
void cgResetPassState(CGpass pass);

// Effect parameters, in file order.
CGparameter cgGetFirstEffectParameter(CGeffect effect);
CGparameter cgGetNextParameter(CGparameter parameter);
CGparameter cgGetNamedEffectParameter(CGeffect effect, const char* name);
const char* cgGetParameterName(CGparameter parameter);
CGtype cgGetParameterType(CGparameter parameter);
// The semantic; "" when it has none.
const char* cgGetParameterSemantic(CGparameter parameter);
const char* cgGetTypeString(CGtype type);

// Values. Setters convert between float, int and bool; string, texture and sampler
// parameters take none (CG_INVALID_PARAMETER_TYPE_ERROR).
void cgSetParameter1f(CGparameter parameter, float value);
void cgSetParameter1i(CGparameter parameter, int value);
// Sets as many of the four values as the parameter holds.
void cgSetParameter4fv(CGparameter parameter, const float* values);
// Copy up to n values into values; answer how many were copied.
int cgGetParameterValuefr(CGparameter parameter, int n, float* values);
int cgGetParameterValueir(CGparameter parameter, int n, int* values);
const char* cgGetStringParameterValue(CGparameter parameter);

// Annotations of parameters, techniques and passes, in file order.
CGannotation cgGetFirstParameterAnnotation(CGparameter parameter);
CGannotation cgGetFirstTechniqueAnnotation(CGtechnique technique);
CGannotation cgGetFirstPassAnnotation(CGpass pass);
CGannotation cgGetNextAnnotation(CGannotation annotation);
// The first annotation of that name; null when there is none.
CGannotation cgGetNamedParameterAnnotation(CGparameter parameter, const char* name);
CGannotation cgGetNamedTechniqueAnnotation(CGtechnique technique, const char* name);
CGannotation cgGetNamedPassAnnotation(CGpass pass, const char* name);
const char* cgGetAnnotationName(CGannotation annotation);
CGtype cgGetAnnotationType(CGannotation annotation);
// Null when the annotation is not a string.
const char* cgGetStringAnnotationValue(CGannotation annotation);
// The values and their number (0 and null when the annotation is not of that kind).
const float* cgGetFloatAnnotationValues(CGannotation annotation, int* count);
const int* cgGetIntAnnotationValues(CGannotation annotation, int* count);
const CGbool* cgGetBoolAnnotationValues(CGannotation annotation, int* count);

// Sampler states, in file order.
CGstateassignment cgGetFirstSamplerStateAssignment(CGparameter sampler);
CGstateassignment cgGetNextStateAssignment(CGstateassignment assignment);
CGstate cgGetStateAssignmentState(CGstateassignment assignment);
const char* cgGetStateName(CGstate state);
// CG_TEXTURE for the "Texture" state, CG_INT for the filter and wrap states.
CGtype cgGetStateType(CGstate state);
// The texture parameter a "Texture" state names; null for other states.
CGparameter cgGetTextureStateAssignmentValue(CGstateassignment assignment);
