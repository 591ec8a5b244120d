#pragma once

#include "OS/Mac/MidiCommandHandler.h"
#include "OS/iMIDI.h"
#include "platform/CoreMIDI/CoreMIDI.h"

// A MIDI destination opened for sending. Messages are sent on the caller's thread; system-
// exclusive headers are completed, and freed, on the platform's MIDI thread.
class MidiOutputDevice : public iMidiOutputDevice, public MidiCommandHandler
{
public:
   MidiOutputDevice(OutputCallbackReceiver& receiver, unsigned int index);
   ~MidiOutputDevice() override;

   // Opens the destination on the device's thread; false (after a "result" line for each
   // platform error) when it cannot.
   bool open();

   // iMidiOutputDevice
   bool close() override;
   bool unprepareHeader(iMIDIHdr* header) override;
   // Sends the message's own bytes: as many as its status byte calls for.
   bool shortMsg(unsigned int message) override;
   bool longMsg(iMIDIHdr* header, unsigned int length) override;
   bool reset() override;
   bool getID(unsigned int& id) override;

protected:
   bool perform(uint32_t command) override;

private:
   static void sysexSent(MIDISysexSendRequest* request);

   OutputCallbackReceiver* receiver_; // never called on this platform
   unsigned int index_;
   MIDIPortRef port_ = 0;
   MIDIEndpointRef endpoint_ = 0;
};
