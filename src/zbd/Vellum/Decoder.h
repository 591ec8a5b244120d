#pragma once

#include "outside/plugins/ZbDecoder.h"

namespace Apple {

// The module's decoder component, "Apple": decodes frames of the six Vellum formats through
// the instances of its codec pool. Frames complete on the toolbox's threads.
class Decoder : public ZbDecoder
{
public:
   Decoder();

   int priority() const override { return 1; }
   LightweightString<char> getFormatName(const ShotVideoMetadata& metadata) const override;
   // Nonzero when decoding started (the frame completes later); 0 when it did not, and the
   // frame has then been completed as failed.
   int decompressFrameToFrame(const Zb::Ptr<FrameBufferRep>& frame) override;
};

} // namespace Apple
