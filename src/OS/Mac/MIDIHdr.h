#pragma once

#include "OS/iMIDI.h"
#include "platform/CoreMIDI/CoreMIDI.h"

// A system-exclusive block to send: the platform's packet record, whose length field is the
// header's, with the header's table in front.
class MIDIHdr final : public MIDIPacket, public iMIDIHdr
{
public:
   explicit MIDIHdr(unsigned short size)
      : MIDIPacket{}
   {
      length = size;
   }

   unsigned int getFlags() override { return 0; }
   unsigned char* getData() override { return data; }
   unsigned int getBytesRecorded() override { return length; }
};
