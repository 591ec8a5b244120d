/*
 * Sends MIDI to one platform destination, chosen by index. open and close pass their commands
 * through issue to perform, which makes and disposes of the port; the send methods need that port
 * and the endpoint, so open must have succeeded first. A short message is built on the stack and
 * sent within the call, while a long one goes out asynchronously and has its header and request
 * freed in sysexSent.
 */
#include "OS/Mac/MidiOutputDevice.h"

#include "OS/Mac/MIDI.h"
#include "OS/Mac/MIDIHdr.h"
#include "OS/Mac/MidiInputParser.h"
#include "OS/iOperatingSystem.h"

#include <algorithm>

MidiOutputDevice::MidiOutputDevice(OutputCallbackReceiver& receiver, unsigned int index)
   : receiver_(&receiver), index_(index)
{
}

MidiOutputDevice::~MidiOutputDevice()
{
   shutdown();
   // perform zeroes port_ when it closes, so a port is disposed of here just when close was not
   // carried out.
   if (port_ != 0)
      if (const OSStatus rc = MIDIPortDispose(port_))
         MIDI::printResult(rc);
}

bool MidiOutputDevice::open()
{
   return issue(eOpenOutput, true);
}

bool MidiOutputDevice::close()
{
   return issue(eCloseOutput, true);
}

bool MidiOutputDevice::unprepareHeader(iMIDIHdr* header)
{
   if (header)
      static_cast<MIDIHdr*>(header)->length = iMIDIHdr::kCapacity;
   return true;
}

bool MidiOutputDevice::shortMsg(unsigned int message)
{
   // Lowest byte first, the way the input parser packs them: 0x643C90 becomes 90 3C 64 00, of
   // which three bytes are sent.
   const Byte bytes[4] = {Byte(message), Byte(message >> 8), Byte(message >> 16), Byte(message >> 24)};
   // Only the message's own bytes: a trailing zero would reach the device as a further message
   // in running status (after a program change, a change to program 0). A packed start of
   // system-exclusive data has no length to go by and is sent whole.
   const ByteCount length = bytes[0] == 0xF0 ? 4 : MidiInputParser::messageLength(bytes[0]);
   MIDIPacketList list;
   MIDIPacket* packet = MIDIPacketListInit(&list);
   MIDIPacketListAdd(&list, sizeof list, packet, 0, length, bytes);
   if (const OSStatus rc = MIDISend(port_, endpoint_, &list)) {
      MIDI::printResult(rc);
      return false;
   }
   return true;
}

bool MidiOutputDevice::longMsg(iMIDIHdr* header, unsigned int length)
{
   if (!header)
      return false;
   auto* block = static_cast<MIDIHdr*>(header);
   block->length = static_cast<UInt16>(std::min(length, iMIDIHdr::kCapacity));
   // The request must outlive this call, since sending goes on after it returns; sysexSent deletes
   // it. A result of true therefore means that sending has begun, not that it is done.
   auto* request = new MIDISysexSendRequest{};
   request->destination = endpoint_;
   request->data = block->data;
   request->bytesToSend = block->length;
   request->completionProc = &MidiOutputDevice::sysexSent;
   request->completionRefCon = block;
   if (const OSStatus rc = MIDISendSysex(request)) {
      MIDI::printResult(rc);
      // The header became the device's with the call: the caller must not free it.
      delete request;
      OS()->midi()->freeHeader(block);
      return false;
   }
   return true;
}

bool MidiOutputDevice::reset()
{
   return true;
}

bool MidiOutputDevice::getID(unsigned int&)
{
   return true;
}

bool MidiOutputDevice::perform(uint32_t command)
{
   if (command == eOpenOutput) {
      endpoint_ = MIDIGetDestination(index_);
      if (endpoint_ == 0)
         return false;
      CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, "Output", kCFStringEncodingUTF8);
      const OSStatus rc = MIDIOutputPortCreate(MIDI::instanceClient(), name, &port_);
      CFRelease(name);
      if (rc != noErr) {
         MIDI::printResult(rc);
         port_ = 0;
         return false;
      }
      return true;
   }
   if (command == eCloseOutput) {
      const OSStatus rc = MIDIPortDispose(port_);
      // Zeroed even when the disposal failed, so that the destructor does not try the same port
      // again.
      port_ = 0;
      if (rc != noErr) {
         MIDI::printResult(rc);
         return false;
      }
      return true;
   }
   return false;
}

void MidiOutputDevice::sysexSent(MIDISysexSendRequest* request)
{
   // The header pointer is read out of the request, so the request has to go last.
   OS()->midi()->freeHeader(static_cast<MIDIHdr*>(request->completionRefCon));
   delete request;
}
