#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "OS/iGPUProgram.h"
#include "OS/iOpenCLContext.h"

#include <cstddef>
#include <cstdint>

// One kernel of an OpenCL program. It refers to its context without holding it.
class HOSTOS_API OpenCLProgramKernel : public iGPUProgramKernel
{
public:
   // How many buffer arguments one launch can hand over; a further one is refused.
   static constexpr uint8_t kMaxBufferArgs = 16;

   // Global and local sizes of a launch.
   struct LaunchSizes
   {
      size_t global[2];
      size_t local[2];
   };
   // n raised to whole groups of the maximum work-group size.
   static LaunchSizes sizes1D(unsigned n, size_t maxWorkgroupSize);
   // Square groups whose side is the truncated square root of the maximum work-group size,
   // width and height raised to whole groups.
   static LaunchSizes sizes2D(unsigned width, unsigned height, size_t maxWorkgroupSize);

   // Takes ownership of kernel.
   OpenCLProgramKernel(const iOpenCLContext& context, cl_kernel kernel);
   ~OpenCLProgramKernel() override;
   OpenCLProgramKernel(const OpenCLProgramKernel&) = delete;
   OpenCLProgramKernel& operator=(const OpenCLProgramKernel&) = delete;

   // iGPUProgramKernel
   LightweightString<char> getName() const override { return name_; }
   bool setArg(uint8_t index, short value) override;
   bool setArg(uint8_t index, float value) override;
   bool setArg(uint8_t index, const Zb::Ptr<iGPUBuffer>& buffer) override;
   bool execute1D(unsigned n) override;
   bool execute2D(unsigned width, unsigned height) override;
   cl_context getKernelCtx() const override { return context_.getImpl(); }
   cl_device_id getKernelDevice() const override { return context_.getDevice(); }
   cl_command_queue getKernelCommandQueue() const override { return context_.getCommandQueue(); }
   bool setArgs(uint8_t index, void* value, int size) override;
   bool execute_kernel(uint8_t dims, uint8_t prepare, unsigned gx, unsigned gy, unsigned lx, unsigned ly) override;
   bool kernel_gpu2host(cl_mem mem, void* host, unsigned bytes) override;
   bool kernel_host2gpu(cl_mem mem, void* host, unsigned bytes) override;
   size_t getMaxWorkgroupSize() override { return maxWorkgroupSize_; }

   // How many buffer arguments the next launch hands over.
   uint8_t getNumRecordedBuffers() const { return memCount_; }

private:
   bool setArgChecked(uint8_t index, size_t size, const void* value);
   // Enqueues over sizes, handing the recorded buffers over around it when prepare is set.
   cl_int enqueue(cl_uint dims, const LaunchSizes& sizes, bool useLocal, bool prepare);

   const iOpenCLContext& context_;
   cl_kernel kernel_;
   LightweightString<char> name_;
   size_t maxWorkgroupSize_ = 256;
   cl_mem mems_[kMaxBufferArgs] = {};
   uint8_t memCount_ = 0;
};
