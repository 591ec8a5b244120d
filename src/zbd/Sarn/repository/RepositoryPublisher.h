#pragma once

#include "zbd/Sarn/repository/MediaRepository.h"

#include <mutex>
#include <set>

namespace ZbSarn {

// Local changes sent to the server: the repository's listeners on the editor's bins,
// documents, asset groups, project spaces and logs, and the task bodies they queue, which
// send the REST requests and write the server's new ids back into the local items.
//
// Threads: task bodies (a notice and the task's log, returning 1) run on "Sarn Tasks"; so do
// the operations they call. Listeners only filter and queue.
class RepositoryPublisher
{
public:
   using CueModification = MediaRepository::CueModification;
   using IndexedCue = MediaRepository::IndexedCue;
   template <class T> using WrappedData = MediaRepository::WrappedData<T>;
   using DeletionRequests = MediaRepository::DeletionRequests;

   explicit RepositoryPublisher(MediaRepository& repository) : repository_(repository) {}
   RepositoryPublisher(const RepositoryPublisher&) = delete;
   RepositoryPublisher& operator=(const RepositoryPublisher&) = delete;

   // Metadata and markers.
   void handleLogsModification(const std::vector<EditManager::Modification>& batch);
   static bool isSyncableModification(const Cookie& cookie, const EditModifications& modifications);
   void handleLocalSequenceModification(EditPtr edit, const EditModifications& modifications);
   void handleLocalClipModification(EditPtr edit, const EditModifications& modifications);
   ZbResult validatePublishedCopies(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteMetadata(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult createRemoteMarker(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteMarkers(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   // The reconciliation of updateRemoteMarkers; false when a marker was not sent (it has no
   // time the server can read) or a request of it was not taken (the first such reply to
   // refusal; why the first failure came to nothing, for the person, to why).
   bool reconcileMarkers(const Cookie& cookie, Zb::Ptr<iHTTPResponse>* refusal, WString* why = nullptr);
   ZbResult updateRemoteSequenceMarker(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteClipMarker(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   LightweightVector<LogAttribute::eType> getSyncableAttributes(const EditPtr& edit);
   // True when the item has a server id and every request sent succeeded.
   // refusal, when given, receives the first reply that was not a success.
   bool updateRemoteMetadata(const Cookie& cookie, const LightweightVector<LogAttribute::eType>& attributes,
                             Zb::Ptr<iHTTPResponse>* refusal = nullptr);
   // Settles the item's mark of a change once what the listener queued for it was sent; the
   // notice text is "<cookie> <generation>".
   ZbResult settleLocalChange(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   // Queues settleLocalChange for the mark of that generation, behind what sends the change.
   void queueSettleLocalChange(const Cookie& cookie, uint64_t generation);
   // The item's change did not reach the server: it stays marked unsent, and the person is told
   // why (the reply's words, or the reason given).
   void keepChangeUnsent(const Cookie& cookie, const Zb::Ptr<iHTTPResponse>& reply, const Zb::Ptr<iTaskLog>& log);
   void keepChangeUnsent(const Cookie& cookie, const WString& reason, const Zb::Ptr<iTaskLog>& log);
   LightweightString<wchar_t> getAttribute(EditPtr edit, LogAttribute::eType type);
   void customMetadataToJSON(const LogAttribute& attribute, const LightweightString<wchar_t>& value, JSON::Builder& builder);
   std::vector<Cue> getRemoteClipMarkers(const Cookie& cookie) const;
   LightweightVector<IndexedCue> getCues(const Cookie& cookie);
   // The marker's JSON text; empty when its time has no place the server can read
   // (Conversions::getSarnPlaceString), and then it is not sent.
   LightweightString<wchar_t> cueAsJSON(const EditPtr& edit, const Cue& cue);
   void addCustomMarkerMetadata(const Cue& cue, JSON::Builder& builder);
   bool updateRemoteMarkerComments(Cue& cue, const CueList& list, iMediaFileRepository::eRemoteAssetType type);
   void createRemoteClipMarkers(const Cookie& cookie);
   void createRemoteSequenceMarkers(const Cookie& cookie);

   // Clips, images and subclips.
   void createRemoteAsset(const Cookie& cookie, const Zb::Ptr<iTaskLog>& log);
   ZbResult createRemoteLog(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   void createRemoteLog(const Cookie& cookie, const Zb::Ptr<iTaskLog>& log);
   EditPtr createRemoteClip(EditPtr edit);
   void createRemoteSubclip(EditPtr edit, const Zb::Ptr<iTaskLog>& log);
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
   ZbResult updateRemoteSequence(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   void updateRemoteSequence(EditPtr edit, const Zb::Ptr<iTaskLog>& log);
   void createRemoteSequence(EditPtr edit, const Zb::Ptr<iTaskLog>& log);
   // False when the file could not be written or the server did not take it.
   bool uploadLocalSequence(EditPtr edit, const Zb::Ptr<iTaskLog>& log);
   void updateRemoteSequenceContents(EditPtr edit, const Zb::Ptr<iTaskLog>& log);
   bool createRemoteProject(Zb::Ptr<iTaskLog> log);
   ZbResult updateRemoteProjectDetails(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   // Bins, documents, asset groups and deletions. Listeners return 0.
   int handleLocalBinModifications(const NotifyMsg& msg);
   int handleLocalDocumentModification(const NotifyMsg& msg);
   int handleLocalAssetAssociationsChange(const NotifyMsg& msg);
   void handleLogsDeletion(const std::vector<Cookie>& logs, LightweightString<char> tag);
   void deleteAssets(const std::vector<iRemoteProjectSpace::DeletionRequest>& requests);
   ZbResult createRemoteFolder(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult destroyRemoteFolder(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteFolderName(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteBin(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult createRemoteDocument(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult addDocumentToRemoteProject(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult removeRemoteDocument(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteDocument(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult createRemoteAssetGroup(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult destroyRemoteAssetGroup(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult updateRemoteAssetGroup(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   ZbResult deleteAssets(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   // False when a request the bin needed failed.
   bool updateRemoteBin(const Zb::Ptr<BinData>& bin);
   bool reparentRemoteFolder(const DatabaseID& folder, const DatabaseID& parent) const;
   bool destroyRemoteFolder(const LightweightString<wchar_t>& remoteId);
   bool addDocumentToRemoteProject(const DatabaseID& fileId);
   // Sends a document's comment to its server asset; the reply, or null when the document has
   // no server asset to send it to.
   Zb::Ptr<iHTTPResponse> updateRemoteDocument(Zb::Ptr<::Document> document);

   // Images, thumbnails, files by hash, sync groups, deletions.
   // The "asset" object of the server's file with that content hash; null when the server
   // has none or its reply is not one.
   Zb::Ptr<JSON::Element> getFileAssetDataByHash(const LightweightString<wchar_t>& hash) const;
   // Creates the server image of a still; the edit that stands for it.
   EditPtr createRemoteImage(EditPtr edit);
   // Sends a still of the edit as the thumbnail of its server asset; true when taken.
   bool uploadThumbNail(EditPtr& edit);
   // Writes a sync group's offsets ("json_metadata" "multicam") into a body.
   void addMulticamMetadata(const Zb::Ptr<SyncGroupData>& group, JSON::Builder& builder) const;
   // A project removed from the lobby of the Sarn space (project-spaces notice 104): deleted
   // on the server when the user may delete it (recorded for later while signed out).
   // Returns 0.
   int handleLocalProjectRemoval(const NotifyMsg& msg);
   // Deletes the server project that the project's metadata names, unless another project of
   // the user's folder keeps the same server id.
   void destroyRemoteProject(const Cookie& project);
   static MediaSpaceFolder parseVirtualFilename(const LightweightString<wchar_t>& name);
   // A clip's media became available or went: links what the server holds.
   ZbResult handleLocalMediaStatusChange(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);

   // Sequences whose upload waits for the edit to be stored; under pendingSequencesLock_.
   bool isPendingSequence(const Cookie& cookie) const;
   void addPendingSequence(const Cookie& cookie);
   // Whether the sequence waited (it waits no longer).
   bool takePendingSequence(const Cookie& cookie);

private:
   MediaRepository& repository_;
   std::set<Cookie> pendingSequences_;
   mutable std::mutex pendingSequencesLock_;
};

} // namespace ZbSarn
