// Compute launches through the OS layer's kernel objects against the same work in plain
// OpenCL calls: a vector add of 65,536 floats (arguments, launch, wait), and a kernel over a
// 1920 × 1080 GPU image, whose texture is copied into OpenCL and back around the launch,
// against the same copies written by hand.
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenCLBuffer.h"
#include "OS/Mac/OpenCLContext.h"
#include "OS/Mac/OpenCLProgramKernel.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iGPUProgram.h"
#include "platform/OpenGL/gl.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Each item is one float, so a buffer takes 65,536 * 4 = 262,144 bytes. The count is a power of
// two, so it divides evenly by any smaller power of two used as a work group size.
constexpr unsigned kItems = 65536;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The kernel has no bounds check, so the global size must not exceed the number of floats in the
// buffers.
const char* kAdd = "kernel void vadd(global const float* a, global const float* b, global float* c)"
                         "{ int i = get_global_id(0); c[i] = a[i] + b[i]; }";
// The size test is needed because the global range may be rounded up past the image edge. Work
// items beyond it write nothing. Alpha is inverted with the colours, so an opaque pixel comes out
// with alpha 0.
const char* kInvert = "kernel void invert(read_only image2d_t src, write_only image2d_t dst)"
                            "{ int2 p = (int2)(get_global_id(0), get_global_id(1));"
                            "  if (p.x < get_image_width(src) && p.y < get_image_height(src))"
                            "    write_imagef(dst, p, (float4)(1.0f) - read_imagef(src, p)); }";

// A null kernel is the one sign of failure, whichever step failed. Members are destroyed in
// reverse order, so the kernel's and the program's pointers go before the context's.
struct Setup
{
   Zb::Ptr<OpenCLContext> context;
   Zb::Ptr<iGPUProgram> program;
   Zb::Ptr<iGPUProgramKernel> kernel;
};

Setup setUp(const char* source, const char* name)
{
   // Called for its effect alone, before the OpenCL context is made; the returned object is not
   // used.
   OpenGLUtils::instance();
   Setup setup;
   setup.context = OpenCLContext::make();
   if (!setup.context)
      return setup;
   setup.program = setup.context->compileProgram({LightweightString<char>(source)});
   if (setup.program)
      setup.kernel = setup.program->getKernel(LightweightString<char>(name));
   return setup;
}

void BM_ZbKernelLaunch(benchmark::State& state)
{
   Setup s = setUp(kAdd, "vadd");
   if (!s.kernel) {
      state.SkipWithError("no OpenCL context");
      return;
   }
   Zb::Ptr<iGPUBuffer> a = s.context->createBuffer(kItems * 4), b = s.context->createBuffer(kItems * 4),
                       c = s.context->createBuffer(kItems * 4);
   for (auto _ : state) {
      // The arguments are set again in each turn so that their cost is part of the launch, as in
      // the plain loop.
      s.kernel->setArg(0, a);
      s.kernel->setArg(1, b);
      s.kernel->setArg(2, c);
      s.kernel->execute1D(kItems);
      // Waits for the kernel to end. Without it the loop would time the queueing alone, and
      // launches would pile up.
      clFinish(s.context->getCommandQueue());
   }
}
BENCHMARK(BM_ZbKernelLaunch)->Unit(benchmark::kMicrosecond);

void BM_PlainCLKernelLaunch(benchmark::State& state)
{
   // Only the context, device and queue of this setup are used for the launches; its kernel serves
   // as a check that the source builds.
   Setup s = setUp(kAdd, "vadd");
   if (!s.kernel) {
      state.SkipWithError("no OpenCL context");
      return;
   }
   cl_int err = CL_SUCCESS;
   const size_t length = strlen(kAdd);
   cl_program program = clCreateProgramWithSource(s.context->getImpl(), 1, &kAdd, &length, &err);
   cl_device_id device = s.context->getDevice();
   // With no callback the build is finished when the call returns, so the kernel can be created
   // straight after.
   clBuildProgram(program, 1, &device, "-cl-fast-relaxed-math", nullptr, nullptr);
   cl_kernel kernel = clCreateKernel(program, "vadd", &err);
   cl_mem mems[3];
   for (cl_mem& mem : mems)
      mem = clCreateBuffer(s.context->getImpl(), CL_MEM_READ_WRITE, kItems * 4, nullptr, &err);
   // 256 stays in force if the device query fails.
   size_t maxGroup = 256;
   clGetDeviceInfo(device, CL_DEVICE_MAX_WORK_GROUP_SIZE, sizeof maxGroup, &maxGroup, nullptr);
   cl_command_queue queue = s.context->getCommandQueue();
   for (auto _ : state) {
      for (cl_uint i = 0; i < 3; ++i)
         clSetKernelArg(kernel, i, sizeof(cl_mem), &mems[i]);
      const size_t global = kItems;
      // The local size is passed explicitly, and the global size has to be a multiple of it: with
      // 256, the 65,536 items make 256 groups.
      clEnqueueNDRangeKernel(queue, kernel, 1, nullptr, &global, &maxGroup, 0, nullptr, nullptr);
      clFlush(queue);
      clFinish(queue);
   }
   for (cl_mem mem : mems)
      clReleaseMemObject(mem);
   clReleaseKernel(kernel);
   clReleaseProgram(program);
}
BENCHMARK(BM_PlainCLKernelLaunch)->Unit(benchmark::kMicrosecond);

void BM_ZbImageKernel(benchmark::State& state)
{
   Setup s = setUp(kInvert, "invert");
   if (!s.kernel) {
      state.SkipWithError("no OpenCL context");
      return;
   }
   Zb::Ptr<iGPUImage> source(new GPUImage(XY<int>(kWidth, kHeight), iGPUImage::eRGBA8));
   Zb::Ptr<iGPUImage> target(new GPUImage(XY<int>(kWidth, kHeight), iGPUImage::eRGBA8));
   Zb::Ptr<iGPUBuffer> in = s.context->createBuffer(source), out = s.context->createBuffer(target);
   for (auto _ : state) {
      s.kernel->setArg(0, in);
      s.kernel->setArg(1, out);
      s.kernel->execute2D(kWidth, kHeight);
   }
}
BENCHMARK(BM_ZbImageKernel)->Unit(benchmark::kMillisecond);

// The copies by hand: texture to host to image, launch, image to host to texture.
void BM_PlainImageKernel(benchmark::State& state)
{
   Setup s = setUp(kInvert, "invert");
   if (!s.kernel) {
      state.SkipWithError("no OpenCL context");
      return;
   }
   Zb::Ptr<GPUImage> source(new GPUImage(XY<int>(kWidth, kHeight), iGPUImage::eRGBA8));
   Zb::Ptr<GPUImage> target(new GPUImage(XY<int>(kWidth, kHeight), iGPUImage::eRGBA8));
   cl_int err = CL_SUCCESS;
   const size_t length = strlen(kInvert);
   cl_program program = clCreateProgramWithSource(s.context->getImpl(), 1, &kInvert, &length, &err);
   cl_device_id device = s.context->getDevice();
   clBuildProgram(program, 1, &device, "-cl-fast-relaxed-math", nullptr, nullptr);
   cl_kernel kernel = clCreateKernel(program, "invert", &err);
   // Normalised bytes are read as floats from 0 to 1, which is what the kernel's subtraction from
   // 1.0 expects: 200 is read as about 0.784 and written back as 55.
   const cl_image_format format{CL_RGBA, CL_UNORM_INT8};
   // The zeroed fields matter: without a host pointer the pitches must be 0, and so must the mip
   // level and sample counts.
   cl_image_desc desc{};
   desc.image_type = CL_MEM_OBJECT_IMAGE2D;
   desc.image_width = kWidth;
   desc.image_height = kHeight;
   cl_mem images[2];
   for (cl_mem& image : images)
      image = clCreateImage(s.context->getImpl(), CL_MEM_READ_WRITE, &format, &desc, nullptr, &err);
   const GLuint textures[2] = {source->getTextureID(), target->getTextureID()};
   // One host copy of 1920 * 1080 * 4 = 8,294,400 bytes serves both images in both directions,
   // which works only because each transfer has ended before the next begins.
   std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
   const size_t origin[3] = {0, 0, 0}, region[3] = {kWidth, kHeight, 1};
   cl_command_queue queue = s.context->getCommandQueue();
   size_t maxGroup = 256;
   clGetDeviceInfo(device, CL_DEVICE_MAX_WORK_GROUP_SIZE, sizeof maxGroup, &maxGroup, nullptr);
   size_t side = 1;
   // Finds the largest square group the device allows: 256 gives 16, since 17 * 17 = 289 is too
   // many.
   while ((side + 1) * (side + 1) <= maxGroup)
      ++side;
   const size_t local[2] = {side, side};
   // Rounds each dimension up to whole groups. With a side of 16 the width stays 1920, while the
   // height becomes 1088, and the kernel skips the 8 extra rows.
   const size_t global[2] = {(kWidth + side - 1) / side * side, (kHeight + side - 1) / side * side};
   for (auto _ : state) {
      OpenGLContextProtector protector;
      for (int i = 0; i < 2; ++i) {
         glBindTexture(GL_TEXTURE_2D, textures[i]);
         glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
         // The write blocks (CL_TRUE) because the next pass overwrites the same pixels. A row
         // pitch of 0 means tightly packed rows, matching the texture read: 7,680 bytes a row is a
         // multiple of 4, so OpenGL's default alignment adds no padding.
         clEnqueueWriteImage(queue, images[i], CL_TRUE, origin, region, 0, 0, pixels.data(), 0, nullptr, nullptr);
      }
      clSetKernelArg(kernel, 0, sizeof(cl_mem), &images[0]);
      clSetKernelArg(kernel, 1, sizeof(cl_mem), &images[1]);
      clEnqueueNDRangeKernel(queue, kernel, 2, nullptr, global, local, 0, nullptr, nullptr);
      for (int i = 0; i < 2; ++i) {
         // No event ties this read to the kernel, so the result relies on the queue running its
         // commands in order. Blocking ensures that the pixels have arrived before they are
         // uploaded to the texture.
         clEnqueueReadImage(queue, images[i], CL_TRUE, origin, region, 0, 0, pixels.data(), 0, nullptr, nullptr);
         glBindTexture(GL_TEXTURE_2D, textures[i]);
         glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      }
      glBindTexture(GL_TEXTURE_2D, 0);
      clFlush(queue);
   }
   for (cl_mem image : images)
      clReleaseMemObject(image);
   clReleaseKernel(kernel);
   clReleaseProgram(program);
}
BENCHMARK(BM_PlainImageKernel)->Unit(benchmark::kMillisecond);

} // namespace
