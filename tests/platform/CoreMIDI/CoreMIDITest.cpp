// The platform's MIDI services: packet lists, back ends, ports and their read procs.

#include "platform/CoreMIDI/CoreMIDI.h"
#include "platform/CoreMIDI/FakeMIDIBackEnd.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace std::chrono;

namespace {

// Shared by the test's thread and the thread that runs the read proc, so each field is atomic. It
// is passed as the port's refCon and must outlive the last call of the proc.
struct ReadProcLog
{
   std::atomic<int> calls{0};
   std::atomic<bool> inCall{false};
   std::atomic<bool> disposeBegun{false};
   std::atomic<bool> disposed{false};
   std::atomic<bool> disposedDuringCall{false};
};

// Stays inside the call until the dispose has begun, then watches up to 100 ms for it to return.
// If the dispose waits properly, that time runs out and disposedDuringCall stays false.
void slowReadProc(const MIDIPacketList*, void* refCon, void*)
{
   auto* log = static_cast<ReadProcLog*>(refCon);
   log->inCall = true;
   ZbTest::waitFor([&] { return log->disposeBegun.load(); });
   // Gives a dispose that would not wait every chance to return now.
   ZbTest::waitFor([&] { return log->disposed.load(); }, milliseconds(100));
   log->disposedDuringCall = log->disposed.load();
   // Counted last, so a count of 1 means the proc has done everything else, its verdict on the
   // dispose included.
   ++log->calls;
}

// The caller owns the string and must CFRelease it.
CFStringRef text(const char* s)
{
   return CFStringCreateWithCString(kCFAllocatorDefault, s, kCFStringEncodingUTF8);
}

} // namespace

TEST(CoreMIDI, PacketListAddRefusesAPacketThatDoesNotFit)
{
   // 64 bytes. The count takes 4, and each packet takes 10 of header and 3 of data, so after two
   // packets at most 34 bytes are left.
   uint32_t words[16];
   auto* list = reinterpret_cast<MIDIPacketList*>(words);
   const Byte note[3] = {0x90, 0x3C, 0x64};
   MIDIPacket* packet = MIDIPacketListInit(list);
   packet = MIDIPacketListAdd(list, sizeof words, packet, 0, 3, note);
   ASSERT_NE(packet, nullptr);
   packet = MIDIPacketListAdd(list, sizeof words, packet, 0, 3, note);
   ASSERT_NE(packet, nullptr);
   EXPECT_EQ(reinterpret_cast<uintptr_t>(packet) % 4, 0u) << "packets start on 4-byte boundaries";
   // 40 bytes cannot fit in those 34. The refusal has to come before any copying, since note holds
   // only 3 bytes, and it must leave the count at 2.
   EXPECT_EQ(MIDIPacketListAdd(list, sizeof words, packet, 0, 40, note), nullptr);
   EXPECT_EQ(list->numPackets, 2u);
}

TEST(CoreMIDI, EndpointsOfAnEarlierBackEndAreRefused)
{
   MIDIInstallBackEnd(std::make_shared<FakeMIDIBackEnd>(1, 1));
   CFStringRef name = text("test");
   MIDIClientRef client = 0;
   ASSERT_EQ(MIDIClientCreate(name, nullptr, nullptr, &client), noErr);
   MIDIPortRef port = 0;
   // A null refCon will do here: nothing is injected, so the read proc isn't called.
   ASSERT_EQ(MIDIInputPortCreate(client, name, &slowReadProc, nullptr, &port), noErr);
   const MIDIEndpointRef source = MIDIGetSource(0);
   ASSERT_NE(source, 0u);

   auto later = std::make_shared<FakeMIDIBackEnd>(1, 1);
   MIDIInstallBackEnd(later);
   // The port is still valid and the new back end also has a source 0, so only the endpoint's age
   // can cause the refusal. The new back end must not see a connection from it either.
   EXPECT_EQ(MIDIPortConnectSource(port, source, nullptr), kMIDIUnknownEndpoint);
   EXPECT_FALSE(later->isConnected(0));
   EXPECT_NE(MIDIGetSource(0), source);

   EXPECT_EQ(MIDIClientDispose(client), noErr);
   EXPECT_EQ(MIDIPortDispose(port), kMIDIInvalidPort) << "the client took its ports with it";
   CFRelease(name);
   MIDIInstallBackEnd(nullptr);
}

TEST(CoreMIDI, DisposingAPortWaitsForItsReadProcToReturn)
{
   auto fake = std::make_shared<FakeMIDIBackEnd>(1, 0);
   MIDIInstallBackEnd(fake);
   CFStringRef name = text("test");
   MIDIClientRef client = 0;
   ASSERT_EQ(MIDIClientCreate(name, nullptr, nullptr, &client), noErr);
   ReadProcLog log;
   MIDIPortRef port = 0;
   ASSERT_EQ(MIDIInputPortCreate(client, name, &slowReadProc, &log, &port), noErr);
   ASSERT_EQ(MIDIPortConnectSource(port, MIDIGetSource(0), nullptr), noErr);
   EXPECT_TRUE(fake->isConnected(0));

   // The dispose may start only once the proc is known to be running. Begun earlier, it could end
   // the connection before the packet arrived, and there would be no call to wait for.
   fake->inject(0, {{0xF8}});
   ASSERT_TRUE(ZbTest::waitFor([&] { return log.inCall.load(); }));
   std::thread disposer([&] {
      log.disposeBegun = true;
      EXPECT_EQ(MIDIPortDispose(port), noErr);
      log.disposed = true;
   });
   disposer.join();
   EXPECT_EQ(log.calls, 1) << "the read proc had returned when the dispose did";
   EXPECT_FALSE(log.disposedDuringCall);
   EXPECT_FALSE(fake->isConnected(0)) << "the last connection to the source ended";

   MIDIClientDispose(client);
   CFRelease(name);
   // The installed back end outlives a test, so the fake is taken out before the next one runs.
   MIDIInstallBackEnd(nullptr);
}

TEST(CoreMIDI, WithoutASequencerThereAreNoDevices)
{
   // With a sequencer present, real devices could be listed and the zero counts below would not
   // hold.
   if (access("/dev/snd/seq", F_OK) == 0)
      GTEST_SKIP() << "this machine has a sequencer";
   MIDIInstallBackEnd(nullptr);
   EXPECT_EQ(MIDIGetNumberOfSources(), 0u);
   EXPECT_EQ(MIDIGetNumberOfDestinations(), 0u);
   EXPECT_EQ(MIDIGetSource(0), 0u);
   CFStringRef name = text("test");
   MIDIClientRef client = 0;
   EXPECT_EQ(MIDIClientCreate(name, nullptr, nullptr, &client), noErr) << "the services work, with nothing to list";
   EXPECT_EQ(MIDIClientDispose(client), noErr);
   CFRelease(name);
}
