/*
 * Takes notices from the server's message bus, decides which are worth a task, and later runs the
 * handler that fits each one. A notice passes through twice: the listener names the refresh it
 * asks for, merges it with one already waiting or queues a SyncTask, and that task comes back
 * through dispatch, which looks the key up again and calls the handler. The set of waiting
 * refreshes and the count of single-project ones are shared between the two threads under one lock
 * and must change together. A task has to release its refresh name, or later notices for the same
 * state would be dropped.
 */
#include "zbd/Sarn/sync/ServerNotices.h"

#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/sync/NoticeValues.h"

#include <algorithm>
#include <cstring>

namespace ZbSarn {

namespace {

const ResId kNoDescription = 999999;
// This name must not start with "project ", or isOneProject would count it among the
// single-project refreshes.
const char kEveryProject[] = "every project";

bool isOneProject(const std::string& refresh)
{
   // Searching backwards from position 0 tests only the start of the text. The space matters:
   // "project 42" matches, while "projects", the refresh of the project list, does not.
   return refresh.rfind("project ", 0) == 0;
}

} // namespace

ServerNotices::ServerNotices(MediaRepository& repository) : repository_(repository)
{
   buildAMQPHandlerMap();
}

void MediaRepository::makeNotices()
{
   notices_.reset(new ServerNotices(*this));
}

void MediaRepository::NoticesDeleter::operator()(ServerNotices* notices) const
{
   // The delete stands where ServerNotices is a complete type; deleting through an incomplete type
   // would not run its destructor properly.
   delete notices;
}

// The repository's own members that reach the notices.

int MediaRepository::handleAMQPMessage(const NotifyMsg& message)
{
   return notices_->handleAMQPMessage(message);
}

int MediaRepository::handleAMQPMessage(const NotifyMsg& message, const Zb::Ptr<iTaskLog>& log)
{
   // The overload with a log is the body of the queued task, whereas the one without is the bus
   // listener that queues it.
   return notices_->dispatch(message, log);
}

int MediaRepository::refreshEveryProject(const NotifyMsg&, const Zb::Ptr<iTaskLog>&)
{
   notices_->refreshEveryProject();
   return 1;
}

void MediaRepository::SyncTask::releaseRefresh()
{
   // Clearing the name after the release makes a second call harmless. Otherwise it could release
   // the same name while a later task holds it.
   if (refresh_.empty())
      return;
   owner_->notices().releaseRefresh(refresh_);
   refresh_.clear();
}

void ServerNotices::buildAMQPHandlerMap()
{
   using M = ServerNotices;
   // Prefixes are compared from the start of the key, so "sequence:lock" also takes a longer key
   // such as "sequence:locked". A new row whose prefix begins a later row's prefix would take that
   // row's notices, so the longer one must come first. The last value, alwaysRun, lets a row run
   // with no synced project open.
   const AMQPHandler rows[] = {
      {"template:", &M::handleRemoteTemplatesChange, true},
      {"custom:", &M::handleRemoteTemplatesChange, true},
      {"mediaspace:", &M::handleRemoteMediaLocationChange, true},
      {"project:metadata:changed", &M::handleRemoteProjectMetadataChange, true},
      {"project:added", &M::handleRemoteProjectCreation, true},
      {"project:removed", &M::handleRemoteProjectCreation, true},
      {"admin:user:disconnect", &M::handleDisconnectionRequest, true},
      {"asset:collection:added", &M::handleRemoteAssetGroupCreated, false},
      {"asset:collection:updated", &M::handleRemoteAssetGroupUpdated, false},
      {"asset:collection:deleted", &M::handleRemoteAssetGroupDeleted, false},
      {"asset:metadata:updated", &M::handleRemoteClipChange, false},
      {"asset:metadata:custom:updated", &M::handleRemoteCustomMetadataChange, false},
      {"asset:added", &M::handleRemoteAssetAdded, false},
      {"asset:deleted", &M::handleRemoteAssetDeleted, false},
      {"automation:message", &M::handleAutomationMessage, false},
      {"capture:logging:added", &M::handleRemoteClipMarkerAdded, false},
      {"capture:logging:updated", &M::handleRemoteClipMarkerUpdated, false},
      {"capture:logging:deleted", &M::handleRemoteClipMarkerDeleted, false},
      {"capture:deleted_all_log_entries", &M::handleRemoteClipMarkersDeleted, false},
      {"capture:logging_comments", &M::handleRemoteClipMarkerComments, false},
      {"clip:metadata:updated", &M::handleRemoteClipChange, false},
      {"clip:capture:updated", &M::handleRemoteClipChange, false},
      {"locations:deleted", &M::handleRemoteLocationsChanged, false},
      {"locations:added", &M::handleRemoteLocationsChanged, false},
      {"placeholder:promoted", &M::handleRemoteAssetAdded, false},
      {"proxy:created", &M::handleRemoteProxyCreation, false},
      {"proxy:deleted", &M::handleRemoteProxyCreation, false},
      {"project:folder:", &M::handleRemoteFolderChange, false},
      {"project:entry:removed", &M::handleRemoteProjectEntryRemoved, false},
      {"project:entry:added", &M::handleRemoteProjectContentsChange, false},
      {"project:entry:moved", &M::handleRemoteProjectContentsChange, false},
      {"recording:waypoint", &M::handleRemoteRecordingClipChange, false},
      {"recording:finalized", &M::handleRemoteRecordingClipFinished, false},
      {"refresh:clip", &M::handleRemoteClipRefresh, false},
      {"sequence:marker:", &M::handleRemoteSequenceMarkerChange, false},
      {"sequence:deleted_all_markers", &M::handleRemoteSequenceMarkersDeleted, false},
      {"sequence:refresh", &M::handleRemoteSequenceChange, false},
      {"sequence:lock", &M::handleRemoteSequenceLock, false},
      {"sequence:release", &M::handleRemoteSequenceRelease, false},
      {"sequence:deleted", &M::handleRemoteSequenceDeletion, false},
      {"sequence:markers_comments", &M::handleRemoteSequenceMarkerComments, false},
      {"partialcopy:complete", &M::handlePartialCopyCompletion, false},
      {"proxy:configuration:updated", &M::handleProxySettingsChange, true},
   };
   amqpHandlers_.insert(amqpHandlers_.end(), std::begin(rows), std::end(rows));
   // Notices the repository hears but leaves alone: their rows drop them.
   static const char* const kDropped[] = {
      "project:entry:updated", "project:permissions:changed", "channel_group:", "clips:restored:list", "image:",
      "metadata:", "placeholder:added", "proxyworker:", "refresh:image", "sequence:added", "sequence:metadata:updated",
      "service:", "system:", "channel:", "recording:failed", "user:", "pmr:", "rendermaster:", "group:", "fable:",
      "site:added", "endpoint:added"};
   // A null handler makes selectAMQPHandler return null and matches no refresh in refreshOf.
   for (const char* prefix : kDropped)
      amqpHandlers_.push_back({prefix, nullptr, false});
   rowsByFirstChar_.assign(256, {});
   for (size_t row = 0; row < amqpHandlers_.size(); ++row) {
      const char* prefix = amqpHandlers_[row].keyPrefix;
      // The cast to uint8_t keeps the index within 0 to 255; where char is signed, a byte above
      // 127 would otherwise give a negative index.
      rowsByFirstChar_[uint8_t(prefix[0])].emplace_back(uint16_t(row), uint16_t(std::strlen(prefix)));
   }
}

const ServerNotices::AMQPHandler* ServerNotices::findAMQPHandler(const LightweightString<char>& key) const
{
   if (key.empty() || rowsByFirstChar_.empty())
      return nullptr;
   // The length is tested first so that memcmp does not read past the end of a key shorter than
   // the prefix.
   for (const auto& [row, length] : rowsByFirstChar_[uint8_t(key.c_str()[0])])
      if (length <= key.size() && std::memcmp(key.c_str(), amqpHandlers_[row].keyPrefix, length) == 0)
         return &amqpHandlers_[row];
   return nullptr;
}

int ServerNotices::handleAMQPMessage(const NotifyMsg& message)
{
   const Zb::Ptr<JSON::Element> json = message.getData<JSON::Element>();
   if (!json)
      return 0;
   const Connection* connection = Connection::instance();
   if (connection->isAMQPReplyMessage(json) || Connection::isAMQPStatusMessage(json))
      return 0;
   std::string refresh = refreshOf(json);
   // The cast chooses the overload that also takes a log, which has the same signature as
   // refreshEveryProject and can be swapped for it below.
   auto body = static_cast<MediaRepository::TaskMethod>(&MediaRepository::handleAMQPMessage);
   if (!refresh.empty()) {
      // The bound check, the insertion and the count happen under one hold of the lock, so a task
      // releasing its name in between cannot leave the count wrong. The lock ends before the task
      // is queued.
      std::lock_guard<std::mutex> hold(refreshLock_);
      // Notices of ever new projects (ids the server may not even know) would each keep a
      // task and two requests waiting: past the bound they make one refresh of every project.
      if (isOneProject(refresh) && waitingProjectRefreshes_ >= kWaitingProjectRefreshes &&
          !queuedRefreshes_.count(refresh)) {
         refresh = kEveryProject;
         body = &MediaRepository::refreshEveryProject;
      }
      if (!queuedRefreshes_.insert(refresh).second)
         return 0; // the waiting task does this refresh
      if (isOneProject(refresh))
         ++waitingProjectRefreshes_;
   }
   const Zb::Ptr<MediaRepository::SyncTask> task(new MediaRepository::SyncTask(repository_, body, message, kNoDescription));
   // The task gets its name before it is queued, because it may start on the other thread at once
   // and needs the name to release it.
   task->holdRefresh(refresh);
   Connection::instance()->queueTask(Zb::Ptr<iBackgroundTask>(task), 0);
   return 0;
}

std::string ServerNotices::refreshOf(const Zb::Ptr<JSON::Element>& message) const
{
   // Handlers that only bring the server's present state here: one run after the last of
   // any number of notices asking for the same state is enough. The refresh is named by what
   // the handler reads of the notice, not by the notice's whole text.
   using M = ServerNotices;
   const LightweightString<char> key = message->getString("key");
   const AMQPHandler* row = findAMQPHandler(key);
   if (!row)
      return std::string();
   // The parameter type HandlerMethod also settles which handleRemoteProjectCreation is meant,
   // since that name has an overload without arguments.
   const auto is = [handler = row->handler](HandlerMethod method) { return handler == method; };
   const Zb::Ptr<JSON::Element> value = Notice::valueOf(message);
   const auto id = [](const DatabaseID& of) { return std::to_string(int32_t(of)); };
   if (is(&M::handleRemoteTemplatesChange))
      return changesTemplates(key) ? "templates" : "";
   if (is(&M::handleRemoteProjectCreation))
      return "projects";
   if (is(&M::handleProxySettingsChange))
      return "proxy settings";
   if (is(&M::handleRemoteProjectMetadataChange))
      return value ? "project " + id(Notice::idOf(value, "project_id")) : "";
   // Here the id is the notice's "value" itself, not a field inside it, and must be a number;
   // without one the notice gets a task of its own.
   if (is(&M::handleRemoteClipRefresh))
      return message->hasNum("value") ? "clip " + id(Notice::idOf(message, "value")) : "";
   // The space keeps the two ids apart: project 3 with sequence 17 gives "sequence 3 17", which
   // differs from project 31 with sequence 7.
   if (is(&M::handleRemoteSequenceChange))
      return value ? "sequence " + id(Notice::idOf(value, "project_id")) + " " + id(Notice::idOf(value, "sequence_id"))
                   : "";
   return std::string();
}

int ServerNotices::dispatch(const NotifyMsg& message, const Zb::Ptr<iTaskLog>& log)
{
   const Zb::Ptr<JSON::Element> json = message.getData<JSON::Element>();
   if (const AMQPHandler* row = selectAMQPHandler(json))
      (this->*(row->handler))(json, log);
   return 1;
}

const ServerNotices::AMQPHandler* ServerNotices::selectAMQPHandler(const Zb::Ptr<JSON::Element>& message) const
{
   if (!message)
      return nullptr;
   const AMQPHandler* row = findAMQPHandler(message->getString("key"));
   // The test for an open project is made when the task runs, so a notice queued while one was
   // open is dropped if none is open by then.
   return row && row->handler && (row->alwaysRun || repository_.isSyncedProjectOpen()) ? row : nullptr;
}

void ServerNotices::releaseRefresh(const std::string& refresh)
{
   std::lock_guard<std::mutex> hold(refreshLock_);
   // The count falls only when erase really removed a name. Releasing an unknown or already
   // released project therefore cannot take the unsigned count below zero.
   if (queuedRefreshes_.erase(refresh) && isOneProject(refresh))
      --waitingProjectRefreshes_;
}

bool ServerNotices::everyProjectRefreshWaits()
{
   std::lock_guard<std::mutex> hold(refreshLock_);
   return queuedRefreshes_.count(kEveryProject) != 0;
}

} // namespace ZbSarn
