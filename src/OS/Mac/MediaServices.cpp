/*
 * Builds the image, font, effect, timer and compute objects of the media services, mostly by
 * wrapping a new concrete object in a Zb::Ptr to its interface. Some requests that cannot be met
 * give a null pointer, such as a compute type other than OpenCL or a failed screen grab. The state
 * kept here is the Cg context and profile, which compileFXFile() has made on its first call and
 * passes to the shader loader on each call.
 */
#include "OS/Mac/MediaServices.h"

#include "OS/Mac/CGImageWrapper.h"
#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/FileManager.h"
#include "OS/Mac/Font.h"
#include "OS/Mac/GPUFont.h"
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/MMTimer.h"
#include "OS/Mac/OpenCLContext.h"
#include "OS/Mac/OpenGL3DEffect.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLImage3D.h"
#include "OS/Mac/OpenGLShaderEffect.h"
#include "OS/Mac/OpenGLTextureCache.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/CoreGraphics/CGDisplay.h"

Zb::Ptr<iHostImage> MediaServices::copyToHost(const Zb::Ptr<iGPUImage>& image) const
{
   // Only a GPUImage can be read back here; for another implementation the cast gives null, and so
   // does this method.
   const Zb::Ptr<GPUImage> gpuImage = Zb::dynamicCast<GPUImage>(image);
   if (!gpuImage)
      return {};
   return OpenGLUtils::copyToHost(gpuImage);
}

Zb::Ptr<iGPUImage> MediaServices::copyToGPU(const Zb::Ptr<iHostImage>& image, iGPUImage::eFormat format) const
{
   return Zb::Ptr<iGPUImage>(new GPUImage(image, format));
}

Zb::Ptr<iGPUImage3D> MediaServices::copyToGPU(const Zb::Ptr<iHostImage3D>& image) const
{
   return Zb::Ptr<iGPUImage3D>(OpenGLImage3D::create(image));
}

bool MediaServices::isSupported(iGPUImage::eFormat format) const
{
   return OpenGLUtils::isSupported(format);
}

Zb::Ptr<iHostImage> MediaServices::createHostSurface(const XY<int>& size) const
{
   return Zb::Ptr<iHostImage>(new CocoaImage(size, 1));
}

Zb::Ptr<iGPUImage> MediaServices::createGPUSurface(const XY<int>& size, iGPUImage::eFormat format) const
{
   return Zb::Ptr<iGPUImage>(new GPUImage(size, format));
}

Zb::Ptr<iHostImage> MediaServices::createGPUReadySurface(const XY<int>& size, iGPUImage::eFormat) const
{
   // The format plays no part: the surface is the same kind that createHostSurface() gives.
   return createHostSurface(size);
}

Zb::Ptr<iFont> MediaServices::createHostSurfaceFont(const LightweightString<wchar_t>& family, unsigned size,
                                                    unsigned extra) const
{
   return Zb::Ptr<iFont>(new Font(family, size, 0, extra));
}

Zb::Ptr<iFont> MediaServices::createGPUSurfaceFont(const LightweightString<wchar_t>& family, unsigned size,
                                                   unsigned style) const
{
   return Zb::Ptr<iFont>(new GPUFont(family, size, style, 0));
}

void MediaServices::clearCaches()
{
   OpenGLTextureCache::instance().clear();
}

Zb::Ptr<iHostImage> MediaServices::grabScreen(const XY<int>&)
{
   CGImageRef image = CGDisplayCreateImage(CGMainDisplayID());
   if (!image)
      return {};
   return Zb::Ptr<iHostImage>(new CGImageWrapper(image));
}

Zb::Ptr<iObject> MediaServices::beginScreenCapture(LightweightString<wchar_t>&, const LightweightString<char>&)
{
   // No file is made, so none that is already there can be touched.
   OS()->utils()->log("MediaServices::beginScreenCapture() : screens cannot be recorded on this platform\n",
                      nullptr);
   return {};
}

Zb::Ptr<iGPUComputeContext> MediaServices::createGPUComputeContext(iGPUComputeContext::eType type) const
{
   if (type != iGPUComputeContext::eOpenCL)
      return {};
   return Zb::Ptr<iGPUComputeContext>(OpenCLContext::make());
}

void MediaServices::createCgContext() const
{
   // The cgGL calls below work on the current GL context, for instance to find the latest profile
   // it supports, so the protector must be in place before them.
   OpenGLContextProtector protector;
   cgContext_ = cgCreateContext();
   // On failure the profile stays 0 and the setup calls, which need a valid Cg context, are
   // skipped.
   if (cgGetError() != CG_NO_ERROR)
      return;
   cgProfile_ = cgGLGetLatestProfile(CG_GL_FRAGMENT);
   cgGLSetOptimalOptions(cgProfile_);
   cgGLRegisterStates(cgContext_);
   // In deferred mode Cg holds parameter values back until the program is updated or bound, so a
   // value that is set does not reach GL at once.
   cgSetParameterSettingMode(cgContext_, CG_DEFERRED_PARAMETER_SETTING);
}

ShaderCompileResult MediaServices::compileFXFile(const LightweightString<wchar_t>& path,
                                                 const std::vector<iShaderEffect::CompilerDefinition>& defines) const
{
   // A data race on the first call would be undefined behaviour; the once flag costs nothing
   // afterwards.
   std::call_once(cgOnce_, [this] { createCgContext(); });
   // Kept in a local because c_str() points into it and must stay valid until load() returns.
   // After a failed context creation load() is still called, with a null context and profile 0.
   const LightweightString<char> file = FileManager::ZbtoOS(path);
   return OpenGLShaderEffect::load(cgContext_, cgProfile_, file.c_str(), defines);
}

Zb::Ptr<i3DEffect> MediaServices::create3DEffect() const
{
   return Zb::Ptr<i3DEffect>(new OpenGL3DEffect());
}

Zb::Ptr<iTimer> MediaServices::createTimer(unsigned) const
{
   // The period is dropped: MMTimer blocks for the ms given to each wait() call instead.
   return Zb::Ptr<iTimer>(new MMTimer());
}
