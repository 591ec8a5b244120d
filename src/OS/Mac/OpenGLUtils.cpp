/*
 * Holds the process-wide OpenGL state: the shared context, one render context per thread, the
 * limits of the driver, and the framebuffer object through which images are drawn to. The first
 * call of instance() reads the limits in the shared context and then sets the initialised flag,
 * which the size and format queries check. Drawing code pushes and pops render targets, and the
 * top of that stack is what the framebuffer is attached to. The black texture and the text shader
 * are made on first request under the GL lock and dropped again by reset.
 */
#include "OS/Mac/OpenGLUtils.h"

#include "OS/GraphicPrimitives.h"
#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/GLContext.h"
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenGLFontBase.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLTextureCache.h"
#include "OS/iCriticalSection.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShaderEffect.h"
#include "OS/iShell.h"
#include "OS/iThreadManager.h"
#include "OS/iUtils.h"
#include "platform/OpenGL/gl.h"

#include <cstdio>
#include <mutex>
#include <vector>

std::atomic<bool> OpenGLUtils::initialised_{false};
XY<int> OpenGLUtils::maxTextureDimensions_;
uint16_t OpenGLUtils::numTextureUnits_ = 0;
// Empty until isSupported has run its probes; the GL lock guards it.
std::set<iGPUImage::eFormat> OpenGLUtils::textureFormats_;

namespace {

// The calling thread's own context, so getRenderContext can test it without a lock.
thread_local OpenGLRenderContext* tRenderContext = nullptr;

// Every thread's render context, so that contexts of ended threads stay reachable: they are
// kept until the process ends.
struct RenderContextRegistry
{
   std::mutex mutex;
   std::vector<OpenGLRenderContext*> contexts;
};

RenderContextRegistry& renderContexts()
{
   static RenderContextRegistry* registry = new RenderContextRegistry();
   return *registry;
}

// Pairs a constant with its spelling, so the name dumpState logs cannot differ from the value it
// queries.
#define ZB_GL_CAPABILITY(name) {name, #name}

struct Capability
{
   GLenum value;
   const char* name;
};

const Capability kCapabilities[] = {
   ZB_GL_CAPABILITY(GL_ALPHA_TEST),
   ZB_GL_CAPABILITY(GL_AUTO_NORMAL),
   ZB_GL_CAPABILITY(GL_BLEND),
   ZB_GL_CAPABILITY(GL_CLIP_PLANE0),
   ZB_GL_CAPABILITY(GL_COLOR_LOGIC_OP),
   ZB_GL_CAPABILITY(GL_COLOR_MATERIAL),
   ZB_GL_CAPABILITY(GL_COLOR_SUM),
   ZB_GL_CAPABILITY(GL_COLOR_TABLE),
   ZB_GL_CAPABILITY(GL_CONVOLUTION_1D),
   ZB_GL_CAPABILITY(GL_CONVOLUTION_2D),
   ZB_GL_CAPABILITY(GL_CULL_FACE),
   ZB_GL_CAPABILITY(GL_DEPTH_TEST),
   ZB_GL_CAPABILITY(GL_DITHER),
   ZB_GL_CAPABILITY(GL_FOG),
   ZB_GL_CAPABILITY(GL_HISTOGRAM),
   ZB_GL_CAPABILITY(GL_INDEX_LOGIC_OP),
   ZB_GL_CAPABILITY(GL_LIGHT0),
   ZB_GL_CAPABILITY(GL_LIGHTING),
   ZB_GL_CAPABILITY(GL_LINE_SMOOTH),
   ZB_GL_CAPABILITY(GL_LINE_STIPPLE),
   ZB_GL_CAPABILITY(GL_MAP1_COLOR_4),
   ZB_GL_CAPABILITY(GL_MAP1_INDEX),
   ZB_GL_CAPABILITY(GL_MAP1_NORMAL),
   ZB_GL_CAPABILITY(GL_MAP1_TEXTURE_COORD_1),
   ZB_GL_CAPABILITY(GL_MAP1_TEXTURE_COORD_2),
   ZB_GL_CAPABILITY(GL_MAP1_TEXTURE_COORD_3),
   ZB_GL_CAPABILITY(GL_MAP1_TEXTURE_COORD_4),
   ZB_GL_CAPABILITY(GL_MAP1_VERTEX_3),
   ZB_GL_CAPABILITY(GL_MAP1_VERTEX_4),
   ZB_GL_CAPABILITY(GL_MAP2_COLOR_4),
   ZB_GL_CAPABILITY(GL_MAP2_INDEX),
   ZB_GL_CAPABILITY(GL_MAP2_NORMAL),
   ZB_GL_CAPABILITY(GL_MAP2_TEXTURE_COORD_1),
   ZB_GL_CAPABILITY(GL_MAP2_TEXTURE_COORD_2),
   ZB_GL_CAPABILITY(GL_MAP2_TEXTURE_COORD_3),
   ZB_GL_CAPABILITY(GL_MAP2_TEXTURE_COORD_4),
   ZB_GL_CAPABILITY(GL_MAP2_VERTEX_3),
   ZB_GL_CAPABILITY(GL_MAP2_VERTEX_4),
   ZB_GL_CAPABILITY(GL_MINMAX),
   ZB_GL_CAPABILITY(GL_MULTISAMPLE),
   ZB_GL_CAPABILITY(GL_NORMALIZE),
   ZB_GL_CAPABILITY(GL_POINT_SMOOTH),
   ZB_GL_CAPABILITY(GL_POINT_SPRITE),
   ZB_GL_CAPABILITY(GL_POLYGON_OFFSET_FILL),
   ZB_GL_CAPABILITY(GL_POLYGON_OFFSET_LINE),
   ZB_GL_CAPABILITY(GL_POLYGON_OFFSET_POINT),
   ZB_GL_CAPABILITY(GL_POLYGON_SMOOTH),
   ZB_GL_CAPABILITY(GL_POLYGON_STIPPLE),
   ZB_GL_CAPABILITY(GL_POST_COLOR_MATRIX_COLOR_TABLE),
   ZB_GL_CAPABILITY(GL_POST_CONVOLUTION_COLOR_TABLE),
   ZB_GL_CAPABILITY(GL_RESCALE_NORMAL),
   ZB_GL_CAPABILITY(GL_SAMPLE_ALPHA_TO_COVERAGE),
   ZB_GL_CAPABILITY(GL_SAMPLE_ALPHA_TO_ONE),
   ZB_GL_CAPABILITY(GL_SAMPLE_COVERAGE),
   ZB_GL_CAPABILITY(GL_SEPARABLE_2D),
   ZB_GL_CAPABILITY(GL_SCISSOR_TEST),
   ZB_GL_CAPABILITY(GL_STENCIL_TEST),
   ZB_GL_CAPABILITY(GL_TEXTURE_1D),
   ZB_GL_CAPABILITY(GL_TEXTURE_2D),
   ZB_GL_CAPABILITY(GL_TEXTURE_3D),
   ZB_GL_CAPABILITY(GL_TEXTURE_CUBE_MAP),
   ZB_GL_CAPABILITY(GL_TEXTURE_GEN_Q),
   ZB_GL_CAPABILITY(GL_TEXTURE_GEN_R),
   ZB_GL_CAPABILITY(GL_TEXTURE_GEN_S),
   ZB_GL_CAPABILITY(GL_TEXTURE_GEN_T),
   ZB_GL_CAPABILITY(GL_VERTEX_PROGRAM_POINT_SIZE),
   ZB_GL_CAPABILITY(GL_VERTEX_PROGRAM_TWO_SIDE),
};

#undef ZB_GL_CAPABILITY

void log(const char* text)
{
   OS()->utils()->log(text, nullptr);
}

// Pixels of these types are 32 bits wide, as host images are; every other type is read
// back as 8-bit channels so that nothing is written past the host image's pixels.
GLenum hostPixelType(uint32_t pixelType)
{
   // A 16-bit-per-channel BGRA pixel would take 8 bytes: 100 x 50 pixels would need 40000 bytes
   // where the host image has 20000.
   return pixelType == GL_UNSIGNED_INT_2_10_10_10_REV ? GL_UNSIGNED_INT_2_10_10_10_REV : GL_UNSIGNED_BYTE;
}

} // namespace

OpenGLUtils* OpenGLUtils::instance()
{
   // Never destroyed: images released while static objects are torn down still reach the
   // utilities and the texture cache.
   static OpenGLUtils* utils = new OpenGLUtils();
   return utils;
}

OpenGLUtils::OpenGLUtils()
{
   glLock_ = OS()->threadMgr()->createCriticalSection(0);
   cacheLock_ = OS()->threadMgr()->createCriticalSection(0);
   // Not under the GL lock: no protector locks before initialisation ends.
   OpenGLSharedContext* shared = getSharedContext();
   // When the context cannot be made current, numTextureUnits_ stays 0 and no framebuffer object
   // is generated, yet initialisation still counts as done.
   if (shared->makeCurrent()) {
      GLint size = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
      // OpenGL gives one limit, which holds for width and height alike.
      maxTextureDimensions_ = XY<int>(size, size);
      GLint units = 0;
      glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
      numTextureUnits_ = uint16_t(units);
      // One framebuffer object serves all render targets; setRenderTarget exchanges its colour
      // attachment.
      glGenFramebuffersEXT(1, &framebufferObject_);
      shared->unMakeCurrent();
   }
   // Stored last and with release order: a thread that sees true through an acquire load also sees
   // the limits and locks written above.
   initialised_.store(true, std::memory_order_release);
}

OpenGLSharedContext* OpenGLUtils::getSharedContext()
{
   static OpenGLSharedContext shared;
   return &shared;
}

OpenGLRenderContext* OpenGLUtils::getRenderContext()
{
   if (!tRenderContext) {
      tRenderContext = new OpenGLRenderContext();
      RenderContextRegistry& registry = renderContexts();
      // Only the registry is shared between threads, so the lock covers just the addition to it.
      std::lock_guard<std::mutex> guard(registry.mutex);
      registry.contexts.push_back(tRenderContext);
   }
   return tRenderContext;
}

bool OpenGLUtils::isTextureSizePossible(const XY<int>& size)
{
   // The limits have not been read yet, so no size can be promised.
   if (!isInitialised())
      return false;
   // With a limit of 16384, a size of 16384 x 1 passes, while 16385 x 1 and 0 x 10 do not.
   return size.x <= maxTextureDimensions_.x && size.y <= maxTextureDimensions_.y && size.x != 0 && size.y != 0;
}

XY<int> OpenGLUtils::getTextureDimensions(uint32_t texture)
{
   OpenGLContextProtector protector;
   GLint width = 0, height = 0;
   // Unit 0 is selected explicitly because the binding belongs to the active unit. On return unit
   // 0 is active with no 2D texture bound.
   glActiveTexture(GL_TEXTURE0);
   glBindTexture(GL_TEXTURE_2D, texture);
   glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
   glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
   glBindTexture(GL_TEXTURE_2D, 0);
   return XY<int>(width, height);
}

bool OpenGLUtils::isSupported(iGPUImage::eFormat format)
{
   // These three are taken as given and never probed, so they can be answered even before
   // initialisation.
   const bool always = format == iGPUImage::eRGBA8 || format == iGPUImage::eRGBA16 || format == iGPUImage::eRGB10A2;
   // Probes need a context; the set is filled only once they can run.
   if (!isInitialised())
      return always;
   // The GL lock guards the set, so that first calls on several threads are safe.
   CriticalSectionLock lock(instance()->getLock());
   // The three fixed formats go in first, so the set is no longer empty afterwards and the probes
   // run once, even if both of them fail.
   if (textureFormats_.empty()) {
      textureFormats_.insert({iGPUImage::eRGBA8, iGPUImage::eRGBA16, iGPUImage::eRGB10A2});
      for (const iGPUImage::eFormat probed : {iGPUImage::eRGBA16F, iGPUImage::eRGBA32F}) {
         // The probe opens a protector while this thread already holds the GL lock, so that lock
         // must let its holder enter again.
         if (testCreateTexture(probed))
            textureFormats_.insert(probed);
      }
   }
   return textureFormats_.count(format) != 0;
}

bool OpenGLUtils::testCreateTexture(iGPUImage::eFormat format)
{
   const GPUImage::FormatInfo info = GPUImage::describe(format);
   OpenGLContextProtector protector;
   // Errors left by earlier calls would read as this probe's failure.
   for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
   }
   GLuint texture = 0;
   glGenTextures(1, &texture);
   if (texture == 0)
      return false; // no context to make a texture in
   glBindTexture(GL_TEXTURE_2D, texture);
   // The null pointer allocates storage without uploading pixels; 2 x 2 is enough to learn whether
   // the driver accepts the format.
   glTexImage2D(GL_TEXTURE_2D, 0, GLint(info.internalFormat), 2, 2, 0, GL_BGRA, info.pixelType, nullptr);
   // Read before the clean-up calls, so that only the creation decides the result.
   const GLenum error = glGetError();
   glBindTexture(GL_TEXTURE_2D, 0);
   glDeleteTextures(1, &texture);
   return error == GL_NO_ERROR;
}

Zb::Ptr<iHostImage> OpenGLUtils::copyToHost(Zb::Ptr<GPUImage> image)
{
   if (!image)
      return Zb::Ptr<iHostImage>();
   // Size and pixel type are those of the storage, not of the image as requested: copyToHost
   // compares the size with the real texture and skips the copy if they differ.
   const TextureDetails details = GPUImage::getStorageDetails(image->getSize(), image->getFormat());
   return copyToHost(image->getTextureID(), details.size, details.pixelType);
}

Zb::Ptr<iHostImage> OpenGLUtils::copyToHost(uint32_t texture, const XY<int>& size, uint32_t pixelType)
{
   Zb::Ptr<iHostImage> host(new CocoaImage(size, 1));
   Zb::Ptr<iPixelGuard> pixels = host->lock();
   // The caller still gets a host image when the copy is impossible; a returned image is therefore
   // no proof that pixels were read.
   if (!pixels || !pixels->getPixels() || size.x <= 0 || size.y <= 0)
      return host;
   const XY<int> room = pixels->getSize();
   OpenGLContextProtector protector;
   glBindTexture(GL_TEXTURE_2D, texture);
   // The size is asked of the texture itself, because glGetTexImage takes no size and writes the
   // whole level whatever the caller passed.
   GLint width = 0, height = 0;
   glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
   glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
   // The whole level is written: only a texture of exactly the host image's size fits.
   if (width == size.x && height == size.y && room.x >= width && room.y >= height &&
       pixels->getStride() == width * 4) {
      // The stride test above admits only rows without padding: a width of 100 needs a stride of
      // 400, and 416 would skip the copy. The pack settings are made to match, and as pixels are 4
      // bytes wide, an alignment of 4 adds nothing. They are client state, which the push and pop
      // restore for other readers.
      glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      glPixelStorei(GL_PACK_ROW_LENGTH, 0);
      glPixelStorei(GL_PACK_SKIP_ROWS, 0);
      glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, hostPixelType(pixelType), pixels->getPixels());
      glPopClientAttrib();
   }
   glBindTexture(GL_TEXTURE_2D, 0);
   return host;
}

Zb::Ptr<iGPUImage> OpenGLUtils::getBlackTexture()
{
   // Held through the creation, so two threads asking at once get the same image.
   CriticalSectionLock lock(glLock_);
   if (!blackTexture_)
      createBlackTexture();
   return blackTexture_;
}

void OpenGLUtils::prepareTextureUnits()
{
   for (uint16_t i = 0; i < getNumTextureUnits(); ++i) {
      glActiveTexture(GL_TEXTURE0 + i);
      // Texturing is enabled per unit, which is why the loop is needed; the lighting, depth,
      // stencil and colour material switches are context-wide and simply set again.
      glEnable(GL_TEXTURE_2D);
      glDisable(GL_LIGHTING);
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_STENCIL_TEST);
      glDisable(GL_COLOR_MATERIAL);
      // Filters belong to the texture bound to the unit, not to the unit. The default minifying
      // filter expects mipmaps, and a texture with level 0 alone would be incomplete under it.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
   }
   // Back to unit 0, since code such as copyToHost binds its texture without selecting a unit.
   glActiveTexture(GL_TEXTURE0);
}

Zb::Ptr<iShaderEffect> OpenGLUtils::getTextEffectsShader()
{
   CriticalSectionLock lock(glLock_);
   // A load that gave null is tried again on the next call, as nothing but the pointer records the
   // attempt.
   if (!textEffectsShader_)
      textEffectsShader_ = loadTextEffectsShader();
   return textEffectsShader_;
}

Zb::Ptr<iShaderEffect> OpenGLUtils::loadTextEffectsShader()
{
   const LightweightString<wchar_t> path =
      OS()->shell()->getFolderLocation(iShell::eResources) + L"Shaders/TextEffects.fx";
   return Zb::dynamicCast<iShaderEffect>(OS()->mediaServices()->createShaderEffect(path, {}));
}

void OpenGLUtils::createBlackTexture()
{
   Zb::Ptr<GPUImage> image(new GPUImage(XY<int>(256, 256), iGPUImage::eRGBA8));
   // Kept before anything is drawn and whatever the drawing gives: a failure is logged below, and
   // later calls return this same image without a new attempt.
   blackTexture_ = image;
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer = image->getPrimitivesRenderer(true);
   if (renderer) {
      RectDescription black;
      black.bounds = Zb::Rectangle<int>(0, 0, 256, 256);
      black.colour = NormalisedRGB(0, 0, 0, 1);
      black.gradientColour = NormalisedRGB(0, 0, 0, 1);
      black.blendMode = 0;
      black.isGradient = false;
      renderer->renderMulti(&black, 1);
   }
   if (image->getTextureID() == 0)
      log("OpenGLUtils::createBlackTexture() failed\n");
}

void OpenGLUtils::setRenderTarget(const Zb::Ptr<iOpenGLImage>& target)
{
   // A null target leaves the attachment, viewport and projection as they were.
   if (!target)
      return;
   const XY<int> size = target->getSize();
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebufferObject_);
   glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target->getTextureID(), 0);
   glViewport(0, 0, size.x, size.y);
   // glOrtho multiplies the current matrix, so the identity is loaded first. One unit then equals
   // one pixel with the origin at the lower left: in a 640 x 480 target, (320, 240) is the centre.
   // The matrix mode is left at GL_PROJECTION.
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   glOrtho(0, size.x, 0, size.y, -1, 1);
}

void OpenGLUtils::pushRenderTarget(const Zb::Ptr<iOpenGLImage>& target)
{
   // Compared before the push, after which the top would be the target itself. Pushing the same
   // image again skips the OpenGL calls but still adds an entry, so each push needs its own pop.
   const bool sameAsTop = !renderTargets_.empty() && renderTargets_.back().get() == target.get();
   renderTargets_.push_back(target);
   if (!sameAsTop)
      setRenderTarget(target);
}

void OpenGLUtils::popRenderTarget()
{
   if (renderTargets_.empty())
      return;
   // This copy keeps the image alive until the function ends, so its address cannot be reused by
   // another image before the comparison below. After pushes of A, A and B, the first pop attaches
   // A again, the second changes nothing and the third detaches.
   const Zb::Ptr<iOpenGLImage> removed = renderTargets_.back();
   renderTargets_.pop_back();
   if (!renderTargets_.empty()) {
      if (renderTargets_.back().get() != removed.get())
         setRenderTarget(renderTargets_.back());
   } else {
      // Attaching texture 0 detaches the last target, so the framebuffer no longer refers to a
      // texture that may be deleted or reused. The framebuffer object itself stays bound.
      glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
   }
}

LightweightString<wchar_t> OpenGLUtils::readString(uint32_t name)
{
   // glGetString answers for the current context, so the calling thread's render context is made
   // current for the query. Without an answer the result is an empty string.
   OpenGLContextProtector protector(*getRenderContext());
   const GLubyte* text = glGetString(name);
   if (!text)
      return LightweightString<wchar_t>();
   return OS()->utils()->widen(reinterpret_cast<const char*>(text));
}

LightweightString<wchar_t> OpenGLUtils::getGraphicsDriverVendor()
{
   return readString(GL_VENDOR);
}

LightweightString<wchar_t> OpenGLUtils::getOpenGLVersion()
{
   return readString(GL_VERSION);
}

void OpenGLUtils::dumpState()
{
   log("GL State ---------------------------------\n");
   char line[128];
   // Reports on whatever context the caller has current; none is made current here, so one must
   // be.
   for (const Capability& capability : kCapabilities) {
      if (glIsEnabled(capability.value)) {
         std::snprintf(line, sizeof line, "%s\n", capability.name);
         log(line);
      }
   }
   // Looks at the first eight units, whatever number the driver reported, and leaves unit 7
   // active.
   for (int unit = 0; unit < 8; ++unit) {
      glActiveTexture(GL_TEXTURE0 + GLenum(unit));
      GLint texture = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
      if (texture != 0) {
         std::snprintf(line, sizeof line, "Texture %d bound to unit GL_TEXTURE%d_ARB\n", texture, unit);
         log(line);
      }
   }
}

void OpenGLUtils::shutdown()
{
   // Without this test, instance() would build the utilities and the shared context only to tear
   // them down.
   if (isInitialised())
      instance()->reset();
}

void OpenGLUtils::reset()
{
   // The order matters: a released image gives its texture back to the cache, so the cache is
   // cleared after the black texture and the shader are dropped. The shared context goes last,
   // because deleting textures needs a context.
   blackTexture_ = nullptr;
   textEffectsShader_ = nullptr;
   OpenGLTextureCache::instance().clear();
   OpenGLFontBase::shutdown();
   getSharedContext()->shutdown();
}
