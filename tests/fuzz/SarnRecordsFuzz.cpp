// The Sarn server's record replies as the server client reads them: a list of records (clips
// with their ids and timecodes, sequences with their entries, documents, images). The input
// is the reply body. Promises: every record is built, a sequence's entries answer only in
// range, a clip is attached only to an entry of its id, and timecodes read within range.

#include "fuzz/FuzzTarget.h"
#include "outside/utility/JSON.h"
#include "zbd/Sarn/server/SarnAsset.h"
#include "zbd/Sarn/server/SarnConversions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   const Zb::Ptr<JSON::Element> reply = JSON::parse(reinterpret_cast<const char*>(data), size);
   if (!reply)
      return 0;
   for (const Zb::Ptr<JSON::Element>& child : reply->getChildren()) {
      const Zb::Ptr<JSON::Element> record = child->getChild("data") ? child->getChild("data") : child;
      const Zb::Ptr<ZbSarn::Clip> clip(new ZbSarn::Clip(record));
      ZbSarn::Document document(record);
      ZbSarn::Image image(record);
      ZbSarn::Sequence sequence(record);
      const int segments = sequence.getNumSegments();
      ZB_FUZZ_CHECK(sequence.getSegmentClipID(segments).id_ == -1);
      ZB_FUZZ_CHECK(!sequence.getSegmentClip(-1));
      for (int i = 0; i < segments; ++i) {
         sequence.setSegmentClip(i, clip);
         const Zb::Ptr<ZbSarn::Clip> attached = sequence.getSegmentClip(i);
         ZB_FUZZ_CHECK(!attached || attached->getDatabaseID().id_ == sequence.getSegmentClipID(i).id_);
         ZB_FUZZ_CHECK(sequence.findSegmentWithID(sequence.getSegmentID(i)) <= i);
      }
      const EditLabel label = ZbSarn::Conversions::makeLabel(child->getString("in"));
      ZB_FUZZ_CHECK(label.rate_ == Zb::eFrameRateNone || label.start_ >= -1000000000000LL);
   }
   return 0;
}
