#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/iObject.h"

#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
#include <CL/cl.h>

#include <cstddef>
#include <cstdint>

class iGPUBuffer;

// One kernel of a compiled program. Buffer arguments set with setArg are recorded until the
// next launch, which hands them to OpenCL around the launch and then forgets them, whether
// it succeeds or not. Failures are printed to standard output and answered with false.
class iGPUProgramKernel : public iObject
{
public:
   ~iGPUProgramKernel() override = default;

   virtual LightweightString<char> getName() const = 0;
   virtual bool setArg(uint8_t index, short value) = 0;
   virtual bool setArg(uint8_t index, float value) = 0;
   // False for a null buffer or one of another compute layer, and when the kernel already
   // records as many buffers as one launch can take.
   virtual bool setArg(uint8_t index, const Zb::Ptr<iGPUBuffer>& buffer) = 0;
   // Launches over n items (raised to whole work groups) and returns without waiting.
   virtual bool execute1D(unsigned n) = 0;
   // Launches over width × height items (raised to whole square work groups) without waiting.
   virtual bool execute2D(unsigned width, unsigned height) = 0;
   virtual cl_context getKernelCtx() const = 0;
   virtual cl_device_id getKernelDevice() const = 0;
   virtual cl_command_queue getKernelCommandQueue() const = 0;
   // An argument of any size; false for a null value.
   virtual bool setArgs(uint8_t index, void* value, int size) = 0;
   // Launches with explicit sizes (local sizes of 0, 0 leave them to the runtime) and waits
   // for the queue; the recorded buffers are handed over only when prepare is set.
   virtual bool execute_kernel(uint8_t dims, uint8_t prepare, unsigned gx, unsigned gy, unsigned lx, unsigned ly) = 0;
   // Blocking transfers of bytes at the start of mem.
   virtual bool kernel_gpu2host(cl_mem mem, void* host, unsigned bytes) = 0;
   virtual bool kernel_host2gpu(cl_mem mem, void* host, unsigned bytes) = 0;
   // The device's maximum work-group size.
   virtual size_t getMaxWorkgroupSize() = 0;
};

// A compiled program and its kernels.
class iGPUProgram : public iObject
{
public:
   ~iGPUProgram() override = default;

   virtual uint16_t getNumKernels() const = 0;
   // Null when index is not below getNumKernels().
   virtual Zb::Ptr<iGPUProgramKernel> getKernel(uint16_t index) const = 0;
   // The first kernel of that name (compared with case); null when none.
   virtual Zb::Ptr<iGPUProgramKernel> getKernel(const LightweightString<char>& name) const = 0;
};
