/*
 * Feeds raw MIDI bytes to the input parser on its own, then drives the OS layer's MIDI services
 * against a fake back end that normally has two sources and two destinations. The fixture installs
 * the fake before a test first uses the services, and deinitialises them before taking it away.
 * Input tests inject packets into the fake and wait on a locked recorder, since the calls arrive
 * on another thread; output tests read back what the fake was sent. Tests of device threads look
 * them up by name under /proc, so they need Linux.
 */
#include "OS/Mac/MIDI.h"
#include "OS/Mac/MidiCommandHandler.h"
#include "OS/Mac/MidiInputParser.h"
#include "OS/iMIDI.h"
#include "OS/iOperatingSystem.h"
#include "platform/CoreMIDI/CoreMIDI.h"
#include "platform/CoreMIDI/FakeMIDIBackEnd.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono;
using Bytes = std::vector<uint8_t>;

namespace {

// One call a receiver got: a short message, or a block of system-exclusive data.
struct Received
{
   // Tells which of the two fields below holds the call: message when false, bytes when true. The
   // other one keeps its empty value, so that equality works.
   bool isLong = false;
   unsigned int message = 0;
   Bytes bytes;

   // Compares the fields in turn, so a short message never equals a block, and whole vectors of
   // calls can be compared in order.
   bool operator==(const Received&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Received. It prints only the size and the end bytes of a block, which keeps a failure with 1024
// bytes readable.
void PrintTo(const Received& r, std::ostream* os)
{
   if (!r.isLong) {
      *os << "short 0x" << std::hex << r.message << std::dec;
      return;
   }
   *os << "long of " << r.bytes.size() << " bytes";
   // front() and back() are undefined on an empty vector. The int() casts make the bytes print as
   // numbers; a uint8_t would be written as a character.
   if (!r.bytes.empty())
      *os << std::hex << " 0x" << int(r.bytes.front()) << "..0x" << int(r.bytes.back()) << std::dec;
}

// The status byte is the lowest byte and the data bytes follow upwards: 90 3C 64 is written
// 0x643C90.
Received shortMsg(unsigned int message)
{
   return Received{false, message, {}};
}

Received longMsg(Bytes bytes)
{
   return Received{true, 0, std::move(bytes)};
}

std::string nameOfCallingThread()
{
   // Zero-filled, so that the result is an empty string if the name cannot be read.
   char name[32] = {};
   pthread_getname_np(pthread_self(), name, sizeof name);
   return name;
}

// Collects calls made on one thread while the test polls from another, so the list is reached
// under a lock. The public fields are read without it, and therefore only after count() or
// received() has shown that the call arrived.
class Recorder : public InputCallbackReceiver
{
public:
   void handleShortMsg(unsigned int deviceIndex, iMidiInputDevice* device, unsigned int message) override
   {
      record(deviceIndex, device, shortMsg(message));
   }

   void handleLongMsg(unsigned int deviceIndex, iMidiInputDevice* device, const unsigned char* data,
                      unsigned int length) override
   {
      // Copies the bytes at once, so the record does not depend on the caller's buffer after this
      // call returns.
      record(deviceIndex, device, longMsg(Bytes(data, data + length)));
   }

   // Returns a copy taken under the lock, so the caller can walk it while further calls come in.
   std::vector<Received> received() const
   {
      std::lock_guard<std::mutex> hold(lock_);
      return received_;
   }

   size_t count() const
   {
      std::lock_guard<std::mutex> hold(lock_);
      return received_.size();
   }

   // Every call's device index, device and thread, which must be the same for all.
   unsigned int deviceIndex = 0xFFFFFFFF;
   iMidiInputDevice* device = nullptr;
   std::string threadName;

private:
   void record(unsigned int index, iMidiInputDevice* from, Received r)
   {
      // The fields and the list change under one hold of the lock: a test that sees the new count
      // also sees the index, device and thread name that belong to it. The fields keep the latest
      // call's values.
      std::lock_guard<std::mutex> hold(lock_);
      deviceIndex = index;
      device = from;
      threadName = nameOfCallingThread();
      received_.push_back(std::move(r));
   }

   // Mutable because the const readers have to lock it too.
   mutable std::mutex lock_;
   std::vector<Received> received_;
};

// Adds nothing to its base; it exists because opening an output device takes a receiver.
class Sink : public OutputCallbackReceiver
{
};

// One parser takes all the packets in turn, so running status, a half-finished message or open
// system-exclusive data carries over from one packet to the next. The index and the null device
// are only passed through to the recorder and are not compared.
std::vector<Received> parse(const std::vector<Bytes>& packets)
{
   MidiInputParser parser;
   Recorder recorder;
   for (const Bytes& packet : packets)
      parser.parse(packet.data(), packet.size(), recorder, 0, nullptr);
   return recorder.received();
}

// A system-exclusive message of `size` bytes: F0, counting data bytes, F7.
Bytes sysex(size_t size)
{
   Bytes bytes(size);
   // Data bytes wrap at 0x80 so that none looks like a status byte: byte 130 is 2. The two ends
   // are overwritten afterwards, so size must be at least 2.
   for (size_t i = 0; i < size; ++i)
      bytes[i] = uint8_t(i % 0x80);
   bytes.front() = 0xF0;
   bytes.back() = 0xF7;
   return bytes;
}

// The last packet takes what is left: 3000 bytes in packets of 256 give eleven full ones and one
// of 184. packetSize must not be 0, or the loop would never advance.
std::vector<Bytes> inPackets(const Bytes& bytes, size_t packetSize)
{
   std::vector<Bytes> packets;
   for (size_t at = 0; at < bytes.size(); at += packetSize)
      packets.emplace_back(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + packetSize));
   return packets;
}

// Threads of this process with the given name.
int threadsNamed(const std::string& name)
{
   int count = 0;
   DIR* tasks = opendir("/proc/self/task");
   while (dirent* entry = readdir(tasks)) {
      std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
      std::string line;
      // A thread that ends between readdir() and the open leaves nothing to read and is not
      // counted.
      if (std::getline(comm, line) && line == name)
         ++count;
   }
   closedir(tasks);
   return count;
}

// True once a thread of that name sleeps in epoll_wait, where a run loop waits (or when the
// kernel does not tell).
bool threadRunsItsRunLoop(const std::string& name)
{
   // Stays false if no call number could be read for a thread of that name, and the answer is then
   // true so that a waiting test does not hang. That includes the case of no such thread, so ask
   // only after the device has been opened.
   bool told = false;
   bool running = false;
   DIR* tasks = opendir("/proc/self/task");
   while (dirent* entry = readdir(tasks)) {
      const std::string task = std::string("/proc/self/task/") + entry->d_name;
      std::ifstream comm(task + "/comm");
      std::string line;
      if (!std::getline(comm, line) || line != name)
         continue;
      // The number of the system call the thread sleeps in, or "running".
      std::ifstream syscall(task + "/syscall");
      std::string first;
      if (syscall >> first) {
         told = true;
         // Compared as text, because the first word may also be "running"; such a thread has told
         // its state but is not waiting yet, and the caller polls again. 232 and 281 are the
         // x86-64 numbers of these calls.
         running = running || first == "232" || first == "281" || first == "441"; // epoll_wait, _pwait, _pwait2
      }
   }
   closedir(tasks);
   return running || !told;
}

} // namespace

// The walk of incoming bytes ------------------------------------------------------------------

struct ParseCase
{
   const char* what;
   // Each entry goes to the parser in a call of its own, so where the bytes are split is part of
   // the case.
   std::vector<Bytes> packets;
   std::vector<Received> expected;
};

// Expected messages stand in the order in which they are completed, not begun. In 90 3C F8 64 the
// clock F8 is whole at once and comes first; the note follows as 0x643C90 when 64 arrives.
TEST(MidiInputParser, TurnsByteStreamsIntoMessages)
{
   // In the rows without a status, the first data byte takes the low place that a status would
   // have: 3C 64 7F becomes 0x7F643C. With running status, 3E 00 after 90 3C 64 reuses 90 and
   // gives 0x003E90.
   const ParseCase cases[] = {
      {"note on and control change in one packet",
       {{0x90, 0x3C, 0x64, 0xB0, 0x07, 0x7F}},
       {shortMsg(0x00643C90), shortMsg(0x007F07B0)}},
      {"a whole system-exclusive message", {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}, {longMsg({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7})}},
      {"a timing clock", {{0xF8}}, {shortMsg(0xF8)}},
      {"program change and channel pressure take two bytes",
       {{0xC5, 0x10, 0xD0, 0x40}},
       {shortMsg(0x10C5), shortMsg(0x40D0)}},
      {"pitch bend, song position, quarter frame, song select, tune request",
       {{0xE1, 0x00, 0x40, 0xF2, 0x01, 0x02, 0xF1, 0x23, 0xF3, 0x05, 0xF6}},
       {shortMsg(0x4000E1), shortMsg(0x0201F2), shortMsg(0x23F1), shortMsg(0x05F3), shortMsg(0xF6)}},
      {"running status repeats the last channel status",
       {{0x90, 0x3C, 0x64, 0x3E, 0x00, 0xC0, 0x05, 0x06}},
       {shortMsg(0x643C90), shortMsg(0x003E90), shortMsg(0x05C0), shortMsg(0x06C0)}},
      {"running status goes on in the next packet", {{0x90, 0x3C, 0x64}, {0x40, 0x64}}, {shortMsg(0x643C90), shortMsg(0x644090)}},
      {"a system common message ends running status",
       {{0x90, 0x3C, 0x64, 0xF6, 0x3C, 0x64, 0x7F}},
       {shortMsg(0x643C90), shortMsg(0xF6), shortMsg(0x7F643C)}},
      {"a data byte with no status makes a three-byte message", {{0x3C, 0x64, 0x7F}}, {shortMsg(0x7F643C)}},
      {"a real-time byte inside a message", {{0x90, 0x3C, 0xF8, 0x64}}, {shortMsg(0xF8), shortMsg(0x643C90)}},
      {"a real-time byte inside system-exclusive data",
       {{0xF0, 0x01, 0xFE, 0x02, 0xF7}},
       {shortMsg(0xFE), longMsg({0xF0, 0x01, 0x02, 0xF7})}},
      {"a message completed by the next packet", {{0x90, 0x3C}, {0x64}}, {shortMsg(0x643C90)}},
      {"system-exclusive data over several packets arrives as one block",
       {{0xF0, 0x01, 0x02}, {0x03, 0x04}, {0x05, 0xF7}},
       {longMsg({0xF0, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7})}},
      {"messages after the end of system-exclusive data in the same packet",
       {{0xF0, 0x01, 0xF7, 0x90, 0x3C, 0x64}},
       {longMsg({0xF0, 0x01, 0xF7}), shortMsg(0x643C90)}},
      {"a status byte cuts system-exclusive data short",
       {{0xF0, 0x01, 0x02, 0x90, 0x3C, 0x64}},
       {longMsg({0xF0, 0x01, 0x02}), shortMsg(0x643C90)}},
      {"a status byte cuts a message short", {{0x90, 0x3C, 0xB0, 0x07, 0x7F}}, {shortMsg(0x7F07B0)}},
      {"a stray end of exclusive is a one-byte message", {{0xF7}}, {shortMsg(0xF7)}},
   };
   for (const ParseCase& c : cases)
      EXPECT_EQ(parse(c.packets), c.expected) << c.what;
}

// The parser hands on a block whenever its 1024-byte buffer is full, so 3000 bytes come as 1024,
// 1024 and 952 however they were split into packets.
TEST(MidiInputParser, DeliversLongSystemExclusiveDataWholeInBlocksOfAtMost1024Bytes)
{
   const Bytes message = sysex(3000);
   // With 256 the buffer fills exactly at the end of the fourth packet, with 1000 it fills 24
   // bytes into the second, and with 3000 it fills twice inside one packet. Packets of 1 exercise
   // the path byte by byte.
   for (const size_t packetSize : {size_t(256), size_t(1), size_t(1000), size_t(3000)}) {
      const std::vector<Received> received = parse(inPackets(message, packetSize));
      Bytes joined;
      for (const Received& r : received) {
         ASSERT_TRUE(r.isLong) << "packets of " << packetSize;
         EXPECT_LE(r.bytes.size(), size_t(MidiInputParser::kSysexBufferSize)) << "packets of " << packetSize;
         joined.insert(joined.end(), r.bytes.begin(), r.bytes.end());
      }
      EXPECT_EQ(received.size(), 3u) << "packets of " << packetSize;
      EXPECT_EQ(joined, message) << "no byte dropped, packets of " << packetSize;
   }
}

// The closing F7 takes the last place in the buffer. A flush made too early would split it off,
// and one made twice would add an empty block.
TEST(MidiInputParser, ASysexEndingExactlyAtTheBufferEndIsOneBlock)
{
   const Bytes message = sysex(MidiInputParser::kSysexBufferSize);
   EXPECT_EQ(parse({message}), std::vector<Received>{longMsg(message)});
}

// The MIDI services of the OS layer -----------------------------------------------------------

class MIDIServices : public ::testing::Test
{
protected:
   // The fake goes in before any call that could make a client. The test shares ownership of it,
   // so it can inject input and read what was sent.
   void SetUp() override
   {
      fake_ = std::make_shared<FakeMIDIBackEnd>(2, 2);
      MIDIInstallBackEnd(fake_);
      midi_ = OS()->midi();
   }

   // Deinitialise first, while the back end is still installed. It also clears the remembered
   // result of initialise(), which would otherwise reach the next test.
   void TearDown() override
   {
      midi_->deinitialise();
      MIDIInstallBackEnd(nullptr);
   }

   // The device comes back even when opening fails, so it is wrapped either way and released with
   // the returned pointer; a caller that ignores the result releases it at once. Declare the
   // recorder before that pointer, so that it outlives the device. EXPECT is used because ASSERT
   // needs a function returning void.
   Zb::Ptr<iMidiInputDevice> openInput(unsigned int index, Recorder& recorder, bool expectOpen = true)
   {
      iMidiInputDevice* device = nullptr;
      EXPECT_EQ(midi_->open(device, index, recorder), expectOpen) << "input " << index;
      EXPECT_NE(device, nullptr) << "handed back whether or not it opened";
      return Zb::Ptr<iMidiInputDevice>(device);
   }

   Zb::Ptr<iMidiOutputDevice> openOutput(unsigned int index, bool expectOpen = true)
   {
      iMidiOutputDevice* device = nullptr;
      EXPECT_EQ(midi_->open(device, index, sink_), expectOpen) << "output " << index;
      EXPECT_NE(device, nullptr) << "handed back whether or not it opened";
      return Zb::Ptr<iMidiOutputDevice>(device);
   }

   std::shared_ptr<FakeMIDIBackEnd> fake_;
   iMIDI* midi_ = nullptr;
   // A fixture member, so it outlives the output devices that the tests hold in local variables.
   Sink sink_;
};

// The start count of the fake tells a new client from a reused one: it stays at 1 through the
// second count and the explicit initialise().
TEST_F(MIDIServices, CountingDevicesInitialisesTheServices)
{
   EXPECT_EQ(midi_->getNumInputDevs(), 2u);
   EXPECT_EQ(fake_->startCount(), 1) << "the first count made the client";
   EXPECT_EQ(midi_->getNumOutputDevs(), 2u);
   EXPECT_TRUE(midi_->initialise());
   EXPECT_EQ(fake_->startCount(), 1) << "made once";
   EXPECT_NE(MIDI::instanceClient(), 0u);
}

// The first result is remembered: the second initialise() fails although the back end would now
// start, and the start count of 1 shows it was not asked again. Only deinitialise() clears that
// result.
TEST_F(MIDIServices, AFailedInitialiseKeepsReportingFailure)
{
   fake_->setStartResult(kMIDIServerStartErr);
   // Each capture surrounds a single call, so the exact comparison covers the log text of that
   // call alone.
   testing::internal::CaptureStdout();
   EXPECT_FALSE(midi_->initialise());
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "result -10839\n");

   fake_->setStartResult(noErr);
   EXPECT_FALSE(midi_->initialise()) << "no client was made";
   EXPECT_EQ(fake_->startCount(), 1);
   Recorder recorder;
   testing::internal::CaptureStdout();
   openInput(0, recorder, false);
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "result -10830\n") << "no client to make a port on";

   midi_->deinitialise();
   EXPECT_TRUE(midi_->initialise()) << "deinitialise lets the next initialise try again";
}

TEST_F(MIDIServices, NoDevicesWhenTheBackEndHasNone)
{
   // Replaces the fixture's back end before the first count initialises the services. fake_ still
   // points to the old one, so it says nothing about this test.
   MIDIInstallBackEnd(std::make_shared<FakeMIDIBackEnd>(0, 0));
   EXPECT_EQ(midi_->getNumInputDevs(), 0u);
   EXPECT_EQ(midi_->getNumOutputDevs(), 0u);
   Recorder recorder;
   openInput(0, recorder, false);
   openOutput(0, false);
}

// Indexes start at 0, so with two devices the valid ones are 0 and 1, and 2 is the first that must
// be refused.
TEST_F(MIDIServices, OpeningTheIndexEqualToTheCountFails)
{
   Recorder recorder;
   openInput(midi_->getNumInputDevs(), recorder, false);
   openOutput(midi_->getNumOutputDevs(), false);
}

TEST_F(MIDIServices, EachDeviceRunsItsOwnNamedThread)
{
   ASSERT_TRUE(midi_->initialise());
   // Taken as a baseline, so that threads already bearing this name do not upset the counts.
   const int before = threadsNamed("CFRUNMIDI");
   Recorder recorder;
   {
      auto input = openInput(0, recorder);
      auto output = openOutput(0);
      EXPECT_EQ(threadsNamed("CFRUNMIDI"), before + 2);
   }
   // Both devices went out of scope with the block above. The count is polled to give their
   // threads time to leave the task list.
   EXPECT_TRUE(ZbTest::waitFor([&] { return threadsNamed("CFRUNMIDI") == before; })) << "released with the device";
}

TEST_F(MIDIServices, InputDeviceHandsShortMessagesToItsReceiverUntilClosed)
{
   ASSERT_TRUE(midi_->initialise());
   Recorder first;
   Recorder second;
   auto input0 = openInput(0, first);
   auto input1 = openInput(1, second);
   EXPECT_TRUE(fake_->isConnected(0));

   // Two packets make three messages, a note on, a control change and a clock, so waiting for a
   // count of 3 covers both packets.
   fake_->inject(1, {{0x90, 0x3C, 0x64, 0xB0, 0x07, 0x7F}, {0xF8}});
   ASSERT_TRUE(ZbTest::waitFor([&] { return second.count() == 3; }));
   EXPECT_EQ(second.received(), (std::vector<Received>{shortMsg(0x643C90), shortMsg(0x7F07B0), shortMsg(0xF8)}));
   EXPECT_EQ(second.deviceIndex, 1u);
   EXPECT_EQ(second.device, input1.get());
   EXPECT_NE(second.threadName, nameOfCallingThread()) << "called on the platform's MIDI thread";
   EXPECT_EQ(first.count(), 0u) << "nothing came from source 0";

   EXPECT_TRUE(input1->close());
   EXPECT_FALSE(fake_->isConnected(1));
   fake_->inject(1, {{0x80, 0x3C, 0x00}});
   // Deliveries are in order: once this one has arrived, the one before has been dealt with.
   fake_->inject(0, {{0xFE}});
   ASSERT_TRUE(ZbTest::waitFor([&] { return first.count() == 1; }));
   EXPECT_EQ(second.count(), 3u) << "nothing after close";
}

TEST_F(MIDIServices, InputDeviceHandsOnLongSystemExclusiveDataWhole)
{
   ASSERT_TRUE(midi_->initialise());
   Recorder recorder;
   auto input = openInput(0, recorder);
   const Bytes message = sysex(3000);
   fake_->inject(0, inPackets(message, 256));
   // Waits for the closing F7 rather than for a number of blocks. The data bytes stay below 0x80,
   // so F7 can only be the end of the message.
   ASSERT_TRUE(ZbTest::waitFor([&] {
      const auto r = recorder.received();
      return !r.empty() && r.back().bytes.back() == 0xF7;
   }));
   Bytes joined;
   for (const Received& r : recorder.received()) {
      EXPECT_TRUE(r.isLong);
      EXPECT_LE(r.bytes.size(), 1024u);
      joined.insert(joined.end(), r.bytes.begin(), r.bytes.end());
   }
   EXPECT_EQ(joined, message);
   EXPECT_TRUE(input->close());
}

TEST_F(MIDIServices, StartAndStopRunTheDeviceThreadsLoopAndCloseWaitsForItsOwnCompletion)
{
   ASSERT_TRUE(midi_->initialise());
   // Repeated with a new device each round, because mixing up two completions depends on timing
   // and could go unnoticed once.
   for (int round = 0; round < 20; ++round) {
      Recorder recorder;
      auto input = openInput(0, recorder);
      EXPECT_TRUE(input->start());
      EXPECT_TRUE(input->start()) << "a second start changes nothing";
      fake_->inject(0, {{0xF8}});
      ASSERT_TRUE(ZbTest::waitFor([&] { return recorder.count() == 1; }));
      EXPECT_TRUE(input->stop());
      // This second start and stop put the completion of a run loop just ahead of the close(),
      // which must not take it for its own.
      EXPECT_TRUE(input->start());
      EXPECT_TRUE(input->stop());
      // A close that took the completion of the run loop would return before disconnecting.
      EXPECT_TRUE(input->close()) << "round " << round;
      EXPECT_FALSE(fake_->isConnected(0)) << "round " << round;
   }
}

TEST_F(MIDIServices, ClosingAStartedDeviceStopsItFirst)
{
   ASSERT_TRUE(midi_->initialise());
   Recorder recorder;
   auto input = openInput(0, recorder);
   EXPECT_TRUE(input->start());
   // Without this wait the close could come before the thread reaches its run loop, and stopping a
   // running loop would not be tested.
   ASSERT_TRUE(ZbTest::waitFor([] { return threadRunsItsRunLoop("CFRUNMIDI"); }));
   EXPECT_TRUE(input->close());
   EXPECT_FALSE(fake_->isConnected(0));
}

TEST_F(MIDIServices, AStartedDeviceThatIsNeverStoppedIsStillShutDownWithinTheBound)
{
   ASSERT_TRUE(midi_->initialise());
   const int before = threadsNamed("CFRUNMIDI");
   Recorder recorder;
   auto input = openInput(0, recorder);
   EXPECT_TRUE(input->start());
   ASSERT_TRUE(ZbTest::waitFor([] { return threadRunsItsRunLoop("CFRUNMIDI"); }));
   // Taken once the loop is known to wait, so that only the release is timed.
   const auto begun = steady_clock::now();
   input = nullptr;
   // Less than the full bound means that the thread ended because it was told to, not that the
   // wait for it ran out.
   EXPECT_LT(steady_clock::now() - begun, milliseconds(MidiCommandHandler::kShutdownWaitMs));
   // Counted once without polling, so the release itself must have waited for the thread.
   EXPECT_EQ(threadsNamed("CFRUNMIDI"), before) << "the thread has ended";
   EXPECT_FALSE(fake_->isConnected(0)) << "released while open: disconnected";
}

TEST_F(MIDIServices, ReleasingAnOpenInputDeviceDisconnectsIt)
{
   ASSERT_TRUE(midi_->initialise());
   // Outlives the device, so that a call made after the release would be counted here.
   Recorder released;
   auto input = openInput(0, released);
   input = nullptr;
   EXPECT_FALSE(fake_->isConnected(0));
   Recorder other;
   auto second = openInput(1, other);
   fake_->inject(0, {{0xF8}});
   // Deliveries are in order: once this one has arrived, the one before has been dealt with.
   fake_->inject(1, {{0xFE}});
   ASSERT_TRUE(ZbTest::waitFor([&] { return other.count() == 1; }));
   EXPECT_EQ(released.count(), 0u);
}

// The status decides how many bytes go out, lowest first: 0x05C0 is sent as C0 05, 0xF8 as a
// single byte and 0x0201F2 as F2 01 02.
TEST_F(MIDIServices, OutputDeviceSendsEachShortMessagesOwnBytes)
{
   ASSERT_TRUE(midi_->initialise());
   auto output = openOutput(1);
   EXPECT_TRUE(output->shortMsg(0x00643C90));
   EXPECT_TRUE(output->shortMsg(0x05C0));
   EXPECT_TRUE(output->shortMsg(0xF8));
   EXPECT_TRUE(output->shortMsg(0x0201F2));
   // Read without waiting: a short message has reached the back end by the time shortMsg()
   // returns.
   EXPECT_EQ(fake_->sent(1), (std::vector<Bytes>{{0x90, 0x3C, 0x64}, {0xC0, 0x05}, {0xF8}, {0xF2, 0x01, 0x02}}));
   EXPECT_TRUE(fake_->sent(0).empty());
   EXPECT_TRUE(output->close());
   testing::internal::CaptureStdout();
   EXPECT_FALSE(output->shortMsg(0xF8)) << "closed";
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "result -10831\n");
}

TEST_F(MIDIServices, LongMsgSendsAtMost256BytesAndFreesTheHeader)
{
   ASSERT_TRUE(midi_->initialise());
   auto output = openOutput(0);
   // Larger than what is sent: only the first 256 of the 300 bytes are filled and expected at the
   // back end, and the other 44 must not appear.
   iMIDIHdr* header = midi_->allocHeader(300);
   ASSERT_NE(header, nullptr);
   EXPECT_EQ(header->getBytesRecorded(), 300u);
   EXPECT_EQ(header->getFlags(), 0u);
   const Bytes message = sysex(256);
   std::copy(message.begin(), message.end(), header->getData());
   // The header is the device's from here on; the sanitizer build finds it if it is never freed.
   EXPECT_TRUE(output->longMsg(header, 300));
   // Unlike short messages, the long one is waited for, since it may arrive after longMsg() has
   // returned.
   ASSERT_TRUE(ZbTest::waitFor([&] { return fake_->sent(0).size() == 1; }));
   EXPECT_EQ(fake_->sent(0)[0], message);
   EXPECT_TRUE(output->close());
}

TEST_F(MIDIServices, ARefusedLongMsgStillTakesTheHeader)
{
   ASSERT_TRUE(midi_->initialise());
   // There are two destinations, so index 5 cannot open, but the device is still handed back and
   // can be called.
   auto output = openOutput(5, false);
   iMIDIHdr* header = midi_->allocHeader(4);
   testing::internal::CaptureStdout();
   // The device takes the header even though it refuses to send, so the test must not free it;
   // that would free it twice.
   EXPECT_FALSE(output->longMsg(header, 4));
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "result -10834\n");
   EXPECT_TRUE(fake_->sent(0).empty());
}

TEST_F(MIDIServices, HeadersCapsAndResultTextsGiveFixedAnswers)
{
   ASSERT_TRUE(midi_->initialise());
   auto output = openOutput(0);
   iMIDIHdr* header = midi_->allocHeader(10);
   EXPECT_TRUE(output->unprepareHeader(header));
   // After unprepareHeader() the answer is 256 although 10 bytes were allocated, so it must not be
   // used as the length of the data.
   EXPECT_EQ(header->getBytesRecorded(), 256u);
   // This header never went to longMsg(), so it still belongs to the caller.
   midi_->freeHeader(header);
   midi_->freeHeader(nullptr);

   // An arbitrary mark: the calls report success but leave the value alone, and any write would
   // show as a change from 77.
   unsigned int id = 77;
   EXPECT_TRUE(output->getID(id));
   EXPECT_EQ(id, 77u);
   EXPECT_TRUE(output->reset());
   Recorder recorder;
   auto input = openInput(0, recorder);
   EXPECT_TRUE(input->getID(id));
   EXPECT_EQ(id, 77u);
   EXPECT_TRUE(input->reset());
   // The marked variable is lent as the caps object, so that the check below notices if anything
   // is written into it.
   EXPECT_TRUE(midi_->getInputDevCaps(0, *reinterpret_cast<MIDIInCaps*>(&id)));
   EXPECT_TRUE(midi_->getOutputDevCaps(0, *reinterpret_cast<MIDIOutCaps*>(&id)));
   EXPECT_EQ(id, 77u) << "nothing filled";
   EXPECT_TRUE(midi_->getResultText(1).empty());
}
