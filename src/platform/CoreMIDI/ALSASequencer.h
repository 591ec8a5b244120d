#pragma once

#include "platform/CoreMIDI/MIDIBackEnd.h"

#include <map>
#include <mutex>
#include <thread>
#include <vector>

struct _snd_seq;
struct snd_midi_event;

// The MIDI back end over the ALSA sequencer: every other client's port that offers MIDI to
// subscribers is a source, every one that takes it a destination. The id of a device is
// (client << 8) | port, so it stays the same for as long as the port exists.
//
// One sequencer handle, opened by the constructor, with one port that receives from the
// connected sources and one that sends (directly to the destination's port, without a
// subscription). A reader thread waits on the handle and passes every MIDI event it reads to
// the services, system-exclusive data in packets of at most 256 bytes. When the sequencer
// cannot be opened the back end lists nothing and start() fails with kMIDIServerStartErr.
class ALSASequencer : public MIDIBackEnd
{
public:
   ALSASequencer();
   ~ALSASequencer() override;
   ALSASequencer(const ALSASequencer&) = delete;
   ALSASequencer& operator=(const ALSASequencer&) = delete;

   OSStatus start(const char* clientName) override;
   void rescan() override;
   ItemCount sourceCount() override;
   UInt32 sourceId(ItemCount index) override;
   ItemCount destinationCount() override;
   UInt32 destinationId(ItemCount index) override;
   OSStatus connectSource(UInt32 id) override;
   void disconnectSource(UInt32 id) override;
   OSStatus send(UInt32 destinationId, const Byte* data, ByteCount length) override;

private:
   void scanLocked();
   void readerMain();

   std::mutex lock_; // every use of the handle and the lists
   _snd_seq* seq_ = nullptr;
   int inPort_ = -1;
   int outPort_ = -1;
   int wakeFd_ = -1;
   std::vector<UInt32> sources_;
   std::vector<UInt32> destinations_;
   // One encoder per destination, so that a system-exclusive message sent in parts is
   // carried on from one send to the next.
   std::map<UInt32, snd_midi_event*> encoders_;
   std::thread reader_;
};
