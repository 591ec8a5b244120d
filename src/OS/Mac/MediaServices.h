#pragma once

#include "OS/Ptr.h"
#include "OS/iMediaServices.h"
#include "platform/Cg/cgGL.h"

#include <mutex>

// The OS layer's media services. Most operations construct objects of the GPU and image
// classes; this class itself holds only the shader compiler's context and profile, made on
// the first compile and kept for the process. Member of the OS object: its construction
// neither allocates nor calls OS().
class MediaServices : public iMediaServices
{
public:
   MediaServices() = default;
   ~MediaServices() override = default;
   MediaServices(const MediaServices&) = delete;
   MediaServices& operator=(const MediaServices&) = delete;

   Zb::Ptr<iHostImage> copyToHost(const Zb::Ptr<iGPUImage>& image) const override;
   Zb::Ptr<iGPUImage> copyToGPU(const Zb::Ptr<iHostImage>& image, iGPUImage::eFormat format) const override;
   Zb::Ptr<iHostImage3D> copyToHost(const Zb::Ptr<iGPUImage3D>&) const override { return {}; }
   Zb::Ptr<iGPUImage3D> copyToGPU(const Zb::Ptr<iHostImage3D>& image) const override;
   bool isSupported(iGPUImage::eFormat format) const override;
   Zb::Ptr<iHostImage> createHostSurface(const XY<int>& size) const override;
   Zb::Ptr<iGPUImage> createGPUSurface(const XY<int>& size, iGPUImage::eFormat format) const override;
   Zb::Ptr<iHostImage> createGPUReadySurface(const XY<int>& size, iGPUImage::eFormat format) const override;
   Zb::Ptr<iGPUImage3D> createGPUImage3D(const XYZ<unsigned char>&) const override { return {}; }
   Zb::Ptr<iFont> createHostSurfaceFont(const LightweightString<wchar_t>& family, unsigned size,
                                        unsigned extra) const override;
   Zb::Ptr<iFont> createGPUSurfaceFont(const LightweightString<wchar_t>& family, unsigned size,
                                       unsigned style) const override;
   void clearCaches() override;
   // The current picture of the main display; null when there is no screen. Main thread.
   Zb::Ptr<iHostImage> grabScreen(const XY<int>& size) override;
   // Records nothing here (and so writes no file): a line in the log, and null.
   Zb::Ptr<iObject> beginScreenCapture(LightweightString<wchar_t>& out, const LightweightString<char>& name) override;
   void endScreenCapture(const LightweightString<char>&) override {}
   Zb::Ptr<iGPUComputeContext> createGPUComputeContext(iGPUComputeContext::eType type) const override;
   Zb::Ptr<iCriticalSection> getGPULock() const override { return {}; }
   void resetGPUContext() const override {}
   ShaderCompileResult compileFXFile(const LightweightString<wchar_t>& path,
                                     const std::vector<iShaderEffect::CompilerDefinition>& defines) const override;
   Zb::Ptr<i3DEffect> create3DEffect() const override;
   Zb::Ptr<iObject> createAudioBuffer(unsigned) const override { return {}; }
   unsigned getNumAudioOutputChannels() const override { return 0; }
   Zb::Ptr<iTimer> createTimer(unsigned period) const override;

   // The compiler's context (null before the first compile, or when it could not be made)
   // and the profile chosen for it.
   CGcontext getCgContext() const { return cgContext_; }
   CGprofile getCgProfile() const { return cgProfile_; }

private:
   // Made once; a failed creation is not retried.
   void createCgContext() const;

   mutable std::once_flag cgOnce_;
   mutable CGcontext cgContext_ = nullptr;
   mutable CGprofile cgProfile_ = CGprofile(0);
};
