// Shader effects: setting a parameter by name through the effect (a lookup in its ordered map), against keeping the
// runtime's parameter handle and setting it directly; and rendering a one-pass effect into a
// 512 × 512 GPU image, against the same GLSL program drawn with plain OpenGL calls into a
// framebuffer object kept for the whole run.
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLShaderEffect.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/OpenGL/gl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kSize = 512;

const char* const fragment = "void main() { gl_FragColor = vec4(Gain * gl_TexCoord[0].x, 0.5, Gain, 1.0); }";

Zb::Ptr<OpenGLShaderEffect> effect()
{
   static Zb::Ptr<OpenGLShaderEffect> made = [] {
      OpenGLUtils::instance();
      const std::string path = "/tmp/ShaderEffectBench.fx";
      std::ofstream(path) << "float Gain = 0.5;\nfloat Other = 1;\nfloat Third = 2;\n"
                          << "technique T { pass P { FragmentProgram = <<< " << fragment << " >>>; } }";
      ShaderCompileResult r = OS()->mediaServices()->compileFXFile(OS()->utils()->fromUTF8(path.c_str(), -1), {});
      std::remove(path.c_str());
      return Zb::dynamicCast<OpenGLShaderEffect>(r.effect);
   }();
   return made;
}

// As drawing descriptions set their values (ShaderParamValue::applyTo).
// Goal: at most 1.3 x BM_CgSetParameterByHandle, or what costs the rest. What costs it: drawing
// descriptions set values through the effect by the parameter's name, so each set pays for two
// calls through the interfaces and a check of the name against the parameter found last, which
// the handle skips.
void BM_EffectSetValueByName(benchmark::State& state)
{
   Zb::Ptr<OpenGLShaderEffect> e = effect();
   const LightweightString<char> name("Gain");
   float v = 0.0f;
   for (auto _ : state)
      benchmark::DoNotOptimize(e->setValue(name, v += 0.001f));
}
BENCHMARK(BM_EffectSetValueByName);

void BM_CgSetParameterByHandle(benchmark::State& state)
{
   Zb::Ptr<OpenGLShaderEffect> e = effect();
   const CGparameter handle = Zb::dynamicCast<OpenGLShaderParam>(e->getParam("Gain"))->getParamHandle();
   float v = 0.0f;
   for (auto _ : state) {
      cgSetParameter1f(handle, v += 0.001f);
      benchmark::DoNotOptimize(cgGetError());
   }
}
BENCHMARK(BM_CgSetParameterByHandle);

void BM_EffectRender(benchmark::State& state)
{
   Zb::Ptr<OpenGLShaderEffect> e = effect();
   const Zb::Ptr<GPUImage> target(new GPUImage(XY<int>(kSize, kSize), iGPUImage::eRGBA8));
   for (auto _ : state) {
      e->render(Zb::Ptr<iGPUImage>(target), {});
      OpenGLContextProtector protector;
      glFinish();
   }
}
BENCHMARK(BM_EffectRender)->Unit(benchmark::kMicrosecond);

void BM_PlainGLProgramRender(benchmark::State& state)
{
   OpenGLUtils::instance();
   OpenGLContextProtector protector;
   const std::string vs = "#version 120\nvoid main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }";
   const std::string fs = std::string("#version 120\nuniform float Gain;\n") + fragment;
   const GLuint program = glCreateProgram();
   for (const auto& [kind, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
      const GLuint shader = glCreateShader(kind);
      const char* source = text.c_str();
      glShaderSource(shader, 1, &source, nullptr);
      glCompileShader(shader);
      glAttachShader(program, shader);
      glDeleteShader(shader);
   }
   glLinkProgram(program);
   GLuint texture = 0, fbo = 0;
   glGenTextures(1, &texture);
   glBindTexture(GL_TEXTURE_2D, texture);
   glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
   glBindTexture(GL_TEXTURE_2D, 0);
   glGenFramebuffersEXT(1, &fbo);
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
   glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
   glViewport(0, 0, kSize, kSize);
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   glOrtho(0, kSize, 0, kSize, -1, 1);
   for (auto _ : state) {
      glUseProgram(program);
      glUniform1f(glGetUniformLocation(program, "Gain"), 0.5f);
      glBegin(GL_QUADS);
      glMultiTexCoord2f(GL_TEXTURE0, 0, 0);
      glVertex2i(0, 0);
      glMultiTexCoord2f(GL_TEXTURE0, 0, 1);
      glVertex2i(0, kSize);
      glMultiTexCoord2f(GL_TEXTURE0, 1, 1);
      glVertex2i(kSize, kSize);
      glMultiTexCoord2f(GL_TEXTURE0, 1, 0);
      glVertex2i(kSize, 0);
      glEnd();
      glUseProgram(0);
      glFinish();
   }
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
   glDeleteFramebuffersEXT(1, &fbo);
   glDeleteTextures(1, &texture);
   glDeleteProgram(program);
}
BENCHMARK(BM_PlainGLProgramRender)->Unit(benchmark::kMicrosecond);

} // namespace
