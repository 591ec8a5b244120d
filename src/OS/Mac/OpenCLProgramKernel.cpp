/*
 * Sets a kernel's arguments, launches it over one or two dimensions and copies buffers to and from
 * the host. Buffer arguments are also recorded in a table as they are set; enqueue can offer that
 * table to the context before and after the launch, and each execute call then empties it, even on
 * failure. So buffers have to be set again before the next launch if they are to be handed over.
 * execute1D and execute2D return once the work is submitted, while execute_kernel and the two copy
 * functions wait for the queue to finish.
 */
#include "OS/Mac/OpenCLProgramKernel.h"

#include "OS/Mac/OpenCLBuffer.h"

#include <cstdio>

namespace {

// Needs a step above zero. For value 1000 and step 256 it gives 1255 / 256 = 4 groups, so 1024; an
// exact multiple stays as it is.
size_t roundUp(size_t value, size_t step)
{
   return (value + step - 1) / step * step;
}

size_t integerSqrt(size_t value)
{
   size_t root = 0;
   // Counts up until the next square is too large: 256 gives 16, and 1000 gives 31 because 32 * 32
   // is 1024.
   while ((root + 1) * (root + 1) <= value)
      ++root;
   return root;
}

} // namespace

OpenCLProgramKernel::LaunchSizes OpenCLProgramKernel::sizes1D(unsigned n, size_t maxWorkgroupSize)
{
   const size_t local = maxWorkgroupSize ? maxWorkgroupSize : 1;
   return LaunchSizes{{roundUp(n, local), 1}, {local, 1}};
}

OpenCLProgramKernel::LaunchSizes OpenCLProgramKernel::sizes2D(unsigned width, unsigned height, size_t maxWorkgroupSize)
{
   // With a limit of 256 the side is 16, so 1920 x 1080 launches as 1920 x 1088. The kernel also
   // runs for the 8 extra rows and has to cope with positions outside the requested size.
   const size_t side = maxWorkgroupSize ? integerSqrt(maxWorkgroupSize) : 1;
   return LaunchSizes{{roundUp(width, side), roundUp(height, side)}, {side, side}};
}

OpenCLProgramKernel::OpenCLProgramKernel(const iOpenCLContext& context, cl_kernel kernel)
   : context_(context)
   , kernel_(kernel)
{
   char name[257] = {};
   // If the query fails the name stays empty, and a lookup by the kernel's real name does not find
   // it.
   if (clGetKernelInfo(kernel_, CL_KERNEL_FUNCTION_NAME, 256, name, nullptr) == CL_SUCCESS)
      name_ = name;
   // Kept whole: devices may allow more than 65,535 items per group.
   size_t maxSize = 0;
   if (clGetDeviceInfo(context_.getDevice(), CL_DEVICE_MAX_WORK_GROUP_SIZE, sizeof maxSize, &maxSize, nullptr) ==
          CL_SUCCESS &&
       maxSize > 0)
      maxWorkgroupSize_ = maxSize;
}

OpenCLProgramKernel::~OpenCLProgramKernel()
{
   if (kernel_)
      clReleaseKernel(kernel_);
}

bool OpenCLProgramKernel::setArgChecked(uint8_t index, size_t size, const void* value)
{
   const cl_int err = clSetKernelArg(kernel_, index, size, value);
   if (err != CL_SUCCESS) {
      printf("OpenCLProgramKernel::setArg() : clSetKernelArg() failed (%d)\n", err);
      return false;
   }
   return true;
}

bool OpenCLProgramKernel::setArg(uint8_t index, short value)
{
   return setArgChecked(index, sizeof value, &value);
}

bool OpenCLProgramKernel::setArg(uint8_t index, float value)
{
   const cl_int err = clSetKernelArg(kernel_, index, sizeof value, &value);
   if (err == CL_INVALID_ARG_INDEX) {
      cl_uint count = 0;
      clGetKernelInfo(kernel_, CL_KERNEL_NUM_ARGS, sizeof count, &count, nullptr);
      printf("OpenCLProgramKernel::setArg() : invalid argumment(%d supplied, %d max)\n", int(index), int(count));
      return false;
   }
   if (err != CL_SUCCESS) {
      printf("OpenCLProgramKernel::setArg() : clSetKernelArg() failed (%d)\n", err);
      return false;
   }
   return true;
}

bool OpenCLProgramKernel::setArg(uint8_t index, const Zb::Ptr<iGPUBuffer>& buffer)
{
   auto* clBuffer = dynamic_cast<OpenCLBuffer*>(buffer.get());
   if (!clBuffer)
      return false;
   // The launch hands over a fixed table of buffers; one more would not be handed over.
   if (memCount_ >= kMaxBufferArgs) {
      printf("OpenCLProgramKernel::setArg() : too many buffer arguments (%d max)\n", int(kMaxBufferArgs));
      return false;
   }
   cl_mem mem = clBuffer->getMem();
   if (!setArgChecked(index, sizeof mem, &mem))
      return false;
   // Recorded only after the runtime accepted the argument. The table keeps the bare handle
   // without retaining it, so the buffer must live until the launch.
   mems_[memCount_++] = mem;
   return true;
}

bool OpenCLProgramKernel::setArgs(uint8_t index, void* value, int size)
{
   if (!value)
      return false;
   // A negative size is passed as zero. A cl_mem set this way is not recorded, so enqueue does not
   // hand it over.
   return setArgChecked(index, size_t(size < 0 ? 0 : size), value);
}

cl_int OpenCLProgramKernel::enqueue(cl_uint dims, const LaunchSizes& sizes, bool useLocal, bool prepare)
{
   if (prepare)
      context_.prepareBuffers(mems_, memCount_);
   const cl_int err = clEnqueueNDRangeKernel(context_.getCommandQueue(), kernel_, dims, nullptr, sizes.global,
                                             useLocal ? sizes.local : nullptr, 0, nullptr, nullptr);
   // Runs even when the enqueue failed, so each prepare is matched by an unprepare.
   if (prepare)
      context_.unPrepareBuffers(mems_, memCount_);
   return err;
}

bool OpenCLProgramKernel::execute1D(unsigned n)
{
   const cl_int err = enqueue(1, sizes1D(n, maxWorkgroupSize_), true, true);
   memCount_ = 0;
   if (err != CL_SUCCESS) {
      printf("OpenCLProgramKernel::execute1D() : clEnqueueNDRangeKernel() failed (%d)\n", err);
      return false;
   }
   clFlush(context_.getCommandQueue());
   return true;
}

bool OpenCLProgramKernel::execute2D(unsigned width, unsigned height)
{
   const cl_int err = enqueue(2, sizes2D(width, height, maxWorkgroupSize_), true, true);
   memCount_ = 0;
   if (err != CL_SUCCESS) {
      printf("OpenCLProgramKernel::execute2D() : clEnqueueNDRangeKernel() failed (%d)\n", err);
      return false;
   }
   clFlush(context_.getCommandQueue());
   return true;
}

bool OpenCLProgramKernel::execute_kernel(uint8_t dims, uint8_t prepare, unsigned gx, unsigned gy, unsigned lx,
                                         unsigned ly)
{
   // The sizes are used as given, with no rounding, and dims must be 1 or 2 because the arrays
   // hold two entries. When lx and ly are both zero the runtime picks the group size.
   const LaunchSizes sizes{{gx, gy}, {lx, ly}};
   const cl_int err = enqueue(dims, sizes, lx != 0 || ly != 0, prepare != 0);
   memCount_ = 0;
   if (err != CL_SUCCESS) {
      printf("OpenCLProgramKernel::execute_kernel() : clEnqueueNDRangeKernel() failed (%d)\n", err);
      return false;
   }
   const cl_int finished = clFinish(context_.getCommandQueue());
   if (finished != CL_SUCCESS) {
      printf("OpenCLProgramKernel::execute_kernel() : clFinish() failed (%d)\n", finished);
      return false;
   }
   clFlush(context_.getCommandQueue());
   return true;
}

bool OpenCLProgramKernel::kernel_gpu2host(cl_mem mem, void* host, unsigned bytes)
{
   cl_command_queue queue = context_.getCommandQueue();
   // The read is queued without blocking, so host must stay valid until the clFinish below has
   // waited for it.
   cl_int err = clEnqueueReadBuffer(queue, mem, CL_FALSE, 0, bytes, host, 0, nullptr, nullptr);
   if (err != CL_SUCCESS) {
      printf("OpenCLProgramKernel::kernel_gpu2host() : clEnqueueReadBuffer() failed (%d)\n", err);
      return false;
   }
   err = clFinish(queue);
   if (err != CL_SUCCESS) {
      printf("OpenCLProgramKernel::kernel_gpu2host() : clFinish() failed (%d)\n", err);
      return false;
   }
   clFlush(queue);
   return true;
}

bool OpenCLProgramKernel::kernel_host2gpu(cl_mem mem, void* host, unsigned bytes)
{
   cl_command_queue queue = context_.getCommandQueue();
   // The runtime may still be reading host after this returns, so the memory must not change
   // before clFinish completes.
   cl_int err = clEnqueueWriteBuffer(queue, mem, CL_FALSE, 0, bytes, host, 0, nullptr, nullptr);
   if (err != CL_SUCCESS) {
      printf("OpenCLProgramKernel::kernel_host2gpu() : clEnqueueWriteBuffer() failed (%d)\n", err);
      return false;
   }
   err = clFinish(queue);
   if (err != CL_SUCCESS) {
      printf("OpenCLProgramKernel::kernel_host2gpu() : clFinish() failed (%d)\n", err);
      return false;
   }
   clFlush(queue);
   return true;
}
