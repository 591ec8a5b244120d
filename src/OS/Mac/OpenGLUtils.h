#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/iCriticalSection.h"
#include "OS/iGPUImage.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <set>

class GPUImage;
class iShaderEffect;
class iHostImage;
class OpenGLRenderContext;
class OpenGLSharedContext;

// The process's OpenGL infrastructure: the GL lock that serialises all OpenGL work, the GPU's
// limits, the one framebuffer object with its stack of render targets, and a black texture.
// The first instance() builds it (shared context, limits, framebuffer object); it lives until
// the process ends.
//
// Threads: the singleton, the shared context and each thread's render context are made on
// first use, safely from any thread. The render-target operations and getTextureDimensions
// run under the GL lock (a protector or a renderer around them).
class OpenGLUtils
{
public:
   static OpenGLUtils* instance();
   static bool isInitialised() { return initialised_.load(std::memory_order_acquire); }
   bool isAvailable() const { return true; }

   static OpenGLSharedContext* getSharedContext();
   // The calling thread's render context, made on the thread's first call.
   static OpenGLRenderContext* getRenderContext();

   Zb::Ptr<iCriticalSection> getLock() const { return glLock_; }
   // A second lock for callers' caches; the OS layer never takes it.
   Zb::Ptr<iCriticalSection> getCacheLock() const { return cacheLock_; }

   // OpenGL errors are not queried in this layer.
   void resetContext() {}
   static void checkForErrors() {}

   static uint16_t getNumTextureUnits() { return numTextureUnits_; }
   // On the current context: every texture unit draws 2-D textures with linear filtering and
   // without lighting, depth, stencil or colour material; unit 0 is left selected.
   static void prepareTextureUnits();
   static XY<int> getMaxTextureSize() { return maxTextureDimensions_; }
   // Both sides non-zero and within the maximum texture size; nothing before initialisation.
   static bool isTextureSizePossible(const XY<int>& size);
   // Width and height of level 0 of a 2-D texture.
   XY<int> getTextureDimensions(uint32_t texture);

   // Whether textures of the format can be made: 8-bit, 16-bit integer and 10-bit formats
   // always, float formats when a probe texture of the format can be made.
   static bool isSupported(iGPUImage::eFormat format);
   // A new host image with the image's pixels; null for a null image.
   static Zb::Ptr<iHostImage> copyToHost(Zb::Ptr<GPUImage> image);
   // The same from a texture name. Pixels wider than 32 bits arrive as 8-bit channels; a
   // texture whose size is not the given size leaves the host image cleared.
   static Zb::Ptr<iHostImage> copyToHost(uint32_t texture, const XY<int>& size, uint32_t pixelType);

   // A 256 × 256 opaque black image, made on the first call.
   Zb::Ptr<iGPUImage> getBlackTexture();

   // The text-effects effect of the resources folder, loaded on the first call and again
   // after a failed load; null when loading fails. `loadTextEffectsShader` loads it anew.
   Zb::Ptr<iShaderEffect> getTextEffectsShader();
   static Zb::Ptr<iShaderEffect> loadTextEffectsShader();

   // The render-target stack: the framebuffer object renders into the top image, with a
   // viewport of its size and a projection whose y grows upwards from its bottom edge.
   void pushRenderTarget(const Zb::Ptr<iOpenGLImage>& target);
   void popRenderTarget();
   void setRenderTarget(const Zb::Ptr<iOpenGLImage>& target);

   LightweightString<wchar_t> getGraphicsDriverVendor();
   LightweightString<wchar_t> getOpenGLVersion();
   // Writes the enabled capabilities and the textures bound to units 0 to 7 of the context
   // current on the calling thread to the log. Takes no lock.
   void dumpState();

   // Releases the GPU objects held for the process; afterwards no OpenGL work may run.
   static void shutdown();
   void reset();

private:
   OpenGLUtils();
   void createBlackTexture();
   static bool testCreateTexture(iGPUImage::eFormat format);
   LightweightString<wchar_t> readString(uint32_t name);

   Zb::Ptr<iGPUImage> blackTexture_;
   Zb::Ptr<iShaderEffect> textEffectsShader_;
   Zb::Ptr<iCriticalSection> glLock_;
   Zb::Ptr<iCriticalSection> cacheLock_;
   uint32_t framebufferObject_ = 0;
   std::deque<Zb::Ptr<iOpenGLImage>> renderTargets_;

   static std::atomic<bool> initialised_;
   static XY<int> maxTextureDimensions_;
   static uint16_t numTextureUnits_;
   static std::set<iGPUImage::eFormat> textureFormats_;
};
