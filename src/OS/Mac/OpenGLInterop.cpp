/*
 * Lets OpenCL work on OpenGL textures. A GPU image's texture is wrapped in an OpenCL memory object
 * that is handed to the image for reuse, and such objects are acquired before OpenCL uses them and
 * released afterwards through queue_, which has to be set first.
 */
#include "OS/Mac/OpenGLInterop.h"

#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenCLBuffer.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "platform/OpenCL/CLGLSharing.h"
#include "platform/OpenGL/gl.h"

#include <cstdio>

Zb::Ptr<iGPUBuffer> OpenGLInterop::createBuffer(const iOpenCLContext& context, const Zb::Ptr<iGPUImage>& image) const
{
   auto* gpuImage = dynamic_cast<GPUImage*>(image.get());
   if (!gpuImage)
      return Zb::Ptr<iGPUBuffer>();
   // The buffer stays with the texture through the cache, so it may come from a context that
   // has gone since; only one of this context can be used here.
   if (Zb::Ptr<iGPUBuffer> kept = gpuImage->getBuffer()) {
      auto* clBuffer = dynamic_cast<OpenCLBuffer*>(kept.get());
      // Another kind of buffer, a failed query or a different owner falls through to making a new
      // memory object.
      cl_context owner = nullptr;
      if (clBuffer &&
          clGetMemObjectInfo(clBuffer->getMem(), CL_MEM_CONTEXT, sizeof owner, &owner, nullptr) == CL_SUCCESS &&
          owner == context.getImpl())
         return kept;
   }

   cl_int err = CL_SUCCESS;
   cl_mem mem = nullptr;
   {
      OpenGLContextProtector protector;
      mem = clglCreateFromGLTexture(context.getImpl(), CL_MEM_READ_WRITE, GL_TEXTURE_2D, 0, gpuImage->getTextureID(),
                                    &err);
   }
   // On failure nothing is handed to the image, so a later call tries again.
   if (!mem)
      return Zb::Ptr<iGPUBuffer>();
   Zb::Ptr<iGPUBuffer> buffer(new OpenCLBuffer(0, mem, nullptr));
   gpuImage->setBuffer(buffer);
   return buffer;
}

void OpenGLInterop::prepareBuffers(cl_mem const (&mems)[16], uint8_t count) const
{
   // The array holds 16 handles, so a count of 20 is cut to 16 instead of reading past its end.
   const cl_uint n = count > 16 ? 16 : count;
   // Plain buffers need no hand-over, and so no GL lock.
   if (n == 0 || !clglAnyGLObject(n, mems))
      return;
   OpenGLContextProtector protector;
   const cl_int err = clglEnqueueAcquireGLObjects(queue_, n, mems);
   if (err != CL_SUCCESS)
      printf("OpenGLInterop::prepareBuffers() : acquire failed (%d)\n", err);
}

void OpenGLInterop::unPrepareBuffers(cl_mem const (&mems)[16], uint8_t count) const
{
   const cl_uint n = count > 16 ? 16 : count;
   // The same test as in prepareBuffers, so a list skipped there is skipped here too.
   if (n == 0 || !clglAnyGLObject(n, mems))
      return;
   OpenGLContextProtector protector;
   const cl_int err = clglEnqueueReleaseGLObjects(queue_, n, mems);
   if (err != CL_SUCCESS)
      printf("OpenGLInterop::unPrepareBuffers() : release failed (%d)\n", err);
}
