#pragma once

#include "platform/CoreFoundation/CFString.h"
#include "platform/MacTypes.h"

#include <cstdint>

// The platform's MIDI services: clients, ports, endpoints, packet lists and system-exclusive
// requests. The devices come from one back end (MIDIBackEnd.h): the ALSA sequencer where
// /dev/snd/seq exists and can be opened, otherwise a back end without devices; tests install
// a fake one.
//
// Thread contract
// - Every function may be called from any thread.
// - Read procs and system-exclusive completion procs run on the platform's one MIDI thread,
//   one call at a time, in the order the back end received the data or the requests came.
// - Once MIDIPortDisconnectSource, MIDIPortDispose or MIDIClientDispose has returned, the
//   read proc is not called again for what was disconnected or disposed of: made from any
//   other thread, these calls wait for a read proc in progress on the port to return. Made
//   from a read proc itself, they do not wait. A read proc must therefore never wait for a
//   thread that is disposing of one of its ports.
//
// Differences from the platform, none of which the OS layer relies on: endpoints have no
// properties and no notifications are sent; MIDIPacketListAdd never merges events into the
// current packet; time stamps are not scheduled (every event is sent at once).


using MIDIObjectRef = UInt32;
using MIDIClientRef = MIDIObjectRef;
using MIDIPortRef = MIDIObjectRef;
using MIDIEndpointRef = MIDIObjectRef;
using MIDITimeStamp = UInt64;

// Errors, as the platform numbers them.
enum : OSStatus
{
   kMIDIInvalidClient = -10830,
   kMIDIInvalidPort = -10831,
   kMIDIWrongEndpointType = -10832,
   kMIDINoConnection = -10833,
   kMIDIUnknownEndpoint = -10834,
   kMIDIMessageSendErr = -10838,
   kMIDIServerStartErr = -10839,
   kMIDIObjectNotFound = -10842
};

#pragma pack(push, 4)

// One MIDI event (or a part of a system-exclusive message). `data` is nominally 256 bytes; in
// a packet list a packet holds `length` bytes, which may be more.
struct MIDIPacket
{
   MIDITimeStamp timeStamp;
   UInt16 length;
   Byte data[256];
};

struct MIDIPacketList
{
   UInt32 numPackets;
   MIDIPacket packet[1];
};

#pragma pack(pop)

// The packet after `packet` in its list: packets are laid end to end, each starting on a
// 4-byte boundary.
MIDIPacket* MIDIPacketNext(const MIDIPacket* packet);
// Empties the list; returns its first packet, to hand to MIDIPacketListAdd.
MIDIPacket* MIDIPacketListInit(MIDIPacketList* list);
// Appends one packet of `nData` bytes after `current` (the result of MIDIPacketListInit or of
// the previous add); returns the new packet, or null when the list of `listSize` bytes has no
// room for it.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, ByteCount listSize, MIDIPacket* current, MIDITimeStamp time,
                              ByteCount nData, const Byte* data);
// Bytes from the start of the list to the end of its last packet.
ByteCount MIDIPacketListSize(const MIDIPacketList* list);

struct MIDINotification;
using MIDINotifyProc = void (*)(const MIDINotification* message, void* refCon);
// Called with each packet list that arrives from a connected source.
using MIDIReadProc = void (*)(const MIDIPacketList* packets, void* readProcRefCon, void* srcConnRefCon);

struct MIDISysexSendRequest;
using MIDICompletionProc = void (*)(MIDISysexSendRequest* request);

// An asynchronous system-exclusive send. The platform advances `data` and counts down
// `bytesToSend` as it sends, sets `complete` when done, then calls the completion proc, which
// may free the request. The request and its data must stay valid until then.
struct MIDISysexSendRequest
{
   MIDIEndpointRef destination;
   const Byte* data;
   UInt32 bytesToSend;
   Boolean complete;
   Byte reserved[3];
   MIDICompletionProc completionProc;
   void* completionRefCon;
};

// Reconnects to the back end and reads its list of devices afresh.
OSStatus MIDIRestart();

// Fails (kMIDIServerStartErr, or the back end's error) when the back end cannot be reached.
OSStatus MIDIClientCreate(CFStringRef name, MIDINotifyProc notifyProc, void* notifyRefCon, MIDIClientRef* outClient);
// Also disposes of the client's ports.
OSStatus MIDIClientDispose(MIDIClientRef client);

OSStatus MIDIInputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIReadProc readProc, void* refCon,
                             MIDIPortRef* outPort);
OSStatus MIDIOutputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIPortRef* outPort);
OSStatus MIDIPortDispose(MIDIPortRef port);
// `connRefCon` reaches the read proc as its srcConnRefCon.
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon);
OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source);

ItemCount MIDIGetNumberOfSources();
// 0 when there is no such source.
MIDIEndpointRef MIDIGetSource(ItemCount sourceIndex0);
ItemCount MIDIGetNumberOfDestinations();
// 0 when there is no such destination.
MIDIEndpointRef MIDIGetDestination(ItemCount destIndex0);

// Sends every packet of the list to the destination through an output port, before returning.
OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef dest, const MIDIPacketList* packets);
// Queues the request for the MIDI thread; an error when it is refused (its completion proc is
// then never called).
OSStatus MIDISendSysex(MIDISysexSendRequest* request);
