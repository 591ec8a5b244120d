// A broadcast datagram as the Sarn connection's receiver takes it: a zlib block holding a
// JSON object. The input is the datagram. Promises: the receiver takes every datagram,
// hands on only what restores and parses, and never restores more than its limit.

#include "fuzz/FuzzTarget.h"
#include "outside/utility/ByteBufferImpl.h"
#include "outside/utility/ZbDataCompression.h"
#include "zbd/Sarn/server/Receiver.h"

#include <cstring>

namespace {

class CountingReceiver : public ZbSarn::Receiver
{
public:
   void receiveUDP(const Zb::Ptr<JSON::Element>& json) override
   {
      ZB_FUZZ_CHECK(bool(json));
      ++broadcasts_;
   }
   void receiveAMQP(const Zb::Ptr<JSON::Element>& json) override
   {
      ZB_FUZZ_CHECK(bool(json));
      ++messages_;
   }
   using Receiver::receiveAMQP;
   unsigned broadcasts_ = 0;
   unsigned messages_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 65507)
      return 0;
   static CountingReceiver* receiver = new CountingReceiver; // kept for the process: its shut-down callback stays
   Zb::Ptr<ByteBufferImpl> datagram(new ByteBufferImpl(unsigned(size)));
   if (size != 0)
      std::memcpy(datagram->getBuffer(), data, size);
   datagram->setUsed(unsigned(size));

   const Zb::Ptr<iMemHolder> restored = ZbDataCompression::zlibUncompress(datagram, 1 << 20);
   ZB_FUZZ_CHECK(!restored || restored->getUsed() <= (1u << 20));
   const unsigned before = receiver->broadcasts_;
   ZB_FUZZ_CHECK(receiver->receive(datagram, nullptr));
   ZB_FUZZ_CHECK(receiver->broadcasts_ <= before + 1);
   // The same bytes as a message-bus body.
   receiver->receiveAMQP(Zb::Ptr<iMemHolder>(datagram));
   return 0;
}
