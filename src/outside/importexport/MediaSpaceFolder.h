#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"

// A device folder of the media-drive library that is a mounted media space, named by the
// space's id and display name.
class MediaSpaceFolder : public iObject
{
public:
   MediaSpaceFolder(const LightweightString<wchar_t>& uuid, const LightweightString<wchar_t>& name) : uuid_(uuid), name_(name) {}

   const LightweightString<wchar_t>& getUUID() const { return uuid_; }
   const LightweightString<wchar_t>& getName() const { return name_; }

private:
   LightweightString<wchar_t> uuid_;
   LightweightString<wchar_t> name_;
};
