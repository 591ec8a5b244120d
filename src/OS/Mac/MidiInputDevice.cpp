/*
 * Connects one CoreMIDI source to a receiver. open() and close() issue commands that perform()
 * carries out on the device's thread, while readProc() gets the packets on CoreMIDI's own thread
 * and passes them through the parser to the receiver. start() and stop() only run and end the
 * device thread's run loop; the port stays connected.
 */
#include "OS/Mac/MidiInputDevice.h"

#include "OS/Mac/MIDI.h"

MidiInputDevice::MidiInputDevice(InputCallbackReceiver& receiver, unsigned int index)
   : receiver_(&receiver), index_(index)
{
}

MidiInputDevice::~MidiInputDevice()
{
   // This comes first because the thread calls perform() on this object and uses port_ there.
   shutdown();
   // A device released while still open must not be called back once it is gone.
   if (port_ != 0)
      if (const OSStatus rc = MIDIPortDispose(port_))
         MIDI::printResult(rc);
}

bool MidiInputDevice::open()
{
   return issue(eOpenInput, true);
}

bool MidiInputDevice::close()
{
   stopRunLoop();
   return issue(eCloseInput, true);
}

bool MidiInputDevice::start()
{
   return startRunLoop();
}

bool MidiInputDevice::stop()
{
   return stopRunLoop();
}

bool MidiInputDevice::reset()
{
   return true;
}

bool MidiInputDevice::getID(unsigned int&)
{
   return true;
}

bool MidiInputDevice::perform(uint32_t command)
{
   if (command == eOpenInput) {
      endpoint_ = MIDIGetSource(index_);
      if (endpoint_ == 0)
         return false;
      // Done before the source is connected, as readProc() then uses the parser without a lock.
      parser_.reset();
      CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, "Input", kCFStringEncodingUTF8);
      // The pointer passed must be a MidiInputDevice pointer, the type readProc() casts back to;
      // with two base classes, a base pointer could hold another address.
      OSStatus rc = MIDIInputPortCreate(MIDI::instanceClient(), name, &MidiInputDevice::readProc, this, &port_);
      CFRelease(name);
      if (rc != noErr) {
         MIDI::printResult(rc);
         port_ = 0;
         return false;
      }
      rc = MIDIPortConnectSource(port_, endpoint_, this);
      if (rc != noErr) {
         MIDI::printResult(rc);
         return false;
      }
      return true;
   }
   if (command == eCloseInput) {
      bool closed = true;
      if (const OSStatus rc = MIDIPortDisconnectSource(port_, endpoint_)) {
         MIDI::printResult(rc);
         closed = false;
      }
      // Tried even after a failed disconnect. port_ is then set to 0, so the destructor does not
      // dispose of it again.
      if (const OSStatus rc = MIDIPortDispose(port_)) {
         MIDI::printResult(rc);
         closed = false;
      }
      port_ = 0;
      return closed;
   }
   return false;
}

void MidiInputDevice::readProc(const MIDIPacketList* packets, void* readProcRefCon, void*)
{
   auto* device = static_cast<MidiInputDevice*>(readProcRefCon);
   device->parser_.parse(packets, *device->receiver_, device->index_, device);
}
