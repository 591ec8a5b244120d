#pragma once

#include "OS/Mac/OpenCLProgramKernel.h"
#include "OS/ZbExport.h"
#include "OS/iGPUProgram.h"
#include "OS/iOpenCLContext.h"

#include <vector>

// A built OpenCL program and its kernels, in the order the runtime lists them (at most 256).
// It refers to its context without holding it.
class HOSTOS_API OpenCLProgramBase : public iGPUProgram
{
public:
   // Joins the lines (each ended by a line feed) into one source and builds it for the device
   // with relaxed floating-point maths. A failed build prints its log between two rule lines
   // and gives null.
   static cl_program createImpl(cl_context context, cl_device_id device,
                                const std::vector<LightweightString<char>>& lines);

   ~OpenCLProgramBase() override;
   OpenCLProgramBase(const OpenCLProgramBase&) = delete;
   OpenCLProgramBase& operator=(const OpenCLProgramBase&) = delete;

   // iGPUProgram
   uint16_t getNumKernels() const override { return uint16_t(kernels_.size()); }
   Zb::Ptr<iGPUProgramKernel> getKernel(uint16_t index) const override;
   Zb::Ptr<iGPUProgramKernel> getKernel(const LightweightString<char>& name) const override;

   cl_program getProgram() const { return program_; }

protected:
   using KernelMaker = iGPUProgramKernel* (*)(const iOpenCLContext& context, cl_kernel kernel);
   // Takes ownership of program and wraps each of its kernels with makeKernel.
   OpenCLProgramBase(const iOpenCLContext& context, cl_program program, KernelMaker makeKernel);

private:
   std::vector<Zb::Ptr<iGPUProgramKernel>> kernels_;
   cl_program program_;
};

// A program built from the caller's lines as they are.
class HOSTOS_API OpenCLProgram : public OpenCLProgramBase
{
public:
   static Zb::Ptr<iGPUProgram> make(const iOpenCLContext& context, const std::vector<LightweightString<char>>& lines);

private:
   OpenCLProgram(const iOpenCLContext& context, cl_program program);
};

// The programs of the media services' compute context, whose kernels may take GPU images'
// textures as buffers; their launches are those of every kernel.
class HOSTOS_API GLCLProgram : public OpenCLProgramBase
{
public:
   class HOSTOS_API Kernel : public OpenCLProgramKernel
   {
   public:
      using OpenCLProgramKernel::OpenCLProgramKernel;
   };

   static Zb::Ptr<iGPUProgram> make(const iOpenCLContext& context, const std::vector<LightweightString<char>>& lines);

private:
   GLCLProgram(const iOpenCLContext& context, cl_program program);
};
