#pragma once

#include "OS/LightweightString.h"
#include "OS/Mac/OpenGLShaderParam.h"
#include "OS/iShaderEffect.h"
#include "platform/Cg/cgGL.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

class GPUImage;

// A compiled effect file: its valid techniques, parameters, samplers, texture inputs and
// render targets, and the passes of the current technique. Rendering runs the passes in
// order, each pass but the last into an intermediate image that later passes sample through
// the render-target texture its "Script" annotation names.
//
// Threads: used under the GL lock (load and destruction under a protector, render under the
// lock, renderPass inside a renderer).
class OpenGLShaderEffect : public iOpenGLShaderEffect
{
public:
   struct Sampler
   {
      CGparameter sampler = nullptr;
      CGparameter texture = nullptr; // the last texture state assignment's texture; null without one
   };

   struct InputEx : iShaderEffect::Input
   {
      InputEx() = default;
      explicit InputEx(CGparameter texture) : parameter(texture) {}
      CGparameter parameter = nullptr;
   };

   // An effect over a compiled Cg effect, which it owns from now on.
   OpenGLShaderEffect(CGprofile profile, CGeffect effect, const LightweightString<wchar_t>& sourceFile);
   ~OpenGLShaderEffect() override;
   OpenGLShaderEffect(const OpenGLShaderEffect&) = delete;
   OpenGLShaderEffect& operator=(const OpenGLShaderEffect&) = delete;

   // Compiles file with the definitions; a null effect (and the listing when the compiler gave
   // one) on failure or when no technique is valid. Reports on the standard streams.
   static ShaderCompileResult load(CGcontext context, CGprofile profile, const char* file,
                                   const std::vector<CompilerDefinition>& definitions);

   // iShaderEffectBase: as setFloat, setColour and setInt, without copying the name or the
   // parameter's handle.
   bool setValue(const LightweightString<char>& name, float value) override
   {
      OpenGLShaderParam* p = findParam(name);
      return p && p->setFloatValue(value);
   }
   bool setValue(const LightweightString<char>& name, const NormalisedRGB& value) override
   {
      OpenGLShaderParam* p = findParam(name);
      return p && p->setColourValue(value);
   }
   bool setValue(const LightweightString<char>& name, int value) override
   {
      OpenGLShaderParam* p = findParam(name);
      return p && p->setIntValue(value);
   }
   bool setTechnique(const LightweightString<char>& name) override;
   bool setTechnique(unsigned index) override;

   // iShaderEffect
   LightweightString<wchar_t> getSourceFile() const override { return sourceFile_; }
   unsigned getNumInputs() const override { return unsigned(inputs_.size()); }
   unsigned getNumParams() const override { return unsigned(parameters_.size()); }
   Zb::Ptr<iShaderParam> getParam(unsigned index) const override;
   Zb::Ptr<iShaderParam> getParam(const char* name) const override;
   Input getInput(unsigned index) const override;
   Zb::Ptr<iGPUImage> render(const XY<int>& size, const std::vector<Source>& sources, iGPUImage::eFormat format) override;
   void render(Zb::Ptr<iGPUImage> target, const std::vector<Source>& sources) override;

   // iOpenGLShaderEffect
   void renderPass(unsigned short pass, const Zb::Rectangle<float>& rect, const std::vector<Source>& sources) override;

   // Binding of texture inputs; renderPass binds for pass 0, render unbinds at its end.
   void bindTexture(const InputEx& input, const Zb::Ptr<iGPUResource>& texture);
   void bindTextures(const std::vector<Source>& sources);
   void unbindTextures();

   // What the effect holds, for inspection.
   bool hasTechnique() const { return currentTechnique_ != nullptr; }
   CGtechnique getCurrentTechnique() const { return currentTechnique_; }
   const std::vector<CGtechnique>& getTechniques() const { return techniques_; }
   const std::vector<std::pair<CGpass, CGparameter>>& getPasses() const { return passes_; }
   const std::vector<Sampler>& getSamplers() const { return samplers_; }
   const std::vector<InputEx>& getRenderTargets() const { return renderTargets_; }
   const std::list<std::pair<CGparameter, uint32_t>>& getBoundTextures() const { return boundTextures_; }
   const std::vector<Source>& getSources() const { return sources_; }
   CGprofile getProfile() const { return profile_; }

private:
   // Drawing descriptions set the same parameter again and again: the entry found last is
   // tried first (one length and byte comparison) before the ordered map. The map is filled
   // once at construction, so its entries stay put and may be remembered from any thread.
   OpenGLShaderParam* findParam(const LightweightString<char>& name) const
   {
      const ParameterEntry* last = lastFound_.load(std::memory_order_relaxed);
      if (last && last->first == name)
         return last->second.get();
      const auto it = parametersByName_.find(name);
      if (it == parametersByName_.end())
         return nullptr;
      lastFound_.store(&*it, std::memory_order_relaxed);
      return it->second.get();
   }
   void buildParameters();
   void buildInputs();
   void buildPasses();

   std::map<LightweightString<char>, CGtechnique> techniquesByName_;
   std::vector<CGtechnique> techniques_;
   std::map<LightweightString<char>, Zb::Ptr<OpenGLShaderParam>> parametersByName_;
   using ParameterEntry = std::pair<const LightweightString<char>, Zb::Ptr<OpenGLShaderParam>>;
   mutable std::atomic<const ParameterEntry*> lastFound_{nullptr};
   std::vector<Zb::Ptr<OpenGLShaderParam>> parameters_;
   std::vector<Sampler> samplers_;
   std::vector<InputEx> inputs_;
   std::vector<InputEx> renderTargets_;
   std::list<std::pair<CGparameter, uint32_t>> boundTextures_;
   std::vector<std::pair<CGpass, CGparameter>> passes_;
   CGtechnique currentTechnique_ = nullptr;
   CGeffect effect_;
   CGprofile profile_;
   std::vector<Source> sources_;
   LightweightString<wchar_t> sourceFile_;
};
