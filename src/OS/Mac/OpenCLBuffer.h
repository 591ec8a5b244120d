#pragma once

#include "OS/ZbExport.h"
#include "OS/iGPUBuffer.h"
#include "OS/iOpenCLContext.h"

#include <cstdint>

// An OpenCL memory object: a read-write buffer of the context, or an image over an OpenGL
// texture (size 0, no queue, so it cannot be read back directly).
class HOSTOS_API OpenCLBuffer : public iGPUBuffer
{
public:
   // A read-write buffer of size bytes; null (and a printed message) when it cannot be made.
   static Zb::Ptr<iGPUBuffer> make(const iOpenCLContext& context, unsigned size);

   // Takes ownership of mem. The queue, when given, is retained: a buffer handed on (to a GPU
   // image, through the texture cache) may outlive its context.
   OpenCLBuffer(uint32_t size, cl_mem mem, cl_command_queue queue);
   ~OpenCLBuffer() override;
   OpenCLBuffer(const OpenCLBuffer&) = delete;
   OpenCLBuffer& operator=(const OpenCLBuffer&) = delete;

   // iGPUBuffer
   void acquire() override {}
   void release() override {}
   HostBlock copyToHost() const override;

   cl_mem getMem() const { return mem_; }
   uint32_t getSize() const { return size_; }

private:
   uint32_t size_;
   cl_mem mem_;
   cl_command_queue queue_;
};
