#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/MIDICallbackReceivers.h"
#include "OS/iObject.h"

// Result codes of the editor's framework.
using ZbResult = int;

// Device capability records of the callers' libraries; nothing of them is filled here.
struct MIDIInCaps;
struct MIDIOutCaps;

// A block of up to 256 bytes of system-exclusive data to send. Made and freed by iMIDI only
// (no virtual destructor): allocHeader, then freeHeader, or hand it to longMsg, which frees it.
class iMIDIHdr
{
public:
   static constexpr unsigned int kCapacity = 256;

   // Always 0.
   virtual unsigned int getFlags() = 0;
   // The 256 data bytes.
   virtual unsigned char* getData() = 0;
   // The length field.
   virtual unsigned int getBytesRecorded() = 0;

protected:
   ~iMIDIHdr() = default;
};

// An open MIDI source. The receiver gets what arrives from `open` until `close` (starting the
// device only runs its thread's run loop). Called from one thread at a time.
class iMidiInputDevice : public iObject
{
public:
   virtual bool close() = 0;
   virtual bool start() = 0;
   virtual bool stop() = 0;
   // Always true.
   virtual bool reset() = 0;
   // True; leaves the argument unchanged.
   virtual bool getID(unsigned int& id) = 0;
};

// An open MIDI destination. Called from one thread at a time.
class iMidiOutputDevice : public iObject
{
public:
   virtual bool close() = 0;
   // Sets the header's length field to its capacity; true.
   virtual bool unprepareHeader(iMIDIHdr* header) = 0;
   // Sends one message packed as for InputCallbackReceiver::handleShortMsg, now.
   virtual bool shortMsg(unsigned int message) = 0;
   // Sends the first `length` bytes (at most 256) of the header's data as system-exclusive
   // data. The header belongs to the device from this call on, whatever the result: it is
   // freed once sent (or refused) and must not be used again.
   virtual bool longMsg(iMIDIHdr* header, unsigned int length) = 0;
   // Always true.
   virtual bool reset() = 0;
   // True; leaves the argument unchanged.
   virtual bool getID(unsigned int& id) = 0;
};

// The MIDI services: counting the sources and destinations and opening them as devices.
class iMIDI : public iObject
{
public:
   // Makes the connection to the platform's MIDI services once; later calls report how that
   // went, until deinitialise.
   virtual bool initialise() = 0;
   virtual void deinitialise() = 0;
   // Both hand back a new device in `device`, even when opening fails (false); the caller
   // releases it. The receiver must outlive the device.
   virtual bool open(iMidiInputDevice*& device, unsigned int index, InputCallbackReceiver& receiver) = 0;
   virtual bool open(iMidiOutputDevice*& device, unsigned int index, OutputCallbackReceiver& receiver) = 0;
   // Both initialise first.
   virtual unsigned int getNumInputDevs() = 0;
   virtual unsigned int getNumOutputDevs() = 0;
   // True; nothing is filled.
   virtual bool getInputDevCaps(unsigned int index, MIDIInCaps& caps) = 0;
   virtual bool getOutputDevCaps(unsigned int index, MIDIOutCaps& caps) = 0;
   // A new header whose length field is `size`.
   virtual iMIDIHdr* allocHeader(unsigned short size) = 0;
   // A null header is ignored.
   virtual void freeHeader(iMIDIHdr* header) = 0;
   // No descriptions are offered: always the null text.
   virtual LightweightString<wchar_t> getResultText(ZbResult result) = 0;
};
