#pragma once

#include "OS/MIDICallbackReceivers.h"
#include "platform/CoreMIDI/CoreMIDI.h"

#include <cstddef>
#include <cstdint>

// Turns the bytes an input device reads into short messages and system-exclusive blocks for
// its receiver, keeping what a message spread over several packets needs between them.
//
// - Real-time bytes (0xF8 to 0xFF) are messages of their own wherever they come, even inside
//   another message or a system-exclusive block, which then goes on.
// - A data byte where a status byte belongs repeats the last channel status (running status);
//   with none to repeat it starts a three-byte message of its own.
// - System-exclusive data goes to the receiver in blocks of at most kSysexBufferSize bytes:
//   whenever the buffer is full and when the message ends, with 0xF7 or cut short by another
//   status byte. No byte is dropped.
// - A message still incomplete at the end of a packet is completed by the next one; one cut
//   short by a status byte is dropped.
class MidiInputParser
{
public:
   static constexpr uint16_t kSysexBufferSize = 1024;

   // Length in bytes of a message starting with `status`, for every byte but 0xF0: below 0xC0
   // 3 (a data byte included), 0xC0-0xDF 2, 0xE0-0xEF 3, 0xF1 and 0xF3 2, 0xF2 3, 0xF4-0xFF 1.
   static unsigned int messageLength(uint8_t status);

   // Forgets any message in progress.
   void reset();

   void parse(const MIDIPacketList* packets, InputCallbackReceiver& receiver, unsigned int deviceIndex,
              iMidiInputDevice* device);
   void parse(const uint8_t* bytes, size_t count, InputCallbackReceiver& receiver, unsigned int deviceIndex,
              iMidiInputDevice* device);

private:
   void flushSysex(InputCallbackReceiver& receiver, unsigned int deviceIndex, iMidiInputDevice* device);

   bool insideSysex_ = false;
   uint8_t sysex_[kSysexBufferSize] = {};
   uint16_t sysexFill_ = 0;
   uint8_t runningStatus_ = 0; // 0: none
   uint8_t message_[3] = {};
   unsigned int messageFill_ = 0;
   unsigned int messageLength_ = 0;
};
