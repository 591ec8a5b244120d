/*
 * Carries MIDI between the services and the ALSA sequencer. The constructor opens the handle,
 * makes its two ports, lists the devices and starts the reader thread last; if the handle or a
 * port cannot be had, seq_ stays null, which the other calls check. Incoming events go from the
 * reader through a decoder into byte strings, which are cut into packet lists for
 * MIDIBackEndReceived(). Outgoing bytes go through the destination's encoder, which turns them
 * into events sent straight to that port. The lists are refreshed by the count calls and only read
 * by the id calls.
 */
#include "platform/CoreMIDI/ALSASequencer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Large enough for any event but system-exclusive data, which is decoded into a buffer of its
// own size; also the size of the parts a long system-exclusive message is sent in.
constexpr long kEventBytes = 32;
// Buffer size of the encoders. A system-exclusive message of 600 bytes leaves an encoder as events
// of 256, 256 and 88 bytes.
constexpr size_t kEncoderBytes = 256;
constexpr ByteCount kPacketBytes = 256;
constexpr int kSendWaitMs = 1000;

// Client 128, port 1 gives 128 × 256 + 1 = 32769. Connecting and sending take the number apart
// again with >> 8 and & 0xFF.
UInt32 idOf(int client, int port)
{
   return UInt32(client) << 8 | UInt32(port);
}

// Splits the bytes over packets with time stamp 0: 600 bytes give (600 + 255) / 256 = 3 packets,
// of 256, 256 and 88 bytes.
void deliver(const MIDIBackEnd* from, UInt32 source, const std::vector<Byte>& bytes)
{
   const ByteCount packets = (bytes.size() + kPacketBytes - 1) / kPacketBytes;
   // Room for the packet count and, for each packet, its header, 256 data bytes and up to 3 bytes
   // of padding. Whole words keep the list aligned, and the + 1 makes up for the division rounding
   // down.
   std::vector<uint32_t> words((sizeof(UInt32) + packets * (offsetof(MIDIPacket, data) + kPacketBytes + 3)) / 4 + 1);
   auto* list = reinterpret_cast<MIDIPacketList*>(words.data());
   MIDIPacket* packet = MIDIPacketListInit(list);
   for (ByteCount at = 0; at < bytes.size(); at += kPacketBytes)
      packet = MIDIPacketListAdd(list, words.size() * 4, packet, 0, std::min(kPacketBytes, bytes.size() - at),
                                 bytes.data() + at);
   MIDIBackEndReceived(from, source, list);
}

} // namespace

ALSASequencer::ALSASequencer()
{
   if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
      seq_ = nullptr;
      return;
   }
   constexpr unsigned kType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
   inPort_ = snd_seq_create_simple_port(seq_, "Input", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, kType);
   outPort_ = snd_seq_create_simple_port(seq_, "Output", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, kType);
   wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
   if (inPort_ < 0 || outPort_ < 0 || wakeFd_ < 0) {
      if (wakeFd_ >= 0)
         close(wakeFd_);
      wakeFd_ = -1;
      snd_seq_close(seq_);
      seq_ = nullptr;
      return;
   }
   // No other thread knows the object yet, so this scan needs no lock. The reader starts last
   // because it uses the handle and wakeFd_ from its first steps.
   scanLocked();
   reader_ = std::thread(&ALSASequencer::readerMain, this);
}

ALSASequencer::~ALSASequencer()
{
   // Must run without lock_: the reader takes it to read events, and join() would wait forever.
   // The descriptors are closed only after the join, since the reader polls them.
   if (reader_.joinable()) {
      // An eventfd takes 8-byte writes. Its count is not read back, so the signal stays up even if
      // the reader is busy when it is given.
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
      reader_.join();
   }
   for (auto& [id, encoder] : encoders_)
      snd_midi_event_free(encoder);
   if (wakeFd_ >= 0)
      close(wakeFd_);
   if (seq_)
      snd_seq_close(seq_);
}

OSStatus ALSASequencer::start(const char* clientName)
{
   std::lock_guard<std::mutex> hold(lock_);
   if (!seq_)
      return kMIDIServerStartErr;
   if (clientName && *clientName)
      snd_seq_set_client_name(seq_, clientName);
   return noErr;
}

void ALSASequencer::rescan()
{
   std::lock_guard<std::mutex> hold(lock_);
   scanLocked();
}

// The caller holds lock_, except in the constructor. A port that can both send and receive enters
// both lists under the same id.
void ALSASequencer::scanLocked()
{
   sources_.clear();
   destinations_.clear();
   if (!seq_)
      return;
   snd_seq_client_info_t* client;
   snd_seq_port_info_t* port;
   snd_seq_client_info_alloca(&client);
   snd_seq_port_info_alloca(&port);
   const int self = snd_seq_client_id(seq_);
   // Starting from -1 makes the query return the first client; the port query below works the same
   // way.
   snd_seq_client_info_set_client(client, -1);
   while (snd_seq_query_next_client(seq_, client) >= 0) {
      const int c = snd_seq_client_info_get_client(client);
      if (c == SND_SEQ_CLIENT_SYSTEM || c == self)
         continue;
      snd_seq_port_info_set_client(port, c);
      snd_seq_port_info_set_port(port, -1);
      while (snd_seq_query_next_port(seq_, port) >= 0) {
         const unsigned caps = snd_seq_port_info_get_capability(port);
         if (!(snd_seq_port_info_get_type(port) & SND_SEQ_PORT_TYPE_MIDI_GENERIC) || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
            continue;
         const UInt32 id = idOf(c, snd_seq_port_info_get_port(port));
         constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
         constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
         // Both bits are needed: a port that can be read but not subscribed to could not be
         // connected by connectSource().
         if ((caps & kReadable) == kReadable)
            sources_.push_back(id);
         if ((caps & kWritable) == kWritable)
            destinations_.push_back(id);
      }
   }
}

ItemCount ALSASequencer::sourceCount()
{
   // Counting scans afresh, so indexes below the returned count suit sourceId() until the next
   // scan, which destinationCount() and rescan() make too.
   std::lock_guard<std::mutex> hold(lock_);
   scanLocked();
   return sources_.size();
}

UInt32 ALSASequencer::sourceId(ItemCount index)
{
   std::lock_guard<std::mutex> hold(lock_);
   return index < sources_.size() ? sources_[index] : 0;
}

ItemCount ALSASequencer::destinationCount()
{
   std::lock_guard<std::mutex> hold(lock_);
   scanLocked();
   return destinations_.size();
}

UInt32 ALSASequencer::destinationId(ItemCount index)
{
   std::lock_guard<std::mutex> hold(lock_);
   return index < destinations_.size() ? destinations_[index] : 0;
}

OSStatus ALSASequencer::connectSource(UInt32 id)
{
   std::lock_guard<std::mutex> hold(lock_);
   if (!seq_ || std::find(sources_.begin(), sources_.end(), id) == sources_.end())
      return kMIDIUnknownEndpoint;
   if (snd_seq_connect_from(seq_, inPort_, int(id >> 8), int(id & 0xFF)) < 0)
      return kMIDIUnknownEndpoint;
   return noErr;
}

void ALSASequencer::disconnectSource(UInt32 id)
{
   std::lock_guard<std::mutex> hold(lock_);
   if (seq_)
      snd_seq_disconnect_from(seq_, inPort_, int(id >> 8), int(id & 0xFF));
}

// Feeds the bytes singly to the encoder, which keeps an unfinished message for the next call.
// After a failed event the remaining bytes are still encoded and sent, and the error is returned
// at the end.
OSStatus ALSASequencer::send(UInt32 destinationId, const Byte* data, ByteCount length)
{
   std::lock_guard<std::mutex> hold(lock_);
   if (!seq_ || std::find(destinations_.begin(), destinations_.end(), destinationId) == destinations_.end())
      return kMIDIUnknownEndpoint;
   // A reference into the map, so a new encoder is stored there at once; the entry is erased on
   // failure so that no null encoder stays behind.
   snd_midi_event_t*& encoder = encoders_[destinationId];
   if (!encoder && snd_midi_event_new(kEncoderBytes, &encoder) < 0) {
      encoders_.erase(destinationId);
      return kMIDIMessageSendErr;
   }
   OSStatus result = noErr;
   for (ByteCount i = 0; i < length; ++i) {
      snd_seq_event_t event;
      snd_seq_ev_clear(&event);
      // 1 means that this byte completed an event. System-exclusive data stays in the encoder's
      // own buffer, so the event has to go out before the next byte is encoded.
      if (snd_midi_event_encode_byte(encoder, data[i], &event) != 1)
         continue;
      snd_seq_ev_set_source(&event, outPort_);
      snd_seq_ev_set_dest(&event, int(destinationId >> 8), int(destinationId & 0xFF));
      snd_seq_ev_set_direct(&event);
      int rc = snd_seq_event_output_direct(seq_, &event);
      if (rc == -EAGAIN) {
         // The handle does not block (for the reader's sake): wait for room once.
         pollfd fds[4];
         const int n = snd_seq_poll_descriptors(seq_, fds, 4, POLLOUT);
         if (n > 0 && poll(fds, nfds_t(n), kSendWaitMs) > 0)
            rc = snd_seq_event_output_direct(seq_, &event);
      }
      if (rc < 0)
         result = kMIDIMessageSendErr;
   }
   return result;
}

void ALSASequencer::readerMain()
{
   std::vector<pollfd> fds;
   snd_midi_event_t* decoder = nullptr;
   {
      std::lock_guard<std::mutex> hold(lock_);
      const int n = snd_seq_poll_descriptors_count(seq_, POLLIN);
      // One slot more than ALSA asks for: the last one is for wakeFd_.
      fds.resize(size_t(std::max(n, 0)) + 1);
      snd_seq_poll_descriptors(seq_, fds.data(), unsigned(n), POLLIN);
      if (snd_midi_event_new(kEncoderBytes, &decoder) < 0)
         return;
      // Every event decoded with its own status byte: the services' walk needs no running
      // status.
      snd_midi_event_no_status(decoder, 1);
   }
   pollfd& wake = fds.back();
   wake.fd = wakeFd_;
   wake.events = POLLIN;
   std::vector<Byte> bytes(kEventBytes);
   struct Arrival
   {
      UInt32 source;
      std::vector<Byte> bytes;
   };
   while (true) {
      // Cleared first because an interrupted poll() may leave old values, which the check of wake
      // below would take for a stop.
      for (pollfd& fd : fds)
         fd.revents = 0;
      if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
         break;
      if (wake.revents)
         break;
      // Events are collected under lock_ and delivered after its release, so the services' lock is
      // not taken while this one is held.
      std::vector<Arrival> arrived;
      {
         std::lock_guard<std::mutex> hold(lock_);
         while (true) {
            snd_seq_event_t* event = nullptr;
            const int rc = snd_seq_event_input(seq_, &event);
            if (rc == -ENOSPC)
               continue; // an overrun: events were lost, the next ones are good
            // The handle does not block, so an empty queue shows as an error code and ends the
            // loop.
            if (rc < 0 || !event)
               break;
            // A system-exclusive event of 600 bytes needs 600, a note keeps to 32. The buffer only
            // grows and is used again.
            const long need = event->type == SND_SEQ_EVENT_SYSEX ? std::max<long>(event->data.ext.len, kEventBytes)
                                                                 : kEventBytes;
            if (bytes.size() < size_t(need))
               bytes.resize(size_t(need));
            const long n = snd_midi_event_decode(decoder, bytes.data(), need, event);
            // Events with no MIDI form, such as notices about subscriptions, decode to an error
            // and are dropped.
            if (n > 0)
               arrived.push_back(Arrival{idOf(event->source.client, event->source.port),
                                         std::vector<Byte>(bytes.begin(), bytes.begin() + n)});
         }
      }
      for (const Arrival& a : arrived)
         deliver(this, a.source, a.bytes);
   }
   snd_midi_event_free(decoder);
}
