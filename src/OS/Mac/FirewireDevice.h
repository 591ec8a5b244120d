#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/iFirewireDevice.h"

// This platform has no FireWire support: a device answers that it has no media and refuses
// every request, and none is ever found.
class FirewireDevice : public iFirewireDevice
{
public:
   explicit FirewireDevice(const LightweightString<wchar_t>& name);

   // Null: no device is found here.
   static Zb::Ptr<iFirewireDevice> findDevice(const LightweightString<wchar_t>& name);

   eType getType() const override;
   LightweightString<wchar_t> getName() const override;
   Format getFormat() const override;
   bool isMediaPresent() const override;
   bool setMode(eMode mode) override;
   eMode getMode() const override;
   bool sendRawCommand(void* command, unsigned long size) override;

private:
   LightweightString<wchar_t> name_;
};
