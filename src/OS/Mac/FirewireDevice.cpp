/*
 * Keeps the name given at construction and answers the other calls with fixed values, without
 * looking at their arguments; callers must be ready for null, false and eModeUnknown as ordinary
 * answers.
 */
#include "OS/Mac/FirewireDevice.h"

FirewireDevice::FirewireDevice(const LightweightString<wchar_t>& name)
   : name_(name)
{
}

Zb::Ptr<iFirewireDevice> FirewireDevice::findDevice(const LightweightString<wchar_t>&)
{
   return nullptr;
}

iRemovableDevice::eType FirewireDevice::getType() const
{
   return eFirewire;
}

LightweightString<wchar_t> FirewireDevice::getName() const
{
   return name_;
}

iFirewireDevice::Format FirewireDevice::getFormat() const
{
   return Format{};
}

bool FirewireDevice::isMediaPresent() const
{
   return false;
}

bool FirewireDevice::setMode(eMode)
{
   return false;
}

iFirewireDevice::eMode FirewireDevice::getMode() const
{
   return eModeUnknown;
}

bool FirewireDevice::sendRawCommand(void*, unsigned long)
{
   return false;
}
