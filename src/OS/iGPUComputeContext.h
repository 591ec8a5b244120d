#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/iObject.h"

#include <vector>

class iGPUBuffer;
class iGPUImage;
class iGPUProgram;

// A GPU compute context, from the media services' createGPUComputeContext. Programs and
// kernels refer to their context without holding it: keep the context while using them.
// A context and its kernels are used from one thread at a time.
class iGPUComputeContext : public iObject
{
public:
   enum eType
   {
      eOpenCL = 0
   };

   ~iGPUComputeContext() override = default;

   // A read-write buffer of size bytes; null when it cannot be made.
   virtual Zb::Ptr<iGPUBuffer> createBuffer(unsigned size) const = 0;
   // The buffer over a GPU image's texture, made once per texture; null for other images.
   virtual Zb::Ptr<iGPUBuffer> createBuffer(const Zb::Ptr<iGPUImage>& image) const = 0;
   // The program of the source lines; null when it does not build (the build log is printed).
   virtual Zb::Ptr<iGPUProgram> compileProgram(const std::vector<LightweightString<char>>& lines) const = 0;
};
