/*
 * Lets OpenCL kernels work on OpenGL textures by copying pixels through host memory.
 * clglCreateFromGLTexture measures a texture level, creates a plain OpenCL image to match and
 * records the pair in a registry keyed by the cl_mem handle. Acquire and release look each handle
 * up there and run one copy routine in opposite directions, so kernels see texture changes only
 * after an acquire. When OpenCL destroys an image, a callback drops its entry. One mutex guards
 * the registry and is held for map access alone, not during OpenGL or OpenCL calls.
 */
#include "platform/OpenCL/CLGLSharing.h"

#include "platform/OpenGL/gl.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

std::atomic<bool> acceptCPU{true};

// The texture behind an image, and how its pixels are exchanged.
struct SharedTexture
{
   GLuint texture;
   GLint level;
   size_t width;
   size_t height;
   GLenum pixelType;
   size_t bytesPerPixel;
   // Tells this entry from a later one at the same address.
   uintptr_t id;
};

std::mutex registryMutex;
// The map does not retain its keys, so an entry does not keep its image alive. Hold registryMutex
// for as long as the returned reference is used.
std::map<cl_mem, SharedTexture>& registry()
{
   static std::map<cl_mem, SharedTexture> entries;
   return entries;
}

std::atomic<uintptr_t> nextId{1};

// Runs when OpenCL destroys the image. If image 5's address has already been reused by image 6,
// the entry found carries id 6, so the late call for 5 leaves it in place.
void CL_CALLBACK forget(cl_mem mem, void* id)
{
   std::lock_guard<std::mutex> hold(registryMutex);
   auto it = registry().find(mem);
   if (it != registry().end() && it->second.id == reinterpret_cast<uintptr_t>(id))
      registry().erase(it);
}

// Hands out a copy, so the caller can go on to slow OpenGL and OpenCL calls without the lock.
bool lookUp(cl_mem mem, SharedTexture& out)
{
   std::lock_guard<std::mutex> hold(registryMutex);
   auto it = registry().find(mem);
   if (it == registry().end())
      return false;
   out = it->second;
   return true;
}

// The image channel type and OpenGL pixel type of a texture's internal format; false when
// the format has no counterpart.
bool describe(GLint internalFormat, cl_channel_type& channelType, GLenum& pixelType, size_t& bytesPerPixel)
{
   // Each format has four channels, so bytesPerPixel is four times the channel size: 4 x 2 = 8 for
   // half floats, 4 x 4 = 16 for floats.
   switch (internalFormat) {
   case GL_RGBA:
   case GL_RGBA8:
      channelType = CL_UNORM_INT8;
      pixelType = GL_UNSIGNED_BYTE;
      bytesPerPixel = 4;
      return true;
   case GL_RGBA16:
      channelType = CL_UNORM_INT16;
      pixelType = GL_UNSIGNED_SHORT;
      bytesPerPixel = 8;
      return true;
   case GL_RGBA16F:
      channelType = CL_HALF_FLOAT;
      pixelType = GL_HALF_FLOAT;
      bytesPerPixel = 8;
      return true;
   case GL_RGBA32F:
      channelType = CL_FLOAT;
      pixelType = GL_FLOAT;
      bytesPerPixel = 16;
      return true;
   default:
      return false;
   }
}

// Binds the texture for the copies and restores the previous binding when it goes.
class TextureBinding
{
public:
   // Alignment 1 makes OpenGL's rows tightly packed, as the OpenCL copies expect. With alignment
   // 8, a row of three 4-byte pixels would take 16 bytes instead of 12 and overrun the buffer.
   explicit TextureBinding(GLuint texture)
   {
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
      glBindTexture(GL_TEXTURE_2D, texture);
      glGetIntegerv(GL_PACK_ALIGNMENT, &pack_);
      glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack_);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
   }
   ~TextureBinding()
   {
      glPixelStorei(GL_PACK_ALIGNMENT, pack_);
      glPixelStorei(GL_UNPACK_ALIGNMENT, unpack_);
      glBindTexture(GL_TEXTURE_2D, GLuint(previous_));
   }
   TextureBinding(const TextureBinding&) = delete;
   TextureBinding& operator=(const TextureBinding&) = delete;

private:
   // The starting values are OpenGL's own defaults, so they are what gets restored if a query
   // writes nothing.
   GLint previous_ = 0;
   GLint pack_ = 4;
   GLint unpack_ = 4;
};

} // namespace

namespace CLGLSharing {

bool acceptsCPUDevices()
{
   return acceptCPU.load();
}

void setAcceptsCPUDevices(bool accept)
{
   acceptCPU.store(accept);
}

} // namespace CLGLSharing

cl_mem clglCreateFromGLTexture(cl_context context, cl_mem_flags flags, uint32_t target, int32_t miplevel,
                               uint32_t texture, cl_int* errcode_ret)
{
   cl_int ignored;
   cl_int& err = errcode_ret ? *errcode_ret : ignored;
   // glIsTexture is also false for a name that was generated but never bound.
   if (target != GL_TEXTURE_2D || texture == 0 || miplevel < 0 || !glIsTexture(texture)) {
      err = CL_INVALID_GL_OBJECT;
      return nullptr;
   }

   SharedTexture shared{texture, miplevel, 0, 0, 0, 0, nextId.fetch_add(1)};
   GLint width = 0, height = 0, internalFormat = 0;
   {
      TextureBinding binding(texture);
      // The size is that of the chosen level, not of the base: level 1 of a 256 x 128 texture
      // gives 128 x 64. A level that was never defined reports 0 and is refused below.
      glGetTexLevelParameteriv(GL_TEXTURE_2D, miplevel, GL_TEXTURE_WIDTH, &width);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, miplevel, GL_TEXTURE_HEIGHT, &height);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, miplevel, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
   }
   cl_channel_type channelType = 0;
   if (width <= 0 || height <= 0 || !describe(internalFormat, channelType, shared.pixelType, shared.bytesPerPixel)) {
      err = CL_INVALID_GL_OBJECT;
      return nullptr;
   }
   shared.width = size_t(width);
   shared.height = size_t(height);

   // Channels in the texture's own order: what OpenGL calls red a kernel reads as x.
   const cl_image_format format{CL_RGBA, channelType};
   // The zeroed fields matter: without a host pointer OpenCL requires a row pitch of 0.
   cl_image_desc desc{};
   desc.image_type = CL_MEM_OBJECT_IMAGE2D;
   desc.image_width = shared.width;
   desc.image_height = shared.height;
   cl_mem image = clCreateImage(context, flags, &format, &desc, nullptr, &err);
   if (!image)
      return nullptr;
   {
      std::lock_guard<std::mutex> hold(registryMutex);
      // Assignment replaces a stale entry left at a reused address; an insert would keep the old
      // one.
      registry()[image] = shared;
   }
   // The id itself travels as the pointer value, so the callback has nothing to free.
   clSetMemObjectDestructorCallback(image, forget, reinterpret_cast<void*>(shared.id));
   err = CL_SUCCESS;
   return image;
}

namespace {

// Copies each shared texture's level into its image (acquire) or back (release), through a
// host buffer of the whole level. Objects that are not shared textures are left alone.
cl_int copySharedTextures(cl_command_queue queue, cl_uint num_objects, const cl_mem* mem_objects, bool toImage)
{
   if (num_objects > 0 && !mem_objects)
      return CL_INVALID_VALUE;
   // Stops at the first error; objects earlier in the list have already been copied by then.
   for (cl_uint i = 0; i < num_objects; ++i) {
      SharedTexture shared;
      if (!lookUp(mem_objects[i], shared))
         continue;
      // Left uninitialised: the texture or the image fills it whole.
      std::unique_ptr<unsigned char[]> pixels(new unsigned char[shared.width * shared.height * shared.bytesPerPixel]);
      const size_t origin[3] = {0, 0, 0};
      const size_t region[3] = {shared.width, shared.height, 1};
      if (toImage) {
         {
            TextureBinding binding(shared.texture);
            glGetTexImage(GL_TEXTURE_2D, shared.level, GL_RGBA, shared.pixelType, pixels.get());
         }
         // The write must block because the buffer is freed at the end of this pass. Row pitch 0
         // means tightly packed rows.
         const cl_int err = clEnqueueWriteImage(queue, mem_objects[i], CL_TRUE, origin, region, 0, 0, pixels.get(),
                                                0, nullptr, nullptr);
         if (err != CL_SUCCESS)
            return err;
      }
      else {
         // Blocking: kernels enqueued before on this in-order queue have finished when it returns.
         const cl_int err = clEnqueueReadImage(queue, mem_objects[i], CL_TRUE, origin, region, 0, 0, pixels.get(),
                                               0, nullptr, nullptr);
         // Checked before the texture is touched, so a failed read does not upload an unfilled
         // buffer.
         if (err != CL_SUCCESS)
            return err;
         TextureBinding binding(shared.texture);
         glTexSubImage2D(GL_TEXTURE_2D, shared.level, 0, 0, GLsizei(shared.width), GLsizei(shared.height), GL_RGBA,
                         shared.pixelType, pixels.get());
      }
   }
   return CL_SUCCESS;
}

} // namespace

cl_int clglEnqueueAcquireGLObjects(cl_command_queue queue, cl_uint num_objects, const cl_mem* mem_objects)
{
   return copySharedTextures(queue, num_objects, mem_objects, true);
}

cl_int clglEnqueueReleaseGLObjects(cl_command_queue queue, cl_uint num_objects, const cl_mem* mem_objects)
{
   return copySharedTextures(queue, num_objects, mem_objects, false);
}

bool clglIsGLObject(cl_mem mem)
{
   SharedTexture shared;
   return lookUp(mem, shared);
}

bool clglAnyGLObject(cl_uint num_objects, const cl_mem* mem_objects)
{
   // One lock covers the whole list. With an empty registry the list is not read at all.
   std::lock_guard<std::mutex> hold(registryMutex);
   if (registry().empty())
      return false;
   for (cl_uint i = 0; i < num_objects; ++i) {
      if (registry().count(mem_objects[i]))
         return true;
   }
   return false;
}
