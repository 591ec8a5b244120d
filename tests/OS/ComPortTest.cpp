/*
 * Tests the serial port against pseudo-terminals: the port opens the terminal end by its path
 * while the test acts as the device on the other end, so bytes, line settings and a hang-up can be
 * produced and observed without hardware. Configuring an opened port starts its reader thread,
 * which fills the receiver's buffer and reports each count, so the tests poll the receiver until
 * the expected bytes are there. Reader threads are counted and watched through /proc. Releases
 * that might hang run on a helper thread with a time limit.
 */
#include "OS/Mac/ComPort.h"
#include "OS/iHardwareManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include "support/Files.h"
#include "support/Text.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <linux/capability.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Collects what the reader hands over. A hook may run each time the reader asks for the
// buffer, on the reader's thread.
class Receiver : public iComPortReceiver
{
public:
   // Copies the first `count` bytes out at once, because the next read fills the same buffer
   // again. It runs on the reader's thread while the test thread polls the getters, hence the
   // lock.
   void dataReceived(uint32_t count) override
   {
      std::lock_guard<std::mutex> hold(lock_);
      bytes_.append(reinterpret_cast<const char*>(buffer_), count);
      counts_.push_back(count);
      threads_.insert(std::this_thread::get_id());
   }

   unsigned char* getBuffer() override
   {
      // The hook runs without lock_ held, so it may call the port or the getters here without
      // locking itself out.
      if (onGetBuffer)
         onGetBuffer();
      return buffer_;
   }

   // Returns a copy made under the lock, so the caller can examine it while the reader goes on
   // appending.
   std::string bytes() const
   {
      std::lock_guard<std::mutex> hold(lock_);
      return bytes_;
   }
   std::vector<uint32_t> counts() const
   {
      std::lock_guard<std::mutex> hold(lock_);
      return counts_;
   }
   std::set<std::thread::id> threads() const
   {
      std::lock_guard<std::mutex> hold(lock_);
      return threads_;
   }

   // Not guarded by lock_: set it before setConfig() starts the reader that will call it.
   std::function<void()> onGetBuffer;

private:
   // Holds eight bytes, so a longer message has to arrive in several reports: the 24 bytes of the
   // send test need at least three.
   unsigned char buffer_[8] = {};
   mutable std::mutex lock_;
   std::string bytes_;
   std::vector<uint32_t> counts_;
   std::set<std::thread::id> threads_;
};

// A pseudo-terminal pair: the port opens the terminal end, the test plays the device at the
// other end.
class PseudoTerminal
{
public:
   PseudoTerminal()
   {
      char name[128] = {};
      int terminal = -1;
      if (openpty(&device_, &terminal, name, nullptr, nullptr) == 0) {
         path_ = name;
         close(terminal); // the port opens its own
      }
   }
   ~PseudoTerminal() { hangUp(); }
   // A copy would close the same descriptor a second time.
   PseudoTerminal(const PseudoTerminal&) = delete;
   PseudoTerminal& operator=(const PseudoTerminal&) = delete;

   bool ok() const { return device_ != -1; }
   const std::string& path() const { return path_; }
   LightweightString<wchar_t> widePath() const { return OS()->utils()->fromUTF8(path_.c_str(), -1); }

   // What the device sends to the port.
   void send(const std::string& bytes) const
   {
      // A failed assertion leaves only this function; the test that called it runs on with the
      // failure recorded.
      ASSERT_EQ(write(device_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
   }

   // What the port sent, read until `count` bytes came or 10 s passed.
   std::string receive(size_t count) const
   {
      std::string got;
      const auto deadline = std::chrono::steady_clock::now() + 10s;
      while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
         pollfd wait{device_, POLLIN, 0};
         // Waits in steps of 100 ms, so the deadline is looked at again even when nothing arrives.
         if (poll(&wait, 1, 100) == 1) {
            char buffer[64];
            // Asks for no more than is still missing, so bytes beyond `count` stay queued for the
            // next call: with 60 of 70 bytes read, the limit is 10.
            const ssize_t n = read(device_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n > 0)
               got.append(buffer, size_t(n));
         }
      }
      return got;
   }

   // The terminal's settings as the port left them (the device end reads the pair's settings).
   termios settings() const
   {
      termios t{};
      tcgetattr(device_, &t);
      return t;
   }
   // Reads the settings back first and changes only the rate, so the rest of the line's setup
   // survives. Called before the port opens, it gives the line a known starting rate.
   void setSpeed(speed_t speed) const
   {
      termios t = settings();
      cfsetspeed(&t, speed);
      tcsetattr(device_, TCSANOW, &t);
   }

   void hangUp()
   {
      if (device_ != -1)
         close(device_);
      // Marks the descriptor as gone, so that the destructor after an explicit hang-up does not
      // close a number that may by then belong to another file.
      device_ = -1;
   }

private:
   int device_ = -1;
   std::string path_;
};

// The values are, in order, parity, stop bits, rate and data bits: no parity, one stop bit, 9600
// baud, eight bits.
constexpr iComPort::Config kPlain{0, 0, 9600, 8};

// Finds reader threads by their thread name, "ComPort", among the threads of this process. Returns
// -1 when the list cannot be opened, which matches no count a test expects.
int comPortThreadCount()
{
   int count = 0;
   DIR* tasks = opendir("/proc/self/task");
   if (!tasks)
      return -1;
   while (dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] == '.')
         continue;
      std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
      std::string name;
      // A thread that ended after readdir() listed it has no readable name any more; getline()
      // then fails and the thread is not counted.
      if (std::getline(comm, name) && name == "ComPort")
         ++count;
   }
   closedir(tasks);
   return count;
}

// Releases the port on a helper thread; true when that returned within 10 s. A port whose
// release hangs is left behind so that the test can fail instead of hanging.
bool releasesWithinBound(Zb::Ptr<iComPort>& port)
{
   // Flag and port are shared with the helper by value, because a detached helper outlives this
   // call and must not touch its locals.
   auto done = std::make_shared<std::atomic<bool>>(false);
   // Takes the reference away from the caller, whose `port` is empty afterwards. The helper's
   // assignment of null closes the port only if no other reference is left.
   auto held = std::make_shared<Zb::Ptr<iComPort>>(std::move(port));
   std::thread closer([done, held] {
      *held = nullptr;
      done->store(true);
   });
   const bool returned = ZbTest::waitFor([&] { return done->load(); }, 10s);
   if (returned)
      closer.join();
   else
      closer.detach();
   return returned;
}

// Runs `work` on a thread that lacks the administrator's capability, which would let it
// ignore a terminal's exclusive use.
void withoutAdminCapability(const std::function<void()>& work)
{
   // Linux keeps capabilities per thread, so dropping one on a short-lived thread leaves the
   // test's own thread as it was. The join at the end lets `work` use the caller's locals by
   // reference.
   std::thread([&] {
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct data[2] = {};
      if (syscall(SYS_capget, &header, data) == 0) {
         // The set is spread over 32-bit words: CAP_SYS_ADMIN is 21, so bit 21 of word 0 is
         // cleared. Only the effective set changes, and that is the one the kernel checks.
         data[CAP_SYS_ADMIN / 32].effective &= ~(1u << (CAP_SYS_ADMIN % 32));
         syscall(SYS_capset, &header, data);
      }
      work();
   }).join();
}

class ComPortTest : public testing::Test
{
protected:
   // A fatal failure here makes the framework skip the test body, so the tests can rely on a
   // working pair.
   void SetUp() override { ASSERT_TRUE(pty_.ok()) << "no pseudo-terminal: " << strerror(errno); }

   // Each call opens the same terminal anew with the same receiver; the result is null when the
   // port cannot be opened.
   Zb::Ptr<iComPort> open() { return OS()->hardwareMgr()->openComPort(pty_.widePath(), receiver_); }

   // Fixture members outlive the ports that are local to a test body, so the device end is still
   // open when such a port is released, unless the test hung it up.
   PseudoTerminal pty_;
   Zb::Ptr<Receiver> receiver_{new Receiver};
};

TEST_F(ComPortTest, OpenRefusesANullReceiverAMissingDeviceAndAFileThatIsNoTerminal)
{
   // The device is valid here, so only the missing receiver can be the reason for the refusal.
   EXPECT_FALSE(OS()->hardwareMgr()->openComPort(pty_.widePath(), nullptr));
   EXPECT_FALSE(OS()->hardwareMgr()->openComPort(L"/dev/no-such-port", receiver_));

   const std::string file = ZbTest::writeFile(ZbTest::homeFile("not-a-port"), "x");
   testing::internal::CaptureStdout();
   EXPECT_FALSE(OS()->hardwareMgr()->openComPort(ZbTest::wide(file), receiver_));
   // An ordinary file can be opened, but the request for exclusive use fails on it with ENOTTY.
   // The message must name the path, the error text and the number.
   EXPECT_EQ(testing::internal::GetCapturedStdout(),
             "Error setting TIOCEXCL on " + file + " - " + strerror(ENOTTY) + "(" + std::to_string(ENOTTY) + ").\n");
}

TEST_F(ComPortTest, APortInExclusiveUseDoesNotOpenAgain)
{
   Zb::Ptr<iComPort> port = open();
   ASSERT_TRUE(port);
   Zb::Ptr<iComPort> second;
   withoutAdminCapability([&] { second = open(); });
   EXPECT_FALSE(second) << "the first port asked for exclusive use";
}

TEST_F(ComPortTest, ConfiguredPortSendsAndHandsWhatArrivesToTheReceiverOnItsReader)
{
   Zb::Ptr<iComPort> port = open();
   ASSERT_TRUE(port);
   ASSERT_TRUE(port->setConfig(kPlain));

   // The last four bytes are ones a line-editing terminal would act on: newline, carriage return,
   // interrupt and erase. They arrive unchanged only if the line is raw.
   const std::string message = "0123456789abcdefghij\n\r\x03\x7f";
   pty_.send(message);
   ASSERT_TRUE(ZbTest::waitFor([&] { return receiver_->bytes().size() >= message.size(); }));
   EXPECT_EQ(receiver_->bytes(), message) << "raw line: every byte as sent, nothing translated";
   for (uint32_t count : receiver_->counts())
      EXPECT_TRUE(count >= 1 && count <= 8) << count;
   ASSERT_EQ(receiver_->threads().size(), 1u);
   // The single delivering thread must be the port's own, not the one that called setConfig().
   EXPECT_NE(*receiver_->threads().begin(), std::this_thread::get_id());

   char out[] = "hello\n\x01";
   // Sends seven bytes without the closing zero. The newline would come out as two bytes if the
   // terminal still processed its output.
   EXPECT_TRUE(port->sendData(out, sizeof out - 1));
   EXPECT_EQ(pty_.receive(sizeof out - 1), std::string(out, sizeof out - 1));
}

TEST(ComPortLine, ConfigurationMakesTheFrameAndKeepsAnUnknownRate)
{
   struct Case
   {
      iComPort::Config config;
      speed_t speed;
      tcflag_t size;
      tcflag_t parity; // PARENB and PARODD as set
      bool twoStopBits;
   };
   // Only the parity values 1 and 2 switch parity on, as even and odd; 3 gives none. A stop value
   // of 1 gives two stop bits, while 2 gives one, and 5 or 6 data bits become eight.
   const Case cases[] = {
      {{0, 0, 9600, 8}, B9600, CS8, 0, false},
      {{1, 1, 19200, 7}, B19200, CS7, PARENB, true},
      {{2, 0, 38400, 5}, B38400, CS8, PARENB | PARODD, false}, // 5 data bits give eight
      {{0, 2, 57600, 8}, B4800, CS8, 0, false},                 // unknown rate: the line's stays
      {{3, 0, 115200, 6}, B4800, CS8, 0, false},
   };
   // The starting settings hold the opposite of what is expected: flags that must go, line editing
   // that must end, and 4800 baud, a rate no case asks for, so a kept rate can be recognised.
   termios current{};
   cfsetspeed(&current, B4800);
   current.c_cflag |= CLOCAL | CRTSCTS | HUPCL | CS6 | PARENB;
   current.c_lflag = ICANON | ECHO | ISIG;
   for (const Case& c : cases) {
      const termios t = ComPort::lineSettings(current, c.config);
      const std::string which = "case with rate " + std::to_string(c.config.baudRate);
      EXPECT_EQ(cfgetospeed(&t), c.speed) << which;
      EXPECT_EQ(t.c_cflag & CSIZE, c.size) << which;
      EXPECT_EQ(t.c_cflag & (PARENB | PARODD), c.parity) << which;
      EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits) << which;
      EXPECT_FALSE(t.c_cflag & (CLOCAL | CRTSCTS | HUPCL)) << which << ": the control flags are replaced";
      EXPECT_TRUE(t.c_cflag & CREAD) << which << ": the receiver stays on";
      EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG)) << which << ": raw";
      // With a minimum of 1, read() blocks until the first byte. The timer of 10 tenths, one
      // second, runs only between bytes, so it does not end a read on a silent line.
      EXPECT_EQ(t.c_cc[VMIN], 1) << which;
      EXPECT_EQ(t.c_cc[VTIME], 10) << which;
   }
}

TEST_F(ComPortTest, ConfigurationReachesTheTerminal)
{
   // A pseudo-terminal keeps the rate and stop bits it is given; it always frames eight bits
   // without parity, so those are checked above.
   pty_.setSpeed(B4800);
   Zb::Ptr<iComPort> port = open();
   ASSERT_TRUE(port);
   ASSERT_TRUE(port->setConfig({0, 1, 19200, 8}));
   termios t = pty_.settings();
   EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
   EXPECT_TRUE(t.c_cflag & CSTOPB);
   EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
   EXPECT_FALSE(t.c_oflag & OPOST);
   EXPECT_EQ(t.c_cc[VMIN], 1);
   EXPECT_EQ(t.c_cc[VTIME], 10);

   // The rate stays at the 19200 of the previous configuration, yet the rest still applies: the
   // stop bits go back from two to one.
   ASSERT_TRUE(port->setConfig({0, 0, 57600, 8}));
   t = pty_.settings();
   EXPECT_EQ(cfgetospeed(&t), speed_t(B19200)) << "an unknown rate keeps the line's";
   EXPECT_FALSE(t.c_cflag & CSTOPB);
}

TEST_F(ComPortTest, ASecondConfigurationChangesTheLineButStartsNoSecondReader)
{
   // Counts readers in the whole process, so ports of earlier tests must have ended theirs.
   ASSERT_EQ(comPortThreadCount(), 0);
   Zb::Ptr<iComPort> port = open();
   ASSERT_TRUE(port);
   EXPECT_EQ(comPortThreadCount(), 0) << "reading starts with the configuration";
   ASSERT_TRUE(port->setConfig(kPlain));
   // Polled, since the new thread may not carry its name yet when setConfig() returns.
   ASSERT_TRUE(ZbTest::waitFor([] { return comPortThreadCount() == 1; }));

   ASSERT_TRUE(port->setConfig({0, 1, 38400, 8}));
   const termios t = pty_.settings();
   EXPECT_EQ(cfgetospeed(&t), speed_t(B38400)) << "the line is configured again";
   EXPECT_TRUE(t.c_cflag & CSTOPB);
   EXPECT_EQ(comPortThreadCount(), 1);

   pty_.send("abc");
   ASSERT_TRUE(ZbTest::waitFor([&] { return receiver_->bytes().size() >= 3; }));
   EXPECT_EQ(receiver_->bytes(), "abc");
   EXPECT_EQ(receiver_->threads().size(), 1u);

   port = nullptr;
   // Checked without waiting: the reader must have ended by the time the release returns.
   EXPECT_EQ(comPortThreadCount(), 0) << "closing the port ends its reader";
}

// Covers the three states a release can meet: no reader, a reader waiting for input, and a reader
// already inside read(), which more input would free but none is coming.
TEST_F(ComPortTest, ReleasingAPortReturnsWhetherItsReaderWaitsOrIsBlockedInRead)
{
   {
      // Never configured: no reader at all.
      Zb::Ptr<iComPort> port = open();
      ASSERT_TRUE(port);
      EXPECT_TRUE(releasesWithinBound(port));
   }
   {
      // Configured, nothing ever arrives.
      Zb::Ptr<iComPort> port = open();
      ASSERT_TRUE(port);
      ASSERT_TRUE(port->setConfig(kPlain));
      ASSERT_TRUE(ZbTest::waitFor([] { return comPortThreadCount() == 1; }));
      EXPECT_TRUE(releasesWithinBound(port));
      EXPECT_EQ(comPortThreadCount(), 0);
   }
   {
      // The input is purged between the reader seeing it and reading it: the reader sits
      // inside read() with nothing to read.
      Zb::Ptr<iComPort> port = open();
      ASSERT_TRUE(port);
      std::atomic<pid_t> reader{0};
      // A plain pointer keeps no reference, so the hook does not hold the port open, and it stays
      // usable after the release has emptied `port`.
      iComPort* raw = port.get();
      // The hook refers to locals of this block, so the port has to be released before the block
      // ends.
      receiver_->onGetBuffer = [&] {
         // Purges on the first request only. The thread id is stored after the purge, so once the
         // test sees it, the byte is already gone.
         if (reader.load() == 0) {
            raw->purge();
            reader.store(pid_t(gettid()));
         }
      };
      ASSERT_TRUE(port->setConfig(kPlain));
      pty_.send("x");
      ASSERT_TRUE(ZbTest::waitFor([&] { return reader.load() != 0; }));
      const std::string syscallFile = "/proc/self/task/" + std::to_string(reader.load()) + "/syscall";
      const bool inRead = ZbTest::waitFor(
         [&] {
            // For a blocked thread this entry starts with the number of the system call it is in;
            // for a running one it holds a word instead, which does not match.
            std::ifstream in(syscallFile);
            std::string number;
            return in >> number && number == std::to_string(SYS_read);
         },
         10s);
      EXPECT_TRUE(inRead) << "the reader should be blocked in read()";
      EXPECT_TRUE(releasesWithinBound(port)) << "the release must wake a reader blocked in read()";
      EXPECT_EQ(receiver_->bytes(), "") << "the purged byte never arrives";
   }
}

TEST_F(ComPortTest, PurgeDiscardsPendingInput)
{
   Zb::Ptr<iComPort> port = open();
   ASSERT_TRUE(port);
   // Not configured yet: the terminal still edits lines and echoes, so the echo shows that
   // the bytes are waiting in its input.
   pty_.send("stale");
   ASSERT_EQ(pty_.receive(5), "stale");
   // Zero means the purge succeeded.
   EXPECT_EQ(port->purge(), 0);
   ASSERT_TRUE(port->setConfig(kPlain));
   pty_.send("fresh");
   ASSERT_TRUE(ZbTest::waitFor([&] { return receiver_->bytes().size() >= 5; }));
   // Compared for equality: leftover bytes would become readable with the switch to raw and stand
   // in front of "fresh".
   EXPECT_EQ(receiver_->bytes(), "fresh");
}

TEST_F(ComPortTest, AfterTheDeviceHangsUpSendingFailsAndReleaseStillReturns)
{
   Zb::Ptr<iComPort> port = open();
   ASSERT_TRUE(port);
   ASSERT_TRUE(port->setConfig(kPlain));
   pty_.send("ab");
   ASSERT_TRUE(ZbTest::waitFor([&] { return receiver_->bytes().size() >= 2; }));
   pty_.hangUp();

   char byte = 'x';
   // With the device end closed, a write to the terminal fails, and sendData() has to pass that
   // on.
   EXPECT_FALSE(port->sendData(&byte, 1));
   // After a hang-up read() can return 0 or an error; neither may reach the receiver as a report.
   for (uint32_t count : receiver_->counts())
      EXPECT_GT(count, 0u) << "only reads that brought bytes are reported";
   EXPECT_TRUE(releasesWithinBound(port));
}

TEST_F(ComPortTest, ModemCommandsReportWhatThePlatformAnswers)
{
   Zb::Ptr<iComPort> port = open();
   ASSERT_TRUE(port);
   // A pseudo-terminal has no modem lines: the platform refuses every request.
   for (int command = 0; command <= 3; ++command)
      EXPECT_FALSE(port->sendCommand(iComPort::eCommand(command))) << command;
   // 4 and -1 lie just outside the commands 0 to 3 tried above and are refused as well.
   EXPECT_FALSE(port->sendCommand(iComPort::eCommand(4)));
   EXPECT_FALSE(port->sendCommand(iComPort::eCommand(-1)));
}

TEST(ComPort, OpenWithAPathOpensThePortDirectly)
{
   // Declared before the port, so the port is destroyed first, while its device end is still open.
   PseudoTerminal pty;
   ASSERT_TRUE(pty.ok());
   Zb::Ptr<Receiver> receiver(new Receiver);
   EXPECT_FALSE(ComPort::open(pty.path().c_str(), nullptr));
   Zb::Ptr<iComPort> port = ComPort::open(pty.path().c_str(), receiver);
   ASSERT_TRUE(port);
   ASSERT_TRUE(port->setConfig(kPlain));
   pty.send("z");
   EXPECT_TRUE(ZbTest::waitFor([&] { return receiver->bytes() == "z"; }));
}

} // namespace
