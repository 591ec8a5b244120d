#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/iObject.h"

// A device folder of the media-drive library that is a mounted media space, named by the
// space's id and display name, or a folder inside such a space (its path in the space).
class MediaSpaceFolder : public iObject
{
public:
   MediaSpaceFolder() = default;
   MediaSpaceFolder(const LightweightString<wchar_t>& uuid, const LightweightString<wchar_t>& name,
                    const LightweightString<wchar_t>& path = LightweightString<wchar_t>())
      : uuid_(uuid), name_(name), path_(path)
   {
   }

   // "uuid/path in the space": the uuid is the text before the first '/', the path the rest
   // (empty without '/'); no name.
   static MediaSpaceFolder fromPath(const LightweightString<wchar_t>& text)
   {
      const int32_t slash = text.find(L"/");
      if (slash < 0)
         return MediaSpaceFolder(text, LightweightString<wchar_t>());
      return MediaSpaceFolder(text.substr(0, unsigned(slash)), LightweightString<wchar_t>(), text.substr(unsigned(slash) + 1));
   }

   const LightweightString<wchar_t>& getUUID() const { return uuid_; }
   const LightweightString<wchar_t>& getName() const { return name_; }
   const LightweightString<wchar_t>& getPath() const { return path_; }
   void setName(const LightweightString<wchar_t>& name) { name_ = name; }
   void setPath(const LightweightString<wchar_t>& path) { path_ = path; }

private:
   LightweightString<wchar_t> uuid_;
   LightweightString<wchar_t> name_;
   LightweightString<wchar_t> path_;
};
