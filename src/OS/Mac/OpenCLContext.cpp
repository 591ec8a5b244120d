/*
 * Chooses an OpenCL device, opens a context on it and serves as the factory for buffers and
 * compiled programs. OpenCLContext::make walks the platforms and devices and constructs the object
 * around the first context it gets; the base constructor then creates the queue and shares it with
 * the interop object. From there, plain buffers go to OpenCLBuffer, image buffers and the
 * hand-over around a launch go to the interop, and source goes to GLCLProgram behind a set of
 * macros.
 */
#include "OS/Mac/OpenCLContext.h"

#include "OS/Mac/OpenCLBuffer.h"
#include "OS/Mac/OpenCLProgram.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLInterop.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/OpenCL/CLGLSharing.h"

#include <strings.h>

#include <vector>

// ---- OpenCLContextBase ----

OpenCLContextBase::OpenCLContextBase(cl_context context, cl_device_id device, const Zb::Ptr<OpenGLInterop>& interop)
   : context_(context)
   , device_(device)
   , interop_(interop)
{
   cl_int err = CL_SUCCESS;
   queue_ = clCreateCommandQueue(context_, device_, CL_QUEUE_PROFILING_ENABLE, &err);
   // The interop object is constructed before the queue exists, so it gets the queue here, ahead
   // of the createBuffer and prepareBuffers calls that go through it.
   interop->setCommandQueue(queue_);
}

OpenCLContextBase::~OpenCLContextBase()
{
   // This drops only the reference held here; an OpenCLBuffer that retained the queue keeps it
   // alive past this point.
   if (queue_)
      clReleaseCommandQueue(queue_);
   if (context_)
      clReleaseContext(context_);
}

Zb::Ptr<iGPUBuffer> OpenCLContextBase::createBuffer(unsigned size) const
{
   return OpenCLBuffer::make(*this, size);
}

Zb::Ptr<iGPUBuffer> OpenCLContextBase::createBuffer(const Zb::Ptr<iGPUImage>& image) const
{
   return interop_->createBuffer(*this, image);
}

void OpenCLContextBase::prepareBuffers(cl_mem const (&mems)[16], uint8_t count) const
{
   interop_->prepareBuffers(mems, count);
}

void OpenCLContextBase::unPrepareBuffers(cl_mem const (&mems)[16], uint8_t count) const
{
   interop_->unPrepareBuffers(mems, count);
}

// ---- OpenCLContext ----

namespace {

void logLine(const char* text)
{
   OS()->utils()->log(text, nullptr);
}

// The device's vendor name, at most 64 bytes of it.
void readVendor(cl_device_id device, char (&vendor)[65])
{
   vendor[0] = 0;
   size_t needed = 0;
   if (clGetDeviceInfo(device, CL_DEVICE_VENDOR, 0, nullptr, &needed) != CL_SUCCESS || needed == 0)
      return;
   // One spare zero byte keeps the text terminated whatever the driver writes. For "Apple" needed
   // is 6, text has 7 bytes, and the loop below copies 5 characters and stops at the zero.
   std::vector<char> text(needed + 1, 0);
   if (clGetDeviceInfo(device, CL_DEVICE_VENDOR, needed, text.data(), nullptr) != CL_SUCCESS)
      return;
   size_t n = 0;
   for (; n < 64 && text[n]; ++n)
      vendor[n] = text[n];
   vendor[n] = 0;
}

std::vector<cl_device_id> devicesOf(cl_platform_id platform, cl_device_type type)
{
   // A failed query counts as having no devices, so the search moves on to the next platform.
   cl_uint count = 0;
   if (clGetDeviceIDs(platform, type, 0, nullptr, &count) != CL_SUCCESS || count == 0)
      return {};
   std::vector<cl_device_id> devices(count);
   if (clGetDeviceIDs(platform, type, count, devices.data(), nullptr) != CL_SUCCESS)
      return {};
   return devices;
}

} // namespace

bool OpenCLContext::isSkippedVendor(const char* vendor)
{
   return vendor && strcasecmp(vendor, "intel") == 0;
}

bool OpenCLContext::isApple(const char* vendor)
{
   return vendor && strcasecmp(vendor, "Apple") == 0;
}

Zb::Ptr<OpenCLContext> OpenCLContext::make()
{
   cl_uint platformCount = 0;
   if (clGetPlatformIDs(0, nullptr, &platformCount) != CL_SUCCESS || platformCount == 0) {
      logLine("OpenCLContext::make() : Failed to find any CL platforms\n");
      return Zb::Ptr<OpenCLContext>();
   }
   std::vector<cl_platform_id> platforms(platformCount);
   if (clGetPlatformIDs(platformCount, platforms.data(), nullptr) != CL_SUCCESS) {
      logLine("OpenCLContext::make() : Failed to find any CL platforms\n");
      return Zb::Ptr<OpenCLContext>();
   }

   OpenGLContextProtector protector;
   bool apple = false;
   bool anyGPU = false;
   cl_context context = nullptr;
   cl_device_id chosen = nullptr;

   auto tryDevices = [&](cl_device_type type) {
      for (cl_platform_id platform : platforms) {
         const std::vector<cl_device_id> devices = devicesOf(platform, type);
         if (devices.empty())
            continue;
         // Set before the vendor check, so a machine whose GPU devices are all skipped still
         // counts as having one and does not fall back to the CPU.
         if (type == CL_DEVICE_TYPE_GPU)
            anyGPU = true;
         // No share group: the platform's OpenCL sees OpenGL textures through copies.
         const cl_context_properties properties[] = {CL_CONTEXT_PLATFORM, cl_context_properties(platform), 0};
         for (cl_device_id device : devices) {
            char vendor[65];
            readVendor(device, vendor);
            // Recorded before a context is tried, so the flag stays set even when this device
            // yields none and a later one is chosen.
            if (isApple(vendor))
               apple = true;
            if (isSkippedVendor(vendor))
               continue;
            cl_int err = CL_SUCCESS;
            context = clCreateContext(properties, 1, &device, nullptr, nullptr, &err);
            if (context) {
               chosen = device;
               // Leaves both loops at once, so context and chosen stay those of the first success.
               return;
            }
         }
      }
   };

   tryDevices(CL_DEVICE_TYPE_GPU);
   if (!context && !anyGPU && CLGLSharing::acceptsCPUDevices())
      tryDevices(CL_DEVICE_TYPE_CPU);
   if (!context) {
      logLine("OpenCLContext::make() : Failed to create a cl_context\n");
      return Zb::Ptr<OpenCLContext>();
   }
   Zb::Ptr<OpenCLContext> result(new OpenCLContext(context, chosen));
   result->setAppleVendor(apple);
   return result;
}

OpenCLContext::OpenCLContext(cl_context context, cl_device_id device)
   : OpenCLContextBase(context, device, Zb::Ptr<OpenGLInterop>(new OpenGLInterop()))
{
}

Zb::Ptr<iGPUProgram> OpenCLContext::compileProgram(const std::vector<LightweightString<char>>& lines) const
{
   std::vector<LightweightString<char>> source;
   source.reserve(lines.size() + 5);
   // Each macro is an element of its own because createImpl ends every element with a line feed,
   // which is what closes a #define. The five come ahead of the caller's source, so in a build log
   // the caller's first line is numbered 6.
   source.emplace_back("#define RED( PIXEL )         PIXEL.x");
   source.emplace_back("#define GREEN( PIXEL )       PIXEL.y");
   source.emplace_back("#define BLUE( PIXEL )        PIXEL.z");
   source.emplace_back("#define ALPHA( PIXEL )       PIXEL.w");
   source.emplace_back("#define MAKEPIXEL( R,G,B,A ) ( float4 )( B,G,R,A )");
   source.insert(source.end(), lines.begin(), lines.end());
   return GLCLProgram::make(*this, source);
}
