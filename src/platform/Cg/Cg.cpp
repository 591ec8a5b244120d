/*
 * Keeps effects as trees of handles behind the Cg C API: a context owns effects, an effect its
 * parameters and techniques, a technique its passes. Effect text goes through CgFile::parse, and
 * build turns the result into heap objects joined by next pointers, which the First, Next and
 * Named calls walk. A handle stays good only until its effect or context is destroyed. Errors are
 * reported through a code read by cgGetError, and the details of parse, file and compile failures
 * through a listing in the context. GL programs are left to compilePass, applyPass and
 * deletePrograms.
 */
#include "platform/Cg/CgRuntime.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace CgRuntime {

namespace {

// One per thread, so cgGetError does not see an error raised on another thread. A second error
// before the first is read replaces it.
thread_local CGerror lastError = CG_NO_ERROR;

// The live contexts. Being a local static, the set is built on first use and is ready even for a
// call made during static initialization.
std::set<CGcontext>& contexts()
{
   static std::set<CGcontext> all;
   return all;
}

// The states are shared by all contexts and owned by no effect, so a CGstate outlives the effect
// it was reached from. Null for any other name. Only "Texture" has the type CG_TEXTURE, which
// build tests to decide whether an assignment refers to a texture parameter.
_CGstate* stateNamed(const std::string& name)
{
   // The sampler states every context knows.
   static _CGstate states[] = {{"Texture", CG_TEXTURE}, {"MinFilter", CG_INT}, {"MagFilter", CG_INT},
                               {"WrapS", CG_INT},       {"WrapT", CG_INT},     {"WrapR", CG_INT}};
   for (_CGstate& s : states) {
      if (s.name == name)
         return &s;
   }
   return nullptr;
}

CGtype typeOf(CgFile::Kind kind)
{
   switch (kind) {
   case CgFile::Kind::Float:
      return CG_FLOAT;
   case CgFile::Kind::Float2:
      return CG_FLOAT2;
   case CgFile::Kind::Float3:
      return CG_FLOAT3;
   case CgFile::Kind::Float4:
      return CG_FLOAT4;
   case CgFile::Kind::Int:
      return CG_INT;
   case CgFile::Kind::Bool:
      return CG_BOOL;
   case CgFile::Kind::String:
      return CG_STRING;
   case CgFile::Kind::Texture:
      return CG_TEXTURE;
   case CgFile::Kind::Sampler2D:
      return CG_SAMPLER2D;
   case CgFile::Kind::Sampler3D:
      return CG_SAMPLER3D;
   }
   // Reached only by a value outside the enumeration; with no default above, a compiler can warn
   // when a new kind has no case.
   return CG_UNKNOWN_TYPE;
}

// Null for strings and textures, which get no uniform: a shader reads a texture through its
// sampler.
const char* glslType(CgFile::Kind kind)
{
   switch (kind) {
   case CgFile::Kind::Float:
      return "float";
   case CgFile::Kind::Float2:
      return "vec2";
   case CgFile::Kind::Float3:
      return "vec3";
   case CgFile::Kind::Float4:
      return "vec4";
   case CgFile::Kind::Int:
      return "int";
   case CgFile::Kind::Bool:
      return "bool";
   case CgFile::Kind::Sampler2D:
      return "sampler2D";
   case CgFile::Kind::Sampler3D:
      return "sampler3D";
   default:
      return nullptr;
   }
}

// Each annotation is linked to the one after it by a plain pointer. That holds while the vector
// grows, since only the owning pointers move and not the annotations.
std::vector<std::unique_ptr<_CGannotation>> makeAnnotations(const std::vector<CgFile::Annotation>& list)
{
   std::vector<std::unique_ptr<_CGannotation>> out;
   for (const CgFile::Annotation& a : list) {
      auto ann = std::make_unique<_CGannotation>();
      ann->desc = a;
      ann->type = typeOf(a.kind);
      // A second copy as ints, because the int and bool getters return a pointer to an int array.
      // The cast drops the fraction: 2.7 is kept as 2.
      for (float f : a.value.numbers)
         ann->ints.push_back(int(f));
      // Must come before the push, while back() is still the previous annotation.
      if (!out.empty())
         out.back()->next = ann.get();
      out.push_back(std::move(ann));
   }
   return out;
}

// "-DNAME=VALUE" → "#define NAME VALUE".
std::string definitions(const char** args)
{
   std::string out;
   // The list ends at a null pointer, and a null list gives no definitions.
   for (const char** a = args; a && *a; ++a) {
      const std::string arg = *a;
      // Arguments other than -D, and a bare "-D" without a name, are passed over silently.
      if (arg.size() <= 2 || arg.compare(0, 2, "-D") != 0)
         continue;
      // Split at the first '=': for "-DN=4" eq is 3, so the name is the one character from 2 and
      // the value starts at 4, giving "#define N 4". A value may hold further '=' signs. Without
      // one, "-DFAST" defines FAST as empty, good for #ifdef but not the 1 a C compiler would
      // give.
      const size_t eq = arg.find('=');
      if (eq == std::string::npos)
         out += "#define " + arg.substr(2) + "\n";
      else
         out += "#define " + arg.substr(2, eq - 2) + " " + arg.substr(eq + 1) + "\n";
   }
   return out;
}

// Makes the handle tree of a parsed effect and gives it to the context. The plain pointers between
// the objects (effect, technique, next, texture) stay right because each object is on the heap and
// keeps its address when its owning pointer is moved.
CGeffect build(CGcontext context, const CgFile::Effect& desc, const char** args)
{
   auto effect = std::make_unique<_CGeffect>();
   effect->context = context;
   std::string uniforms;
   int units = 0;
   for (const CgFile::Parameter& p : desc.parameters) {
      auto param = std::make_unique<_CGparameter>();
      param->effect = effect.get();
      param->desc = p;
      param->type = typeOf(p.kind);
      // Four is the most a kind holds (float4). A parameter declared without a value copies
      // nothing here.
      for (size_t i = 0; i < p.value.numbers.size() && i < 4; ++i)
         param->values[i] = p.value.numbers[i];
      param->annotations = makeAnnotations(p.annotations);
      // Texture units are numbered over the whole effect in order of declaration: a sampler, a
      // float and a sampler get 0, none and 1.
      if (p.kind == CgFile::Kind::Sampler2D || p.kind == CgFile::Kind::Sampler3D)
         param->unit = units++;
      for (const CgFile::StateAssignment& s : p.states) {
         auto sa = std::make_unique<_CGstateassignment>();
         sa->desc = s;
         sa->state = stateNamed(s.state);
         // A state name outside the table leaves state null, hence the first test. The parser lets
         // a sampler name only a texture declared above it, so the texture is already among the
         // effect's parameters here.
         if (sa->state && sa->state->type == CG_TEXTURE) {
            // The first texture of that name, as lookups by name find.
            for (const auto& q : effect->parameters) {
               if (q->type == CG_TEXTURE && q->desc.name == s.name) {
                  sa->texture = q.get();
                  break;
               }
            }
         }
         if (!param->states.empty())
            param->states.back()->next = sa.get();
         param->states.push_back(std::move(sa));
      }
      if (const char* type = glslType(p.kind)) {
         // The search below compares the whole line, type and semicolon included, so "light" is
         // not mistaken for "lightDir".
         const std::string declaration = std::string("uniform ") + type + " " + p.name + ";\n";
         // A repeated name declares its uniform once.
         if (uniforms.find(declaration) == std::string::npos)
            uniforms += declaration;
      }
      if (!effect->parameters.empty())
         effect->parameters.back()->next = param.get();
      effect->parameters.push_back(std::move(param));
   }
   // GLSL wants #version ahead of everything else. The definitions follow so that the code can use
   // them, and the uniforms stand before the code blocks that read them. The blocks come last in
   // file order, wherever they stood among the parameters.
   effect->prelude = "#version 120\n" + definitions(args) + uniforms;
   for (const std::string& code : desc.code)
      effect->prelude += code + "\n";

   // Passes and techniques are chained like the parameters. The way back from pass to technique to
   // effect to context is what cgValidateTechnique needs to store a listing.
   for (const CgFile::Technique& t : desc.techniques) {
      auto tech = std::make_unique<_CGtechnique>();
      tech->effect = effect.get();
      tech->name = t.name;
      tech->annotations = makeAnnotations(t.annotations);
      for (const CgFile::Pass& p : t.passes) {
         auto pass = std::make_unique<_CGpass>();
         pass->technique = tech.get();
         pass->desc = p;
         pass->annotations = makeAnnotations(p.annotations);
         if (!tech->passes.empty())
            tech->passes.back()->next = pass.get();
         tech->passes.push_back(std::move(pass));
      }
      if (!effect->techniques.empty())
         effect->techniques.back()->next = tech.get();
      effect->techniques.push_back(std::move(tech));
   }
   // Taken before the move, which leaves the local pointer null.
   CGeffect handle = effect.get();
   context->effects.push_back(std::move(effect));
   return handle;
}

// Techniques hold their name directly, while parameters, passes and annotations hold it in desc.
// The choice is made at compile time, so one lookup by name serves them all.
template <typename T>
const std::string& nameOf(const T& item)
{
   if constexpr (requires { item.desc.name; })
      return item.desc.name;
   else
      return item.name;
}

// The first of a list of owned items, or none.
template <typename T>
T* first(const std::vector<std::unique_ptr<T>>& list)
{
   return list.empty() ? nullptr : list.front().get();
}

// The first item of a list with that name, or none.
template <typename T>
T* named(const std::vector<std::unique_ptr<T>>& list, const char* name)
{
   // A std::string must not be compared with a null character pointer.
   if (!name)
      return nullptr;
   for (const auto& item : list) {
      if (nameOf(*item) == name)
         return item.get();
   }
   return nullptr;
}

// The gate for every setter and for the numeric getters. Strings, textures and samplers hold no
// numbers (valueCount is 0) and are refused. It raises the error itself, so callers just return.
bool settable(CGparameter p)
{
   if (!p) {
      setError(CG_INVALID_PARAM_HANDLE_ERROR);
      return false;
   }
   if (CgFile::valueCount(p->desc.kind) == 0) {
      setError(CG_INVALID_PARAMETER_TYPE_ERROR);
      return false;
   }
   return true;
}

// Ints and bools hold whole numbers, bools 0 or 1.
float fitted(CGparameter p, float value)
{
   // The cast cuts toward zero: 2.7 becomes 2 and -2.7 becomes -2.
   if (p->type == CG_INT)
      return float(int(value));
   if (p->type == CG_BOOL)
      return value != 0.0f ? 1.0f : 0.0f;
   return value;
}

} // namespace

// Returns nothing, which lets the void entry points leave with "return setError(...)".
void setError(CGerror error)
{
   lastError = error;
}

// Looks the pointer up by its value and never reads through it.
bool isContext(CGcontext context)
{
   return context && contexts().count(context) != 0;
}

// True while the effect's context is live and still lists it; null is simply false, with no error
// set.
bool isEffect(CGeffect effect)
{
   if (!effect || !isContext(effect->context))
      return false;
   for (const auto& e : effect->context->effects) {
      if (e.get() == effect)
         return true;
   }
   return false;
}

} // namespace CgRuntime

using namespace CgRuntime;

CGcontext cgCreateContext()
{
   CGcontext context = new _CGcontext;
   // From here on the context passes isContext, which the calls taking a context check first.
   contexts().insert(context);
   return context;
}

void cgDestroyContext(CGcontext context)
{
   if (!isContext(context)) {
      setError(CG_INVALID_CONTEXT_HANDLE_ERROR);
      return;
   }
   // The programs go while the effects that hold them still exist; deleting the context then frees
   // its effects and every handle below them.
   for (auto& e : context->effects)
      deletePrograms(*e);
   contexts().erase(context);
   delete context;
}

// The mode is only stored here. The cgSetParameter calls below write the parameter's values the
// same way in either mode.
void cgSetParameterSettingMode(CGcontext context, CGenum mode)
{
   if (!isContext(context))
      return setError(CG_INVALID_CONTEXT_HANDLE_ERROR);
   context->settingMode = mode;
}

// An unknown context answers with immediate setting and raises no error.
CGenum cgGetParameterSettingMode(CGcontext context)
{
   return isContext(context) ? context->settingMode : CG_IMMEDIATE_PARAMETER_SETTING;
}

// Reading clears the code, so a second call in a row returns CG_NO_ERROR.
CGerror cgGetError()
{
   const CGerror e = lastError;
   lastError = CG_NO_ERROR;
   return e;
}

const char* cgGetErrorString(CGerror error)
{
   switch (error) {
   case CG_NO_ERROR:
      return "CG_NO_ERROR";
   case CG_COMPILER_ERROR:
      return "CG_COMPILER_ERROR";
   case CG_INVALID_PROFILE_ERROR:
      return "CG_INVALID_PROFILE_ERROR";
   case CG_FILE_READ_ERROR:
      return "CG_FILE_READ_ERROR";
   case CG_INVALID_PARAMETER_TYPE_ERROR:
      return "CG_INVALID_PARAMETER_TYPE_ERROR";
   // The remaining codes share one string: CG_INVALID_PASS_HANDLE_ERROR and
   // CG_NOT_ENOUGH_DATA_ERROR read alike here, so compare the code itself to tell them apart.
   default:
      return "CG_INVALID_HANDLE_OR_PARAMETER";
   }
}

// The text belongs to the context and changes with the next failure, so copy it to keep it. After
// an effect is created successfully the answer is null again.
const char* cgGetLastListing(CGcontext context)
{
   if (!isContext(context) || !context->hasListing)
      return nullptr;
   return context->listing.c_str();
}

CGeffect cgCreateEffect(CGcontext context, const char* source, const char** args)
{
   if (!isContext(context)) {
      setError(CG_INVALID_CONTEXT_HANDLE_ERROR);
      return nullptr;
   }
   // The arguments take no part in parsing; they only become #define lines for the shaders.
   // "(memory)" stands where a listing would show the file's name.
   const CgFile::ParseResult parsed = CgFile::parse(source ? source : "", "(memory)");
   if (!parsed.ok) {
      context->listing = parsed.listing;
      context->hasListing = true;
      setError(CG_COMPILER_ERROR);
      return nullptr;
   }
   context->hasListing = false;
   return build(context, parsed.effect, args);
}

CGeffect cgCreateEffectFromFile(CGcontext context, const char* filename, const char** args)
{
   if (!isContext(context)) {
      setError(CG_INVALID_CONTEXT_HANDLE_ERROR);
      return nullptr;
   }
   // Binary mode hands the parser the bytes as they are; a carriage return before a line feed
   // counts as a blank there.
   std::ifstream in(filename ? filename : "", std::ios::binary);
   if (!in) {
      // An unreadable file leaves a listing as a parse error does, but under its own code, so a
      // caller can tell the two apart.
      context->listing = std::string(filename ? filename : "") + " : error: cannot open the file\n";
      context->hasListing = true;
      setError(CG_FILE_READ_ERROR);
      return nullptr;
   }
   std::ostringstream text;
   text << in.rdbuf();
   const CgFile::ParseResult parsed = CgFile::parse(text.str(), filename);
   if (!parsed.ok) {
      context->listing = parsed.listing;
      context->hasListing = true;
      setError(CG_COMPILER_ERROR);
      return nullptr;
   }
   context->hasListing = false;
   return build(context, parsed.effect, args);
}

void cgDestroyEffect(CGeffect effect)
{
   if (!isEffect(effect))
      return setError(CG_INVALID_EFFECT_HANDLE_ERROR);
   // Has to precede the removal, which destroys the effect together with its parameters,
   // techniques and passes.
   deletePrograms(*effect);
   effect->context->effects.remove_if([effect](const std::unique_ptr<_CGeffect>& e) { return e.get() == effect; });
}

CGcontext cgGetEffectContext(CGeffect effect)
{
   return effect ? effect->context : nullptr;
}

CGtechnique cgGetFirstTechnique(CGeffect effect)
{
   if (!effect) {
      setError(CG_INVALID_EFFECT_HANDLE_ERROR);
      return nullptr;
   }
   return first(effect->techniques);
}

// Like the other Next calls, null in gives null out without an error, so a loop from the first
// item ends quietly.
CGtechnique cgGetNextTechnique(CGtechnique technique)
{
   return technique ? technique->next : nullptr;
}

// An unknown name is not an error: the answer is null and cgGetError stays as it was.
CGtechnique cgGetNamedTechnique(CGeffect effect, const char* name)
{
   return effect ? named(effect->techniques, name) : nullptr;
}

const char* cgGetTechniqueName(CGtechnique technique)
{
   return technique ? technique->name.c_str() : nullptr;
}

// Checks the structure first, then compiles when it can. The vertex program is optional, the
// fragment program is not, and a technique without passes is invalid.
CGbool cgValidateTechnique(CGtechnique technique)
{
   if (!technique) {
      setError(CG_INVALID_TECHNIQUE_HANDLE_ERROR);
      return CG_FALSE;
   }
   bool valid = !technique->passes.empty();
   for (const auto& pass : technique->passes)
      valid = valid && pass->desc.hasFragmentProgram;
   // Compiling needs a current GL context. Without one the answer rests on the structure alone, so
   // validate again once a context is current if compile errors matter.
   if (valid && hasCurrentGLContext()) {
      _CGcontext* context = technique->effect->context;
      for (const auto& pass : technique->passes) {
         std::string listing;
         // Stops at the first pass that fails, so the listing is about that pass and later ones
         // are not tried.
         if (!compilePass(*pass, listing)) {
            context->listing = listing;
            context->hasListing = true;
            valid = false;
            break;
         }
      }
   }
   // Each call replaces the earlier result, so a failure also undoes a former success.
   technique->validated = valid;
   return valid ? CG_TRUE : CG_FALSE;
}

// Reports the result cgValidateTechnique stored; nothing is compiled here.
CGbool cgIsTechniqueValidated(CGtechnique technique)
{
   return technique && technique->validated ? CG_TRUE : CG_FALSE;
}

CGeffect cgGetTechniqueEffect(CGtechnique technique)
{
   return technique ? technique->effect : nullptr;
}

CGpass cgGetFirstPass(CGtechnique technique)
{
   if (!technique) {
      setError(CG_INVALID_TECHNIQUE_HANDLE_ERROR);
      return nullptr;
   }
   return first(technique->passes);
}

CGpass cgGetNextPass(CGpass pass)
{
   return pass ? pass->next : nullptr;
}

const char* cgGetPassName(CGpass pass)
{
   return pass ? pass->desc.name.c_str() : nullptr;
}

CGtechnique cgGetPassTechnique(CGpass pass)
{
   return pass ? pass->technique : nullptr;
}

// Differs from cgUpdatePassParameters only in the flag given to applyPass: true here, false there.
void cgSetPassState(CGpass pass)
{
   if (!pass)
      return setError(CG_INVALID_PASS_HANDLE_ERROR);
   applyPass(*pass, true);
}

void cgUpdatePassParameters(CGpass pass)
{
   if (!pass)
      return setError(CG_INVALID_PASS_HANDLE_ERROR);
   applyPass(*pass, false);
}

// The pass is only tested for null: resetPass takes no argument, so which pass is given makes no
// difference.
void cgResetPassState(CGpass pass)
{
   if (!pass)
      return setError(CG_INVALID_PASS_HANDLE_ERROR);
   resetPass();
}

CGparameter cgGetFirstEffectParameter(CGeffect effect)
{
   if (!effect) {
      setError(CG_INVALID_EFFECT_HANDLE_ERROR);
      return nullptr;
   }
   return first(effect->parameters);
}

CGparameter cgGetNextParameter(CGparameter parameter)
{
   return parameter ? parameter->next : nullptr;
}

CGparameter cgGetNamedEffectParameter(CGeffect effect, const char* name)
{
   return effect ? named(effect->parameters, name) : nullptr;
}

// The string is the parameter's own and lives as long as the effect.
const char* cgGetParameterName(CGparameter parameter)
{
   if (!parameter) {
      setError(CG_INVALID_PARAM_HANDLE_ERROR);
      return nullptr;
   }
   return parameter->desc.name.c_str();
}

CGtype cgGetParameterType(CGparameter parameter)
{
   return parameter ? parameter->type : CG_UNKNOWN_TYPE;
}

const char* cgGetParameterSemantic(CGparameter parameter)
{
   return parameter ? parameter->desc.semantic.c_str() : "";
}

const char* cgGetTypeString(CGtype type)
{
   switch (type) {
   case CG_STRING:
      return "string";
   // A parameter declared texture2D or texture3D also reads back as "texture", since the parser
   // keeps one kind for all three words.
   case CG_TEXTURE:
      return "texture";
   case CG_SAMPLER2D:
      return "sampler2D";
   case CG_SAMPLER3D:
      return "sampler3D";
   case CG_BOOL:
      return "bool";
   case CG_FLOAT:
      return "float";
   case CG_FLOAT2:
      return "float2";
   case CG_FLOAT3:
      return "float3";
   case CG_FLOAT4:
      return "float4";
   case CG_INT:
      return "int";
   default:
      return "unknown";
   }
}

// Sets the first component only: on a float4 the other three keep their values.
void cgSetParameter1f(CGparameter parameter, float value)
{
   if (settable(parameter))
      parameter->values[0] = fitted(parameter, value);
}

void cgSetParameter1i(CGparameter parameter, int value)
{
   // The number passes through a float, which holds every whole number exactly up to 16777216.
   if (settable(parameter))
      parameter->values[0] = fitted(parameter, float(value));
}

void cgSetParameter4fv(CGparameter parameter, const float* values)
{
   if (!settable(parameter))
      return;
   if (!values)
      return setError(CG_INVALID_PARAMETER_ERROR);
   // The kind decides how many values are read, not the 4 in the name: for a float2 the caller's
   // array needs two.
   const int n = CgFile::valueCount(parameter->desc.kind);
   for (int i = 0; i < n; ++i)
      parameter->values[i] = fitted(parameter, values[i]);
}

int cgGetParameterValuefr(CGparameter parameter, int n, float* values)
{
   if (!settable(parameter))
      return 0;
   if (!values || n < 1) {
      setError(CG_NOT_ENOUGH_DATA_ERROR);
      return 0;
   }
   // The smaller of the room and the kind's size: n = 2 on a float4 copies two, n = 4 on a float
   // copies one and leaves the rest of the array untouched. The count is returned, 0 meaning an
   // error was set.
   const int count = std::min(n, CgFile::valueCount(parameter->desc.kind));
   std::copy(parameter->values, parameter->values + count, values);
   return count;
}

int cgGetParameterValueir(CGparameter parameter, int n, int* values)
{
   if (!settable(parameter))
      return 0;
   if (!values || n < 1) {
      setError(CG_NOT_ENOUGH_DATA_ERROR);
      return 0;
   }
   const int count = std::min(n, CgFile::valueCount(parameter->desc.kind));
   // Fractions are cut toward zero, so 0.9 reads as 0.
   for (int i = 0; i < count; ++i)
      values[i] = int(parameter->values[i]);
   return count;
}

const char* cgGetStringParameterValue(CGparameter parameter)
{
   if (!parameter || parameter->type != CG_STRING) {
      setError(CG_INVALID_PARAMETER_ERROR);
      return nullptr;
   }
   // The value given in the effect text; the setters refuse strings, so it does not change.
   return parameter->desc.value.text.c_str();
}

CGannotation cgGetFirstParameterAnnotation(CGparameter parameter)
{
   return parameter ? first(parameter->annotations) : nullptr;
}

CGannotation cgGetFirstTechniqueAnnotation(CGtechnique technique)
{
   return technique ? first(technique->annotations) : nullptr;
}

CGannotation cgGetFirstPassAnnotation(CGpass pass)
{
   return pass ? first(pass->annotations) : nullptr;
}

// Serves parameters, techniques and passes alike, as makeAnnotations chains the annotations of all
// three.
CGannotation cgGetNextAnnotation(CGannotation annotation)
{
   return annotation ? annotation->next : nullptr;
}

CGannotation cgGetNamedParameterAnnotation(CGparameter parameter, const char* name)
{
   return parameter ? named(parameter->annotations, name) : nullptr;
}

CGannotation cgGetNamedTechniqueAnnotation(CGtechnique technique, const char* name)
{
   return technique ? named(technique->annotations, name) : nullptr;
}

CGannotation cgGetNamedPassAnnotation(CGpass pass, const char* name)
{
   return pass ? named(pass->annotations, name) : nullptr;
}

const char* cgGetAnnotationName(CGannotation annotation)
{
   return annotation ? annotation->desc.name.c_str() : nullptr;
}

CGtype cgGetAnnotationType(CGannotation annotation)
{
   return annotation ? annotation->type : CG_UNKNOWN_TYPE;
}

// Null has two meanings: for a null handle an error is set, for an annotation of another type it
// is not.
const char* cgGetStringAnnotationValue(CGannotation annotation)
{
   if (!annotation) {
      setError(CG_INVALID_ANNOTATION_HANDLE_ERROR);
      return nullptr;
   }
   return annotation->type == CG_STRING ? annotation->desc.value.text.c_str() : nullptr;
}

const float* cgGetFloatAnnotationValues(CGannotation annotation, int* count)
{
   const bool ok = annotation && (annotation->type == CG_FLOAT || annotation->type == CG_FLOAT2 ||
                                  annotation->type == CG_FLOAT3 || annotation->type == CG_FLOAT4);
   // The count may be null. For a wrong type it is set to 0, so a loop over it does nothing. A
   // float3 gives 3, the parser having checked the number of values.
   if (count)
      *count = ok ? int(annotation->desc.value.numbers.size()) : 0;
   return ok ? annotation->desc.value.numbers.data() : nullptr;
}

const int* cgGetIntAnnotationValues(CGannotation annotation, int* count)
{
   const bool ok = annotation && annotation->type == CG_INT;
   if (count)
      *count = ok ? int(annotation->ints.size()) : 0;
   // Points into the copy made by makeAnnotations and is valid while the effect lives.
   return ok ? annotation->ints.data() : nullptr;
}

const CGbool* cgGetBoolAnnotationValues(CGannotation annotation, int* count)
{
   const bool ok = annotation && annotation->type == CG_BOOL;
   if (count)
      *count = ok ? int(annotation->ints.size()) : 0;
   // Bools share the int copy, where the words true and false are 1 and 0.
   return ok ? annotation->ints.data() : nullptr;
}

CGstateassignment cgGetFirstSamplerStateAssignment(CGparameter sampler)
{
   return sampler ? first(sampler->states) : nullptr;
}

CGstateassignment cgGetNextStateAssignment(CGstateassignment assignment)
{
   return assignment ? assignment->next : nullptr;
}

CGstate cgGetStateAssignmentState(CGstateassignment assignment)
{
   if (!assignment) {
      setError(CG_INVALID_STATE_ASSIGNMENT_HANDLE_ERROR);
      return nullptr;
   }
   // Null without an error when the effect text used a state name that stateNamed does not know.
   return assignment->state;
}

const char* cgGetStateName(CGstate state)
{
   return state ? state->name.c_str() : nullptr;
}

CGtype cgGetStateType(CGstate state)
{
   return state ? state->type : CG_UNKNOWN_TYPE;
}

// Null for filter and wrap states, since build links a texture for "Texture" alone.
CGparameter cgGetTextureStateAssignmentValue(CGstateassignment assignment)
{
   return assignment ? assignment->texture : nullptr;
}
