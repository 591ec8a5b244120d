#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/XYZ.h"
#include "OS/i3DEffect.h"
#include "OS/iCriticalSection.h"
#include "OS/iFont.h"
#include "OS/iGPUComputeContext.h"
#include "OS/iGPUImage.h"
#include "OS/iHostImage.h"
#include "OS/iImage3D.h"
#include "OS/iObject.h"
#include "OS/iShaderEffect.h"
#include "OS/iTimer.h"

#include <vector>

// The OS layer's factory for images, GPU surfaces and the transfers between them, fonts for
// surfaces, shader and 3-D effects, compute contexts, screen grabs and timers. Reached through
// OS()->mediaServices(); lives for the process. No locking of its own: the objects it hands
// out follow their own threading rules. Unsupported operations answer null (or 0) rather than
// failing. The declaration order is part of the contract between deliverables.
class iMediaServices : public iObject
{
public:
   ~iMediaServices() override = default;

   // image must be a GPU image of this layer; null otherwise.
   virtual Zb::Ptr<iHostImage> copyToHost(const Zb::Ptr<iGPUImage>& image) const = 0;
   virtual Zb::Ptr<iGPUImage> copyToGPU(const Zb::Ptr<iHostImage>& image, iGPUImage::eFormat format) const = 0;
   virtual Zb::Ptr<iHostImage3D> copyToHost(const Zb::Ptr<iGPUImage3D>& image) const = 0;
   virtual Zb::Ptr<iGPUImage3D> copyToGPU(const Zb::Ptr<iHostImage3D>& image) const = 0;
   virtual bool isSupported(iGPUImage::eFormat format) const = 0;
   // A host image of that size whose pixels are not initialised.
   virtual Zb::Ptr<iHostImage> createHostSurface(const XY<int>& size) const = 0;
   virtual Zb::Ptr<iGPUImage> createGPUSurface(const XY<int>& size, iGPUImage::eFormat format) const = 0;
   // A host surface like createHostSurface; format is not used.
   virtual Zb::Ptr<iHostImage> createGPUReadySurface(const XY<int>& size, iGPUImage::eFormat format) const = 0;
   virtual Zb::Ptr<iGPUImage3D> createGPUImage3D(const XYZ<unsigned char>& size) const = 0;
   // Always the plain style; extra reaches the font, which ignores it.
   virtual Zb::Ptr<iFont> createHostSurfaceFont(const LightweightString<wchar_t>& family, unsigned size,
                                                unsigned extra) const = 0;
   virtual Zb::Ptr<iFont> createGPUSurfaceFont(const LightweightString<wchar_t>& family, unsigned size,
                                               unsigned style) const = 0;
   // Empties the texture cache (at shut-down).
   virtual void clearCaches() = 0;
   virtual Zb::Ptr<iHostImage> grabScreen(const XY<int>& size) = 0;
   // A debugging aid; answers null.
   virtual Zb::Ptr<iObject> beginScreenCapture(LightweightString<wchar_t>& out, const LightweightString<char>& name) = 0;
   virtual void endScreenCapture(const LightweightString<char>& name) = 0;
   // Type eOpenCL only; null when no context can be made.
   virtual Zb::Ptr<iGPUComputeContext> createGPUComputeContext(iGPUComputeContext::eType type) const = 0;
   // Null: the GL lock is taken through the OpenGL utilities.
   virtual Zb::Ptr<iCriticalSection> getGPULock() const = 0;
   virtual void resetGPUContext() const = 0;
   // The compiled effect, or a null effect and the compiler's listing. Call from one thread
   // at a time (in practice the main thread): the first call sets up the compiler.
   virtual ShaderCompileResult compileFXFile(const LightweightString<wchar_t>& path,
                                             const std::vector<iShaderEffect::CompilerDefinition>& defines) const = 0;
   virtual Zb::Ptr<i3DEffect> create3DEffect() const = 0;
   // compileFXFile without the listing.
   virtual Zb::Ptr<iShaderEffectBase> createShaderEffect(const LightweightString<wchar_t>& path,
                                                         const std::vector<iShaderEffect::CompilerDefinition>& defines) const
   {
      return Zb::Ptr<iShaderEffectBase>(compileFXFile(path, defines).effect);
   }
   // No audio on this layer: null and 0.
   virtual Zb::Ptr<iObject> createAudioBuffer(unsigned size) const = 0;
   virtual unsigned getNumAudioOutputChannels() const = 0;
   // A timer whose wait blocks the calling thread; period is not used.
   virtual Zb::Ptr<iTimer> createTimer(unsigned period) const = 0;
};
