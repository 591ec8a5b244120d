#pragma once

#include "OS/Ptr.h"
#include "outside/plugins/CodecInstance.h"
#include "outside/plugins/VideoCompressionInfo.h"

// What encoders share: the create function over their instance type, which must offer
// `int initialise(const VideoCompressionInfo&)` answering 1 when the instance works.
template <class Instance>
class EncoderCommon
{
public:
   // A new instance, taken by the caller, when its initialise answers 1; otherwise null
   // (and the instance is gone again).
   static Zb::Ptr<CodecInstance> createCodecFn(const VideoCompressionInfo& info)
   {
      Zb::Ptr<Instance> instance(new Instance());
      if (instance->initialise(info) != 1)
         return nullptr;
      return instance;
   }

protected:
   ~EncoderCommon() = default;
};
