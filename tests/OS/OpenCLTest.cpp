/*
 * Runs the compute layer against a real OpenCL platform, from choosing a device to compiling
 * kernels, launching them and reading results back. Most tests follow one path: the fixture makes
 * a context, kernelOf compiles source lines into a kernel, buffers and arguments are set, and the
 * output is checked on the host. GPU images join that path through buffers that share their OpenGL
 * textures, which is why the fixture touches the OpenGL side before it makes a context. The
 * program also defines its own device query, so tests can pretend that devices come from another
 * vendor. Failure cases capture standard output, because the layer reports errors there as well as
 * through its return values.
 */
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenCLBuffer.h"
#include "OS/Mac/OpenCLContext.h"
#include "OS/Mac/OpenCLProgram.h"
#include "OS/Mac/OpenCLProgramKernel.h"
#include "OS/Mac/OpenGLTextureCache.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iHostImage.h"
#include "platform/OpenCL/CLGLSharing.h"

#include "OpenGLTestHelpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

// PoCL keeps the code it compiled for a launch (LLVM modules, work-group functions) until the
// process ends; the leak checker should not count that against the test program.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
   // The leak checker calls this hook by name and expects one "leak:pattern" entry per line, so
   // the symbol has to stay visible and unmangled.
   return "leak:libpocl.so\nleak:libLLVM\n";
}

namespace {

// The device vendor every device reports while a test sets one (null: the device's own).
const char* reportedVendor = nullptr;

// Scopes the pretended vendor, so it is withdrawn even when a failed assertion leaves the test
// early.
class VendorReported
{
public:
   // Only the pointer is stored; the string must outlive this object, as the literals in the tests
   // do.
   explicit VendorReported(const char* vendor) { reportedVendor = vendor; }
   ~VendorReported() { reportedVendor = nullptr; }
};

} // namespace

// Stands in front of the OpenCL library's device query, which the OS layer linked into this
// program calls, so that make() meets devices of any vendor.
extern "C" cl_int clGetDeviceInfo(cl_device_id device, cl_device_info name, size_t size, void* value, size_t* returned)
{
   using Query = cl_int (*)(cl_device_id, cl_device_info, size_t, void*, size_t*);
   // RTLD_NEXT finds the definition that follows this program's own, so the forwarded call reaches
   // the library and does not recurse. The lookup is done once.
   static const auto next = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "clGetDeviceInfo"));
   if (name != CL_DEVICE_VENDOR || !reportedVendor)
      return next(device, name, size, value, returned);
   // The size includes the terminating zero, so "Intel" needs 6 bytes. A caller may first pass a
   // null value to learn the size and then call again with a buffer, as with the real query.
   const size_t needed = std::strlen(reportedVendor) + 1;
   if (returned)
      *returned = needed;
   if (value) {
      // A buffer that is too small is refused before anything is copied into it.
      if (size < needed)
         return CL_INVALID_VALUE;
      std::memcpy(value, reportedVendor, needed);
   }
   return CL_SUCCESS;
}

namespace {

using testing::HasSubstr;
using Lines = std::vector<LightweightString<char>>;

Lines linesOf(std::initializer_list<const char*> texts)
{
   Lines lines;
   for (const char* text : texts)
      lines.emplace_back(text);
   return lines;
}

cl_mem memOf(const Zb::Ptr<iGPUBuffer>& buffer)
{
   // Casting to a reference throws std::bad_cast for any other kind of buffer, so a wrong type
   // stops the test at once.
   return dynamic_cast<OpenCLBuffer&>(*buffer).getMem();
}

bool anyGPUDevice()
{
   cl_uint count = 0;
   // The first call only counts the platforms; the second one below fills a list of that length.
   if (clGetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0)
      return false;
   std::vector<cl_platform_id> platforms(count);
   clGetPlatformIDs(count, platforms.data(), nullptr);
   for (cl_platform_id platform : platforms) {
      cl_uint devices = 0;
      // Asking a platform without GPUs gives an error status instead of a plain zero count, so
      // both are checked and the search moves on to the next platform.
      if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_GPU, 0, nullptr, &devices) == CL_SUCCESS && devices > 0)
         return true;
   }
   return false;
}

// Every test needs a real OpenCL platform: CI installs PoCL, so a missing one is a failure.
class OpenCLTest : public testing::Test
{
protected:
   void SetUp() override
   {
      OpenGLUtils::instance();
      // Cached textures keep the buffers made for them. Emptying the cache stops a test from
      // picking up a buffer that belongs to an earlier test's context.
      OpenGLTextureCache::instance().clear();
      context_ = OpenCLContext::make();
      ASSERT_TRUE(context_) << "no OpenCL device: is an OpenCL platform (PoCL) installed?";
   }

   Zb::Ptr<iGPUProgramKernel> kernelOf(const Lines& source, const char* name)
   {
      // The program is kept in the fixture, so a second call replaces the one before it.
      program_ = context_->compileProgram(source);
      EXPECT_TRUE(program_) << "the test kernel must build";
      // A failed build yields a null kernel, because a function that returns a value cannot use
      // the ASSERT macros; callers therefore assert on the result before using it.
      return program_ ? program_->getKernel(LightweightString<char>(name)) : Zb::Ptr<iGPUProgramKernel>();
   }

   Zb::Ptr<OpenCLContext> context_;
   // Declared after the context and so destroyed before it.
   Zb::Ptr<iGPUProgram> program_;
};

TEST_F(OpenCLTest, ContextHasOneDeviceAndAProfilingQueue)
{
   EXPECT_NE(context_->getImpl(), nullptr);
   EXPECT_NE(context_->getDevice(), nullptr);
   ASSERT_NE(context_->getCommandQueue(), nullptr);
   cl_command_queue_properties properties = 0;
   clGetCommandQueueInfo(context_->getCommandQueue(), CL_QUEUE_PROPERTIES, sizeof properties, &properties, nullptr);
   EXPECT_TRUE(properties & CL_QUEUE_PROFILING_ENABLE);
   cl_device_type type = 0;
   clGetDeviceInfo(context_->getDevice(), CL_DEVICE_TYPE, sizeof type, &type, nullptr);
   // With a GPU present the fallback cannot be observed, so the device type is checked only on
   // machines without one.
   if (!anyGPUDevice()) {
      EXPECT_TRUE(type & CL_DEVICE_TYPE_CPU) << "without a GPU device the context falls back to the CPU";
   }
}

TEST_F(OpenCLTest, WithoutTheCPUFallbackAMachineWithoutGPUGetsNoContext)
{
   if (anyGPUDevice())
      GTEST_SKIP() << "this machine has a GPU device";
   // This switch is global. It is turned back on right after make(), before the result is checked,
   // so the other tests still find the CPU device.
   CLGLSharing::setAcceptsCPUDevices(false);
   testing::internal::CaptureStdout();
   Zb::Ptr<OpenCLContext> none = OpenCLContext::make();
   const std::string out = testing::internal::GetCapturedStdout();
   CLGLSharing::setAcceptsCPUDevices(true);
   EXPECT_FALSE(none);
   EXPECT_THAT(out, HasSubstr("OpenCLContext::make() : Failed to create a cl_context"));
}

// Needs no device, since both rules are static functions of the vendor string. Case is ignored but
// the whole name must match: "INTEL" is skipped while "Intel(R) Corporation" is not.
TEST(OpenCLVendorRules, OnlyTheWholeNameIntelIsSkippedAndOnlyAppleMarksTheContext)
{
   struct Case
   {
      const char* vendor;
      bool skipped;
      bool apple;
   };
   const Case cases[] = {
      {"intel", true, false},      {"Intel", true, false},  {"INTEL", true, false},
      {"Intel(R) Corporation", false, false}, {"NVIDIA Corporation", false, false},
      {"Apple", false, true},      {"APPLE", false, true},  {"Apple Inc.", false, false},
      {"", false, false},
   };
   for (const Case& c : cases) {
      EXPECT_EQ(OpenCLContext::isSkippedVendor(c.vendor), c.skipped) << c.vendor;
      EXPECT_EQ(OpenCLContext::isApple(c.vendor), c.apple) << c.vendor;
   }
}

TEST_F(OpenCLTest, MakeSkipsDevicesOfTheSkippedVendorAndMarksApplesContexts)
{
   const struct
   {
      const char* vendor;
      bool made;
      bool apple;
   } cases[] = {
      {"Intel", false, false}, // the only device is skipped, and with it the context
      {"Intel(R) Corporation", true, false},
      {"Apple", true, true},
      {"Apple Inc.", true, false},
   };
   for (const auto& c : cases) {
      // Lives for one round of the loop, so each case sets its own vendor and none is left over
      // for the next test.
      VendorReported as(c.vendor);
      // A failed make() prints a message, which is expected for the skipped vendor; the output is
      // captured and dropped to keep the log readable.
      testing::internal::CaptureStdout();
      const Zb::Ptr<OpenCLContext> made = OpenCLContext::make();
      testing::internal::GetCapturedStdout();
      ASSERT_EQ(bool(made), c.made) << c.vendor;
      if (made) {
         EXPECT_EQ(made->isAppleVendor(), c.apple) << c.vendor;
      }
   }
}

TEST(OpenCLLaunchSizes, RangesAreRaisedToWholeWorkGroups)
{
   struct Case
   {
      unsigned width, height;
      size_t maxGroup;
      size_t globalX, globalY, localX;
   };
   // height 0 means a 1-D launch.
   const Case cases[] = {
      {1000, 0, 256, 1024, 1, 256},         {1024, 0, 256, 1024, 1, 256},
      {0, 0, 256, 0, 1, 256},               {1920, 1080, 256, 1920, 1088, 16},
      {1920, 1080, 65536, 2048, 1280, 256}, {5, 7, 4096, 64, 64, 64},
      {5, 7, 300, 17, 17, 17},
   };
   for (const Case& c : cases) {
      const OpenCLProgramKernel::LaunchSizes sizes = c.height == 0
                                                        ? OpenCLProgramKernel::sizes1D(c.width, c.maxGroup)
                                                        : OpenCLProgramKernel::sizes2D(c.width, c.height, c.maxGroup);
      EXPECT_EQ(sizes.global[0], c.globalX) << c.width << "x" << c.height << " max " << c.maxGroup;
      EXPECT_EQ(sizes.global[1], c.globalY) << c.width << "x" << c.height << " max " << c.maxGroup;
      EXPECT_EQ(sizes.local[0], c.localX) << c.width << "x" << c.height << " max " << c.maxGroup;
      // A one-dimensional launch has a second local size of 1, and a two-dimensional one repeats
      // the first.
      EXPECT_EQ(sizes.local[1], c.height == 0 ? 1u : c.localX);
   }
}

TEST_F(OpenCLTest, VectorAddRunsOverARangeThatIsNotWholeGroups)
{
   Zb::Ptr<iGPUProgramKernel> kernel = kernelOf(linesOf({
                                                   "kernel void vadd(global const float* a, global const float* b,",
                                                   "                 global float* c, int n)",
                                                   "{",
                                                   "   int i = get_global_id(0);",
                                                   "   if (i < n) c[i] = a[i] + b[i];",
                                                   "}",
                                                }),
                                                "vadd");
   ASSERT_TRUE(kernel);
   EXPECT_STREQ(kernel->getName().c_str(), "vadd");
   EXPECT_GE(kernel->getMaxWorkgroupSize(), 1u);

   // The launch may be widened past 1000 to fill whole groups, for instance to 1024 when groups
   // hold 256. The kernel compares its index with n because the buffers have room for exactly n
   // floats.
   const int n = 1000;
   std::vector<float> a(n), b(n);
   for (int i = 0; i < n; ++i) {
      a[size_t(i)] = float(i);
      b[size_t(i)] = float(2 * i) + 0.5f;
   }
   Zb::Ptr<iGPUBuffer> bufA = context_->createBuffer(n * 4), bufB = context_->createBuffer(n * 4),
                       bufC = context_->createBuffer(n * 4);
   ASSERT_TRUE(bufA && bufB && bufC);
   ASSERT_TRUE(kernel->kernel_host2gpu(memOf(bufA), a.data(), n * 4));
   ASSERT_TRUE(kernel->kernel_host2gpu(memOf(bufB), b.data(), n * 4));

   int count = n;
   ASSERT_TRUE(kernel->setArg(0, bufA));
   ASSERT_TRUE(kernel->setArg(1, bufB));
   ASSERT_TRUE(kernel->setArg(2, bufC));
   // The raw form takes an address and a byte count, which must equal the size of the kernel's int
   // parameter.
   ASSERT_TRUE(kernel->setArgs(3, &count, sizeof count));
   ASSERT_TRUE(kernel->execute1D(n));
   EXPECT_EQ(dynamic_cast<OpenCLProgramKernel&>(*kernel).getNumRecordedBuffers(), 0) << "a launch forgets its buffers";

   // A blocking read on the in-order queue waits for the launch.
   iGPUBuffer::HostBlock result = bufC->copyToHost();
   ASSERT_TRUE(result);
   const auto* c = reinterpret_cast<const float*>(result.get());
   // The inputs are i and 2i + 0.5, so each sum is 3i + 0.5, and item 999 gives 2997.5. Floats
   // hold these values exactly.
   for (int i = 0; i < n; ++i)
      ASSERT_FLOAT_EQ(c[i], float(3 * i) + 0.5f) << "item " << i;

   std::vector<float> back(n);
   ASSERT_TRUE(kernel->kernel_gpu2host(memOf(bufC), back.data(), n * 4));
   EXPECT_FLOAT_EQ(back[999], 2997.5f);
}

// The kernel adds to its output instead of assigning, so an item run twice shows a doubled value
// and one left out stays zero. The value encodes the position: item 36, 22 must hold 36023.
TEST_F(OpenCLTest, TwoDimensionalLaunchesCoverEveryItemOnce)
{
   Zb::Ptr<iGPUProgramKernel> kernel = kernelOf(linesOf({
                                                   "kernel void stamp(global int* out, short width, short height)",
                                                   "{",
                                                   "   int x = get_global_id(0), y = get_global_id(1);",
                                                   "   if (x < width && y < height) out[y * width + x] += x * 1000 + y + 1;",
                                                   "}",
                                                }),
                                                "stamp");
   ASSERT_TRUE(kernel);
   // Both sizes are odd, so a launch with larger groups reaches past the image and relies on the
   // bounds test in the kernel.
   const unsigned width = 37, height = 23;
   struct Launch
   {
      const char* how;
      bool (*run)(iGPUProgramKernel&, unsigned, unsigned);
   };
   // The explicit case enlarges the range to 39 by 24, which is 3 groups of 13 by 3 groups of 8.
   // The extra columns and row fall outside the image and are dropped by the kernel. The lambdas
   // capture nothing, so they convert to plain function pointers.
   const Launch launches[] = {
      {"execute2D", [](iGPUProgramKernel& k, unsigned w, unsigned h) { return k.execute2D(w, h); }},
      {"execute_kernel with runtime groups",
       [](iGPUProgramKernel& k, unsigned w, unsigned h) { return k.execute_kernel(2, 1, w, h, 0, 0); }},
      {"execute_kernel with explicit groups",
       [](iGPUProgramKernel& k, unsigned w, unsigned h) { return k.execute_kernel(2, 0, w + 2, h + 1, 13, 8); }},
   };
   for (const Launch& launch : launches) {
      Zb::Ptr<iGPUBuffer> out = context_->createBuffer(width * height * 4);
      // Buffer contents start out undefined, and the kernel accumulates, so each launch gets a new
      // buffer cleared to zero.
      std::vector<int> zeros(width * height, 0);
      ASSERT_TRUE(kernel->kernel_host2gpu(memOf(out), zeros.data(), width * height * 4));
      ASSERT_TRUE(kernel->setArg(0, out));
      // The kernel declares short parameters; without the cast a four-byte value would be passed
      // and refused for its size.
      ASSERT_TRUE(kernel->setArg(1, short(width)));
      ASSERT_TRUE(kernel->setArg(2, short(height)));
      ASSERT_TRUE(launch.run(*kernel, width, height)) << launch.how;
      iGPUBuffer::HostBlock block = out->copyToHost();
      ASSERT_TRUE(block);
      const auto* values = reinterpret_cast<const int*>(block.get());
      for (unsigned y = 0; y < height; ++y) {
         for (unsigned x = 0; x < width; ++x)
            ASSERT_EQ(values[y * width + x], int(x * 1000 + y + 1)) << launch.how << " at " << x << "," << y;
      }
   }
}

TEST_F(OpenCLTest, ABuildErrorPrintsItsLogBetweenTheRulesAndGivesNull)
{
   testing::internal::CaptureStdout();
   Zb::Ptr<iGPUProgram> program =
      context_->compileProgram(linesOf({"kernel void broken(global int* out) { out[0] = undeclared_name; }"}));
   const std::string out = testing::internal::GetCapturedStdout();
   EXPECT_FALSE(program);
   const size_t top = out.find("---------------- OpenCLProgramBase::make() : clBuildProgram() failed ----------------\n");
   // If the top rule is missing, npos + 1 wraps to 0 and this search simply starts at the
   // beginning; the assertion below then reports the missing rule.
   const size_t bottom =
      out.find("-------------------------------------------------------------------------------------\n", top + 1);
   // Both positions must be known to be valid before substr() runs, since it throws for a start
   // past the end.
   ASSERT_NE(top, std::string::npos) << out;
   ASSERT_NE(bottom, std::string::npos) << out;
   EXPECT_NE(out.substr(top, bottom - top).find("undeclared_name"), std::string::npos) << "the log names the fault: " << out;
}

TEST_F(OpenCLTest, OnlyTheContextAddsThePixelMacros)
{
   const Lines source = linesOf({
      "kernel void swap(global float4* p) { p[0] = MAKEPIXEL(RED(p[0]), GREEN(p[0]), BLUE(p[0]), ALPHA(p[0])); }",
   });
   testing::internal::CaptureStdout();
   // Made directly, the program lacks the macros that the context's compileProgram() supplies, so
   // the build fails. The build log it prints is dropped.
   Zb::Ptr<iGPUProgram> plain = OpenCLProgram::make(*context_, source);
   testing::internal::GetCapturedStdout();
   EXPECT_FALSE(plain) << "a plain program gets the caller's lines only";

   Zb::Ptr<iGPUProgramKernel> kernel = kernelOf(source, "swap");
   ASSERT_TRUE(kernel);
   // Four distinct values show where each channel lands: 0.1, 0.2, 0.3, 0.4 comes back as 0.3,
   // 0.2, 0.1, 0.4, with red and blue exchanged.
   float pixel[4] = {0.1f, 0.2f, 0.3f, 0.4f};
   Zb::Ptr<iGPUBuffer> buffer = context_->createBuffer(sizeof pixel);
   ASSERT_TRUE(kernel->kernel_host2gpu(memOf(buffer), pixel, sizeof pixel));
   ASSERT_TRUE(kernel->setArg(0, buffer));
   ASSERT_TRUE(kernel->execute_kernel(1, 0, 1, 1, 0, 0));
   ASSERT_TRUE(kernel->kernel_gpu2host(memOf(buffer), pixel, sizeof pixel));
   EXPECT_FLOAT_EQ(pixel[0], 0.3f) << "MAKEPIXEL puts blue first";
   EXPECT_FLOAT_EQ(pixel[2], 0.1f);
   EXPECT_FLOAT_EQ(pixel[3], 0.4f);
}

TEST_F(OpenCLTest, KernelsAreFoundByIndexAndByExactName)
{
   program_ = context_->compileProgram(linesOf({
      "kernel void first(global int* p) { p[0] = 1; }",
      "kernel void second(global int* p) { p[0] = 2; }",
   }));
   ASSERT_TRUE(program_);
   ASSERT_EQ(program_->getNumKernels(), 2);
   // The cast selects the lookup by index rather than the one by name.
   EXPECT_FALSE(program_->getKernel(uint16_t(2))) << "an index equal to the count is past the end";
   std::vector<std::string> names;
   for (uint16_t i = 0; i < 2; ++i)
      names.emplace_back(program_->getKernel(i)->getName().c_str());
   // OpenCL does not promise that kernels are listed in source order, so only the set of names is
   // compared.
   EXPECT_THAT(names, testing::UnorderedElementsAre("first", "second"));
   Zb::Ptr<iGPUProgramKernel> second = program_->getKernel(LightweightString<char>("second"));
   ASSERT_TRUE(second);
   EXPECT_STREQ(second->getName().c_str(), "second");
   EXPECT_TRUE(dynamic_cast<GLCLProgram::Kernel*>(second.get())) << "the context's programs make GL-CL kernels";
   EXPECT_FALSE(program_->getKernel(LightweightString<char>("SECOND"))) << "names compare with case";
}

TEST_F(OpenCLTest, ASeventeenthBufferBeforeALaunchIsRefused)
{
   std::string params, body;
   // Builds a kernel with 17 buffer parameters, b0 to b16, and a body that writes to each: "b0[0]
   // = 0; b1[0] = 1;" and so on. That is one more than can be recorded before a launch.
   for (int i = 0; i < 17; ++i) {
      params += (i ? ", global int* b" : "global int* b") + std::to_string(i);
      body += " b" + std::to_string(i) + "[0] = " + std::to_string(i) + ";";
   }
   const std::string source = "kernel void many(" + params + ") {" + body + " }";
   Zb::Ptr<iGPUProgramKernel> kernel = kernelOf(linesOf({source.c_str()}), "many");
   ASSERT_TRUE(kernel);
   auto& clKernel = dynamic_cast<OpenCLProgramKernel&>(*kernel);

   std::vector<Zb::Ptr<iGPUBuffer>> buffers;
   for (int i = 0; i < 17; ++i)
      buffers.push_back(context_->createBuffer(4));
   for (uint8_t i = 0; i < 16; ++i)
      ASSERT_TRUE(kernel->setArg(i, buffers[i])) << "buffer " << int(i);
   testing::internal::CaptureStdout();
   EXPECT_FALSE(kernel->setArg(uint8_t(16), buffers[16]));
   const std::string out = testing::internal::GetCapturedStdout();
   EXPECT_THAT(out, HasSubstr("OpenCLProgramKernel::setArg()"));
   EXPECT_EQ(clKernel.getNumRecordedBuffers(), 16) << "the table is not overrun";

   // Once a launch has forgotten the table, buffers are taken again.
   EXPECT_FALSE(kernel->execute1D(1)) << "argument 16 was never set";
   EXPECT_EQ(clKernel.getNumRecordedBuffers(), 0);
   EXPECT_TRUE(kernel->setArg(uint8_t(16), buffers[16]));
}

TEST_F(OpenCLTest, BadArgumentsAreRefusedWithTheirMessages)
{
   Zb::Ptr<iGPUProgramKernel> kernel = kernelOf(linesOf({"kernel void one(float f) { }"}), "one");
   ASSERT_TRUE(kernel);

   // An empty subclass is enough to get a buffer that is valid but not an OpenCL one.
   class OtherBuffer : public iGPUBuffer
   {
   };
   testing::internal::CaptureStdout();
   EXPECT_FALSE(kernel->setArg(0, Zb::Ptr<iGPUBuffer>())) << "null buffer";
   EXPECT_FALSE(kernel->setArg(0, Zb::Ptr<iGPUBuffer>(new OtherBuffer()))) << "a buffer of another compute layer";
   EXPECT_TRUE(testing::internal::GetCapturedStdout().empty()) << "foreign buffers are refused silently";

   testing::internal::CaptureStdout();
   // The kernel has one parameter, so index 5 is rejected with both the index and the count in the
   // message.
   EXPECT_FALSE(kernel->setArg(5, 1.0f));
   EXPECT_FALSE(kernel->setArgs(0, nullptr, 4));
   // One byte is offered for a four-byte float, which OpenCL answers with -51,
   // CL_INVALID_ARG_SIZE.
   EXPECT_FALSE(kernel->setArgs(0, &kernel, 1)) << "wrong size";
   const std::string out = testing::internal::GetCapturedStdout();
   EXPECT_THAT(out, HasSubstr("OpenCLProgramKernel::setArg() : invalid argumment(5 supplied, 1 max)\n"));
   EXPECT_THAT(out, HasSubstr("OpenCLProgramKernel::setArg() : clSetKernelArg() failed (-51)\n"));
   // The refused calls leave the kernel usable: a correct argument is still accepted.
   EXPECT_TRUE(kernel->setArg(0, 2.0f));
}

TEST_F(OpenCLTest, FailedTransfersAndLaunchesAreReportedByTheirOwnNames)
{
   program_ = context_->compileProgram(linesOf({"kernel void k(global int* p) { p[0] = 1; }"}));
   ASSERT_TRUE(program_);
   Zb::Ptr<iGPUProgramKernel> kernel = program_->getKernel(uint16_t(0));
   // The buffer holds 16 bytes while the transfers ask for 64. The host block really has 64, so
   // only the device side is out of range and the error is -30, CL_INVALID_VALUE.
   Zb::Ptr<iGPUBuffer> small = context_->createBuffer(16);
   std::vector<char> host(64);
   // Transfers past the end of the buffer fail, and so do launches of a kernel whose argument
   // was never set.
   struct Case
   {
      const char* expected;
      bool (*run)(iGPUProgramKernel&, cl_mem, void*);
   };
   // Each expected text begins with the name of the method called, so a shared helper must not
   // report under its own name. The launches fail with -52, CL_INVALID_KERNEL_ARGS, and that
   // depends on no case setting the argument.
   const Case cases[] = {
      {"OpenCLProgramKernel::kernel_gpu2host() : clEnqueueReadBuffer() failed (-30)\n",
       [](iGPUProgramKernel& k, cl_mem m, void* h) { return k.kernel_gpu2host(m, h, 64); }},
      {"OpenCLProgramKernel::kernel_host2gpu() : clEnqueueWriteBuffer() failed (-30)\n",
       [](iGPUProgramKernel& k, cl_mem m, void* h) { return k.kernel_host2gpu(m, h, 64); }},
      {"OpenCLProgramKernel::execute1D() : clEnqueueNDRangeKernel() failed (-52)\n",
       [](iGPUProgramKernel& k, cl_mem, void*) { return k.execute1D(10); }},
      {"OpenCLProgramKernel::execute2D() : clEnqueueNDRangeKernel() failed (-52)\n",
       [](iGPUProgramKernel& k, cl_mem, void*) { return k.execute2D(10, 10); }},
      {"OpenCLProgramKernel::execute_kernel() : clEnqueueNDRangeKernel() failed (-52)\n",
       [](iGPUProgramKernel& k, cl_mem, void*) { return k.execute_kernel(1, 0, 10, 1, 0, 0); }},
   };
   for (const Case& c : cases) {
      testing::internal::CaptureStdout();
      const bool ran = c.run(*kernel, memOf(small), host.data());
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_FALSE(ran) << c.expected;
      EXPECT_THAT(out, HasSubstr(c.expected));
   }
}

TEST_F(OpenCLTest, PlainBuffersReadBackAndImageBuffersDoNot)
{
   Zb::Ptr<iGPUBuffer> plain = context_->createBuffer(8);
   ASSERT_TRUE(plain);
   EXPECT_TRUE(plain->copyToHost());
   Zb::Ptr<iGPUImage> image(new GPUImage(XY<int>(8, 8), iGPUImage::eRGBA8));
   // This overload wraps the image's texture instead of allocating memory, so there is nothing for
   // copyToHost() to read directly.
   Zb::Ptr<iGPUBuffer> shared = context_->createBuffer(image);
   ASSERT_TRUE(shared);
   EXPECT_FALSE(shared->copyToHost()) << "a texture's buffer has no size and no queue";
   EXPECT_FALSE(context_->createBuffer(Zb::Ptr<iGPUImage>())) << "no image";
}

// Exchanges red and blue and keeps green and alpha, which makes red input turn blue while green
// stays as it is. The early return drops the items that rounding up to whole groups adds beyond
// the image.
const char* const kToBlue[] = {
   "kernel void toBlue(read_only image2d_t src, write_only image2d_t dst)",
   "{",
   "   int2 p = (int2)(get_global_id(0), get_global_id(1));",
   "   if (p.x >= get_image_width(src) || p.y >= get_image_height(src)) return;",
   "   float4 c = read_imagef(src, p);",
   "   write_imagef(dst, p, (float4)(BLUE(c), GREEN(c), RED(c), ALPHA(c)));",
   "}",
};

Lines toBlueSource()
{
   Lines lines;
   for (const char* line : kToBlue)
      lines.emplace_back(line);
   return lines;
}

// The texture's pixels as 8-bit channels, whatever its format.
uint32_t texturePixel(const Zb::Ptr<GPUImage>& image, int x, int y)
{
   // Reading back as unsigned bytes gives all formats the same scale, so one set of expected
   // values serves them all. In those values alpha comes first, then red, green and blue:
   // 0xFFFF0000 is opaque red.
   Zb::Ptr<iHostImage> host = OpenGLUtils::copyToHost(image->getTextureID(), image->getSize(), GL_UNSIGNED_BYTE);
   return ZbGLTest::pixelAt(host->lock(), x, y);
}

TEST_F(OpenCLTest, KernelsReadAndWriteGPUImagesThroughTheirTexturesInEveryFormat)
{
   Zb::Ptr<iGPUProgramKernel> kernel = kernelOf(toBlueSource(), "toBlue");
   ASSERT_TRUE(kernel);
   const XY<int> size(40, 30);
   for (const iGPUImage::eFormat format : {iGPUImage::eRGBA8, iGPUImage::eRGBA16, iGPUImage::eRGBA16F,
                                           iGPUImage::eRGBA32F, iGPUImage::eRGB10A2}) {
      // Formats the OpenGL side does not support are passed over, so the number of formats covered
      // depends on the machine.
      if (!OpenGLUtils::isSupported(format))
         continue;
      Zb::Ptr<GPUImage> source(new GPUImage(size, format));
      Zb::Ptr<GPUImage> target(new GPUImage(size, format));
      ZbGLTest::paint(source, 1, 0, 0, 10, 0, 1, 0); // red, with the lowest 10 rows green
      // The target starts black, so the colours found later must come from the kernel.
      ZbGLTest::paint(target, 0, 0, 0);

      Zb::Ptr<iGPUBuffer> in = context_->createBuffer(Zb::Ptr<iGPUImage>(source));
      Zb::Ptr<iGPUBuffer> out = context_->createBuffer(Zb::Ptr<iGPUImage>(target));
      ASSERT_TRUE(in && out) << "format " << format;
      EXPECT_EQ(context_->createBuffer(Zb::Ptr<iGPUImage>(source)).get(), in.get()) << "made once per image";
      EXPECT_EQ(source->getBuffer().get(), in.get()) << "the image keeps its buffer";

      ASSERT_TRUE(kernel->setArg(0, in));
      ASSERT_TRUE(kernel->setArg(1, out));
      ASSERT_TRUE(kernel->execute2D(unsigned(size.x), unsigned(size.y))) << "format " << format;
      // A launch only queues work, so wait for the queue to drain before the texture is read
      // through OpenGL.
      clFinish(context_->getCommandQueue());

      // Row 20 lies above the 10 green rows and was red, while row 0 below is one of the green
      // ones.
      EXPECT_EQ(texturePixel(target, 5, 20), 0xFF0000FFu) << "red became blue, format " << format;
      EXPECT_EQ(texturePixel(target, 39, 29), 0xFF0000FFu) << "the far corner is covered, format " << format;
      EXPECT_EQ(texturePixel(target, 0, 0), 0xFF00FF00u) << "green stays green, format " << format;
      EXPECT_EQ(texturePixel(source, 5, 20), 0xFFFF0000u) << "the source is untouched, format " << format;
   }
}

TEST_F(OpenCLTest, AnImagesBufferGoesWithItsTextureAndIsRemadeForAnotherContext)
{
   const XY<int> size(16, 16);
   // Held outside the block so that the buffer outlives its image. Its address then cannot be
   // reused, and equal pointers later really mean the same buffer.
   Zb::Ptr<iGPUBuffer> first;
   uint32_t texture = 0;
   {
      Zb::Ptr<GPUImage> image(new GPUImage(size, iGPUImage::eRGBA8));
      texture = image->getTextureID();
      first = context_->createBuffer(Zb::Ptr<iGPUImage>(image));
      ASSERT_TRUE(first);
   }
   // The texture went to the cache with its buffer; the next image of that size takes both.
   Zb::Ptr<GPUImage> again(new GPUImage(size, iGPUImage::eRGBA8));
   // Everything below depends on getting the same texture back, which works because SetUp emptied
   // the cache and this image has the same size and format.
   ASSERT_EQ(again->getTextureID(), texture);
   EXPECT_EQ(context_->createBuffer(Zb::Ptr<iGPUImage>(again)).get(), first.get());

   Zb::Ptr<OpenCLContext> other = OpenCLContext::make();
   ASSERT_TRUE(other);
   // The image already carries a buffer of the first context. Asking through another context must
   // replace it, since OpenCL objects cannot be shared between contexts.
   Zb::Ptr<iGPUBuffer> remade = other->createBuffer(Zb::Ptr<iGPUImage>(again));
   ASSERT_TRUE(remade);
   EXPECT_NE(remade.get(), first.get()) << "a buffer of another context cannot be used";

   // The texture is painted after its buffer was made, so the kernel must see the current pixels
   // and not a copy from that earlier moment.
   ZbGLTest::paint(again, 1, 0, 0);
   Zb::Ptr<GPUImage> target(new GPUImage(size, iGPUImage::eRGBA8));
   Zb::Ptr<iGPUProgram> program = other->compileProgram(toBlueSource());
   ASSERT_TRUE(program);
   Zb::Ptr<iGPUProgramKernel> kernel = program->getKernel(uint16_t(0));
   ASSERT_TRUE(kernel->setArg(0, remade));
   // The buffer is passed as a temporary; the target image keeps a reference, so it stays alive
   // for the launch.
   ASSERT_TRUE(kernel->setArg(1, other->createBuffer(Zb::Ptr<iGPUImage>(target))));
   testing::internal::CaptureStdout();
   const bool ran = kernel->execute_kernel(2, 1, 16, 16, 0, 0);
   const std::string out = testing::internal::GetCapturedStdout();
   EXPECT_TRUE(ran);
   EXPECT_EQ(out, "") << "no hand-over failed";
   EXPECT_EQ(texturePixel(target, 3, 3), 0xFF0000FFu);
}

} // namespace
