#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/iComPort.h"
#include "OS/iRemovableDevice.h"

#include <map>
#include <vector>

// Volume notifications, serial ports and (as a stub) FireWire devices.
//
// Handlers registered for eVolume hear of volumes mounted, about to be unmounted and
// unmounted, on the main thread (the thread that built the OS object; its run loop must run
// for notifications to arrive), between initialise() and deinitialise(). The handler table
// has no lock: register and deregister on the main thread too.
class iHardwareManager : public iObject
{
public:
   using PortMap = std::map<LightweightString<wchar_t>, LightweightString<wchar_t>>;

   // Starts the volume notifications; true.
   virtual bool initialise() = 0;
   // Stops them and forgets every handler.
   virtual void deinitialise() = 0;
   // Adds each serial port's callout device as key and value, keeping earlier entries;
   // always false.
   virtual bool getComPorts(PortMap& ports) = 0;
   // Null for a null receiver, a device that does not open or is not a terminal, or one in
   // exclusive use.
   virtual Zb::Ptr<iComPort> openComPort(const LightweightString<wchar_t>& device,
                                         Zb::Ptr<iComPortReceiver> receiver) = 0;
   // Always empty here.
   virtual std::vector<Zb::Ptr<iRemovableDevice>> getRemovableDevices(iRemovableDevice::eType type) = 0;
   // Always null here.
   virtual Zb::Ptr<iRemovableDevice> getRemovableDevice(const LightweightString<wchar_t>& name) = 0;
   // A null handler is ignored; a handler added twice is called twice.
   virtual void registerForDeviceEvents(iDeviceEventHandler* handler, iRemovableDevice::eType type) = 0;
   // Removes the first entry of that handler under that type.
   virtual void deregisterForDeviceEvents(iDeviceEventHandler* handler, iRemovableDevice::eType type) = 0;
};
