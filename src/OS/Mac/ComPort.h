#pragma once

#include "OS/Ptr.h"
#include "OS/iComPort.h"
#include "OS/iThread.h"
#include "OS/iThreadEvent.h"

#include <atomic>
#include <termios.h>

// A serial port over a terminal device. The first setConfig starts the reader thread, which
// waits for input (or for the port to close), reads up to 8 bytes at a time into the
// receiver's buffer and reports each read. Releasing the last reference stops the reader,
// even one blocked in a read, then closes the device. The receiver must not release the last
// reference to the port from within its calls.
class ComPort : public iComPort
{
public:
   // Opens the device (UTF-8 path) for exclusive use; null for a null receiver, a device that
   // does not open, or one that is not a terminal or is in exclusive use by another.
   static Zb::Ptr<iComPort> open(const char* path, Zb::Ptr<iComPortReceiver> receiver);

   ComPort(int fd, Zb::Ptr<iComPortReceiver> receiver);
   ~ComPort() override;
   ComPort(const ComPort&) = delete;
   ComPort& operator=(const ComPort&) = delete;

   bool sendData(void* data, unsigned int count) override;
   bool sendCommand(eCommand command) override;
   int purge() override;
   bool setConfig(const Config& config) override;

   // The line settings a configuration makes of the current ones: raw, a read returning as
   // soon as one byte is there (or 1 s after the last byte), and the configured rate and
   // character frame.
   static termios lineSettings(termios current, const Config& config);

private:
   static iThread::eExecRC readerEntry(void* port);
   void readUntilClosed();

   Zb::Ptr<iComPortReceiver> receiver_;
   Zb::Ptr<iThreadEvent> stopEvent_;
   Zb::Ptr<iThread> reader_;
   int fd_;
   std::atomic<bool> running_{true};
   int wakeFd_; // ends the reader's wait when the port closes; -1 when none could be made
};
