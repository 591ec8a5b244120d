#pragma once

#include "OS/ZbExport.h"
#include "OS/iOpenCLContext.h"

// Hands GPU images' textures over between OpenGL and OpenCL. The platform's OpenCL shares no
// objects with OpenGL, so a texture's memory object is an image holding a copy: preparing
// copies the textures in, unpreparing copies them back out. Both run under the GL lock.
class HOSTOS_API OpenGLInterop : public iOpenCLGraphicsInterop
{
public:
   OpenGLInterop() = default;

   // Set once by the context that owns this object, when it has made its queue.
   void setCommandQueue(cl_command_queue queue) { queue_ = queue; }

   // iOpenCLGraphicsInterop
   // Only a GPUImage with a texture qualifies; its memory object is made once per context
   // and kept by the image (and with its texture through the texture cache).
   Zb::Ptr<iGPUBuffer> createBuffer(const iOpenCLContext& context, const Zb::Ptr<iGPUImage>& image) const override;
   void prepareBuffers(cl_mem const (&mems)[16], uint8_t count) const override;
   void unPrepareBuffers(cl_mem const (&mems)[16], uint8_t count) const override;

private:
   cl_command_queue queue_ = nullptr;
};
