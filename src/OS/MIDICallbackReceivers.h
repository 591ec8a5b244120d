#pragma once

class iMidiInputDevice;

// Implemented by the users of the MIDI services to receive what an input device reads.
//
// Both operations are called on the platform's MIDI delivery thread, never on the thread that
// opened the device, one call at a time for all devices. A call must not close or release its
// device, nor wait for a thread that does: closing waits for the call in progress to return.
class InputCallbackReceiver
{
public:
   virtual ~InputCallbackReceiver() = default;

   // One message other than system-exclusive data, packed with its status byte lowest, then
   // its data bytes; the bytes beyond its length are zero.
   virtual void handleShortMsg(unsigned int deviceIndex, iMidiInputDevice* device, unsigned int message) = 0;
   // A block of system-exclusive data, at most 1,024 bytes, valid for the call only. A message
   // longer than that arrives in several blocks, in order: the first begins with 0xF0, the last
   // ends with 0xF7 (unless another status byte cut the message short).
   virtual void handleLongMsg(unsigned int deviceIndex, iMidiInputDevice* device, const unsigned char* data,
                              unsigned int length) = 0;
};

// Implemented by the users of the MIDI services for an output device. Kept by the device but
// never called on this platform.
class OutputCallbackReceiver
{
public:
   virtual ~OutputCallbackReceiver() = default;
};
