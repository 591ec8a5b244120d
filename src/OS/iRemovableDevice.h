#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iObject.h"

#include <cstdint>

// A device that comes and goes: a mounted volume or a FireWire device.
class iRemovableDevice : public iObject
{
public:
   enum eType : uint32_t
   {
      eFirewire = 1,
      eVolume = 3 // a mounted volume (removable drive)
   };

   virtual eType getType() const = 0;
   virtual LightweightString<wchar_t> getName() const = 0;
   virtual LightweightString<wchar_t> getDeviceID() const { return getName(); }
};

// Told by the hardware manager, on the main thread, of devices that arrive and go. The
// manager does not own its handlers; a handler deregisters before it is destroyed.
class iDeviceEventHandler
{
public:
   virtual void handleDeviceArrival(Zb::Ptr<iRemovableDevice> device) = 0;
   virtual void handleDeviceRemoval(const LightweightString<wchar_t>& path) = 0;
   virtual void handleDevicePreRemoval(const LightweightString<wchar_t>& path) { (void)path; }
   virtual void handleDefaultDeviceChanged(Zb::Ptr<iRemovableDevice> device) { (void)device; }

protected:
   // Never destroyed through this interface.
   ~iDeviceEventHandler() = default;
};
