/*
 * Compiles Cg effect files and draws images through their passes. Loading builds an object that
 * collects the valid techniques, then the parameters, samplers and textures, and last the passes
 * of the current technique, which are matched against the render targets found just before.
 * Rendering sends each pass but the last into an intermediate image, which is bound as a texture
 * for the passes after it, and the last into the caller's target. Textures bound on the way are
 * recorded in boundTextures_, so that one call at the end can unbind them.
 */
#include "OS/Mac/OpenGLShaderEffect.h"

#include "OS/Mac/GPUImage.h"
#include "OS/Mac/GPURenderer.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/OpenGL/gl.h"

#include <cstdio>
#include <string>
#include <strings.h>

namespace {

// Finds the name of the texture a pass draws into from its "Script" annotation:
// "RENDERCOLORTARGET0 = Blur;" gives "Blur". Case is ignored in the prefix, but its spaces must
// match. A missing annotation or another beginning gives an empty name, which buildPasses takes as
// a pass without a render target.
LightweightString<char> scriptTarget(CGpass pass)
{
   static const char prefix[] = "RENDERCOLORTARGET0 = ";
   const size_t prefixLength = sizeof prefix - 1; // 21
   const CGannotation script = cgGetNamedPassAnnotation(pass, "Script");
   const char* value = script ? cgGetStringAnnotationValue(script) : nullptr;
   if (!value || strncasecmp(value, prefix, prefixLength) != 0)
      return LightweightString<char>();
   // The text after the prefix without its last character, normally the closing ';'.
   const std::string rest(value + prefixLength);
   return rest.empty() ? LightweightString<char>() : LightweightString<char>(rest.c_str(), unsigned(rest.size() - 1));
}

// The cast goes across from the resource interface to the texture interface; a null resource or
// one that is no OpenGL texture gives 0, OpenGL's name for no texture.
uint32_t textureOf(const Zb::Ptr<iGPUResource>& resource)
{
   const auto* texture = dynamic_cast<const iOpenGLTexture*>(resource.get());
   return texture ? texture->getTextureID() : 0;
}

} // namespace

OpenGLShaderEffect::OpenGLShaderEffect(CGprofile profile, CGeffect effect, const LightweightString<wchar_t>& sourceFile)
   : effect_(effect), profile_(profile), sourceFile_(sourceFile)
{
   // Techniques that fail validation are dropped, so the index given to setTechnique counts only
   // the valid ones. The first valid one becomes current.
   for (CGtechnique t = cgGetFirstTechnique(effect_); t; t = cgGetNextTechnique(t)) {
      if (cgValidateTechnique(t) != CG_TRUE)
         continue;
      techniquesByName_.emplace(LightweightString<char>(cgGetTechniqueName(t)), t);
      techniques_.push_back(t);
      if (!currentTechnique_)
         currentTechnique_ = t;
   }
   // Without a valid technique the lists stay empty, and load discards the object.
   if (currentTechnique_) {
      buildParameters();
      buildInputs();
      buildPasses();
   }
}

OpenGLShaderEffect::~OpenGLShaderEffect()
{
   // The object owns the effect it was constructed with, and destroys it under the GL lock with a
   // context current.
   OpenGLContextProtector protector;
   cgDestroyEffect(effect_);
}

void OpenGLShaderEffect::buildParameters()
{
   for (CGparameter p = cgGetFirstEffectParameter(effect_); p; p = cgGetNextParameter(p)) {
      const CGtype type = cgGetParameterType(p);
      // These types are handled by buildInputs. A CG_SAMPLER3D is not held back here, so it is
      // listed both as a parameter and as a sampler.
      if (type == CG_SAMPLER2D || type == CG_TEXTURE)
         continue;
      Zb::Ptr<OpenGLShaderParam> param(new OpenGLShaderParam(p));
      parameters_.push_back(param);
      parametersByName_.emplace(LightweightString<char>(cgGetParameterName(p)), param);
   }
}

void OpenGLShaderEffect::buildInputs()
{
   for (CGparameter p = cgGetFirstEffectParameter(effect_); p; p = cgGetNextParameter(p)) {
      const CGtype type = cgGetParameterType(p);
      if (type == CG_SAMPLER2D || type == CG_SAMPLER3D) {
         Sampler sampler;
         sampler.sampler = p;
         // Finds the texture parameter the sampler's state refers to. bindTexture compares against
         // this link to learn which samplers read a given input.
         for (CGstateassignment sa = cgGetFirstSamplerStateAssignment(p); sa; sa = cgGetNextStateAssignment(sa)) {
            if (cgGetStateType(cgGetStateAssignmentState(sa)) == CG_TEXTURE)
               sampler.texture = cgGetTextureStateAssignmentValue(sa);
         }
         samplers_.push_back(sampler);
      }
      else if (type == CG_TEXTURE) {
         InputEx input(p);
         input.name = cgGetParameterName(p);
         if (const CGannotation resource = cgGetNamedParameterAnnotation(p, "Resource")) {
            if (const char* value = cgGetStringAnnotationValue(resource))
               input.resource = value;
         }
         const char* semantic = cgGetParameterSemantic(p);
         // Textures with this semantic are filled by the effect's own passes, so they are kept
         // apart from the inputs that callers supply and getInput reports.
         if (semantic && std::string(semantic) == "RENDERCOLORTARGET")
            renderTargets_.push_back(input);
         else
            inputs_.push_back(input);
      }
   }
   for (const InputEx& input : inputs_)
      sources_.emplace_back(input.name, Zb::Ptr<iGPUResource>());
}

void OpenGLShaderEffect::buildPasses()
{
   passes_.clear();
   // Each entry pairs a pass with the texture parameter its image feeds, or null. If pass 0
   // targets Blur and pass 1 has no script, the list is (pass 0, Blur), (pass 1, null). Since
   // passes can be left out, positions here may differ from those in the effect file.
   for (CGpass pass = cgGetFirstPass(currentTechnique_); pass; pass = cgGetNextPass(pass)) {
      const LightweightString<char> target = scriptTarget(pass);
      if (target.empty()) {
         passes_.emplace_back(pass, nullptr);
         continue;
      }
      for (const InputEx& rt : renderTargets_) {
         if (rt.name == target) {
            passes_.emplace_back(pass, rt.parameter);
            break;
         }
      }
      // A target that names no render texture leaves the pass out.
   }
}

bool OpenGLShaderEffect::setTechnique(const LightweightString<char>& name)
{
   const auto it = techniquesByName_.find(name);
   if (it == techniquesByName_.end())
      return false;
   // buildPasses reads currentTechnique_, so it is set first. An unknown name has already
   // returned, leaving technique and passes unchanged.
   currentTechnique_ = it->second;
   buildPasses();
   return true;
}

bool OpenGLShaderEffect::setTechnique(unsigned index)
{
   if (index >= techniques_.size())
      return false;
   currentTechnique_ = techniques_[index];
   buildPasses();
   return true;
}

Zb::Ptr<iShaderParam> OpenGLShaderEffect::getParam(unsigned index) const
{
   // The index counts the entries kept by buildParameters, not all parameters of the effect.
   return index < parameters_.size() ? Zb::Ptr<iShaderParam>(parameters_[index]) : Zb::Ptr<iShaderParam>();
}

Zb::Ptr<iShaderParam> OpenGLShaderEffect::getParam(const char* name) const
{
   if (!name)
      return Zb::Ptr<iShaderParam>();
   const auto it = parametersByName_.find(LightweightString<char>(name));
   return it == parametersByName_.end() ? Zb::Ptr<iShaderParam>() : Zb::Ptr<iShaderParam>(it->second);
}

iShaderEffect::Input OpenGLShaderEffect::getInput(unsigned index) const
{
   Input input;
   if (index < inputs_.size()) {
      input.name = inputs_[index].name;
      input.resource = inputs_[index].resource;
   }
   return input;
}

void OpenGLShaderEffect::bindTexture(const InputEx& input, const Zb::Ptr<iGPUResource>& texture)
{
   if (!input.parameter)
      return; // a pass without render target: no sampler reads its image
   // The loop goes on after a match because several samplers may read the same texture parameter.
   for (const Sampler& s : samplers_) {
      if (s.texture != input.parameter)
         continue;
      if (!texture) {
         glBindTexture(GL_TEXTURE_2D, 0);
         continue;
      }
      const uint32_t name = textureOf(texture);
      cgGLSetupSampler(s.sampler, name);
      // One entry per sampler: drawing through the effect again without an unbind (as text
      // drawing does) replaces the entry instead of adding one per draw.
      bool found = false;
      for (auto& bound : boundTextures_) {
         if (bound.first == s.sampler) {
            bound.second = name;
            found = true;
         }
      }
      if (!found)
         boundTextures_.emplace_back(s.sampler, name);
   }
}

void OpenGLShaderEffect::bindTextures(const std::vector<Source>& sources)
{
   const size_t n = sources.size();
   const size_t m = inputs_.size();
   // With fewer sources than inputs, sources_ follows the order of inputs_; otherwise it follows
   // the caller's order and keeps extra sources too. For inputs A and B, the single source B gives
   // A black and then B, while sources B, A stay B, A. renderPass numbers its texture-coordinate
   // sets by this order.
   if (n < m) {
      sources_.resize(m);
      for (size_t i = 0; i < m; ++i) {
         const Source* match = nullptr;
         for (const Source& s : sources) {
            if (s.name == inputs_[i].name) {
               match = &s;
               break;
            }
         }
         if (match) {
            sources_[i].resource = match->resource;
            std::copy(match->texCoords, match->texCoords + 4, sources_[i].texCoords);
         }
         else {
            sources_[i].resource = OpenGLUtils::instance()->getBlackTexture();
            // Default coordinates overwrite those an earlier draw may have left in this entry.
            const Source defaults;
            std::copy(defaults.texCoords, defaults.texCoords + 4, sources_[i].texCoords);
         }
         bindTexture(inputs_[i], sources_[i].resource);
      }
      return;
   }
   sources_.resize(n);
   for (const InputEx& input : inputs_) {
      for (const Source& s : sources) {
         if (s.name == input.name) {
            bindTexture(input, s.resource);
            break;
         }
      }
   }
   for (size_t k = 0; k < n; ++k) {
      sources_[k].resource = sources[k].resource;
      std::copy(sources[k].texCoords, sources[k].texCoords + 4, sources_[k].texCoords);
   }
}

void OpenGLShaderEffect::unbindTextures()
{
   for (const auto& bound : boundTextures_) {
      // Each sampler has its own texture unit, which must be active before its bindings can be
      // cleared. Both the 2-D and the 3-D binding are cleared, whichever the sampler used.
      glActiveTexture(cgGLGetTextureEnum(bound.first));
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindTexture(GL_TEXTURE_3D, 0);
   }
   // The entries stay, but the effect gives up its references to the caller's images.
   for (Source& s : sources_)
      s.resource.reset();
   boundTextures_.clear();
}

void OpenGLShaderEffect::renderPass(unsigned short pass, const Zb::Rectangle<float>& rect, const std::vector<Source>& sources)
{
   // Sources are bound only for pass 0; later passes draw with those bindings, so pass 0 has to
   // come first.
   if (pass == 0)
      bindTextures(sources);
   if (pass >= passes_.size())
      return; // no such pass in the current technique
   const CGpass cgPass = passes_[pass].first;
   // Texture state changed by the pass is put back by the matching glPopAttrib.
   glPushAttrib(GL_TEXTURE_BIT);
   cgSetPassState(cgPass);
   cgUpdatePassParameters(cgPass);

   const uint8_t k = uint8_t(sources_.size());
   const int x0 = int(rect.x0), y0 = int(rect.y0), x1 = int(rect.x1), y1 = int(rect.y1);
   // Corners in drawing order with their texture-coordinate entry and unit-square value.
   const struct
   {
      int x, y, entry;
      float u, v;
   } corners[4] = {{x0, y0, 0, 0, 0}, {x0, y1, 2, 0, 1}, {x1, y1, 3, 1, 1}, {x1, y0, 1, 1, 0}};
   // GL_QUADS needs the corners in order around the edge, while the coordinate entries run row by
   // row, hence the entries 0, 2, 3, 1. Sets 1 to k carry the sources' coordinates, and sets 0 and
   // k + 1 the unit square: with two sources, sets 1 and 2 are theirs and sets 0 and 3 run from 0
   // to 1.
   glBegin(GL_QUADS);
   for (const auto& c : corners) {
      for (unsigned i = 0; i < k; ++i) {
         const XY<float>& t = sources_[i].texCoords[c.entry];
         glMultiTexCoord2f(GLenum(GL_TEXTURE1 + i), t.x, t.y);
      }
      glMultiTexCoord2f(GL_TEXTURE0, c.u, c.v);
      glMultiTexCoord2f(GLenum(GL_TEXTURE1 + k), c.u, c.v);
      // The vertex takes the texture coordinates current at this call, so they are all set before
      // it.
      glVertex2i(c.x, c.y);
   }
   glEnd();

   cgResetPassState(cgPass);
   glPopAttrib();
}

void OpenGLShaderEffect::render(Zb::Ptr<iGPUImage> target, const std::vector<Source>& sources)
{
   const Zb::Ptr<GPUImage> image = Zb::dynamicCast<GPUImage>(target);
   if (!currentTechnique_ || passes_.empty() || !image)
      return;
   OpenGLUtils* utils = OpenGLUtils::instance();
   // Held over all passes, because sources_, boundTextures_ and the Cg state belong to the effect
   // and a second draw in between would mix with this one. The protector below takes the lock
   // again on the same thread.
   CriticalSectionLock lock(utils->getLock());
   const XY<int> size = image->getSize();
   const size_t count = passes_.size();
   std::vector<Zb::Ptr<GPUImage>> intermediates;
   // One image fewer than there are passes: with three passes, pass 0 draws into the first, pass 1
   // into the second and pass 2 into the target. They live until the function ends, so later
   // passes can still read them.
   for (size_t i = 0; i + 1 < count; ++i)
      intermediates.emplace_back(new GPUImage(size, iGPUImage::eRGBA8));
   for (size_t i = 0; i < count; ++i) {
      const bool last = i + 1 == count;
      const Zb::Ptr<GPUImage> into = last ? image : intermediates[i];
      const Zb::Ptr<GPURenderer> renderer(new GPURenderer(into.get(), GPURenderer::eBottomUp));
      renderPass(static_cast<unsigned short>(i), Zb::Rectangle<float>(0, 0, float(size.x), float(size.y)), sources);
      // Makes this pass's image readable by the samplers of its target texture. The last pass has
      // no successor to read it.
      if (!last)
         bindTexture(InputEx(passes_[i].second), Zb::Ptr<iGPUResource>(into));
   }
   // The renderers have gone by now, so the unbinding calls need a guard of their own.
   OpenGLContextProtector protector;
   unbindTextures();
}

Zb::Ptr<iGPUImage> OpenGLShaderEffect::render(const XY<int>& size, const std::vector<Source>& sources,
                                               iGPUImage::eFormat format)
{
   // Checked before the image is made, so an effect without a technique gives null instead of an
   // undrawn image.
   if (!currentTechnique_)
      return Zb::Ptr<iGPUImage>();
   Zb::Ptr<iGPUImage> image(new GPUImage(size, format));
   render(image, sources);
   return image;
}

ShaderCompileResult OpenGLShaderEffect::load(CGcontext context, CGprofile profile, const char* file,
                                             const std::vector<CompilerDefinition>& definitions)
{
   ShaderCompileResult result;
   if (!context)
      return result;
   OpenGLContextProtector protector;
   fprintf(stderr, "Compiling shader : %s .. ", file);

   std::vector<std::string> texts = {"-DPROFILE=glslf", "-DOSX=1"};
   // A definition with name TAPS and value 4 becomes -DTAPS=4.
   for (const CompilerDefinition& d : definitions)
      texts.push_back(std::string("-D") + d.name.c_str() + "=" + d.value.c_str());
   std::vector<const char*> arguments;
   // These pointers refer to the strings in texts, which must not grow or go away until the effect
   // has been created.
   for (const std::string& t : texts)
      arguments.push_back(t.c_str());
   // Cg finds the end of the argument list by this null.
   arguments.push_back(nullptr);

   const CGeffect effect = cgCreateEffectFromFile(context, file, arguments.data());
   if (!effect) {
      fprintf(stderr, "FAILED\n");
      if (cgGetError() == CG_INVALID_PROFILE_ERROR) {
         printf("Failed to load shader : %s (CG_INVALID_PROFILE_ERROR)\n", file);
      }
      else if (const char* listing = cgGetLastListing(context)) {
         result.listing = listing;
         printf("Failed to load shader : %s (%s)\n", file, listing);
      }
      else {
         printf("Failed to load shader : %s\n", file);
      }
      fflush(stdout);
      return result;
   }
   // From here the object owns the Cg effect, so dropping it when no technique is valid destroys
   // the effect too, and the result goes back without one.
   Zb::Ptr<OpenGLShaderEffect> loaded(new OpenGLShaderEffect(profile, effect, OS()->utils()->fromUTF8(file, -1)));
   if (loaded->hasTechnique()) {
      result.effect = loaded;
   }
   else {
      printf("OpenGLShaderEffect::load( %s ) : no valid techniques\n", file);
      fflush(stdout);
      loaded.reset();
   }
   fprintf(stderr, "done\n");
   return result;
}
