#pragma once

#include "OSPrivate/iHTTPResponse.h"
#include "outside/importexport/RepositorySyncer.h"
#include "zbd/Sarn/repository/MediaRepository.h"

#include <set>
#include <utility>
#include <vector>

namespace ZbSarn {

// Entering and leaving a Sarn project, and the full synchronisation that each entry queues:
// the server project's contents against the project's items, the folder tree mirrored as
// bins, and the review markers brought in. The repository owns it; its project-listener
// members, the synchronisation's task body and setDefaultTableViewColumns forward here.
//
// Threads: the listener members run on the thread of the editor's project-listener calls;
// synchroniseProjectContents and everything it calls run on "Sarn Tasks".
class ProjectEntry
{
public:
   using RemoteAsset = iMediaFileRepository::RemoteAsset;
   using RemoteBin = MediaRepository::RemoteBin;
   using ListedLocalItems = MediaRepository::ListedLocalItems;
   // The server project's entries to fetch, then those unchanged since they were last taken here.
   using Contents = std::pair<LightweightVector<TypedAssetID>, LightweightVector<TypedAssetID>>;

   explicit ProjectEntry(MediaRepository& repository) : repository_(repository) {}
   ProjectEntry(const ProjectEntry&) = delete;
   ProjectEntry& operator=(const ProjectEntry&) = delete;

   // --- Project listener ---
   void handleProjectEntry();
   void handleProjectExit();
   void handleLobbyEntry();
   // Queues a synchronisation of the open project, unless one that serves it waits already
   // (one fetching only what changed does not serve forceFull). On the user-interface thread.
   void queueSynchronisation(bool forceFull);

   // --- Full synchronisation ---
   // The task body (importance 1). Returns 1.
   ZbResult synchroniseProjectContents(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   // listed: whether the server answered with a listing of the expected shape (nothing is
   // removed on the strength of any other reply).
   Contents getRemoteProjectContents(bool forceFull) const;
   Contents getRemoteProjectContents(bool forceFull, bool& listed) const;
   // An entry is unchanged when the version ("last_modified") listed for its record is the one
   // kept when it was last taken here and the project holds its item; forceFull: none is.
   // found: the local items of the unchanged entries; gone, when given: whether the server
   // answered that it has no such project; versions, when given: the version listed for each
   // record that has one.
   Contents getRemoteProjectContents(bool forceFull, bool& listed, ListedLocalItems& found, bool* gone = nullptr,
                                     RepositorySyncer::ServerVersions* versions = nullptr) const;
   // True when the server took the item's metadata (a document's state is not examined).
   bool updateRemoteAsset(const Cookie& cookie, const Zb::Ptr<iTaskLog>& log);
   bool updateRemoteLog(const EditPtr& edit, const Zb::Ptr<iTaskLog>& log);
   bool updateRemoteLog(const EditPtr& edit, const Zb::Ptr<iTaskLog>& log, Zb::Ptr<iHTTPResponse>* refusal);
   // Sends what the person changed of an item (what its mark names; all of it for a mark of
   // the whole item or a sequence), and settles the mark when the server took it; when not, it
   // stays marked and the person is told. server: the item's record, when the server changed
   // it too: what the person did not change is taken from it first.
   void sendLocalChange(const Cookie& cookie, const Zb::Ptr<iTaskLog>& log, const RemoteAsset* server = nullptr);
   void setDefaultTableViewColumns();

   // --- Folders ---
   // The folder tree is walked this deep; deeper folders are logged and left out.
   static constexpr int kMaxFolderDepth = 64;
   // listedItems: the contents listing's local items, when this synchronisation made one.
   void synchroniseFolders(Zb::Ptr<iTaskLog> log, const ListedLocalItems* listedItems = nullptr);
   // The server's folders, parents before children. listed as above.
   std::vector<RemoteBin> getRemoteBins() const;
   std::vector<RemoteBin> getRemoteBins(bool& listed) const;
   std::vector<RemoteBin> getRemoteBinContents(const Zb::Ptr<JSON::Element>& node) const;
   void synchroniseBin(const RemoteBin& remote, const std::set<Cookie>& unsyncedGroups,
                       const ListedLocalItems* listedItems = nullptr);
   // The container of a cookie: a rack for kind 'B', else a bin; null when none.
   static Zb::Ptr<BinData> getContainer(const Cookie& cookie);

   // --- Markers ---
   // Shows the review markers of the edits that this project has not seen, or whose comments
   // it has not seen (the pop-up is made on the user-interface thread); from then on they
   // are seen. Kept with the project's files (RepositorySyncer::getSeenItems).
   void checkForReviews(const std::vector<Cookie>& cookies) const;
   // The same without showing them: the review markers of items brought in are the
   // project's own, never new later.
   void keepReviewsSeen(const std::vector<Cookie>& cookies) const;
   // Merges the server's markers into the edit's cues (the server's win; local cues without
   // a server id are kept).
   void updateLocalCues(const Cookie& cookie, const std::vector<Cue>& serverCues) const;

private:
   std::vector<RemoteBin> getRemoteBinContents(const Zb::Ptr<JSON::Element>& node, int depth) const;
   // The fields and markers a mark names, of a clip, subclip or image; true when the server
   // took them all.
   bool sendChangedParts(const EditPtr& edit, const RepositorySyncer::ChangedParts& parts, const RemoteAsset* server,
                         const Zb::Ptr<iTaskLog>& log, Zb::Ptr<iHTTPResponse>* refusal);

   MediaRepository& repository_;
};

} // namespace ZbSarn
