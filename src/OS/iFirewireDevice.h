#pragma once

#include "OS/iRemovableDevice.h"

#include <cstdint>

// A FireWire device. This platform finds none; the interface is kept for its callers.
class iFirewireDevice : public iRemovableDevice
{
public:
   enum eMode : uint32_t
   {
      eModeUnknown = 3
   };

   struct Format
   {
      uint32_t width = 0;
      uint32_t height = 0;
      uint32_t frameRate = 0;
      uint32_t audioSampleRate = 0;
      uint32_t flags = 0;
   };

   virtual Format getFormat() const = 0;
   virtual bool isMediaPresent() const = 0;
   virtual bool setMode(eMode mode) = 0;
   virtual eMode getMode() const = 0;
   virtual bool sendRawCommand(void* command, unsigned long size) = 0;
};
