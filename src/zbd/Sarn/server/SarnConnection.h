#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OSPrivate/iHTTPServer.h"
#include "Zb/ValServerBase.h"
#include "edit/MountPointInfo.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/utility/LoggerHandle.h"
#include "outside/utility/iBackgroundTask.h"
#include "outside/utility/iTaskLog.h"
#include "zbd/Sarn/server/AutomationTemplateCache.h"
#include "zbd/Sarn/server/CustomMetadataCache.h"
#include "zbd/Sarn/server/Receiver.h"
#include "zbd/Sarn/server/RemoteMediaFile.h"
#include "zbd/Sarn/server/SarnLease.h"
#include "zbd/Sarn/server/SarnMediaSpaces.h"
#include "zbd/Sarn/server/SarnMessageBus.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/server/SarnTaskQueue.h"
#include "zbd/Sarn/server/SarnUser.h"
#include "zbd/Sarn/server/ServerWait.h"

#include <atomic>
#include <map>
#include <vector>

namespace ZbSarn {

// The plug-in's one connection with a Sarn server, a process-wide singleton: the REST
// client, how the server was reached, the version check, sign-in and sign-out, and the
// signed-in user's rights. It is the door to the parts that serve the connection, each a
// class of its own: the lease (Lease), the message bus's listeners (MessageBus, beside the
// receiving base Receiver), the "Sarn Tasks" queue (TaskQueue), the custom-metadata
// configurations (CustomMetadataCache), the automation templates (AutomationTemplateCache)
// and the media spaces with their mounts (MediaSpaces). As a notifier it carries the
// repository's change notices and message type 128 (the server was lost, no payload).
//
// Thread contract: connect, signIn, signOut and disconnect come from the repository under
// its own lock; the user record, the connection details and the identifiers change only
// there (and in handleFeaturesChange, on "Sarn Tasks"). Bus messages arrive on the bus
// client's thread, broadcasts on the UDP listener's; their listeners run there. Time events
// (handleEvent) come on the user-interface thread.
class Connection : public Receiver, public Notifier, public EventHandler
{
public:
   // Message types of the bus notifier and of the connection's own notices.
   enum
   {
      eAMQPMessage = MessageBus::eAMQPMessage,
      eUDPMessage = MessageBus::eUDPMessage,
      eConnectionLost = 128,
      eConnectionBack = 129 // the server answers again after a loss; no payload
   };

   static Connection* instance();

   // iMediaFileRepository::eLogInRC values; connect also gives eLogInIncompatibleServer,
   // eLogInTimedOut and eLogInUntrustedServer (a certificate that does not prove the server,
   // with a log line).
   int connect(const iHTTPServer::ConnectionRequest& request);
   int signIn(const Credentials& credentials);
   void signOut();
   void disconnect();

   bool isConnected() const { return connected_; }
   const iHTTPServer::ConnectionRequest& getConnectionDetails() const { return details_; }
   const LightweightString<wchar_t>& getAppID() const { return appID_; }
   const LightweightString<wchar_t>& getInstanceID() const { return instanceID_; }
   // Set at project entry on the editor's thread, read by tasks on "Sarn Tasks".
   void setCurrentProjectID(const DatabaseID& id) { currentProjectID_.store(id.id_); }
   int32_t getCurrentProjectID() const { return currentProjectID_.load(); }
   const User& getUser() const { return user_; }
   Server& getServer() { return server_; }
   const Server& getServer() const { return server_; }

   static bool isSarnProjectSpace();
   static unsigned getGatewayPort();
   static unsigned getLeaseTimeSecs() { return Lease::getLeaseTimeSecs(); }

   void retrieveInstanceID();
   void setAllowedUserFeatures(const Zb::Ptr<JSON::Element>& user);
   int handleFeaturesChange(const NotifyMsg& message, Zb::Ptr<iTaskLog>& log);
   // Repeats the sign-in PUT so the server keeps the lease; failures are logged.
   int renewLoginLease(const NotifyMsg& message, Zb::Ptr<iTaskLog>& log);
   // Time events: while signed in, has the lease renewed on its own thread once the renewal
   // time has come (the event's time, the millisecond clock, or the clock now when it has
   // none) and moves the time on to half a lease after the event. While the server is lost
   // the renewal is tried every kRetrySecs instead: the first one the server takes brings
   // the connection back; a renewal the server does not take loses it. While a session
   // waits for its server (awaitServer), its try is made every kRetrySecs. Registered with
   // the toolkit's time events at construction. Returns 1.
   int handleEvent(Event& event) override;
   static constexpr double kRetrySecs = 5;
   // Whether the server was lost while a user was signed in and has not answered since.
   bool isLost() const { return lost_; }
   // A session that works offline without having reached the server (it was out of reach at
   // sign-in): the try is made every kRetrySecs on a thread of its own until one signs in;
   // then listeners hear that the server answers again (message 129), as after a lost
   // connection. Replaces a wait under way. See ServerWait for what a try may change.
   void awaitServer(ServerWait::Try attempt) { serverWait_.start(std::move(attempt)); }
   // Ends the wait; a try under way changes nothing more.
   void endAwaitingServer() { serverWait_.end(); }

   // Message bus and broadcasts.
   void initAMQP();
   Zb::Ptr<Zb::Guard> addAMQPListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
   {
      return bus_.addAMQPListener(callback);
   }
   Zb::Ptr<Zb::Guard> addUDPListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
   {
      return bus_.addUDPListener(callback);
   }
   using Receiver::receiveAMQP;
   void receiveAMQP(const Zb::Ptr<JSON::Element>& json) override;
   void receiveUDP(const Zb::Ptr<JSON::Element>& json) override { bus_.issueUDP(json); }
   int handleAMQPMessage(const NotifyMsg& message, Zb::Ptr<iTaskLog>& log);
   bool isAMQPReplyMessage(const Zb::Ptr<JSON::Element>& json) const { return MessageBus::isReplyMessage(json, getOriginID()); }
   static bool isAMQPStatusMessage(const Zb::Ptr<JSON::Element>& json) { return MessageBus::isStatusMessage(json); }

   // The task queue; gone after shut-down, when tasks are no longer queued.
   void queueTask(const Zb::Ptr<iBackgroundTask>& task, int importance);
   int executeTask(const Zb::Ptr<iBackgroundTask>& task) { return taskQueue_ ? taskQueue_->executeTask(task) : 0; }
   const Zb::Ptr<TaskQueue>& getTaskQueue() const { return taskQueue_; }

   // Custom metadata and automation templates.
   const std::map<LightweightString<wchar_t>, Template>& getCustomMetadata(bool refresh);
   LightweightString<wchar_t> getDefaultConfiguration() const { return customMetadata_.getDefaultConfiguration(); }
   LightweightString<char> getCustomMetadataDbKey(const LightweightString<char>& key) const
   {
      return customMetadata_.getDbKey(key);
   }
   std::vector<AutomationTemplate> getAutomationTemplates(uint32_t triggers, bool cached)
   {
      return automationTemplates_.get(triggers, cached);
   }

   // Media spaces and their mounts.
   enum
   {
      eMediaSpaceAdded = MediaSpaces::eMediaSpaceAdded,
      eMediaSpaceDeleted = MediaSpaces::eMediaSpaceDeleted,
      eMediaSpaceUpdated = MediaSpaces::eMediaSpaceUpdated
   };
   std::vector<MountPointInfo> getMediaSpaces(bool refresh, const LoggerHandle& log)
   {
      return mediaSpaces_.getMediaSpaces(refresh, log);
   }
   MountPointInfo getMediaSpace(const LightweightString<wchar_t>& uuid) const { return mediaSpaces_.getMediaSpace(uuid); }
   LightweightString<wchar_t> getMediaSpaceName(const LightweightString<wchar_t>& uuid) const
   {
      return mediaSpaces_.getMediaSpaceName(uuid);
   }
   LightweightString<wchar_t> getPhysicalFileLocation(const RemoteMediaFile& file) const
   {
      return mediaSpaces_.getPhysicalFileLocation(file);
   }
   bool isAutoMountEnabled() const { return mediaSpaces_.isAutoMountEnabled(); }
   void unmountMediaSpaces() { mediaSpaces_.unmountMediaSpaces(); }
   int handleMediaSpaceAdded(const LightweightString<wchar_t>& uuid) { return mediaSpaces_.handleMediaSpaceAdded(uuid); }
   int handleMediaSpaceDeleted(const LightweightString<wchar_t>& uuid) { return mediaSpaces_.handleMediaSpaceDeleted(uuid); }
   int handleMediaSpaceUpdated(const LightweightString<wchar_t>& uuid) { return mediaSpaces_.handleMediaSpaceUpdated(uuid); }
   Zb::Ptr<MediaSpaceFolder> getMediaSpaceFolder(const LightweightString<wchar_t>& path) const
   {
      return mediaSpaces_.getMediaSpaceFolder(path);
   }
   Zb::Ptr<MediaSpaceFolder> handleDeviceArrival(const LightweightString<wchar_t>& path)
   {
      return mediaSpaces_.handleDeviceArrival(path);
   }
   Zb::Ptr<MediaSpaceFolder> handleDevicePreRemoval(const LightweightString<wchar_t>& path)
   {
      return mediaSpaces_.handleDevicePreRemoval(path);
   }
   Zb::Ptr<MediaSpaceFolder> handleDeviceRemoval(const LightweightString<wchar_t>& path)
   {
      return mediaSpaces_.handleDeviceRemoval(path);
   }

   void shutdown(Shutdown::eExitType type);

private:
   Connection();
   ~Connection() override;

   // After a task that found the server lost: one notice per loss, when connected turns false.
   void handleConnectionLost();
   // On the lease's thread after a renewal: one the server took while it was lost brings the
   // connection back, with one notice; one it did not take loses the connection, as a request
   // without an answer does.
   void handleLeaseRenewed(bool taken);
   // The server answers again: the connection is back, and listeners hear it (message 129).
   void sayServerBack();

   Server server_;
   iHTTPServer::ConnectionRequest details_;
   std::atomic<int32_t> currentProjectID_{-1};
   LightweightString<wchar_t> instanceID_;
   LightweightString<wchar_t> appID_;
   std::atomic<bool> connected_{false};
   MessageBus bus_;
   User user_;
   std::atomic<bool> lost_{false};
   std::atomic<bool> retrying_{false}; // the retry time is set for this loss
   Lease lease_{server_, [this](bool taken) { handleLeaseRenewed(taken); }};
   ServerWait serverWait_{kRetrySecs * 1000, [this] { sayServerBack(); }};
   Zb::Ptr<TaskQueue> taskQueue_;
   CustomMetadataCache customMetadata_{server_};
   AutomationTemplateCache automationTemplates_{server_};
   MediaSpaces mediaSpaces_{server_, details_, instanceID_};
};

} // namespace ZbSarn
