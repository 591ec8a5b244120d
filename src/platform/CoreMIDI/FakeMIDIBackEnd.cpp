/*
 * Stands in for real MIDI hardware in tests by keeping everything in memory. The services call
 * start, connectSource and send, which record what happened, and the test reads that record back
 * through startCount, isConnected and sent. Data goes the other way through inject, which builds a
 * packet list and hands it to MIDIBackEndReceived. One mutex guards the record; the device counts
 * are const and are read without it.
 */
#include "platform/CoreMIDI/FakeMIDIBackEnd.h"

#include <cstddef>

FakeMIDIBackEnd::FakeMIDIBackEnd(ItemCount sources, ItemCount destinations)
   : sources_(sources), destinations_(destinations), connected_(sources, false), sent_(destinations)
{
}

void FakeMIDIBackEnd::setStartResult(OSStatus result)
{
   std::lock_guard<std::mutex> hold(lock_);
   startResult_ = result;
}

int FakeMIDIBackEnd::startCount() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return starts_;
}

void FakeMIDIBackEnd::inject(ItemCount sourceIndex, const std::vector<std::vector<Byte>>& packets)
{
   size_t size = sizeof(UInt32);
   // Room for the worst case: 10 header bytes, the data and up to 3 bytes of padding per packet.
   // One 3-byte packet gives 4 + 16 = 20 bytes, hence 6 words; the extra word covers the remainder
   // the division drops.
   for (const auto& packet : packets)
      size += offsetof(MIDIPacket, data) + packet.size() + 3;
   std::vector<uint32_t> words(size / 4 + 1);
   auto* list = reinterpret_cast<MIDIPacketList*>(words.data());
   MIDIPacket* packet = MIDIPacketListInit(list);
   for (const auto& bytes : packets)
      packet = MIDIPacketListAdd(list, words.size() * 4, packet, 0, bytes.size(), bytes.data());
   MIDIBackEndReceived(this, UInt32(sourceIndex + 1), list);
}

bool FakeMIDIBackEnd::isConnected(ItemCount sourceIndex) const
{
   std::lock_guard<std::mutex> hold(lock_);
   return sourceIndex < sources_ && connected_[sourceIndex];
}

std::vector<std::vector<Byte>> FakeMIDIBackEnd::sent(ItemCount destinationIndex) const
{
   std::lock_guard<std::mutex> hold(lock_);
   return destinationIndex < destinations_ ? sent_[destinationIndex] : std::vector<std::vector<Byte>>{};
}

OSStatus FakeMIDIBackEnd::start(const char*)
{
   std::lock_guard<std::mutex> hold(lock_);
   ++starts_;
   return startResult_;
}

UInt32 FakeMIDIBackEnd::sourceId(ItemCount index)
{
   return index < sources_ ? UInt32(index + 1) : 0;
}

UInt32 FakeMIDIBackEnd::destinationId(ItemCount index)
{
   return index < destinations_ ? UInt32(index + 1) : 0;
}

OSStatus FakeMIDIBackEnd::connectSource(UInt32 id)
{
   std::lock_guard<std::mutex> hold(lock_);
   // Id 0 is refused first because id - 1 would wrap around.
   if (id == 0 || id > sources_)
      return kMIDIUnknownEndpoint;
   connected_[id - 1] = true;
   return noErr;
}

void FakeMIDIBackEnd::disconnectSource(UInt32 id)
{
   std::lock_guard<std::mutex> hold(lock_);
   if (id != 0 && id <= sources_)
      connected_[id - 1] = false;
}

OSStatus FakeMIDIBackEnd::send(UInt32 destinationId, const Byte* data, ByteCount length)
{
   std::lock_guard<std::mutex> hold(lock_);
   if (destinationId == 0 || destinationId > destinations_)
      return kMIDIUnknownEndpoint;
   sent_[destinationId - 1].emplace_back(data, data + length);
   return noErr;
}
