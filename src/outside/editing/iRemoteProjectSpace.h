#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iHostImage.h"
#include "OS/LightweightString.h"
#include "outside/editing/LogAttribute.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <vector>

// The plug-in component (resource type 1000) that keeps the projects of a project space on
// a media-repository server. Found through the plug-in manager by casting its components.
class EDITING_API iRemoteProjectSpace
{
public:
   virtual ~iRemoteProjectSpace();

   // Whether the local copy of a project matches the server's.
   virtual bool isSyncedProject(const Cookie&) { return true; }
   // The server's picture of a project; null when it has none.
   virtual Zb::Ptr<iHostImage> getThumbnail(const Cookie&) { return {}; }
   // Where the server keeps the item's media, as names the file manager opens, in order;
   // accessibility 0 any, 1 online, 2 nearline, 3 archive. None by default.
   virtual std::vector<LightweightString<wchar_t>> getFileLocations(const Cookie&, int32_t /*accessibility*/) const
   {
      return {};
   }
   // The custom metadata templates (configurations of custom fields) that the space
   // offers, by name; the one the open project uses (empty: none); choosing one for the
   // open project, which applies it to the space.
   virtual std::vector<LightweightString<wchar_t>> getCustomAttributeTemplates() { return {}; }
   virtual LightweightString<wchar_t> getCustomAttributeTemplate() { return {}; }
   virtual void setCustomAttributeTemplate(const LightweightString<wchar_t>&) {}
   // The custom asset fields of the space, which a project made in it carries from the
   // start. None by default.
   virtual std::vector<LogAttribute> getCustomLogAttributes() const { return {}; }

   // One item to delete on the server: which copies (bits of flags: 0x1 online media, 0x2
   // proxy, 0x4 archive, 0x8 nearline, 0x10 metadata) and which of its media-space files
   // (virtual file names).
   struct DeletionRequest
   {
      Cookie cookie;
      uint32_t flags = 0;
      std::vector<LightweightString<wchar_t>> files;
   };
};
