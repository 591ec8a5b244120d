#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"

// A device folder of the media-drive library that is a mounted media space, named by the
// space's id and display name, with a folder path inside the space (empty: its top).
class MediaSpaceFolder : public iObject
{
public:
   MediaSpaceFolder() = default;
   MediaSpaceFolder(const LightweightString<wchar_t>& uuid, const LightweightString<wchar_t>& name,
                    const LightweightString<wchar_t>& path = LightweightString<wchar_t>())
      : uuid_(uuid), name_(name), path_(path)
   {
   }

   const LightweightString<wchar_t>& getUUID() const { return uuid_; }
   const LightweightString<wchar_t>& getName() const { return name_; }
   const LightweightString<wchar_t>& getPath() const { return path_; }
   void setPath(const LightweightString<wchar_t>& path) { path_ = path; }

private:
   LightweightString<wchar_t> uuid_;
   LightweightString<wchar_t> name_;
   LightweightString<wchar_t> path_;
};
