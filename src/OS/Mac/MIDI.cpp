/*
 * Creates and disposes of the CoreMIDI client and hands out input and output device objects. The
 * flags and the instance pointer are shared under stateLock_, and MidiInputDevice fetches the
 * client through instanceClient() when it opens its port. The device counts run initialise()
 * first, so a count asked for after deinitialise() makes the client anew.
 */
#include "OS/Mac/MIDI.h"

#include "OS/Mac/MIDIHdr.h"
#include "OS/Mac/MidiInputDevice.h"
#include "OS/Mac/MidiOutputDevice.h"

#include <cstdio>

std::mutex MIDI::stateLock_;
bool MIDI::initialised_ = false;
bool MIDI::initialiseResult_ = false;
MIDI* MIDI::instance_ = nullptr;

bool MIDI::initialise()
{
   std::lock_guard<std::mutex> hold(stateLock_);
   if (initialised_)
      return initialiseResult_;
   MIDIRestart();
   CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, "MIDI client", kCFStringEncodingUTF8);
   const OSStatus rc = MIDIClientCreate(name, nullptr, nullptr, &client_);
   CFRelease(name);
   if (rc != noErr) {
      printResult(rc);
      client_ = 0;
   }
   initialised_ = true;
   initialiseResult_ = rc == noErr;
   instance_ = this;
   return initialiseResult_;
}

void MIDI::deinitialise()
{
   MIDIClientRef client;
   {
      // The flags and client_ are cleared together, so a second call returns early and the client
      // is disposed of once. instance_ stays set, and instanceClient() then gives 0.
      std::lock_guard<std::mutex> hold(stateLock_);
      if (!initialised_)
         return;
      initialised_ = false;
      initialiseResult_ = false;
      client = client_;
      client_ = 0;
   }
   // Disposing waits for read procs in progress, which may ask for the device counts.
   if (client != 0)
      if (const OSStatus rc = MIDIClientDispose(client))
         printResult(rc);
}

bool MIDI::open(iMidiInputDevice*& device, unsigned int index, InputCallbackReceiver& receiver)
{
   // The device is stored before it is opened, so the caller holds an object even when the result
   // is false.
   auto* opened = new MidiInputDevice(receiver, index);
   device = opened;
   return opened->open();
}

bool MIDI::open(iMidiOutputDevice*& device, unsigned int index, OutputCallbackReceiver& receiver)
{
   auto* opened = new MidiOutputDevice(receiver, index);
   device = opened;
   return opened->open();
}

unsigned int MIDI::getNumInputDevs()
{
   initialise();
   return static_cast<unsigned int>(MIDIGetNumberOfSources());
}

unsigned int MIDI::getNumOutputDevs()
{
   initialise();
   return static_cast<unsigned int>(MIDIGetNumberOfDestinations());
}

bool MIDI::getInputDevCaps(unsigned int, MIDIInCaps&)
{
   return true;
}

bool MIDI::getOutputDevCaps(unsigned int, MIDIOutCaps&)
{
   return true;
}

iMIDIHdr* MIDI::allocHeader(unsigned short size)
{
   return new MIDIHdr(size);
}

void MIDI::freeHeader(iMIDIHdr* header)
{
   // The cast is unchecked, so the header must come from allocHeader(). A null header does
   // nothing.
   delete static_cast<MIDIHdr*>(header);
}

LightweightString<wchar_t> MIDI::getResultText(ZbResult)
{
   return LightweightString<wchar_t>();
}

MIDIClientRef MIDI::instanceClient()
{
   std::lock_guard<std::mutex> hold(stateLock_);
   return instance_ ? instance_->client_ : 0;
}

void MIDI::printResult(OSStatus result)
{
   std::printf("result %d\n", static_cast<int>(result));
}
