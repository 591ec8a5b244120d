#pragma once

#include "OS/Mac/MidiCommandHandler.h"
#include "OS/Mac/MidiInputParser.h"
#include "OS/iMIDI.h"
#include "platform/CoreMIDI/CoreMIDI.h"

// A MIDI source opened for reading. Its port is connected to the source from open() until
// close() (or its destruction); what arrives is walked on the platform's MIDI thread and handed
// to the receiver.
class MidiInputDevice : public iMidiInputDevice, public MidiCommandHandler
{
public:
   MidiInputDevice(InputCallbackReceiver& receiver, unsigned int index);
   ~MidiInputDevice() override;

   // Opens the source on the device's thread; false (after a "result" line for each platform
   // error) when it cannot.
   bool open();

   // iMidiInputDevice
   // A started device is stopped first: its thread carries out no command while it runs.
   bool close() override;
   bool start() override;
   bool stop() override;
   bool reset() override;
   bool getID(unsigned int& id) override;

protected:
   bool perform(uint32_t command) override;

private:
   static void readProc(const MIDIPacketList* packets, void* readProcRefCon, void* srcConnRefCon);

   InputCallbackReceiver* receiver_;
   unsigned int index_;
   MIDIPortRef port_ = 0;
   MIDIEndpointRef endpoint_ = 0;
   // Changed only by the read proc, once the port is connected.
   MidiInputParser parser_;
};
