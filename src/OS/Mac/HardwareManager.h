#pragma once

#include "OS/Ptr.h"
#include "OS/iHardwareManager.h"

#include <map>
#include <vector>

class HardwareManager;
struct NSNotification;

// Hears the workspace's volume notifications for the hardware manager and hands them on to
// its handlers.
class NSWorkspaceListener
{
public:
   // Registers with the workspace's notification centre.
   void initialise(HardwareManager* parent);
   // Removes the registrations made by initialise.
   void deinitialise();

   void mountNotify(const NSNotification& notification);
   void unmountNotify(const NSNotification& notification);
   void preUnmountNotify(const NSNotification& notification);

private:
   HardwareManager* parent_ = nullptr;
};

// Built with the OS object, so the constructor makes nothing: the listener waits for
// initialise() and the handler table is empty.
class HardwareManager : public iHardwareManager
{
public:
   HardwareManager() = default;
   HardwareManager(const HardwareManager&) = delete;
   HardwareManager& operator=(const HardwareManager&) = delete;

   bool initialise() override;
   void deinitialise() override;
   bool getComPorts(PortMap& ports) override;
   Zb::Ptr<iComPort> openComPort(const LightweightString<wchar_t>& device,
                                 Zb::Ptr<iComPortReceiver> receiver) override;
   std::vector<Zb::Ptr<iRemovableDevice>> getRemovableDevices(iRemovableDevice::eType type) override;
   Zb::Ptr<iRemovableDevice> getRemovableDevice(const LightweightString<wchar_t>& name) override;
   void registerForDeviceEvents(iDeviceEventHandler* handler, iRemovableDevice::eType type) override;
   void deregisterForDeviceEvents(iDeviceEventHandler* handler, iRemovableDevice::eType type) override;

private:
   friend class NSWorkspaceListener;

   // Calls `call` for each handler of `type`, in table order. A handler that is deregistered
   // while the others are called (by itself or another) is not called afterwards.
   template <class Call> void forEachHandler(iRemovableDevice::eType type, Call call);
   bool isRegistered(iDeviceEventHandler* handler, iRemovableDevice::eType type) const;

   NSWorkspaceListener listener_;
   std::multimap<iRemovableDevice::eType, iDeviceEventHandler*> eventHandlers_;
};
