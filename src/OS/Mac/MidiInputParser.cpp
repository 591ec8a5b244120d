/*
 * Cuts a raw MIDI byte stream into messages. The packet overload of parse feeds each packet's
 * bytes to the byte overload, which hands finished short messages, packed into one integer, and
 * blocks of system-exclusive data to the receiver while it runs. Everything half done lives in the
 * members, so one parser must serve one stream, with its bytes in order, and reset must come
 * before an unrelated stream.
 */
#include "OS/Mac/MidiInputParser.h"

#include <cstddef>

unsigned int MidiInputParser::messageLength(uint8_t status)
{
   if (status < 0xC0)
      return 3;
   if (status < 0xE0)
      return 2;
   if (status < 0xF0)
      return 3;
   switch (status) {
   case 0xF1:
   case 0xF3:
      return 2;
   case 0xF2:
      return 3;
   default:
      return 1;
   }
}

void MidiInputParser::reset()
{
   // messageLength_ can stay as it is: parse sets it whenever messageFill_ leaves 0.
   insideSysex_ = false;
   sysexFill_ = 0;
   runningStatus_ = 0;
   messageFill_ = 0;
}

void MidiInputParser::parse(const MIDIPacketList* packets, InputCallbackReceiver& receiver, unsigned int deviceIndex,
                            iMidiInputDevice* device)
{
   const MIDIPacket* packet = &packets->packet[0];
   // A packet's data can run past the array its struct declares, so the address is taken by
   // offset, and MIDIPacketNext steps on by the actual length.
   for (UInt32 i = 0; i < packets->numPackets; ++i, packet = MIDIPacketNext(packet))
      parse(reinterpret_cast<const uint8_t*>(packet) + offsetof(MIDIPacket, data), packet->length, receiver,
            deviceIndex, device);
}

void MidiInputParser::flushSysex(InputCallbackReceiver& receiver, unsigned int deviceIndex, iMidiInputDevice* device)
{
   // The receiver gets a pointer into sysex_ itself, which the next block overwrites. An empty
   // buffer sends nothing, as when 0xF7 was the byte that filled it and the block has already
   // gone.
   if (sysexFill_ > 0)
      receiver.handleLongMsg(deviceIndex, device, sysex_, sysexFill_);
   sysexFill_ = 0;
}

void MidiInputParser::parse(const uint8_t* bytes, size_t count, InputCallbackReceiver& receiver,
                            unsigned int deviceIndex, iMidiInputDevice* device)
{
   for (size_t i = 0; i < count; ++i) {
      const uint8_t b = bytes[i];
      if (b >= 0xF8) {
         receiver.handleShortMsg(deviceIndex, device, b);
         continue;
      }
      if (insideSysex_) {
         if (b < 0x80 || b == 0xF7) {
            sysex_[sysexFill_++] = b;
            if (sysexFill_ == kSysexBufferSize)
               flushSysex(receiver, deviceIndex, device);
            if (b == 0xF7) {
               flushSysex(receiver, deviceIndex, device);
               insideSysex_ = false;
            }
            continue;
         }
         // Any other status byte ends the message early.
         flushSysex(receiver, deviceIndex, device);
         // b itself is still to be handled: it goes on below as a status byte, or starts a new
         // block if it is 0xF0.
         insideSysex_ = false;
      }
      if (b == 0xF0) {
         insideSysex_ = true;
         runningStatus_ = 0;
         messageFill_ = 0;
         sysexFill_ = 0;
         sysex_[sysexFill_++] = b;
         continue;
      }
      if (b >= 0x80) {
         message_[0] = b;
         messageFill_ = 1;
         messageLength_ = messageLength(b);
         runningStatus_ = b < 0xF0 ? b : 0;
      } else if (messageFill_ > 0) {
         message_[messageFill_++] = b;
      } else if (runningStatus_) {
         message_[0] = runningStatus_;
         message_[1] = b;
         messageFill_ = 2;
         messageLength_ = messageLength(runningStatus_);
      } else {
         message_[0] = b;
         messageFill_ = 1;
         messageLength_ = messageLength(b);
      }
      if (messageFill_ == messageLength_) {
         // The first byte goes lowest: 0x90 0x3C 0x64 gives 0x643C90. A following 0x3E 0x64 then
         // repeats 0x90 and gives 0x643E90.
         unsigned int packed = 0;
         for (unsigned int k = 0; k < messageFill_; ++k)
            packed |= unsigned(message_[k]) << (8 * k);
         messageFill_ = 0;
         receiver.handleShortMsg(deviceIndex, device, packed);
      }
   }
}
