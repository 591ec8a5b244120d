#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OSPrivate/iHTTPServer.h"
#include "Zb/CriticalSection.h"
#include "Zb/ValServerBase.h"
#include "edit/MountPointInfo.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/utility/iBackgroundTask.h"
#include "outside/utility/LoggerHandle.h"
#include "outside/utility/iTaskLog.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "zbd/Sarn/assets/RemoteMediaFile.h"
#include "zbd/Sarn/server/AutomationTemplate.h"
#include "zbd/Sarn/server/Receiver.h"
#include "zbd/Sarn/server/SarnMount.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/server/SarnTaskQueue.h"
#include "zbd/Sarn/server/SarnUser.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace ZbSarn {

// The plug-in's one connection with a Sarn server, a process-wide singleton: the REST
// client, how the server was reached, the version check, sign-in with a lease and sign-out,
// the signed-in user's rights, the message bus and broadcasts, and the "Sarn Tasks" queue.
// As a notifier it carries the repository's change notices and message type 128 (the
// server was lost, no payload).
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
      eAMQPMessage = 10,
      eUDPMessage = 11,
      eConnectionLost = 128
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
   void setCurrentProjectID(const DatabaseID& id) { currentProjectID_ = id.id_; }
   int32_t getCurrentProjectID() const { return currentProjectID_; }
   const User& getUser() const { return user_; }
   Server& getServer() { return server_; }
   const Server& getServer() const { return server_; }

   static bool isSarnProjectSpace();
   static unsigned getGatewayPort();
   static unsigned getLeaseTimeSecs();

   void retrieveInstanceID();
   void setAllowedUserFeatures(const Zb::Ptr<JSON::Element>& user);
   int handleFeaturesChange(const NotifyMsg& message, Zb::Ptr<iTaskLog>& log);
   // Repeats the sign-in PUT so the server keeps the lease; failures are logged.
   int renewLoginLease(const NotifyMsg& message, Zb::Ptr<iTaskLog>& log);
   // Time events: while signed in, queues renewLoginLease once the renewal time has come (the
   // event's time, the millisecond clock, or the clock now when it has none) and moves the
   // time on to half a lease after the event. Registered with the toolkit's time events at
   // construction. Returns 1.
   int handleEvent(Event& event) override;

   // Message bus and broadcasts.
   void initAMQP();
   Zb::Ptr<Zb::Guard> addAMQPListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
   Zb::Ptr<Zb::Guard> addUDPListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
   using Receiver::receiveAMQP;
   void receiveAMQP(const Zb::Ptr<JSON::Element>& json) override;
   void receiveUDP(const Zb::Ptr<JSON::Element>& json) override;
   int handleAMQPMessage(const NotifyMsg& message, Zb::Ptr<iTaskLog>& log);
   bool isAMQPReplyMessage(const Zb::Ptr<JSON::Element>& json) const;
   static bool isAMQPStatusMessage(const Zb::Ptr<JSON::Element>& json);

   // The task queue.
   void queueTask(const Zb::Ptr<iBackgroundTask>& task, int importance);
   int executeTask(const Zb::Ptr<iBackgroundTask>& task);
   const Zb::Ptr<TaskQueue>& getTaskQueue() const { return taskQueue_; }

   // Custom metadata and automation templates (filled in by their own code).
   // The custom-metadata configurations by name: the cached ones unless refresh is set or
   // none are cached; else fetched anew (and kept in "CustomMetadata.json" of the server
   // space) or, while not connected, read from that file. The map is live: a rebuild on one
   // thread while another reads it is the callers' to avoid. The database keys and the
   // default name are guarded.
   const std::map<LightweightString<wchar_t>, Template>& getCustomMetadata(bool refresh);
   // The name of the default configuration; empty when none is.
   LightweightString<wchar_t> getDefaultConfiguration() const;
   // The server's database key ("db_key") of a custom attribute's key; empty when none.
   LightweightString<char> getCustomMetadataDbKey(const LightweightString<char>& key) const;
   std::vector<AutomationTemplate> getAutomationTemplates(uint32_t triggers, bool cached);
   // Media spaces and their mounts (SarnMediaSpaces.cpp). The list is sorted by display name;
   // its mounts are made in the background on the mount thread, in usage order. Change
   // codes of the handlers: eMediaSpaceAdded, eMediaSpaceDeleted, eMediaSpaceUpdated, or 0.
   enum
   {
      eMediaSpaceAdded = 256,
      eMediaSpaceDeleted = 512,
      eMediaSpaceUpdated = 1024
   };
   // A copy of the list, rebuilt first when an HTTP connection is bound and the list is
   // empty or refresh is set.
   std::vector<MountPointInfo> getMediaSpaces(bool refresh, const LoggerHandle& log);
   // The entry of that uuid; a default one when there is none.
   MountPointInfo getMediaSpace(const LightweightString<wchar_t>& uuid) const;
   LightweightString<wchar_t> getMediaSpaceName(const LightweightString<wchar_t>& uuid) const;
   // Where the file's first location lies on this machine; empty when it cannot be told or
   // the location's path would leave its media space's folder. Waits for that space's mount.
   LightweightString<wchar_t> getPhysicalFileLocation(const RemoteMediaFile& file) const;
   bool isAutoMountEnabled() const;
   void unmountMediaSpaces();
   int handleMediaSpaceAdded(const LightweightString<wchar_t>& uuid);
   int handleMediaSpaceDeleted(const LightweightString<wchar_t>& uuid);
   int handleMediaSpaceUpdated(const LightweightString<wchar_t>& uuid);
   // The mounted media space whose folder is path or lies in it (whole path components); null
   // when none.
   Zb::Ptr<MediaSpaceFolder> getMediaSpaceFolder(const LightweightString<wchar_t>& path) const;
   Zb::Ptr<MediaSpaceFolder> handleDeviceArrival(const LightweightString<wchar_t>& path);
   Zb::Ptr<MediaSpaceFolder> handleDevicePreRemoval(const LightweightString<wchar_t>& path);
   Zb::Ptr<MediaSpaceFolder> handleDeviceRemoval(const LightweightString<wchar_t>& path);

   void shutdown(Shutdown::eExitType type);

private:
   Connection();
   ~Connection() override;

   struct WrapperTask;

   std::vector<MountPointInfo> getMediaSpacesInternal(const LoggerHandle& log);
   // The first entry with a mount whose location is path or lies in it; null when none.
   const MountPointInfo* findMountedAt(const LightweightString<wchar_t>& path) const;

   // The sign-in PUT's body.
   LightweightString<wchar_t> loginBody(bool withLease) const;
   static LightweightString<wchar_t> userPath(int endPoint, const LightweightString<wchar_t>& user);

   mutable CriticalSection lock_; // guards the media-space list and the automation templates
   std::vector<MountPointInfo> mediaSpaces_;
   Server server_;
   iHTTPServer::ConnectionRequest details_;
   int32_t currentProjectID_ = -1;
   LightweightString<wchar_t> instanceID_;
   LightweightString<wchar_t> appID_;
   std::atomic<bool> connected_{false};
   Notifier busNotifier_;
   User user_;
   double nextLeaseRenewal_ = 0;
   Zb::Ptr<TaskQueue> taskQueue_;
   std::vector<AutomationTemplate> automationTemplates_;
   MountThread mountThread_;
   std::map<LightweightString<wchar_t>, Template> customMetadata_;
   std::map<LightweightString<char>, LightweightString<char>> dbKeys_;
   mutable std::mutex metadataLock_; // guards the rebuild, dbKeys_ and defaultConfiguration_
   LightweightString<wchar_t> defaultConfiguration_;
};

} // namespace ZbSarn
