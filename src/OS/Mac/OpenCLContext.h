#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iOpenCLContext.h"

class OpenGLInterop;

// An OpenCL context over one device, with its one command queue (profiling enabled) and the
// object that hands OpenGL textures over. It owns the queue and the OpenCL context.
class HOSTOS_API OpenCLContextBase : public iOpenCLContext
{
public:
   ~OpenCLContextBase() override;
   OpenCLContextBase(const OpenCLContextBase&) = delete;
   OpenCLContextBase& operator=(const OpenCLContextBase&) = delete;

   // iGPUComputeContext
   Zb::Ptr<iGPUBuffer> createBuffer(unsigned size) const override;
   Zb::Ptr<iGPUBuffer> createBuffer(const Zb::Ptr<iGPUImage>& image) const override;

   // iOpenCLContext
   cl_context getImpl() const override { return context_; }
   cl_device_id getDevice() const override { return device_; }
   cl_command_queue getCommandQueue() const override { return queue_; }
   void prepareBuffers(cl_mem const (&mems)[16], uint8_t count) const override;
   void unPrepareBuffers(cl_mem const (&mems)[16], uint8_t count) const override;

   // Whether a device examined when the context was chosen came from "Apple".
   bool isAppleVendor() const { return appleVendor_; }

protected:
   void setAppleVendor(bool apple) { appleVendor_ = apple; }
   // Takes ownership of context; makes the queue and hands it to the interop object.
   OpenCLContextBase(cl_context context, cl_device_id device, const Zb::Ptr<OpenGLInterop>& interop);

private:
   bool appleVendor_ = false;
   cl_context context_;
   cl_command_queue queue_ = nullptr;
   cl_device_id device_;
   Zb::Ptr<iOpenCLGraphicsInterop> interop_;
};

// The compute context of the media services. Programs get the pixel macros of the OS layer
// in front of their source.
class HOSTOS_API OpenCLContext : public OpenCLContextBase
{
public:
   // The first device that gives a context: GPU devices of each platform in order, skipping
   // those whose vendor is "intel"; when no platform has a GPU device and the platform lets
   // compute fall back to the CPU, CPU devices the same way. Null, with a log line, when
   // there is none.
   static Zb::Ptr<OpenCLContext> make();

   OpenCLContext(cl_context context, cl_device_id device);

   // Vendor rules of the device choice, compared without regard to case on the whole name.
   static bool isSkippedVendor(const char* vendor);
   static bool isApple(const char* vendor);

   // iGPUComputeContext
   Zb::Ptr<iGPUProgram> compileProgram(const std::vector<LightweightString<char>>& lines) const override;
};
