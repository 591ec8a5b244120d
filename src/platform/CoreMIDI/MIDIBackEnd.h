#pragma once

#include "platform/CoreMIDI/CoreMIDI.h"

#include <memory>

// Where the platform's MIDI services find their devices and send their data. The services keep
// clients, ports and connections themselves; a back end only lists its sources and
// destinations, receives from the sources it is asked to and sends.
//
// Sources and destinations are named by ids the back end chooses: not 0, below 2^24, stable for
// as long as the device exists, distinct among the sources and among the destinations.
//
// Every call may come from any thread; the services never call a back end with a lock of
// their own held.
class MIDIBackEnd
{
public:
   virtual ~MIDIBackEnd() = default;

   // Called by every MIDIClientCreate: noErr, or the error MIDIClientCreate then reports.
   virtual OSStatus start(const char* clientName) = 0;
   // Reads the list of devices afresh (MIDIRestart).
   virtual void rescan() = 0;

   virtual ItemCount sourceCount() = 0;
   // 0 when there is no source at `index`.
   virtual UInt32 sourceId(ItemCount index) = 0;
   virtual ItemCount destinationCount() = 0;
   // 0 when there is no destination at `index`.
   virtual UInt32 destinationId(ItemCount index) = 0;

   // The services call these when the first port connects to a source and when the last one
   // disconnects; data from a source arrives through MIDIBackEndReceived in between.
   virtual OSStatus connectSource(UInt32 id) = 0;
   virtual void disconnectSource(UInt32 id) = 0;

   // Sends MIDI bytes (whole events, or a part of a system-exclusive message) to a
   // destination before returning.
   virtual OSStatus send(UInt32 destinationId, const Byte* data, ByteCount length) = 0;
};

// Makes `backEnd` the one the services use from now on; null goes back to the system's own
// (the ALSA sequencer where /dev/snd/seq exists, otherwise none with no devices), chosen on
// first use. The earlier back end's endpoints become unknown and connections to its sources
// end; ports and clients stay.
void MIDIInstallBackEnd(std::shared_ptr<MIDIBackEnd> backEnd);

// For back ends: data that arrived from the source `sourceId` of `from`, from any thread. The
// list is copied and delivered on the MIDI thread to every port then connected to the source;
// data from a back end that is no longer installed is dropped.
void MIDIBackEndReceived(const MIDIBackEnd* from, UInt32 sourceId, const MIDIPacketList* packets);
