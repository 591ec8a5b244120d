#pragma once

#include "platform/CoreMIDI/MIDIBackEnd.h"

#include <mutex>
#include <vector>

// A MIDI back end for tests: a fixed number of sources and destinations, data injected as if
// it arrived from a source, and every send kept. Source and destination ids are index + 1.
//
//    auto fake = std::make_shared<FakeMIDIBackEnd>(1, 1);
//    MIDIInstallBackEnd(fake);
//    fake->inject(0, {{0x90, 0x3C, 0x64}});   // delivered on the MIDI thread
//    fake->sent(0);                           // what was sent to destination 0
//
// Every operation may be called from any thread.
class FakeMIDIBackEnd : public MIDIBackEnd
{
public:
   FakeMIDIBackEnd(ItemCount sources, ItemCount destinations);

   // What start() answers from now on (noErr by default).
   void setStartResult(OSStatus result);
   int startCount() const;

   // Hands the packets (one element each) to the services as one packet list from the source
   // at `sourceIndex`; they reach the connected ports on the MIDI thread, after this returns.
   void inject(ItemCount sourceIndex, const std::vector<std::vector<Byte>>& packets);
   bool isConnected(ItemCount sourceIndex) const;
   // The bytes of every send to the destination, oldest first, one element per send.
   std::vector<std::vector<Byte>> sent(ItemCount destinationIndex) const;

   OSStatus start(const char* clientName) override;
   void rescan() override {}
   ItemCount sourceCount() override { return sources_; }
   UInt32 sourceId(ItemCount index) override;
   ItemCount destinationCount() override { return destinations_; }
   UInt32 destinationId(ItemCount index) override;
   OSStatus connectSource(UInt32 id) override;
   void disconnectSource(UInt32 id) override;
   OSStatus send(UInt32 destinationId, const Byte* data, ByteCount length) override;

private:
   const ItemCount sources_;
   const ItemCount destinations_;
   mutable std::mutex lock_;
   OSStatus startResult_ = noErr;
   int starts_ = 0;
   std::vector<bool> connected_;
   std::vector<std::vector<std::vector<Byte>>> sent_;
};
