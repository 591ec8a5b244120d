/*
 * Runs the session with the server: connect makes the REST client and checks the version, signIn
 * takes a lease and then starts the bus and fills the caches, and signOut and disconnect take this
 * down again, in that order. details_ holds what a client is made from, so a change of credentials
 * means a new client in server_. A loss clears connected_ and, with a user signed in, sets lost_;
 * time events then retry the lease until a renewal is taken and both flags turn back. These flags
 * are atomic because the lease's thread, tasks and time events share them.
 */
#include "zbd/Sarn/server/SarnConnection.h"

#include "OSPrivate/HTTPRequest.h"
#include "OSPrivate/OSPrivate.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/MethodTask.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/SystemUtils.h"
#include "zbd/Sarn/server/PermissionsManager.h"
#include "zbd/Sarn/server/SarnSettings.h"

#include <string>

namespace ZbSarn {

namespace {

const wchar_t kOriginHeader[] = L"X-Sarn-Origin";
const wchar_t kEncodingHeader[] = L"Accept-Encoding";

// Gives the narrow text that %s needs. The result is a temporary, so its c_str() holds only until
// the end of the statement that calls this.
std::string utf8Of(const LightweightString<wchar_t>& text)
{
   const LightweightString<char> utf8 = toUTF8(text);
   return std::string(utf8.c_str(), utf8.size());
}

void removeOption(iHTTPServer::Options& options, const wchar_t* name)
{
   // erase returns the option after the removed one, so the step forward is taken only when
   // nothing was erased; otherwise an option would be skipped.
   for (auto option = options.begin(); option != options.end();)
      option = option->first == name ? options.erase(option) : option + 1;
}

} // namespace

Connection* Connection::instance()
{
   static Connection* connection = new Connection; // lives for the process, past shut-down
   return connection;
}

// server_ is declared before taskQueue_ and is therefore already built when the queue is given it.
Connection::Connection() : taskQueue_(new TaskQueue(server_, [this] { handleConnectionLost(); }))
{
   // instance() never deletes the object, so the work of ending depends on this callback and not
   // on the destructor.
   Shutdown::addCallback(new Shutdown::MethodCallback<Connection>(this, &Connection::shutdown), 499);
   EventTimeServer::instance().add(this);
}

Connection::~Connection()
{
   // Time events are given up first, so that no tick asks for a renewal or a try while the two are
   // being stopped.
   EventTimeServer::instance().remove(this);
   serverWait_.stop();
   lease_.stop();
   Receiver::shutdown(Shutdown::eNormalExit);
}

bool Connection::isSarnProjectSpace()
{
   const LightweightString<wchar_t> location = RepositorySyncer::getRepositoryLocation(L"Sarn");
   // The empty test matters: an empty location is a prefix of any path, and each project space
   // would then count as one of this server's.
   return !location.empty() && ProjectSpacesManager::getCurrentProjectSpace().startsWith(location.c_str(), true);
}

unsigned Connection::getGatewayPort()
{
   return SarnSettings::get().gatewayPort;
}

int Connection::connect(const iHTTPServer::ConnectionRequest& request)
{
   iHTTPServer::ConnectionRequest copy(request);
   // The caller's choice is overruled: the connection is secure whatever the request said. Port 0
   // means the gateway port from the settings, and the copy keeps the port that was filled in, so
   // clients made later from details_ use it too.
   copy.secure = true;
   if (copy.port == 0)
      copy.port = int32_t(getGatewayPort());
   // This value stands when no client could be made, when no response came, and when a successful
   // response carried no JSON.
   int result = iMediaFileRepository::eLogInUnreachable;
   lost_ = false;
   const Zb::Ptr<iHTTPServer> http = OSPrivate()->network()->createHTTPServer(copy);
   if (http) {
      server_.setServer(http);
      server_.setLogFile(getSystemLogDirectory() + L"SarnServer.log");
      const auto reply = server_.getEx(Server::getEndPoint(eDatabase) + L"version");
      const Zb::Ptr<iHTTPResponse>& response = reply.second;
      // Tested ahead of the general failure branch, which can tell only a time-out from an
      // unreachable server.
      if (response && response->getStatus() == iHTTPResponse::eUntrustedServer) {
         LogBoth("ZbSarn::Connection::connect() : the certificate of %s does not prove it is that server; not connected\n",
                 utf8Of(copy.host).c_str());
         result = iMediaFileRepository::eLogInUntrustedServer;
      } else if (response && !LoggingJSONServer::isSuccess(response->getStatus()))
         result = response->getStatus() == iHTTPResponse::eRequestTimeout ? iMediaFileRepository::eLogInTimedOut
                                                                          : iMediaFileRepository::eLogInUnreachable;
      else if (response && reply.first) {
         const Zb::Ptr<JSON::Element> version = reply.first;
         // The version is expected as an array of numbers, and -1 stands for a part that is not
         // there. [5, 2] gives 5 and 2 and is accepted; [5] gives 5 and -1 and is refused, as is
         // [6, 0]. A reply that is no array is logged as -1.-1.
         const bool numbers = version->isArray();
         const int major = numbers && version->getNumChildren() > 0 ? int(version->getChild(0)->asDouble(-1)) : -1;
         const int minor = numbers && version->getNumChildren() > 1 ? int(version->getChild(1)->asDouble(-1)) : -1;
         if (numbers && version->getNumChildren() >= 2 && major == 5 && minor >= 0) {
            // Replaced only after the version check, so a failed attempt leaves the earlier
            // details in place.
            details_ = copy;
            connected_ = true;
            retrieveInstanceID();
            result = iMediaFileRepository::eLogInSuccess;
         } else {
            LogBoth("ZbSarn::Connection::connect() : Server running incompatible software (%d.%d required, %d.%d "
                    "running)\n",
                    5, 0, major, minor);
            result = iMediaFileRepository::eLogInIncompatibleServer;
         }
      }
   }
   if (!connected_)
      server_.setServer(Zb::Ptr<iHTTPServer>());
   return result;
}

void Connection::retrieveInstanceID()
{
   // Cleared before the request, so that a failure leaves an empty identifier and not the one of a
   // server used earlier.
   instanceID_ = LightweightString<wchar_t>();
   if (!server_.getHTTPServer())
      return;
   const Zb::Ptr<JSON::Element> reply = server_.get(Server::getEndPoint(eAdmin) + L"cluster");
   if (reply)
      instanceID_ = reply->getWString("uuid");
}

int Connection::signIn(const Credentials& credentials)
{
   // Its destructor runs at each return below, after the result is settled, so the permissions are
   // updated on success and on failure alike.
   struct UpdatePermissions
   {
      ~UpdatePermissions() { PermissionsManager::updateServer(); }
   } updateAtEnd;

   if (!connected_)
      return iMediaFileRepository::eLogInFailed;
   // A second sign-in needs a signOut first. The same code is returned further down when the
   // server itself answers "already_logged_in".
   if (user_.valid())
      return iMediaFileRepository::eLogInAlreadySignedIn;
   // Checked before the credentials and the client are touched, so this failure leaves both as
   // they were.
   if (Lease::localAddress().empty()) {
      LogBoth("ZbSarn::Connection::signIn() : Unable to get local IP addresses - signIn() failed\n");
      return iMediaFileRepository::eLogInFailed;
   }
   appID_ = L"browse";
   details_.credentials = credentials;
   // The connection is made again so that it sends the new credentials.
   server_.setServer(OSPrivate()->network()->createHTTPServer(details_));

   HTTPRequest users(Server::getEndPoint(eUsers));
   users.addOpt(L"username", credentials.getUserName());
   const auto userReply = server_.getEx(users.asString(HTTPRequest::eEscaped));
   // Failing to get the user record does not end the sign-in: the application stays "browse", and
   // the lease request below decides. The user then has no administrator right and no features.
   const bool userKnown = userReply.second && LoggingJSONServer::isSuccess(userReply.second->getStatus());
   const Zb::Ptr<JSON::Element> user = userKnown ? userReply.first : Zb::Ptr<JSON::Element>();
   if (user)
      if (const Zb::Ptr<JSON::Element> applications = user->getChild("applications"))
         for (const Zb::Ptr<JSON::Element>& application : applications->getChildren())
            if (application && application->asString() == "fable")
               appID_ = L"fable";

   const Zb::Ptr<iHTTPResponse> response = lease_.take(credentials.getUserName(), appID_);
   if (response && LoggingJSONServer::isSuccess(response->getStatus())) {
      lease_.start(msecsNow());
      initAMQP();
      // A reference into details_, so the headers also reach clients made from it later. details_
      // outlives a session, hence the removal first: a second sign-in would otherwise add each
      // header again.
      iHTTPServer::Options& options = details_.params.options;
      removeOption(options, kOriginHeader);
      removeOption(options, kEncodingHeader);
      const LightweightString<char> origin = getOriginID();
      if (!origin.empty())
         options.emplace_back(kOriginHeader, fromUTF8(origin));
      options.emplace_back(kEncodingHeader, L"gzip, deflate");
      // The client in use was made before these headers were known, so it has to be told of them
      // separately.
      if (const Zb::Ptr<iHTTPServer> http = server_.getHTTPServer())
         http->setStandingHeaders(options);
      // The three results are dropped; the calls are made for what they load, once the credentials
      // are in place.
      getCustomMetadata(false);
      getAutomationTemplates(127, false);
      getMediaSpaces(false, LoggerHandle());
      // Filled only once the lease is taken, so a refused sign-in leaves no user behind.
      user_.credentials_ = credentials;
      user_.administrator_ = user && user->getBool("is_administrator", false);
      setAllowedUserFeatures(user);
      return iMediaFileRepository::eLogInSuccess;
   }

   // Refused: the password is not kept.
   details_.credentials = Credentials(credentials.getUserName(), LightweightString<wchar_t>());
   // Cleaning details_ is not enough, because the client in use was made with the refused
   // password; this one takes its place.
   server_.setServer(OSPrivate()->network()->createHTTPServer(details_));
   const LightweightString<wchar_t> text = LoggingJSONServer::getResponseAsString(response);
   // A reason that is not JSON is logged below with the reply's text and status.
   const LightweightString<char> reasonText = toUTF8(text);
   const Zb::Ptr<JSON::Element> reason =
      text.empty() ? Zb::Ptr<JSON::Element>() : JSON::parseQuietly(reasonText.c_str(), reasonText.size());
   const int status = response ? response->getStatus() : 0;
   if (reason) {
      // The word in the reply goes before the status: "maximum_users" gives eLogInMaxUsers even if
      // the status is 401. Other words are logged and count as a plain failure.
      const LightweightString<char> word = reason->getString("result");
      if (word == "app_not_enabled_for_user")
         return iMediaFileRepository::eLogInNotEnabled;
      if (word == "maximum_users")
         return iMediaFileRepository::eLogInMaxUsers;
      if (word == "already_logged_in")
         return iMediaFileRepository::eLogInAlreadySignedIn;
      LogBoth("ZbSarn::Connection::signIn() : %s (%d)\n", utf8Of(text).c_str(), status);
      return iMediaFileRepository::eLogInFailed;
   }
   if (!response)
      return iMediaFileRepository::eLogInFailed;
   LogBoth("ZbSarn::Connection::signIn() : %s (%d)\n", utf8Of(text).c_str(), status);
   // Reached only with a reply that is not JSON, where the status is all there is to go by: 401 is
   // a refusal, 408 a time-out, and 500, for example, a plain failure.
   return status == iHTTPResponse::eUnauthorized     ? iMediaFileRepository::eLogInRefused
          : status == iHTTPResponse::eRequestTimeout ? iMediaFileRepository::eLogInTimedOut
                                                     : iMediaFileRepository::eLogInFailed;
}

void Connection::setAllowedUserFeatures(const Zb::Ptr<JSON::Element>& user)
{
   // Emptied first, so that a right withdrawn on the server does not linger. Features and
   // application names then share one set: features ["create_projects"] with applications
   // ["fable"] leaves both words in it. Without a features array the set stays empty and the
   // applications are not looked at.
   user_.features_.clear();
   const Zb::Ptr<JSON::Element> features = user ? user->getChild("features") : Zb::Ptr<JSON::Element>();
   if (features && features->isArray()) {
      for (const Zb::Ptr<JSON::Element>& feature : features->getChildren())
         if (feature && feature->getType() == JSON::Element::eString)
            user_.features_.insert(feature->asString());
      if (const Zb::Ptr<JSON::Element> applications = user->getChild("applications"))
         for (const Zb::Ptr<JSON::Element>& application : applications->getChildren())
            if (application && application->getType() == JSON::Element::eString)
               user_.features_.insert(application->asString());
   }
   // Passed on at every run, even with an empty set, so that the rights of an earlier user or
   // record are overwritten.
   PermissionsManager::setProjectCreationAllowed(user_.isAllowed("create_projects"));
   PermissionsManager::setMetadataWriteAccess(user_.isAllowed("meta_data_writes"));
   PermissionsManager::setLockedMetadataWriteAccess(user_.isAllowed("update_all_meta_data"));
   PermissionsManager::setLocalExportAllowed(user_.isAllowed("fable_local_export"));
}

int Connection::handleFeaturesChange(const NotifyMsg& message, Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> json = message.getData<JSON::Element>();
   const Zb::Ptr<JSON::Element> value = json ? json->getChild("value") : Zb::Ptr<JSON::Element>();
   if (!value)
      return 1;
   // The bus also reports changes to other users, which must not alter this session's rights. The
   // value is read with the same fields as the user record in signIn.
   if (value->getWString("username") == details_.credentials.getUserName()) {
      user_.administrator_ = value->getBool("is_administrator", false);
      setAllowedUserFeatures(value);
   }
   return 1;
}

int Connection::renewLoginLease(const NotifyMsg&, Zb::Ptr<iTaskLog>&)
{
   if (user_.valid())
      lease_.renew(user_.credentials_.getUserName(), appID_);
   return 1;
}

int Connection::handleEvent(Event& event)
{
   if (event.type_ != eTimeTick)
      return 1;
   // The event's time is the millisecond clock cut to 32 bits: compared wrap-safe.
   const uint32_t now = event.time_ ? event.time_ : uint32_t(uint64_t(msecsNow()));
   // While a session waits for its server, a try may be signing the user in on the wait's
   // thread: the user is not read meanwhile.
   if (serverWait_.tick(now) || !user_.valid())
      return 1;
   bool due = false;
   // The first tick after a loss sets the retry time: a tick at 60000 ms asks for 65000. Later
   // ticks find retrying_ true and leave it alone; setting it at every tick would keep pushing the
   // renewal away.
   if (lost_) {
      if (!retrying_.exchange(true))
         lease_.dueIn(now, kRetrySecs * 1000);
      due = lease_.isDue(now, kRetrySecs * 1000);
   } else {
      due = lease_.isDue(now);
   }
   // Never on "Sarn Tasks": a renewal must not wait behind a request that takes long.
   if (due)
      lease_.renewSoon(user_.credentials_.getUserName(), appID_);
   return 1;
}

void Connection::handleLeaseRenewed(bool taken)
{
   if (!taken) {
      // A lease the server does not renew is a lost server, whatever the answer was.
      if (!lost_) {
         // Done for the first failed renewal only. With a user signed in, handleConnectionLost
         // sets lost_, so retries that fail later pass without another notice.
         server_.markUnreachable();
         handleConnectionLost();
      }
      return;
   }
   // exchange reads and clears the flag in one step, so one loss gives one return notice, and an
   // ordinary renewal gives none.
   if (lost_.exchange(false))
      sayServerBack();
}

void Connection::sayServerBack()
{
   // State comes before the notice, so a listener that asks isConnected() at once is told true.
   // connected_ must also be true again for handleConnectionLost to act on the next loss.
   server_.markReachable();
   connected_ = true;
   LogBoth("ZbSarn::Connection : the server answers again\n");
   issueNotification(NotifyMsg(LightweightString<char>("129")), eConnectionBack);
}

void Connection::signOut()
{
   if (!user_.valid())
      return;
   // Comes before lost_ is cleared, since a renewal reports on the lease's thread and can set
   // lost_ itself. The release needs the user's name and appID_, so both are wiped only after it.
   lease_.settle();
   lost_ = false;
   lease_.release(user_.credentials_.getUserName(), appID_);
   user_.reset();
   appID_ = LightweightString<wchar_t>();
   // The password goes; the connection is made again without it.
   details_.credentials = Credentials(details_.credentials.getUserName(), LightweightString<wchar_t>());
   // After a disconnect there is no client, and none is made here.
   if (server_.getHTTPServer()) {
      const Zb::Ptr<iHTTPServer> http = OSPrivate()->network()->createHTTPServer(details_);
      server_.setServer(http);
   }
}

void Connection::disconnect()
{
   // Neither releases the lease nor resets the user: signOut does that and needs the client
   // dropped below, so it has to come first.
   lease_.settle();
   lost_ = false;
   disableAMQPReception();
   mediaSpaces_.stopMounting();
   mediaSpaces_.unmountMediaSpaces();
   server_.setServer(Zb::Ptr<iHTTPServer>());
   // Emptied so that a later connection, perhaps to another server, does not start with this one's
   // data.
   mediaSpaces_.clear();
   automationTemplates_.clear();
   customMetadata_.clear();
   // Set directly, so no loss notice goes out; a loss reported afterwards finds the flag false and
   // is ignored.
   connected_ = false;
}

void Connection::initAMQP()
{
   // Takes the host and other settings from the session but not the user's credentials: the bus
   // has its own, fetched from the server. If that request fails they stay empty, and reception is
   // still enabled.
   iHTTPServer::ConnectionRequest bus(details_);
   bus.port = int32_t(getAMQPPort());
   bus.credentials = Credentials();
   const Zb::Ptr<JSON::Element> reply = server_.get(Server::getEndPoint(eAMQPServiceDetails));
   if (reply)
      bus.credentials = Credentials(reply->getWString("username"), reply->getWString("password"));
   enableAMQPReception(bus);
}

void Connection::receiveAMQP(const Zb::Ptr<JSON::Element>& json)
{
   if (!isSarnProjectSpace() || !connected_)
      return;
   const NotifyMsg message{Zb::Ptr<iObject>(json)};
   queueTask(Zb::Ptr<iBackgroundTask>(
                new MethodTask<Connection>(this, &Connection::handleAMQPMessage, LightweightString<wchar_t>(), message, 0)),
             0);
   // Changes of rights are handled as a task of their own and do not reach the bus listeners;
   // other messages go to the listeners at once, on the calling thread. Both kinds have been
   // queued for the log above.
   const LightweightString<wchar_t> key = json->getWString("key");
   if (key == L"admin:user:features:changed" || key == L"user:updated:permissions")
      queueTask(Zb::Ptr<iBackgroundTask>(
                   new MethodTask<Connection>(this, &Connection::handleFeaturesChange, LightweightString<wchar_t>(), message, 1)),
                1);
   else
      bus_.issueAMQP(message);
}

int Connection::handleAMQPMessage(const NotifyMsg& message, Zb::Ptr<iTaskLog>&)
{
   MessageBus::log(server_, message.getData<JSON::Element>(), getOriginID());
   return 1;
}

void Connection::queueTask(const Zb::Ptr<iBackgroundTask>& task, int importance)
{
   // A task that comes after shutdown is dropped without a word, since the singleton outlives its
   // queue.
   if (taskQueue_)
      taskQueue_->queueTask(task, importance);
}

void Connection::handleConnectionLost()
{
   // Tasks and the lease's thread may report the same loss; the one that turns the flag goes on,
   // the others return.
   if (!connected_.exchange(false))
      return;
   // A signed-in user's session is kept: the lease goes on being renewed, and the first
   // renewal the server takes brings the connection back.
   if (user_.valid()) {
      // Must precede lost_: handleEvent looks at lost_ first, and a tick in between could find
      // retrying_ still true from an earlier loss and leave the retry time unset.
      retrying_ = false;
      lost_ = true;
   }
   issueNotification(NotifyMsg(LightweightString<char>("128")), eConnectionLost);
}

const std::map<LightweightString<wchar_t>, Template>& Connection::getCustomMetadata(bool refresh)
{
   // The state, server and user name are read at each call, so the cache is told of the session as
   // it is now.
   return customMetadata_.get(refresh, {isConnected(), instanceID_, details_.credentials.getUserName()});
}

void Connection::shutdown(Shutdown::eExitType)
{
   // The wait and the lease go first because both call back into this object from their own
   // threads. Mounting is stopped before unmounting, so that no space is mounted again behind it.
   serverWait_.stop();
   lease_.stop();
   mediaSpaces_.stopMounting();
   mediaSpaces_.unmountMediaSpaces();
   mediaSpaces_.clear();
   taskQueue_ = Zb::Ptr<TaskQueue>();
}

} // namespace ZbSarn
