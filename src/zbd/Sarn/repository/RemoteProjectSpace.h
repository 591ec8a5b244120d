#pragma once

#include "OS/Ptr.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editorpanels/MediaSpacesTreeView.h"
#include "zbd/Sarn/repository/MediaRepository.h"

#include <set>
#include <vector>

namespace ZbSarn {

// Orders custom attributes by display name, ignoring letter case: a set ordered by it holds
// one attribute per name.
struct CustomAttribSorter
{
   bool operator()(const LogAttribute& a, const LogAttribute& b) const;
};

// The Sarn repository as the lobby's remote project space: the server's projects, media-space
// folders and uploads, custom metadata templates, the actions on selected items, the user's
// rights and where items' media are. Keeps no state of its own. getProjects holds the
// repository's lock for its whole run; the others take none and run on their caller's thread.
class RemoteProjectSpace : public MediaRepository, public MediaSpacesTreeView::iMediaSpaceSource
{
public:
   RemoteProjectSpace() = default;

   std::vector<Zb::Ptr<Zb::ProjectSummary>> getProjects(const LightweightString<wchar_t>& filter) const override;
   // Whether the project's metadata in the space's projects folder names a server project
   // that the server has not said is gone.
   bool isSyncedProject(const Cookie& project) override;
   // The server no longer has the project: kept beside the project's server id, so that the
   // copy here is the person's own (not synced, removed here without a word to the server).
   // A listing of the project by the server forgets it.
   static bool recordProjectRemovedFromServer(iRemoteProjectSpace* space, const Cookie& project);
   static bool isProjectRemovedFromServer(iRemoteProjectSpace* space, const Cookie& project);
   bool isRemovedFromServer(const Cookie& project) override { return isProjectRemovedFromServer(this, project); }
   // A request about the project was answered "no such project": one reply says nothing for
   // sure, so the project is taken as removed (and recorded so) only when the server's own
   // project list, read now, does not name its id. True when the list confirms it.
   static bool confirmProjectRemovedFromServer(iRemoteProjectSpace* space, const Cookie& project, int32_t serverID);
   // Signed in: each clip, image or document the server already holds is linked to the
   // server's copy and the result carries the cookie that stands for it (an item that cannot
   // be linked keeps its own, not imported). Every item opened is stamped and marked imported.
   std::vector<Cookie> addLocalFilesToProject(const std::vector<Cookie>& items) override;
   bool createFolder(const MediaSpaceFolder& parent, const LightweightString<wchar_t>& name) const override;
   // Uploads the media of each clip with the sequence exporter; the code of the first clip
   // that failed, else of the last exported (0 for none, or without the upload right).
   int uploadClips(const std::vector<Cookie>& clips, eMediaTypes types, const MediaSpaceFolder& folder,
                   LoggerHandle& logger) override;
   int uploadFiles(const std::vector<LightweightString<wchar_t>>& paths, const MediaSpaceFolder& folder,
                   LoggerHandle& logger) override;
   // The asset and marker fields of every custom metadata configuration the connection
   // holds (configurations in name order, each list in order), one per display name, the
   // first met; sorted by CustomAttribSorter.
   std::vector<LogAttribute> getCustomLogAttributes() const override;
   std::vector<LightweightString<wchar_t>> getCustomAttributeTemplates() override;
   void setCustomAttributeTemplate(const LightweightString<wchar_t>& name) override;
   // The project option "SarnMetadata"; the server's default template when it is absent,
   // empty when it names a template the server no longer has.
   LightweightString<wchar_t> getCustomAttributeTemplate() override;
   Actions getAssetActions(eActionCategory category, const std::vector<AssetInstance>& assets) override;
   Actions getMarkerActions(const Cookie& item, const std::vector<Cue>& cues) override;
   Actions getProjectActions(const std::vector<Cookie>& projects) override;
   Actions getMediaSpaceActions(const std::vector<MediaSpaceFolder>& folders) override;
   bool isUploadAllowed() const override;
   bool isDownloadAllowed() const override;
   bool isDeleteAllowed() const override;
   bool isFolderCreationAllowed() const override;
   std::vector<MountPointInfo> getMediaDrives() const override;
   // The folders directly in a media-space folder, as the server lists them; none while
   // synchronisation is off or the space is unknown.
   std::vector<MediaSpaceFolder> getMediaSpaceFolders(const MediaSpaceFolder& parent) const override;
   std::vector<LightweightString<wchar_t>> getFileLocations(const Cookie& item, int32_t accessibility) const override;
   LightweightString<wchar_t> getStatus(const Cookie& item) const override;
   bool hasProxy(const Cookie& item) const override;
   void handleProjectSpaceChange() override;
   // The attributes a Sarn project shows, the current template's fields and the exporter's
   // state of the project.
   void handleSarnProjectEntry() override;

   // The marker fields of the current template; none when it does not exist.
   std::vector<LogAttribute> getCustomLoggingMetadata() const;
   // Every custom field, shown only when the current template has an asset field of its
   // internal name.
   std::vector<LogAttribute> getVisibleCustomAttributes() const;
   // Applies the current template: the project's custom fields, and, while connected, the
   // pictures of its choices fetched into the space's resources folder. A picture is kept
   // only under a name that is one safe file name; others are skipped with a log line.
   void handleTemplateChange();
   // The current template's marker fields become what markers carry.
   void setProjectCustomLoggingMetadata() const;

private:
   // Forgets the removal of the local projects whose server ids the server lists.
   void forgetRemovalsOfListed(const std::set<LightweightString<char>>& listedIDs) const;
   // The trigger bits of automation templates that apply to the selection.
   static uint32_t getTriggerMask(const std::vector<AssetInstance>& assets);
   bool isRightAllowed(const char* feature) const { return isConnected() && isFeatureAllowed(feature); }
};

} // namespace ZbSarn
