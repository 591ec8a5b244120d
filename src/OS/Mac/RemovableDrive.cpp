/*
 * Presents a mounted volume as a removable device with a fixed type and stored name.
 */
#include "OS/Mac/RemovableDrive.h"

RemovableDrive::RemovableDrive(const LightweightString<wchar_t>& name)
   : name_(name)
{
}

iRemovableDevice::eType RemovableDrive::getType() const
{
   return eVolume;
}

LightweightString<wchar_t> RemovableDrive::getName() const
{
   return name_;
}
