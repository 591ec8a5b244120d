#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/iObject.h"

#include <cstdint>

// Takes the bytes a serial port reads. Called on the port's reader thread only.
class iComPortReceiver : public iObject
{
public:
   // `count` bytes (1 to 8) arrived in the buffer last handed out by getBuffer.
   virtual void dataReceived(uint32_t count) = 0;
   // Where the next read puts up to 8 bytes.
   virtual unsigned char* getBuffer() = 0;
};

// An open serial port. Reading starts with the first setConfig, on a thread of the port's own
// that hands what arrives to the receiver; sending, modem lines and purging run on the
// caller's thread, alongside the reader.
class iComPort : public iObject
{
public:
   struct Config
   {
      int32_t parity;   // 0 none, 1 even, 2 odd
      int32_t stopBits; // 1: two stop bits; anything else: one
      int32_t baudRate; // 9600, 19200 or 38400; anything else keeps the line's rate
      int32_t dataBits; // 7: seven; anything else: eight
   };

   enum eCommand : int32_t
   {
      eSetDTR = 0,   // the modem lines become DTR alone
      eClearDTR = 1,
      eSetRTS = 2,   // the modem lines become RTS alone
      eClearRTS = 3
   };

   // True when all `count` bytes were written.
   virtual bool sendData(void* data, unsigned int count) = 0;
   // False when the platform refuses, or for an unknown command.
   virtual bool sendCommand(eCommand command) = 0;
   // Discards pending input and output: 0, or -1 on failure.
   virtual int purge() = 0;
   // Configures the line and starts the reader (once); false when the port cannot be
   // switched to blocking reads.
   virtual bool setConfig(const Config& config) = 0;
};
