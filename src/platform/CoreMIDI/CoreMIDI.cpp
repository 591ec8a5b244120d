/*
 * Implements the MIDI services on top of one replaceable back end. Received packet lists are
 * copied on the back end's thread, queued to a single MIDI thread, and handed there to the read
 * proc of each input port connected to the source. Sends from ports go to the back end on the
 * caller's thread, while system-exclusive requests share the MIDI thread's queue. Calls that end
 * connections first change the bookkeeping, then tell the back end which sources nobody uses any
 * more, and finally wait for a read proc still running, so that its data can be freed afterwards.
 */
#include "platform/CoreMIDI/CoreMIDI.h"

#include "platform/CoreMIDI/ALSASequencer.h"
#include "platform/CoreMIDI/MIDIBackEnd.h"
#include "platform/Foundation/WorkerThread.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

// Clients, ports and connections are bookkeeping of their own here; the back end only lists
// devices, receives and sends. Endpoint references carry the back end's id of the device, the
// kind (source or destination) and the generation of the back end, so that references handed
// out before another back end was installed are refused rather than reaching a device of the
// new one by accident.
//
// Two locks: `changes` serialises whatever changes connections and calls the back end for it;
// `lock` guards the bookkeeping and is the only one the MIDI thread takes, so that a read proc
// may call any function here. Neither is held while waiting for a read proc to return.

namespace {

// Layout of an endpoint reference: kind in bits 30 and 31, generation in bits 24 to 29, the back
// end's id in the low 24. Source 0x8001 under generation 1 becomes 0x40000000 | 0x01000000 |
// 0x8001 = 0x41008001.
constexpr UInt32 kSourceKind = 0x40000000u;
constexpr UInt32 kDestinationKind = 0x80000000u;
constexpr UInt32 kKindMask = 0xC0000000u;
constexpr UInt32 kGenerationShift = 24;
constexpr UInt32 kGenerationMask = 0x3Fu;
constexpr UInt32 kIdMask = 0x00FFFFFFu;

// A machine without MIDI devices still has working MIDI services, with nothing to list.
class NoDevices : public MIDIBackEnd
{
public:
   OSStatus start(const char*) override { return noErr; }
   void rescan() override {}
   ItemCount sourceCount() override { return 0; }
   UInt32 sourceId(ItemCount) override { return 0; }
   ItemCount destinationCount() override { return 0; }
   UInt32 destinationId(ItemCount) override { return 0; }
   OSStatus connectSource(UInt32) override { return kMIDIUnknownEndpoint; }
   void disconnectSource(UInt32) override {}
   OSStatus send(UInt32, const Byte*, ByteCount) override { return kMIDIUnknownEndpoint; }
};

std::shared_ptr<MIDIBackEnd> makeSystemBackEnd()
{
   // Without the device node, clients can be created and find nothing. With a node that cannot be
   // opened, ALSASequencer's start() fails and so does MIDIClientCreate().
   if (access("/dev/snd/seq", F_OK) == 0)
      return std::make_shared<ALSASequencer>();
   return std::make_shared<NoDevices>();
}

struct Connection
{
   MIDIEndpointRef source;
   void* refCon;
};

// An output port has input false, no read proc and no connections. An input port holds at most one
// connection per source, because connecting again only replaces the connection's refCon.
struct Port
{
   MIDIPortRef ref;
   MIDIClientRef client;
   bool input;
   MIDIReadProc readProc;
   void* refCon;
   std::vector<Connection> connections;
};

struct Services
{
   std::mutex changes;
   std::mutex lock;
   // Under `lock`:
   std::condition_variable callEnded;
   std::shared_ptr<MIDIBackEnd> backEnd; // null until first use: the system's
   UInt32 generation = 0;
   std::vector<MIDIClientRef> clients;
   std::vector<Port> ports;
   MIDIObjectRef lastRef = 0;
   WorkerThread* midiThread = nullptr; // started on first use; lives for the process
   MIDIPortRef callingPort = 0; // whose read proc runs now
};

// Lives for the process: the MIDI thread and back-end threads may still use it at exit.
Services& services()
{
   static Services* const s = new Services;
   return *s;
}

// Must be called without `lock`, which it takes itself. The returned pointer keeps the back end
// alive for the caller even if another one is installed meanwhile.
std::shared_ptr<MIDIBackEnd> backEnd()
{
   Services& s = services();
   {
      std::lock_guard<std::mutex> hold(s.lock);
      if (s.backEnd)
         return s.backEnd;
   }
   // Built outside the lock, so two threads may each make one; the first to store it wins. The
   // loser's is destroyed after `hold` is released, which matters because ALSASequencer's
   // destructor joins a reader that may be waiting for this lock.
   std::shared_ptr<MIDIBackEnd> made = makeSystemBackEnd();
   std::lock_guard<std::mutex> hold(s.lock);
   if (!s.backEnd)
      s.backEnd = std::move(made);
   return s.backEnd;
}

// Lock held.
MIDIEndpointRef endpointRef(UInt32 kind, UInt32 id)
{
   return kind | (services().generation & kGenerationMask) << kGenerationShift | (id & kIdMask);
}

// Lock held: the back end's id of an endpoint of the current back end, or 0.
UInt32 endpointId(MIDIEndpointRef ref, UInt32 kind)
{
   // A reference of the wrong kind or of another generation gives 0, which callers treat as an
   // unknown endpoint. For this reason a back end's id of 0 cannot be used.
   if ((ref & kKindMask) != kind || (ref >> kGenerationShift & kGenerationMask) != (services().generation & kGenerationMask))
      return 0;
   return ref & kIdMask;
}

// Lock held. The pointer is good only until the lock is released or `ports` changes, since the
// ports lie in a vector that moves them.
Port* findPort(MIDIPortRef ref)
{
   auto& ports = services().ports;
   const auto at = std::find_if(ports.begin(), ports.end(), [ref](const Port& p) { return p.ref == ref; });
   return at == ports.end() ? nullptr : &*at;
}

// Lock held. Looks through the ports of all clients, because they share one back-end connection
// per source.
bool anyConnectionTo(MIDIEndpointRef source)
{
   for (const Port& port : services().ports)
      for (const Connection& c : port.connections)
         if (c.source == source)
            return true;
   return false;
}

// Lock held: the back-end ids of `sources` that no port is connected to any more.
std::vector<UInt32> idleSources(const std::vector<MIDIEndpointRef>& sources)
{
   // Call it after the connections were removed, or they still count as users, and before the
   // generation changes, or endpointId() gives 0 for each source. A source that several removed
   // ports shared is listed once.
   std::vector<UInt32> idle;
   for (MIDIEndpointRef source : sources)
      if (!anyConnectionTo(source))
         if (const UInt32 id = endpointId(source, kSourceKind))
            if (std::find(idle.begin(), idle.end(), id) == idle.end())
               idle.push_back(id);
   return idle;
}

// Returns once no read proc of `ports` runs, unless called from the MIDI thread itself.
void waitForCalls(const std::vector<MIDIPortRef>& ports)
{
   // Call it with neither lock held: the read proc being waited for may itself need them to
   // finish. On the MIDI thread the running call is the caller's own, so waiting would never end.
   Services& s = services();
   std::unique_lock<std::mutex> hold(s.lock);
   if (s.midiThread && s.midiThread->onWorkerThread())
      return;
   s.callEnded.wait(hold, [&] { return std::find(ports.begin(), ports.end(), s.callingPort) == ports.end(); });
}

// Takes `lock` itself, so callers must not hold it. Creating the thread under the lock ensures
// that only one is started; jobs then run there one at a time.
void queueWork(WorkerThread::Job job)
{
   Services& s = services();
   std::lock_guard<std::mutex> hold(s.lock);
   if (!s.midiThread)
      s.midiThread = new WorkerThread("CoreMIDI");
   s.midiThread->post(std::move(job));
}

// On the MIDI thread: hands the list to every port connected to the source, re-checking each
// port before its call, since an earlier read proc may have disposed of it.
void deliver(const MIDIBackEnd* from, UInt32 sourceId, const MIDIPacketList* packets)
{
   Services& s = services();
   std::unique_lock<std::mutex> hold(s.lock);
   // Data still queued from a back end that has since been replaced is dropped here.
   if (s.backEnd.get() != from)
      return;
   const MIDIEndpointRef source = endpointRef(kSourceKind, sourceId);
   // Refs are collected rather than pointers: a read proc may create or dispose of ports, which
   // moves the elements of `ports`.
   std::vector<MIDIPortRef> targets;
   for (const Port& port : s.ports)
      for (const Connection& c : port.connections)
         if (port.input && c.source == source)
            targets.push_back(port.ref);
   for (MIDIPortRef target : targets) {
      const Port* port = findPort(target);
      if (!port)
         continue;
      const auto c = std::find_if(port->connections.begin(), port->connections.end(),
                                  [source](const Connection& k) { return k.source == source; });
      if (c == port->connections.end())
         continue;
      // Copied while the lock is held, because port and c may dangle as soon as it is released.
      const MIDIReadProc readProc = port->readProc;
      void* const refCon = port->refCon;
      void* const connRefCon = c->refCon;
      // Set before unlocking, so that a thread disposing of this port from now on sees the call
      // and waits for it. One field is enough, as read proc calls come only from the MIDI thread.
      s.callingPort = target;
      hold.unlock();
      readProc(packets, refCon, connRefCon);
      hold.lock();
      s.callingPort = 0;
      s.callEnded.notify_all();
   }
}

// Asks for the count first because a back end may refresh its list then, as ALSASequencer does;
// the ids are read from that list.
bool knownEndpoint(MIDIBackEnd& from, bool source, UInt32 id)
{
   const ItemCount count = source ? from.sourceCount() : from.destinationCount();
   for (ItemCount i = 0; i < count; ++i)
      if ((source ? from.sourceId(i) : from.destinationId(i)) == id)
         return true;
   return false;
}

Byte* packetBytes(MIDIPacket* packet)
{
   return reinterpret_cast<Byte*>(packet) + offsetof(MIDIPacket, data);
}

} // namespace

// Packet lists ------------------------------------------------------------------------------

MIDIPacket* MIDIPacketNext(const MIDIPacket* packet)
{
   // The next packet starts at the next multiple of 4 after the data: an end at address 1013 gives
   // 1016, an end at 1016 stays. Whether there is a next packet is for the caller to know from
   // numPackets.
   const auto end = reinterpret_cast<uintptr_t>(packet) + offsetof(MIDIPacket, data) + packet->length;
   return reinterpret_cast<MIDIPacket*>((end + 3) & ~uintptr_t(3));
}

MIDIPacket* MIDIPacketListInit(MIDIPacketList* list)
{
   list->numPackets = 0;
   return &list->packet[0];
}

// `current` is what MIDIPacketListInit() or the previous call returned; only in an empty list is
// it filled itself, otherwise the new packet goes after it. Packets are not merged. On null the
// list is unchanged, but the null must not be taken for a failure of earlier packets, which stay
// in it.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, ByteCount listSize, MIDIPacket* current, MIDITimeStamp time,
                              ByteCount nData, const Byte* data)
{
   // The length field has 16 bits, so 65535 bytes is the most one packet can hold.
   if (!list || !current || nData > 0xFFFF)
      return nullptr;
   MIDIPacket* packet = list->numPackets == 0 ? current : MIDIPacketNext(current);
   const auto end = reinterpret_cast<uintptr_t>(packet) + offsetof(MIDIPacket, data) + nData;
   // Only the data's end has to fit: the padding after the last packet is not counted, here or in
   // MIDIPacketListSize().
   if (end > reinterpret_cast<uintptr_t>(list) + listSize)
      return nullptr;
   packet->timeStamp = time;
   packet->length = static_cast<UInt16>(nData);
   if (nData)
      std::memcpy(packetBytes(packet), data, nData);
   ++list->numPackets;
   return packet;
}

ByteCount MIDIPacketListSize(const MIDIPacketList* list)
{
   if (list->numPackets == 0)
      return offsetof(MIDIPacketList, packet);
   const MIDIPacket* packet = &list->packet[0];
   // Packets vary in length, so the last one is reached only by walking; numPackets and the
   // lengths must be right.
   for (UInt32 i = 1; i < list->numPackets; ++i)
      packet = MIDIPacketNext(packet);
   return reinterpret_cast<uintptr_t>(packet) + offsetof(MIDIPacket, data) + packet->length -
          reinterpret_cast<uintptr_t>(list);
}

// Back ends -----------------------------------------------------------------------------------

void MIDIInstallBackEnd(std::shared_ptr<MIDIBackEnd> installed)
{
   // Replaces the back end and drops all connections, while clients and ports stay. A null
   // `installed` makes the next use create the system's back end again.
   Services& s = services();
   std::shared_ptr<MIDIBackEnd> old;
   std::vector<UInt32> ended;
   {
      std::lock_guard<std::mutex> changing(s.changes);
      {
         std::lock_guard<std::mutex> hold(s.lock);
         std::vector<MIDIEndpointRef> sources;
         for (Port& port : s.ports) {
            for (const Connection& c : port.connections)
               sources.push_back(c.source);
            port.connections.clear();
         }
         // Has to come between clearing the connections and raising the generation, since
         // idleSources() depends on both.
         ended = idleSources(sources);
         // Moved out rather than overwritten, so that the old back end is not destroyed under the
         // locks. Its destructor may join a thread that waits for `lock` in queueWork().
         old = std::move(s.backEnd);
         s.backEnd = std::move(installed);
         ++s.generation;
      }
      if (old)
         for (UInt32 id : ended)
            old->disconnectSource(id);
   }
   // No read proc of the old back end's data may be running once this returns.
   std::unique_lock<std::mutex> hold(s.lock);
   // Any port counts here, not just certain ones, as all connections belonged to the old back end.
   // A read proc that installs a back end is not made to wait for itself.
   if (!s.midiThread || !s.midiThread->onWorkerThread())
      s.callEnded.wait(hold, [&] { return s.callingPort == 0; });
}

// Called on the back end's thread. The list is copied, so the caller may reuse its memory on
// return, and the read procs run later on the MIDI thread.
void MIDIBackEndReceived(const MIDIBackEnd* from, UInt32 sourceId, const MIDIPacketList* packets)
{
   if (!packets)
      return;
   const ByteCount size = MIDIPacketListSize(packets);
   // Words, so that the copy is aligned as a packet list must be.
   std::vector<uint32_t> copy((size + 3) / 4);
   std::memcpy(copy.data(), packets, size);
   queueWork([from, sourceId, copy = std::move(copy)] {
      deliver(from, sourceId, reinterpret_cast<const MIDIPacketList*>(copy.data()));
   });
}

// Clients and ports -----------------------------------------------------------------------------

OSStatus MIDIRestart()
{
   backEnd()->rescan();
   return noErr;
}

// The back end is started before anything is recorded, so a failure leaves no client behind and
// *outClient untouched. The notify proc is not kept.
OSStatus MIDIClientCreate(CFStringRef name, MIDINotifyProc, void*, MIDIClientRef* outClient)
{
   if (!outClient)
      return paramErr;
   // CFStringGetCStringPtr() may return null even for a valid string; the name is then passed as
   // empty.
   const char* text = name ? CFStringGetCStringPtr(name, kCFStringEncodingUTF8) : nullptr;
   if (const OSStatus rc = backEnd()->start(text ? text : ""))
      return rc;
   Services& s = services();
   std::lock_guard<std::mutex> hold(s.lock);
   *outClient = ++s.lastRef;
   s.clients.push_back(*outClient);
   return noErr;
}

// Disposes of the client's ports too, then returns once none of their read procs runs, unless
// called from the MIDI thread.
OSStatus MIDIClientDispose(MIDIClientRef client)
{
   Services& s = services();
   std::vector<MIDIPortRef> disposed;
   {
      std::lock_guard<std::mutex> changing(s.changes);
      std::shared_ptr<MIDIBackEnd> from;
      std::vector<UInt32> idle;
      {
         std::lock_guard<std::mutex> hold(s.lock);
         const auto at = std::find(s.clients.begin(), s.clients.end(), client);
         if (client == 0 || at == s.clients.end())
            return kMIDIInvalidClient;
         s.clients.erase(at);
         std::vector<MIDIEndpointRef> sources;
         // erase() gives the iterator after the removed port, so only the other branch advances
         // it.
         for (auto port = s.ports.begin(); port != s.ports.end();) {
            if (port->client != client) {
               ++port;
               continue;
            }
            disposed.push_back(port->ref);
            for (const Connection& c : port->connections)
               sources.push_back(c.source);
            port = s.ports.erase(port);
         }
         idle = idleSources(sources);
         from = s.backEnd;
      }
      // `lock` is released before the back end is called, but `changes` is still held, so nobody
      // can connect to an idle source between the check and this call.
      for (UInt32 id : idle)
         from->disconnectSource(id);
   }
   // After `changes` is released: a read proc being waited for may be about to take it.
   waitForCalls(disposed);
   return noErr;
}

OSStatus MIDIInputPortCreate(MIDIClientRef client, CFStringRef, MIDIReadProc readProc, void* refCon,
                             MIDIPortRef* outPort)
{
   if (!outPort || !readProc)
      return paramErr;
   Services& s = services();
   std::lock_guard<std::mutex> hold(s.lock);
   // Refs are counted up from 1 for clients and ports together, so a port's ref is not found among
   // the clients.
   if (client == 0 || std::find(s.clients.begin(), s.clients.end(), client) == s.clients.end())
      return kMIDIInvalidClient;
   *outPort = ++s.lastRef;
   s.ports.push_back(Port{*outPort, client, true, readProc, refCon, {}});
   return noErr;
}

OSStatus MIDIOutputPortCreate(MIDIClientRef client, CFStringRef, MIDIPortRef* outPort)
{
   if (!outPort)
      return paramErr;
   Services& s = services();
   std::lock_guard<std::mutex> hold(s.lock);
   if (client == 0 || std::find(s.clients.begin(), s.clients.end(), client) == s.clients.end())
      return kMIDIInvalidClient;
   *outPort = ++s.lastRef;
   s.ports.push_back(Port{*outPort, client, false, nullptr, nullptr, {}});
   return noErr;
}

OSStatus MIDIPortDispose(MIDIPortRef port)
{
   Services& s = services();
   {
      std::lock_guard<std::mutex> changing(s.changes);
      std::shared_ptr<MIDIBackEnd> from;
      std::vector<UInt32> idle;
      {
         std::lock_guard<std::mutex> hold(s.lock);
         const auto at = std::find_if(s.ports.begin(), s.ports.end(), [port](const Port& p) { return p.ref == port; });
         if (port == 0 || at == s.ports.end())
            return kMIDIInvalidPort;
         std::vector<MIDIEndpointRef> sources;
         for (const Connection& c : at->connections)
            sources.push_back(c.source);
         // Removed before idleSources() runs, as this port's connections would otherwise keep its
         // sources in use.
         s.ports.erase(at);
         idle = idleSources(sources);
         from = s.backEnd;
      }
      for (UInt32 id : idle)
         from->disconnectSource(id);
   }
   waitForCalls({port});
   return noErr;
}

// The back end is asked to connect only for the first connection to a source; later ports share
// it. `changes` is held throughout, so `first` stays true to the bookkeeping while `lock` is
// released for the back-end call.
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon)
{
   Services& s = services();
   const std::shared_ptr<MIDIBackEnd> to = backEnd();
   std::lock_guard<std::mutex> changing(s.changes);
   UInt32 id;
   bool first;
   {
      std::lock_guard<std::mutex> hold(s.lock);
      Port* p = findPort(port);
      if (port == 0 || !p || !p->input)
         return kMIDIInvalidPort;
      id = endpointId(source, kSourceKind);
      // `to` was fetched before the locks were taken, so another back end may have been installed
      // since; its ids would mean other devices.
      if (!id || s.backEnd != to)
         return kMIDIUnknownEndpoint;
      for (Connection& c : p->connections)
         if (c.source == source) {
            c.refCon = connRefCon;
            return noErr;
         }
      first = !anyConnectionTo(source);
   }
   if (first)
      if (const OSStatus rc = to->connectSource(id))
         return rc;
   std::lock_guard<std::mutex> hold(s.lock);
   // Looked up again because a port created while `lock` was free may have moved the elements of
   // `ports`.
   Port* p = findPort(port);
   if (s.backEnd != to || !p) {
      // The port or the back end went while the source was being connected.
      if (first)
         to->disconnectSource(id);
      return p ? kMIDIUnknownEndpoint : kMIDIInvalidPort;
   }
   p->connections.push_back(Connection{source, connRefCon});
   return noErr;
}

// Leaves the back end connected while another port still uses the source. After the return the
// read proc is not running for this port, unless it is the caller.
OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source)
{
   Services& s = services();
   {
      std::lock_guard<std::mutex> changing(s.changes);
      std::shared_ptr<MIDIBackEnd> from;
      std::vector<UInt32> idle;
      {
         std::lock_guard<std::mutex> hold(s.lock);
         Port* p = findPort(port);
         if (port == 0 || !p || !p->input)
            return kMIDIInvalidPort;
         const auto c = std::find_if(p->connections.begin(), p->connections.end(),
                                     [source](const Connection& k) { return k.source == source; });
         if (c == p->connections.end())
            return kMIDINoConnection;
         p->connections.erase(c);
         idle = idleSources({source});
         from = s.backEnd;
      }
      for (UInt32 id : idle)
         from->disconnectSource(id);
   }
   waitForCalls({port});
   return noErr;
}

// Endpoints -----------------------------------------------------------------------------------

ItemCount MIDIGetNumberOfSources()
{
   return backEnd()->sourceCount();
}

MIDIEndpointRef MIDIGetSource(ItemCount sourceIndex0)
{
   const std::shared_ptr<MIDIBackEnd> from = backEnd();
   const UInt32 id = from->sourceId(sourceIndex0);
   Services& s = services();
   std::lock_guard<std::mutex> hold(s.lock);
   // The id was fetched without `lock`. Had the back end changed since, an old id would be stamped
   // with the new generation and pass as valid, so 0 is returned instead.
   return id && s.backEnd == from ? endpointRef(kSourceKind, id) : 0;
}

ItemCount MIDIGetNumberOfDestinations()
{
   return backEnd()->destinationCount();
}

MIDIEndpointRef MIDIGetDestination(ItemCount destIndex0)
{
   const std::shared_ptr<MIDIBackEnd> from = backEnd();
   const UInt32 id = from->destinationId(destIndex0);
   Services& s = services();
   std::lock_guard<std::mutex> hold(s.lock);
   return id && s.backEnd == from ? endpointRef(kDestinationKind, id) : 0;
}

// Sending -------------------------------------------------------------------------------------

OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef dest, const MIDIPacketList* packets)
{
   // Sends the packets in list order on the calling thread, without looking at their time stamps.
   // The first error ends the loop; packets before it have already gone out.
   if (!packets)
      return paramErr;
   // Held for the whole send, so the back end outlives the loop even if it is replaced halfway.
   const std::shared_ptr<MIDIBackEnd> to = backEnd();
   UInt32 id;
   {
      Services& s = services();
      std::lock_guard<std::mutex> hold(s.lock);
      const Port* p = findPort(port);
      if (port == 0 || !p || p->input)
         return kMIDIInvalidPort;
      id = endpointId(dest, kDestinationKind);
      if (!id || s.backEnd != to)
         return kMIDIUnknownEndpoint;
   }
   const MIDIPacket* packet = &packets->packet[0];
   for (UInt32 i = 0; i < packets->numPackets; ++i, packet = MIDIPacketNext(packet))
      if (const OSStatus rc = to->send(id, reinterpret_cast<const Byte*>(packet) + offsetof(MIDIPacket, data),
                                       packet->length))
         return rc;
   return noErr;
}

// Returns once the request is queued. The caller keeps the request and its data alive until it is
// complete; the result of the send itself is not reported.
OSStatus MIDISendSysex(MIDISysexSendRequest* request)
{
   if (!request || (!request->data && request->bytesToSend))
      return paramErr;
   const std::shared_ptr<MIDIBackEnd> to = backEnd();
   UInt32 id;
   {
      Services& s = services();
      std::lock_guard<std::mutex> hold(s.lock);
      id = endpointId(request->destination, kDestinationKind);
      if (!id || s.backEnd != to)
         return kMIDIUnknownEndpoint;
   }
   // Counting makes ALSASequencer scan again, so a port that has closed is refused here rather
   // than on the MIDI thread.
   if (!knownEndpoint(*to, false, id))
      return kMIDIUnknownEndpoint;
   // Set before queueing, since the job may finish before queueWork() returns.
   request->complete = false;
   // Capturing `to` keeps the back end alive until the job has run.
   queueWork([request, to, id] {
      bool installed;
      {
         Services& s = services();
         std::lock_guard<std::mutex> hold(s.lock);
         installed = s.backEnd == to;
      }
      // A request for a device that has gone is completed without sending.
      if (installed && request->bytesToSend)
         to->send(id, request->data, request->bytesToSend);
      // Leaves the request as fully sent: with 600 bytes to send, data moves on by 600 and
      // bytesToSend becomes 0. `complete` is set before the proc runs, so the proc finds the final
      // state.
      request->data += request->bytesToSend;
      request->bytesToSend = 0;
      request->complete = true;
      if (request->completionProc)
         request->completionProc(request); // may free the request
   });
   return noErr;
}
