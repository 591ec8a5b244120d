#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iMIDI.h"
#include "Zb/CriticalSection.h"
#include "Zb/LightweightVector.h"
#include "Zb/NotifyMsg.h"
#include "edit/iMediaFileRepository.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/Cue.h"
#include "outside/editing/BinData.h"
#include "outside/editing/CueList.h"
#include "outside/editing/Document.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModification.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/Cookie.h"
#include "OS/UUID.h"
#include "outside/utility/iTaskLog.h"
#include "zbd/Sarn/assets/SarnID.h"

#include <set>
#include <utility>
#include <vector>

namespace JSON {
class Builder;
class Element;
} // namespace JSON

namespace ZbSarn {

class MediaRepository;
class Sequence;

// One local media file as a server file record describes it.
struct FileData
{
   LightweightString<wchar_t> created;  // "YYYY-MM-DDThh:mm:ssZ"; empty when unknown
   LightweightString<wchar_t> modified; // same form
   LightweightString<wchar_t> owner;
   LightweightString<wchar_t> type; // the file name's extension
   int64_t size = 0;
   LightweightString<wchar_t> hash;
   bool isPlaceholder = false; // the server record stands for media that stays local

   void toJSON(JSON::Builder& builder) const;
};

// The editor's media repository for one Sarn server.
class MediaRepository
{
public:
   // The folder of the server's cached thumbnails and image copies: the temporary folder of
   // "Sarn" for the repository's server instance (its description's server id). Empty
   // without a repository or server id.
   static LightweightString<wchar_t> getThumbnailFolder(const iMediaFileRepository* repository);

   // ---- Least forms of the connection's members that publishing uses ------------------------
   // (the connection and notice-dispatch work gives the whole class; these keep their names.)

   // Runs one member of the repository on the connection's "Sarn Tasks" queue.
   class SyncTask : public BackgroundTaskBase
   {
   public:
      using Method = ZbResult (MediaRepository::*)(const NotifyMsg&, Zb::Ptr<iTaskLog>&);
      SyncTask(MediaRepository& owner, Method method, const NotifyMsg& msg, ResId descriptionId = 999999);

      LightweightString<char> getID() const override { return id().asString(); }
      // Empty for the description id 999999 (none).
      LightweightString<wchar_t> getDescription() const override;
      bool isAbortable() const override { return false; }

   protected:
      int run() override;

   private:
      NotifyMsg msg_;
      MediaRepository& owner_;
      Method method_;
      ResId descriptionId_;
   };

   // Valid while a synced project is open.
   Zb::UUID syncedProjectUUID_;
   LightweightString<wchar_t> thumbnailFolder_;

   // ==== Publishing: local changes sent to the server =====================================
   // Task bodies (a notice and the task's log, returning 1) run on "Sarn Tasks"; so do the
   // operations they call. Listeners only filter and queue.

   // Payload of a task about one cue of an edit.
   class CueModification : public iObject
   {
   public:
      CueModification(const EditPtr& e, const IdStamp& id) : edit(e), cueID(id) {}
      EditPtr edit;
      IdStamp cueID;
   };

   // A cue with its position in its edit's cue list.
   struct IndexedCue : public Cue
   {
      IndexedCue() = default;
      IndexedCue(const Cue& cue, uint32_t i) : Cue(cue), index(i) {}
      uint32_t index = 0xFFFFFFFF;
   };

   // Payload of a copy of the edit to upload.
   template <class T> class WrappedData : public iObject
   {
   public:
      explicit WrappedData(const T& d) : data(d) {}
      T data;
   };

   // Metadata and markers.
   void handleLogsModification(const std::vector<EditManager::Modification>& batch);
   static bool isSyncableModification(const Cookie& cookie, const EditModifications& modifications);
   void handleLocalSequenceModification(EditPtr edit, const EditModifications& modifications);
   void handleLocalClipModification(EditPtr edit, const EditModifications& modifications);
   ZbResult validatePublishedCopies(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteMetadata(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult createRemoteMarker(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteMarkers(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteSequenceMarker(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteClipMarker(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   LightweightVector<LogAttribute::eType> getSyncableAttributes(const EditPtr& edit);
   // True when the item has a server id and every request sent succeeded.
   bool updateRemoteMetadata(const Cookie& cookie, const LightweightVector<LogAttribute::eType>& attributes);
   LightweightString<wchar_t> getAttribute(EditPtr edit, LogAttribute::eType type);
   void customMetadataToJSON(const LogAttribute& attribute, const LightweightString<wchar_t>& value, JSON::Builder& builder);
   std::vector<Cue> getRemoteClipMarkers(const Cookie& cookie) const;
   // Least form: the record is not used yet (markers on sequence entries are not read).
   std::vector<Cue> getRemoteSequenceMarkers(const Cookie& cookie, const Zb::Ptr<Sequence>& sequence) const;
   LightweightVector<IndexedCue> getCues(const Cookie& cookie);
   LightweightString<wchar_t> cueAsJSON(const EditPtr& edit, const Cue& cue);
   void addCustomMarkerMetadata(const Cue& cue, JSON::Builder& builder);
   bool updateRemoteMarkerComments(Cue& cue, const CueList& list, iMediaFileRepository::eRemoteAssetType type);
   void createRemoteClipMarkers(const Cookie& cookie);
   void createRemoteSequenceMarkers(const Cookie& cookie);

   // Clips, images and subclips.
   void createRemoteAsset(const Cookie& cookie, Zb::Ptr<iTaskLog>& log);
   ZbResult createRemoteLog(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   void createRemoteLog(const Cookie& cookie, Zb::Ptr<iTaskLog>& log);
   EditPtr createRemoteClip(EditPtr edit);
   void createRemoteSubclip(EditPtr edit, Zb::Ptr<iTaskLog>& log);
   // False when the server did not create the subclip.
   bool createRemoteSubClip(EditPtr edit, const LightweightString<wchar_t>& parentClipID);
   LightweightString<wchar_t> makeClipJSON(const EditPtr& edit, const std::vector<FileData>& files);
   FileData getSarnFileData(const Cookie& cookie) const;
   bool getSarnFileData(const LightweightString<wchar_t>& path, FileData& record) const;
   LightweightVector<TypedAssetID> findRemoteAssetsForLocalAssets(const std::vector<Cookie>& cookies) const;
   TypedAssetID findRemoteAssetForLocalAsset(const Cookie& cookie) const;
   bool addClipToRemoteProject(const DatabaseID& id);
   bool addImageToRemoteProject(const DatabaseID& id);

   // Sequences and the project.
   ZbResult handleLogStorage(const NotifyMsg& msg);
   void handleLogStorage(const Cookie& cookie);
   ZbResult updateRemoteSequence(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   void updateRemoteSequence(EditPtr edit, Zb::Ptr<iTaskLog>& log);
   void createRemoteSequence(EditPtr edit, Zb::Ptr<iTaskLog>& log);
   // False when the file could not be written or the server did not take it.
   bool uploadLocalSequence(EditPtr edit, Zb::Ptr<iTaskLog>& log);
   void updateRemoteSequenceContents(EditPtr edit, Zb::Ptr<iTaskLog>& log);
   bool createRemoteProject(Zb::Ptr<iTaskLog> log);
   ZbResult updateRemoteProjectDetails(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   // Bins, documents, asset groups and deletions. Listeners return 0.
   class DeletionRequests : public iObject
   {
   public:
      explicit DeletionRequests(const std::vector<iRemoteProjectSpace::DeletionRequest>& r) : requests(r) {}
      std::vector<iRemoteProjectSpace::DeletionRequest> requests;
   };
   int handleLocalBinModifications(const NotifyMsg& msg);
   int handleLocalDocumentModification(const NotifyMsg& msg);
   int handleLocalAssetAssociationsChange(const NotifyMsg& msg);
   void handleLogsDeletion(const std::vector<Cookie>& logs, LightweightString<char> tag);
   void deleteAssets(const std::vector<iRemoteProjectSpace::DeletionRequest>& requests);
   ZbResult createRemoteFolder(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult destroyRemoteFolder(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteFolderName(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteBin(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult createRemoteDocument(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult addDocumentToRemoteProject(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult removeRemoteDocument(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteDocument(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult createRemoteAssetGroup(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult destroyRemoteAssetGroup(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteAssetGroup(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   ZbResult deleteAssets(const NotifyMsg& msg, Zb::Ptr<iTaskLog>& log);
   // False when a request the bin needed failed.
   bool updateRemoteBin(const Zb::Ptr<BinData>& bin);
   bool reparentRemoteFolder(const DatabaseID& folder, const DatabaseID& parent) const;
   bool destroyRemoteFolder(const LightweightString<wchar_t>& remoteId);
   bool addDocumentToRemoteProject(const DatabaseID& fileId);
   void updateRemoteDocument(Zb::Ptr<::Document> document);

   // Sequences whose upload waits for the edit to be stored; guarded by pendingLock_.
   bool isPendingSequence(const Cookie& cookie) const;

private:
   void queue(SyncTask::Method method, const NotifyMsg& msg);
   void addPendingSequence(const Cookie& cookie);

   mutable CriticalSection pendingLock_;
   std::set<Cookie> pendingSequences_;
};

} // namespace ZbSarn
