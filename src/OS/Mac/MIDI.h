#pragma once

#include "OS/iMIDI.h"
#include "platform/CoreMIDI/CoreMIDI.h"

#include <mutex>

// The MIDI services over the platform's CoreMIDI. A member of the OS object: its constructor
// makes nothing; the client is made by initialise() (or the first device count).
//
// The initialised state and the instance whose client the devices use are process-wide.
class MIDI : public iMIDI
{
public:
   MIDI() = default;
   ~MIDI() override = default;
   MIDI(const MIDI&) = delete;
   MIDI& operator=(const MIDI&) = delete;

   // Once initialised, later calls give the first call's result (a failure keeps being
   // reported) until deinitialise().
   bool initialise() override;
   void deinitialise() override;
   bool open(iMidiInputDevice*& device, unsigned int index, InputCallbackReceiver& receiver) override;
   bool open(iMidiOutputDevice*& device, unsigned int index, OutputCallbackReceiver& receiver) override;
   unsigned int getNumInputDevs() override;
   unsigned int getNumOutputDevs() override;
   bool getInputDevCaps(unsigned int index, MIDIInCaps& caps) override;
   bool getOutputDevCaps(unsigned int index, MIDIOutCaps& caps) override;
   iMIDIHdr* allocHeader(unsigned short size) override;
   void freeHeader(iMIDIHdr* header) override;
   LightweightString<wchar_t> getResultText(ZbResult result) override;

   // The client of the initialised instance; 0 when there is none.
   static MIDIClientRef instanceClient();
   // The line every platform error of the MIDI services gives on standard output.
   static void printResult(OSStatus result);

private:
   static std::mutex stateLock_;
   static bool initialised_;
   static bool initialiseResult_;
   static MIDI* instance_;

   MIDIClientRef client_ = 0;
};
