/*
 * Builds GLSL programs for effect passes and makes them current with the effect's parameter values
 * and sampler textures. compilePass builds a program when first needed and stores it in the pass;
 * applyPass calls it, then sends values to uniforms matched by name. Sampler textures are recorded
 * in the parameters, so they can be set with no context current and bound later by applyPass.
 * compilePass makes no check for a current context, so its callers must have one.
 */
#include "platform/Cg/CgRuntime.h"
#include "platform/OpenGL/OpenGL.h"

#include <cstdlib>

namespace CgRuntime {

namespace {

// Without a program of its own, a pass moves positions, colours and texture coordinates
// through unchanged.
const char* const defaultVertexProgram = "void main()\n"
                                         "{\n"
                                         "   gl_Position = ftransform();\n"
                                         "   gl_FrontColor = gl_Color;\n"
                                         "   gl_TexCoord[0] = gl_MultiTexCoord0;\n"
                                         "   gl_TexCoord[1] = gl_MultiTexCoord1;\n"
                                         "   gl_TexCoord[2] = gl_MultiTexCoord2;\n"
                                         "   gl_TexCoord[3] = gl_MultiTexCoord3;\n"
                                         "   gl_TexCoord[4] = gl_MultiTexCoord4;\n"
                                         "   gl_TexCoord[5] = gl_MultiTexCoord5;\n"
                                         "   gl_TexCoord[6] = gl_MultiTexCoord6;\n"
                                         "   gl_TexCoord[7] = gl_MultiTexCoord7;\n"
                                         "}\n";

// The length GL reports counts the terminating null, so a log of 10 characters gives 11 and the
// extra '\0' is stripped at the end. With no log the result is empty.
std::string infoLog(GLuint object, bool isProgram)
{
   GLint length = 0;
   if (isProgram)
      glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
   else
      glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
   std::string log(size_t(length > 0 ? length : 0), '\0');
   if (length > 0) {
      if (isProgram)
         glGetProgramInfoLog(object, length, nullptr, log.data());
      else
         glGetShaderInfoLog(object, length, nullptr, log.data());
   }
   while (!log.empty() && log.back() == '\0')
      log.pop_back();
   return log;
}

// Returns 0 on failure with the log appended to listing, so the messages of several stages add up
// in one string. On success the caller owns the shader and must delete it.
GLuint compileShader(GLenum kind, const std::string& source, std::string& listing)
{
   const GLuint shader = glCreateShader(kind);
   const char* text = source.c_str();
   glShaderSource(shader, 1, &text, nullptr);
   glCompileShader(shader);
   GLint ok = GL_FALSE;
   glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
   if (ok != GL_TRUE) {
      listing += infoLog(shader, false);
      glDeleteShader(shader);
      return 0;
   }
   return shader;
}

// Leaves the sampler's unit active, so callers must select the unit they want afterwards. The
// sampler's unit must not be negative.
void setSamplerTexture(const _CGparameter& sampler)
{
   glActiveTexture(GLenum(GL_TEXTURE0 + sampler.unit));
   glBindTexture(sampler.type == CG_SAMPLER3D ? GL_TEXTURE_3D : GL_TEXTURE_2D, sampler.texture);
}

} // namespace

bool hasCurrentGLContext()
{
   return CGLGetCurrentContext() != nullptr;
}

bool compilePass(_CGpass& pass, std::string& listing)
{
   if (pass.compiled)
      return pass.program != 0;
   // Marked before the attempt, so a pass that fails is not compiled again at every use;
   // deletePrograms clears the mark.
   pass.compiled = true;
   const _CGeffect& effect = *pass.technique->effect;
   const std::string where = "pass '" + pass.desc.name + "' of technique '" + pass.technique->name + "'";
   std::string log;
   // The prelude comes first because GLSL wants #version ahead of other code and the program uses
   // the uniforms declared there. Both stages are compiled before either result is tested, so one
   // listing can show the errors of both.
   const GLuint vs = compileShader(GL_VERTEX_SHADER,
                                   effect.prelude + (pass.desc.vertexProgram.empty() ? defaultVertexProgram
                                                                                     : pass.desc.vertexProgram),
                                   log);
   const GLuint fs = compileShader(GL_FRAGMENT_SHADER, effect.prelude + pass.desc.fragmentProgram, log);
   if (vs == 0 || fs == 0) {
      if (vs)
         glDeleteShader(vs);
      if (fs)
         glDeleteShader(fs);
      listing = where + " : error: " + log;
      return false;
   }
   const GLuint program = glCreateProgram();
   glAttachShader(program, vs);
   glAttachShader(program, fs);
   glLinkProgram(program);
   // GL keeps an attached shader alive until its program goes, so these calls only mark the
   // shaders, and deleting the program later frees them too.
   glDeleteShader(vs);
   glDeleteShader(fs);
   GLint ok = GL_FALSE;
   glGetProgramiv(program, GL_LINK_STATUS, &ok);
   if (ok != GL_TRUE) {
      listing = where + " : error: " + infoLog(program, true);
      glDeleteProgram(program);
      return false;
   }
   pass.program = program;
   return true;
}

void deletePrograms(_CGeffect& effect)
{
   const bool current = hasCurrentGLContext();
   for (auto& technique : effect.techniques) {
      for (auto& pass : technique->passes) {
         if (pass->program && current)
            glDeleteProgram(pass->program);
         // Both fields are reset together: with compiled left true, compilePass would take program
         // 0 for an earlier failure and never build again.
         pass->program = 0;
         pass->compiled = false;
      }
   }
}

// With bindSamplers false, values and sampler units are still sent but texture bindings stay as
// they are. When compiling fails, the previously current program remains in use.
void applyPass(_CGpass& pass, bool bindSamplers)
{
   if (!hasCurrentGLContext())
      return;
   std::string listing;
   if (!compilePass(pass, listing)) {
      _CGcontext* context = pass.technique->effect->context;
      context->listing = listing;
      context->hasListing = true;
      setError(CG_COMPILER_ERROR);
      return;
   }
   glUseProgram(pass.program);
   for (const auto& p : pass.technique->effect->parameters) {
      // The location is -1 for names the linked program does not use, including strings and
      // textures, which have no uniform. That is normal, and an unused sampler's texture is not
      // bound either.
      const GLint location = glGetUniformLocation(pass.program, p->desc.name.c_str());
      if (location < 0)
         continue;
      switch (p->type) {
      case CG_FLOAT:
         glUniform1f(location, p->values[0]);
         break;
      case CG_FLOAT2:
         glUniform2fv(location, 1, p->values);
         break;
      case CG_FLOAT3:
         glUniform3fv(location, 1, p->values);
         break;
      case CG_FLOAT4:
         glUniform4fv(location, 1, p->values);
         break;
      case CG_INT:
      case CG_BOOL:
         // Ints and bools are stored as floats like the other values, so 3.0f is sent as 3 and
         // true as 1.
         glUniform1i(location, GLint(p->values[0]));
         break;
      case CG_SAMPLER2D:
      case CG_SAMPLER3D:
         // The uniform takes the bare index, not the GL enum: unit 2 sends 2, while
         // setSamplerTexture activates GL_TEXTURE0 + 2.
         glUniform1i(location, p->unit);
         if (bindSamplers)
            setSamplerTexture(*p);
         break;
      default:
         break;
      }
   }
   // The loop may leave a later unit active; going back to unit 0 keeps texture calls that expect
   // the default unit from changing a sampler's binding.
   if (bindSamplers)
      glActiveTexture(GL_TEXTURE0);
}

void resetPass()
{
   if (hasCurrentGLContext())
      glUseProgram(0);
}

} // namespace CgRuntime

using namespace CgRuntime;

CGprofile cgGLGetLatestProfile(CGGLenum profileClass)
{
   switch (profileClass) {
   case CG_GL_FRAGMENT:
      return CG_PROFILE_GLSLF;
   case CG_GL_VERTEX:
      return CG_PROFILE_GLSLV;
   default:
      return CG_PROFILE_UNKNOWN;
   }
}

void cgGLSetOptimalOptions(CGprofile)
{
}

void cgGLRegisterStates(CGcontext context)
{
   if (!isContext(context))
      return setError(CG_INVALID_CONTEXT_HANDLE_ERROR);
   context->statesRegistered = true;
}

bool cgGLAreStatesRegistered(CGcontext context)
{
   return isContext(context) && context->statesRegistered;
}

void cgGLSetTextureParameter(CGparameter sampler, GLuint texture)
{
   if (!sampler)
      return setError(CG_INVALID_PARAM_HANDLE_ERROR);
   // The unit stays -1 for parameters that are not samplers, so this is the type check.
   if (sampler->unit < 0)
      return setError(CG_INVALID_PARAMETER_TYPE_ERROR);
   sampler->texture = texture;
}

void cgGLSetupSampler(CGparameter sampler, GLuint texture)
{
   cgGLSetTextureParameter(sampler, texture);
   // The conditions are tested again because cgGLSetTextureParameter reports a bad handle only
   // through setError. The active unit is saved and restored around the bind, so the caller's own
   // texture calls still reach the unit it had chosen.
   if (sampler && sampler->unit >= 0 && hasCurrentGLContext()) {
      GLint active = GL_TEXTURE0;
      glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
      setSamplerTexture(*sampler);
      glActiveTexture(GLenum(active));
   }
}

GLuint cgGLGetTextureParameter(CGparameter sampler)
{
   // 0 stands both for a null handle and for a sampler with no texture; no error is set.
   return sampler ? sampler->texture : 0;
}

GLenum cgGLGetTextureEnum(CGparameter sampler)
{
   if (!sampler || sampler->unit < 0) {
      setError(CG_INVALID_PARAMETER_ERROR);
      return GL_INVALID_OPERATION;
   }
   return GLenum(GL_TEXTURE0 + sampler->unit);
}
