/*
 * Compiles OpenCL source and exposes the resulting kernels by index or by name. A static make
 * builds the program with createImpl first and constructs an object only if that worked; the base
 * constructor then asks the runtime for the kernels and wraps them through a function pointer from
 * the derived class. The two program classes differ only in which kernel type that pointer
 * creates.
 */
#include "OS/Mac/OpenCLProgram.h"

#include <cstdio>

namespace {

constexpr cl_uint kMaxKernels = 256;
constexpr size_t kMaxBuildLog = 10240;

} // namespace

// ---- OpenCLProgramBase ----

cl_program OpenCLProgramBase::createImpl(cl_context context, cl_device_id device,
                                         const std::vector<LightweightString<char>>& lines)
{
   LightweightString<char> source;
   for (const LightweightString<char>& line : lines) {
      source.append(line.c_str(), line.size());
      source.push_back('\n');
   }
   // Both values describe source's own storage, so source must stay unchanged until
   // clCreateProgramWithSource has copied the text.
   const char* text = source.c_str();
   const size_t length = source.size();
   cl_int err = CL_SUCCESS;
   cl_program program = clCreateProgramWithSource(context, 1, &text, &length, &err);
   if (!program)
      return nullptr;
   err = clBuildProgram(program, 1, &device, "-cl-fast-relaxed-math", nullptr, nullptr);
   if (err != CL_SUCCESS) {
      // The extra byte, set to zero again after the call, ends the text for printf even when the
      // runtime fills all 10240 bytes.
      std::vector<char> log(kMaxBuildLog + 1, 0);
      clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, kMaxBuildLog, log.data(), nullptr);
      log[kMaxBuildLog] = 0;
      printf("---------------- OpenCLProgramBase::make() : clBuildProgram() failed ----------------\n");
      printf("%s\n", log.data());
      printf("-------------------------------------------------------------------------------------\n");
      fflush(stdout);
      // The program object exists even though its build failed, so it has to be released here.
      clReleaseProgram(program);
      return nullptr;
   }
   return program;
}

OpenCLProgramBase::OpenCLProgramBase(const iOpenCLContext& context, cl_program program, KernelMaker makeKernel)
   : program_(program)
{
   cl_uint count = 0;
   // On either early return the object stays usable but has no kernels, so both getKernel lookups
   // give null.
   if (clCreateKernelsInProgram(program_, 0, nullptr, &count) != CL_SUCCESS || count == 0)
      return;
   std::vector<cl_kernel> kernels(count);
   if (clCreateKernelsInProgram(program_, count, kernels.data(), nullptr) != CL_SUCCESS)
      return;
   for (cl_uint i = 0; i < count; ++i) {
      // The runtime hands over a reference for each kernel, so those past the limit must be
      // released rather than dropped. With 300 kernels, 0 to 255 are wrapped and 256 to 299
      // released.
      if (i < kMaxKernels)
         kernels_.emplace_back(makeKernel(context, kernels[i]));
      else
         clReleaseKernel(kernels[i]);
   }
}

OpenCLProgramBase::~OpenCLProgramBase()
{
   // Kernels hold the program in the runtime; let them go first.
   kernels_.clear();
   if (program_)
      clReleaseProgram(program_);
}

Zb::Ptr<iGPUProgramKernel> OpenCLProgramBase::getKernel(uint16_t index) const
{
   if (index >= kernels_.size())
      return Zb::Ptr<iGPUProgramKernel>();
   return kernels_[index];
}

Zb::Ptr<iGPUProgramKernel> OpenCLProgramBase::getKernel(const LightweightString<char>& name) const
{
   for (const Zb::Ptr<iGPUProgramKernel>& kernel : kernels_) {
      if (LightweightString<char>::compare(kernel->getName().c_str(), name.c_str()) == 0)
         return kernel;
   }
   return Zb::Ptr<iGPUProgramKernel>();
}

// ---- OpenCLProgram ----

namespace {

// A function pointer picks the kernel type, because a virtual call in the base constructor would
// not reach the derived class.
iGPUProgramKernel* makePlainKernel(const iOpenCLContext& context, cl_kernel kernel)
{
   return new OpenCLProgramKernel(context, kernel);
}

iGPUProgramKernel* makeGLCLKernel(const iOpenCLContext& context, cl_kernel kernel)
{
   return new GLCLProgram::Kernel(context, kernel);
}

} // namespace

Zb::Ptr<iGPUProgram> OpenCLProgram::make(const iOpenCLContext& context,
                                         const std::vector<LightweightString<char>>& lines)
{
   cl_program program = createImpl(context.getImpl(), context.getDevice(), lines);
   if (!program)
      return Zb::Ptr<iGPUProgram>();
   return Zb::Ptr<iGPUProgram>(new OpenCLProgram(context, program));
}

OpenCLProgram::OpenCLProgram(const iOpenCLContext& context, cl_program program)
   : OpenCLProgramBase(context, program, makePlainKernel)
{
}

// ---- GLCLProgram ----

Zb::Ptr<iGPUProgram> GLCLProgram::make(const iOpenCLContext& context, const std::vector<LightweightString<char>>& lines)
{
   cl_program program = createImpl(context.getImpl(), context.getDevice(), lines);
   if (!program)
      return Zb::Ptr<iGPUProgram>();
   return Zb::Ptr<iGPUProgram>(new GLCLProgram(context, program));
}

GLCLProgram::GLCLProgram(const iOpenCLContext& context, cl_program program)
   : OpenCLProgramBase(context, program, makeGLCLKernel)
{
}
