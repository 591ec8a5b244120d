#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iHostImage.h"
#include "OS/LightweightString.h"
#include "outside/editing/Cue.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/LoggerHandle.h"

#include <cstdint>
#include <vector>

class MediaSpaceFolder;

// The plug-in component that keeps the projects of a project space on a media-repository
// server. Found through the plug-in manager by casting its components (a walk over every
// resource type). The operations below with a body are the answers of a space that does not
// override them.
class EDITING_API iRemoteProjectSpace
{
public:
   // The group under which the editor lists asset actions.
   enum eActionCategory : int32_t
   {
      eAssetManagement = 0,
      eAutomation = 1
   };

   // Media of a clip upload: 1 high-resolution media, 2 proxies.
   enum eMediaTypes : int32_t
   {
      eHighRes = 1,
      eProxies = 2
   };

   // An action the editor offers on selected server items: shown by its name under its
   // category, greyed out when not active, executed on the user-interface thread.
   class iAction : public iObject
   {
   public:
      virtual void execute() = 0;
      virtual LightweightString<wchar_t> getName() const = 0;
      virtual LightweightString<wchar_t> getDescription() const { return LightweightString<wchar_t>(); }
      virtual LightweightString<wchar_t> getCategory() const = 0;
      virtual bool isActive() const { return true; }
   };

   // One selected item: in and out times in seconds, equal when no range is marked.
   struct AssetInstance
   {
      Cookie cookie_;
      double in_ = 0;
      double out_ = 0;
      LightweightString<wchar_t> path_;
      bool hasRange() const { return in_ != out_; }
   };

   // What to delete of one item: delete flags (1 online media, 2 proxy, 4 archive copy,
   // 8 nearline copy, 0x10 metadata) and the media-space file locations concerned.
   struct DeletionRequest
   {
      Cookie cookie_;
      uint32_t flags_ = 0;
      std::vector<LightweightString<wchar_t>> locations_;
   };

   using Actions = std::vector<Zb::Ptr<iAction>>;

   virtual ~iRemoteProjectSpace();

   // The server's projects; the filter is not used.
   virtual std::vector<Zb::Ptr<Zb::ProjectSummary>> getProjects(const LightweightString<wchar_t>& /*filter*/) const
   {
      return {};
   }
   // Whether the local copy of a project matches the server's.
   virtual bool isSyncedProject(const Cookie&) { return true; }
   // Whether the server's own project list no longer names the project it was synced with.
   virtual bool isRemovedFromServer(const Cookie&) { return false; }
   // The local folders at which the space's media drives are mounted (mounted drives only).
   virtual std::vector<LightweightString<wchar_t>> getMediaDriveMountLocations() const { return {}; }
   // Ties local items to the server's copies; the result has the items' cookies, each
   // replaced by its server counterpart's where one was linked.
   virtual std::vector<Cookie> addLocalFilesToProject(const std::vector<Cookie>& items) { return items; }
   virtual bool createFolder(const MediaSpaceFolder& /*parent*/, const LightweightString<wchar_t>& /*name*/) const
   {
      return false;
   }
   virtual int uploadClips(const std::vector<Cookie>& /*clips*/, eMediaTypes, const MediaSpaceFolder& /*folder*/,
                           LoggerHandle& /*logger*/)
   {
      return 0;
   }
   virtual int uploadFiles(const std::vector<LightweightString<wchar_t>>& /*paths*/, const MediaSpaceFolder& /*folder*/,
                           LoggerHandle& /*logger*/)
   {
      return 0;
   }
   // The custom asset fields of the space, which a project made in it carries from the
   // start. None by default.
   virtual std::vector<LogAttribute> getCustomLogAttributes() const { return {}; }
   // The custom metadata templates (configurations of custom fields) that the space
   // offers, by name; choosing one for the open project, which applies it to the space; the
   // one the open project uses (empty: none).
   virtual std::vector<LightweightString<wchar_t>> getCustomAttributeTemplates() { return {}; }
   virtual void setCustomAttributeTemplate(const LightweightString<wchar_t>&) {}
   virtual LightweightString<wchar_t> getCustomAttributeTemplate() { return {}; }
   // The actions on selected assets of a category, on markers of one item, on projects and
   // on media-space folders.
   virtual Actions getAssetActions(eActionCategory, const std::vector<AssetInstance>&) { return {}; }
   virtual Actions getMarkerActions(const Cookie&, const std::vector<Cue>&) { return {}; }
   virtual Actions getProjectActions(const std::vector<Cookie>&) { return {}; }
   virtual Actions getMediaSpaceActions(const std::vector<MediaSpaceFolder>&) { return {}; }
   // The signed-in user's rights.
   virtual bool isUploadAllowed() const { return false; }
   virtual bool isDownloadAllowed() const { return false; }
   virtual bool isDeleteAllowed() const { return false; }
   virtual bool isFolderCreationAllowed() const { return false; }
   // The server's picture of a project; null when it has none.
   virtual Zb::Ptr<iHostImage> getThumbnail(const Cookie&) { return {}; }
   virtual LightweightString<wchar_t> getMediaSpaceName(const LightweightString<wchar_t>& /*uuid*/) const { return {}; }
   // Where the server keeps the item's media, as names the file manager opens, in order;
   // accessibility 0 any, 1 online, 2 nearline, 3 archive. None by default.
   virtual std::vector<LightweightString<wchar_t>> getFileLocations(const Cookie&, int32_t /*accessibility*/) const
   {
      return {};
   }
   // Where the item's media are, as one display text; empty for items other than clips and
   // documents.
   virtual LightweightString<wchar_t> getStatus(const Cookie&) const { return {}; }
   virtual bool hasProxy(const Cookie&) const { return false; }
   // Queues the deletion of what the requests name.
   virtual void deleteAssets(const std::vector<DeletionRequest>&) {}
};
