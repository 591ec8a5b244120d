#include "OS/Mac/ComPort.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr size_t kReadSize = 8;
// How often a reader with no wake descriptor looks at the running flag.
constexpr int kFallbackPollMs = 100;

bool setBlocking(int fd, bool blocking)
{
   const int flags = fcntl(fd, F_GETFL);
   if (flags == -1)
      return false;
   return fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) != -1;
}

} // namespace

Zb::Ptr<iComPort> ComPort::open(const char* path, Zb::Ptr<iComPortReceiver> receiver)
{
   if (!receiver || !path)
      return nullptr;
   const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
   if (fd == -1)
      return nullptr;
   if (ioctl(fd, TIOCEXCL) == -1) {
      const int error = errno;
      printf("Error setting TIOCEXCL on %s - %s(%d).\n", path, strerror(error), error);
      close(fd);
      return nullptr;
   }
   return Zb::Ptr<iComPort>(new ComPort(fd, receiver));
}

ComPort::ComPort(int fd, Zb::Ptr<iComPortReceiver> receiver)
   : receiver_(receiver),
     stopEvent_(OS()->threadMgr()->createEvent(false, false, nullptr)),
     fd_(fd),
     wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

ComPort::~ComPort()
{
   running_.store(false);
   if (wakeFd_ != -1) {
      const uint64_t one = 1;
      (void)!write(wakeFd_, &one, sizeof one);
   }
   if (tcdrain(fd_) == -1) {
      const int error = errno;
      printf("Error waiting for drain - %s(%d).\n", strerror(error), error);
   }
   if (!setBlocking(fd_, false)) {
      const int error = errno;
      printf("Error unblocking comport - %s(%d).\n", strerror(error), error);
   }
   if (reader_) {
      // A reader already inside read() (its input was purged after it saw it arrive) sleeps
      // until a byte comes. Applying the line settings again wakes it, and the terminal then
      // finds the descriptor non-blocking and returns.
      termios settings;
      if (tcgetattr(fd_, &settings) == 0)
         tcsetattr(fd_, TCSANOW, &settings);
      stopEvent_->wait(Zb::kWaitForever);
      reader_ = nullptr;
   }
   close(fd_);
   if (wakeFd_ != -1)
      close(wakeFd_);
   receiver_ = nullptr;
}

bool ComPort::sendData(void* data, unsigned int count)
{
   return write(fd_, data, count) == ssize_t(count);
}

bool ComPort::sendCommand(eCommand command)
{
   int lines;
   switch (command) {
   case eSetDTR:
      lines = TIOCM_DTR;
      return ioctl(fd_, TIOCMSET, &lines) != -1;
   case eClearDTR:
      lines = TIOCM_DTR;
      return ioctl(fd_, TIOCMBIC, &lines) != -1;
   case eSetRTS:
      lines = TIOCM_RTS;
      return ioctl(fd_, TIOCMSET, &lines) != -1;
   case eClearRTS:
      lines = TIOCM_RTS;
      return ioctl(fd_, TIOCMBIC, &lines) != -1;
   }
   return false;
}

int ComPort::purge()
{
   return tcflush(fd_, TCIOFLUSH) == 0 ? 0 : -1;
}

termios ComPort::lineSettings(termios settings, const Config& config)
{
   cfmakeraw(&settings);
   settings.c_cc[VMIN] = 1;
   settings.c_cc[VTIME] = 10;

   switch (config.baudRate) {
   case 9600:
      cfsetspeed(&settings, B9600);
      break;
   case 19200:
      cfsetspeed(&settings, B19200);
      break;
   case 38400:
      cfsetspeed(&settings, B38400);
      break;
   default:
      break;
   }

   // Linux keeps the line's rates among the control flags, and turns the receiver off unless
   // CREAD is there: both stay, so the line keeps its rate and can read.
   settings.c_cflag = (settings.c_cflag & (CBAUD | CIBAUD)) | CREAD | (config.dataBits == 7 ? CS7 : CS8);
   if (config.parity == 1)
      settings.c_cflag |= PARENB;
   else if (config.parity == 2)
      settings.c_cflag |= PARENB | PARODD;
   if (config.stopBits == 1)
      settings.c_cflag |= CSTOPB;
   return settings;
}

bool ComPort::setConfig(const Config& config)
{
   termios current{};
   if (tcgetattr(fd_, &current) == -1) {
      printf("failed get old tio\n");
      current = termios{};
   }
   if (!setBlocking(fd_, true))
      return false;
   const termios settings = lineSettings(current, config);
   if (tcsetattr(fd_, TCSANOW, &settings) == -1)
      printf("failed set options\n");

   // One reader per port, however often the line is configured.
   if (!reader_) {
      iThread::InitArgs args;
      args.function = readerEntry;
      args.argument = this;
      args.name = "ComPort";
      reader_ = OS()->threadMgr()->createThread(args);
   }
   return true;
}

iThread::eExecRC ComPort::readerEntry(void* port)
{
   static_cast<ComPort*>(port)->readUntilClosed();
   return iThread::eExecOK;
}

void ComPort::readUntilClosed()
{
   // Once the line has hung up or failed, reads would return at once forever: from then on
   // only the close is waited for.
   bool lineGone = false;
   while (running_.load()) {
      pollfd waits[2] = {{wakeFd_, POLLIN, 0}, {lineGone ? -1 : fd_, POLLIN, 0}};
      const int ready = poll(waits, 2, wakeFd_ == -1 ? kFallbackPollMs : -1);
      if (!running_.load())
         break;
      if (ready <= 0)
         continue;
      if (waits[1].revents & POLLNVAL) {
         lineGone = true;
         continue;
      }
      if (!(waits[1].revents & (POLLIN | POLLHUP | POLLERR)))
         continue;
      unsigned char* buffer = receiver_->getBuffer();
      const ssize_t count = read(fd_, buffer, kReadSize);
      if (count > 0)
         receiver_->dataReceived(uint32_t(count));
      else if (count == 0 || (errno != EAGAIN && errno != EINTR))
         lineGone = true;
   }
   stopEvent_->set();
}
