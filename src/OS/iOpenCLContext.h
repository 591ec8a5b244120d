#pragma once

#include "OS/iGPUComputeContext.h"

#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
#include <CL/cl.h>

#include <cstdint>

class iOpenCLContext;

// Hands memory objects over between OpenGL and OpenCL around launches.
class iOpenCLGraphicsInterop : public iObject
{
public:
   ~iOpenCLGraphicsInterop() override = default;

   virtual Zb::Ptr<iGPUBuffer> createBuffer(const iOpenCLContext& context, const Zb::Ptr<iGPUImage>& image) const = 0;
   // Before a launch: the first count objects become OpenCL's.
   virtual void prepareBuffers(cl_mem const (&mems)[16], uint8_t count) const = 0;
   // After a launch: they go back to OpenGL.
   virtual void unPrepareBuffers(cl_mem const (&mems)[16], uint8_t count) const = 0;
};

// An OpenCL compute context: one device, one command queue.
class iOpenCLContext : public iGPUComputeContext
{
public:
   ~iOpenCLContext() override = default;

   virtual cl_context getImpl() const = 0;
   virtual cl_device_id getDevice() const = 0;
   virtual cl_command_queue getCommandQueue() const = 0;
   virtual void prepareBuffers(cl_mem const (&mems)[16], uint8_t count) const = 0;
   virtual void unPrepareBuffers(cl_mem const (&mems)[16], uint8_t count) const = 0;
};
