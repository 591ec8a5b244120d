#pragma once

#include "OS/LightweightString.h"
#include "OS/iRemovableDevice.h"

// A mounted volume, named by its mount path as the platform reports it.
class RemovableDrive : public iRemovableDevice
{
public:
   explicit RemovableDrive(const LightweightString<wchar_t>& name);

   eType getType() const override;
   LightweightString<wchar_t> getName() const override;

private:
   LightweightString<wchar_t> name_;
};
