#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "outside/editing/Cue.h"
#include "outside/editing/CueList.h"
#include "outside/utility/JSON.h"
#include "outside/utility/iTaskLog.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/server/SarnID.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ZbSarn {

// The server's message-bus notices as the repository hears them: the key table that picks a
// handler for a notice's key, and the handlers, which bring the server's change into the open
// project through the repository's import and local-update operations.
//
// Threads: handleAMQPMessage(NotifyMsg) runs on the bus client's thread and only queues the
// repository's SyncTask; dispatch and every handler run on "Sarn Tasks". The table is built
// once, at construction, and only read afterwards.
//
// A new notice is a row of buildAMQPHandlerMap and a handler here.
class ServerNotices
{
public:
   using HandlerMethod = MediaRepository::HandlerMethod;
   using AMQPHandler = MediaRepository::AMQPHandler;

   explicit ServerNotices(MediaRepository& repository);
   ServerNotices(const ServerNotices&) = delete;
   ServerNotices& operator=(const ServerNotices&) = delete;

   // --- Dispatch ---
   // The bus listener: drops echoes and status notices, queues a SyncTask for the others.
   int handleAMQPMessage(const NotifyMsg& message);
   // The SyncTask body: runs the handler the key table picks for the notice. Returns 1.
   int dispatch(const NotifyMsg& message, const Zb::Ptr<iTaskLog>& log);
   // The row of the key table that a notice's key selects (the first whose prefix starts
   // the key); null when none does or the key is empty.
   const AMQPHandler* findAMQPHandler(const LightweightString<char>& key) const;
   // The row whose handler the dispatch runs for the notice now: its key's row when that
   // has a handler and may run (alwaysRun, or a synced project is open); null when the
   // notice is dropped.
   const AMQPHandler* selectAMQPHandler(const Zb::Ptr<JSON::Element>& message) const;
   const std::vector<AMQPHandler>& getAMQPHandlers() const { return amqpHandlers_; }
   // The refresh a notice asks for: its handler's kind and the record it names ("templates",
   // "project 42"); empty for a notice whose handler does more than read the server's state
   // again, or nothing. A notice asking for the refresh of a task that still waits on "Sarn
   // Tasks" is merged into that task; one that comes once it has started gets a task of its
   // own, run after it.
   std::string refreshOf(const Zb::Ptr<JSON::Element>& message) const;
   // Whether a "template:" or "custom:" notice's key asks for the templates to be read again.
   static bool changesTemplates(const LightweightString<char>& key);
   // The waiting task of a refresh started or went: a later identical notice queues again.
   void releaseRefresh(const std::string& refresh);
   // At most this many refreshes of single projects wait; the notices of further projects
   // are merged into one refresh of every project ("every project"), which waits once.
   static constexpr std::size_t kWaitingProjectRefreshes = 16;
   // The refresh of every project: the details of each one this machine has are read again
   // (its record, as for one project), then the list of the space's projects.
   void refreshEveryProject();

   // --- Handlers of the key table ---
   int handleRemoteTemplatesChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteMediaLocationChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteProjectMetadataChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteProjectCreation(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleDisconnectionRequest(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteAssetGroupCreated(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteAssetGroupUpdated(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteAssetGroupDeleted(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteClipChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteCustomMetadataChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteAssetAdded(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteAssetDeleted(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleAutomationMessage(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteClipMarkerAdded(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteClipMarkerUpdated(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteClipMarkerDeleted(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteClipMarkersDeleted(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteClipMarkerComments(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteLocationsChanged(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteProxyCreation(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteFolderChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteProjectEntryRemoved(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteProjectContentsChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteRecordingClipChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteRecordingClipFinished(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteClipRefresh(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteSequenceMarkerChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteSequenceMarkersDeleted(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteSequenceChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteSequenceLock(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteSequenceRelease(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteSequenceDeletion(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleRemoteSequenceMarkerComments(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handlePartialCopyCompletion(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);
   int handleProxySettingsChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);

   // Whether a disconnection notice's value names this machine (a "fable" session whose
   // host is one of addresses) and, when it names users, the signed-in user.
   static bool namesThisSession(const Zb::Ptr<JSON::Element>& value, const std::vector<LightweightString<wchar_t>>& addresses,
                                const LightweightString<wchar_t>& user);

   // --- Markers and comments ---
   static std::vector<Cookie> getClipsFromCaptureID(const DatabaseID& capture);
   static CueFilter getCueTypeFromString(const LightweightString<char>& source);
   // Whether a marker concerns the signed-in user (a review shown to them).
   static bool isMarkerRelevantToUser(const Cue& cue);
   // The index in the edit's cue list of the cue whose server id is the marker's; -1 none.
   int32_t findLocalMarker(const Cookie& cookie, DatabaseID marker) const;
   std::vector<Cue::Comment> getRemoteMarkerComments(const Cookie& cookie, const DatabaseID& marker) const;
   void handleRemoteMarkerCommentDeleted(const Cookie& cookie, const DatabaseID& marker, const DatabaseID& comment);
   void handleRemoteMarkerCommentAdded(const Cookie& cookie, const DatabaseID& marker, const DatabaseID& comment);
   void handleRemoteMarkerCommentUpdated(const Cookie& cookie, const DatabaseID& marker, const DatabaseID& comment);

   // --- Folders and project entries ---
   static void handleFolderItemRemoval(const Cookie& bin, const Cookie& item);
   static void handleFolderItemAddition(const Cookie& bin, const Cookie& item);

private:
   void buildAMQPHandlerMap();
   // Brings the editor's list of this space's projects up to date.
   void handleRemoteProjectCreation();
   // The server's details of a project this machine has, taken into its local summary (and
   // the stamp); false when the summary is not of a project with a local folder.
   bool updateLocalProject(const Zb::Ptr<Zb::ProjectSummary>& summary);
   // Whether the refresh of every project waits on "Sarn Tasks".
   bool everyProjectRefreshWaits();
   // A sub-task of handleRemoteFolderChange: the folder added on the server.
   void addLocalFolder(const Zb::Ptr<JSON::Element>& value, const DatabaseID& folder);

   MediaRepository& repository_;
   std::vector<AMQPHandler> amqpHandlers_;
   // The rows of amqpHandlers_ by the first character of their prefix, each list in table
   // order, with the prefixes' lengths: the first match is found among few rows.
   std::vector<std::vector<std::pair<uint16_t, uint16_t>>> rowsByFirstChar_;
   // The refreshes of the tasks still waiting on "Sarn Tasks".
   std::mutex refreshLock_;
   std::set<std::string> queuedRefreshes_;
   // How many of queuedRefreshes_ are of single projects.
   std::size_t waitingProjectRefreshes_ = 0;
};

} // namespace ZbSarn
