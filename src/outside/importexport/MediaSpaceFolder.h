#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "outside/utility/JSON.h"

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
   // The folder that holds this one: the space's root for a folder directly in it; no
   // folder (no uuid) for the root itself.
   MediaSpaceFolder parent() const
   {
      if (path_.empty())
         return MediaSpaceFolder();
      const int32_t slash = path_.find_last_of(L"/");
      return MediaSpaceFolder(uuid_, name_, slash < 0 ? LightweightString<wchar_t>() : path_.substr(0, unsigned(slash)));
   }
   // "uuid/path", or the uuid alone for the root: the form fromPath reads.
   LightweightString<wchar_t> asPath() const { return path_.empty() ? uuid_ : uuid_ + L"/" + path_; }
   // {"uuid", "name", "path"} as JSON text, and back: a text that is not such an object
   // gives no folder (no uuid).
   LightweightString<wchar_t> asJSON() const
   {
      JSON::Builder builder;
      builder.startChild("");
      builder.add("uuid", uuid_);
      builder.add("name", name_);
      builder.add("path", path_);
      builder.endChild();
      return builder.getOutput();
   }
   static MediaSpaceFolder fromJSON(const LightweightString<wchar_t>& text)
   {
      const Zb::Ptr<JSON::Element> json = JSON::parse(text);
      if (!json || !json->isObject())
         return MediaSpaceFolder();
      return MediaSpaceFolder(json->getWString("uuid"), json->getWString("name"), json->getWString("path"));
   }
   // Names no folder from now on.
   void invalidate() { *this = MediaSpaceFolder(); }
   void setPath(const LightweightString<wchar_t>& path) { path_ = path; }

private:
   LightweightString<wchar_t> uuid_;
   LightweightString<wchar_t> name_;
   LightweightString<wchar_t> path_;
};
