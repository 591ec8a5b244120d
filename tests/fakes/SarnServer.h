#pragma once

#include "fakes/HTTPTestServer.h"
#include "fakes/TestCertificates.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ZbTest {

class RabbitBroker;

// A user account of the fake server.
struct SarnUserAccount
{
   std::string name;
   std::string password;
   std::vector<std::string> applications;
   std::vector<std::string> features;
   bool hasFeatures = true; // whether the user reply carries a "features" list
   bool administrator = false;
};

// A fake Sarn server on 127.0.0.1 over TLS with an authority of its own (trust it through
// "HTTPSCAFile"). It serves, under "api/v2/":
//    GET  database/version, admin/cluster, admin/users/?username=, admin/service-details/amqp
//    PUT  admin/login/<user> (HTTP basic authentication), admin/logout/<user>
//    GET  database/clips|sequences|files|images?ids=...  (records added by the test)
//    POST search/cached, GET and DELETE search/cached/<id>  (the hits set by the test)
//    PUT, POST, DELETE database/sequence_entries[/<id>], POST of uploads (any other path)
//    GET  database/custom_metadata_configurations, automation/templates/external (as set;
//         "[]" until then)
// Anything else is 404. A test can make chosen requests fail (a status, a slow reply, a
// dropped connection), publish notices on a private broker under the server's account, and
// send zlib-compressed datagrams to a UDP port. Thread-safe.
class SarnServer
{
public:
   SarnServer();
   ~SarnServer();
   SarnServer(const SarnServer&) = delete;
   SarnServer& operator=(const SarnServer&) = delete;

   int port() const { return server_->port(); }
   const std::string& authorityPem() const { return authority_.authority.certificatePem; }

   // The reply to database/version (default 200 "[5,2]").
   void setVersionReply(int status, const std::string& body);
   void setClusterID(const std::string& uuid);
   void addUser(const SarnUserAccount& user);
   // Every later sign-in is answered with this instead (status 0 for none).
   void setLoginRefusal(int status, const std::string& body);

   // Records by type ("clips", "sequences", "files", "images") and id; data is the JSON text
   // the record end point gives under "data" (for sequences the object itself).
   void addRecord(const std::string& kind, int id, const std::string& data);
   // A clip record {"clip_id": id, "asset": {"asset_id": assetID}, ...more}.
   void addClip(int id, int assetID = -1, const std::string& more = "");

   // The hits every new cached search holds: JSON elements of "results".
   void setCustomMetadataConfigurations(const std::string& json);
   void setAutomationTemplates(const std::string& json);
   void setSearchHits(const std::vector<std::string>& hits);
   // Forgets every cached search (pages of them are then 404).
   void dropCachedSearches();

   // The next `times` requests whose method and path (without "api/v2/") start with
   // `prefix` ("GET database/version") get this reply.
   void failNext(const std::string& prefix, const HTTPTestReply& reply, int times = 1);

   std::vector<HTTPTestRequest> requests() const { return server_->requests(); }
   // Requests whose method and path (without "api/v2/" and the query) start with prefix.
   std::vector<HTTPTestRequest> requestsTo(const std::string& prefix) const;

   // The message bus: the client account handed out by admin/service-details/amqp.
   void useBroker(RabbitBroker* broker);
   // Publishes {"key", "value" (JSON text; none when empty), "origin"} as the server.
   bool publishNotice(const std::string& key, const std::string& value, const std::string& origin);
   // Sends json, zlib-compressed, as one datagram to 127.0.0.1:port.
   static bool sendDatagram(int port, const std::string& json);

private:
   HTTPTestReply handle(const HTTPTestRequest& request);
   HTTPTestReply records(const std::string& kind, const std::string& ids);
   HTTPTestReply search(const HTTPTestRequest& request, const std::string& path);

   TestAuthority authority_;
   mutable std::mutex lock_;
   int versionStatus_ = 200;
   std::string versionBody_ = "[5,2]";
   std::string clusterID_ = "c0ffee00-0000-4000-8000-000000000001";
   std::map<std::string, SarnUserAccount> users_;
   int refusalStatus_ = 0;
   std::string refusalBody_;
   std::map<std::string, std::map<int, std::string>> records_;
   std::vector<std::string> hits_;
   std::string configurations_ = "[]";
   std::string templates_ = "[]";
   std::map<std::string, std::vector<std::string>> cachedSearches_;
   int nextCacheID_ = 1;
   std::vector<std::pair<std::string, HTTPTestReply>> failures_;
   RabbitBroker* broker_ = nullptr;
   std::unique_ptr<HTTPTestServer> server_;
};

} // namespace ZbTest
