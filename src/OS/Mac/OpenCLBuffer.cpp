/*
 * Wraps a cl_mem so that its lifetime follows the object's, and copies its bytes to host memory on
 * request. The make function allocates in the context and passes on its queue, which copyToHost
 * later reads through.
 */
#include "OS/Mac/OpenCLBuffer.h"

#include <cstdio>

Zb::Ptr<iGPUBuffer> OpenCLBuffer::make(const iOpenCLContext& context, unsigned size)
{
   cl_int err = CL_SUCCESS;
   cl_mem mem = clCreateBuffer(context.getImpl(), CL_MEM_READ_WRITE, size, nullptr, &err);
   if (!mem) {
      printf("OpenCLBuffer::make() : clCreateBuffer() failed (%d)\n", err);
      return Zb::Ptr<iGPUBuffer>();
   }
   return Zb::Ptr<iGPUBuffer>(new OpenCLBuffer(size, mem, context.getCommandQueue()));
}

OpenCLBuffer::OpenCLBuffer(uint32_t size, cl_mem mem, cl_command_queue queue)
   : size_(size)
   , mem_(mem)
   , queue_(queue)
{
   if (queue_)
      clRetainCommandQueue(queue_);
}

OpenCLBuffer::~OpenCLBuffer()
{
   if (mem_) {
      const cl_int err = clReleaseMemObject(mem_);
      if (err != CL_SUCCESS)
         printf("OpenCLBuffer::~OpenCLBuffer() : clReleaseMemObject() failed (%d)\n", err);
   }
   if (queue_)
      clReleaseCommandQueue(queue_);
}

iGPUBuffer::HostBlock OpenCLBuffer::copyToHost() const
{
   if (size_ == 0 || !queue_)
      return HostBlock();
   HostBlock block(new unsigned char[size_]);
   // CL_TRUE makes the read block until the bytes have arrived, so the block is complete when it
   // is returned. On failure it is freed and the caller gets an empty one.
   const cl_int err = clEnqueueReadBuffer(queue_, mem_, CL_TRUE, 0, size_, block.get(), 0, nullptr, nullptr);
   if (err != CL_SUCCESS) {
      printf("OpenCLBuffer::copyToHost() : clEnqueueReadBuffer() failed (%d)\n", err);
      return HostBlock();
   }
   return block;
}
