#pragma once

#include "fakes/HTTPTestServer.h"
#include "fakes/TestCertificates.h"

#include <nlohmann/json.hpp>

#include <functional>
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
//    GET  admin/mediaspaces, admin/mountpoints[/<uuid>], admin/clients, admin/users/ (list)
//    GET  stored images of the listed users; PUT database/sequences/<id>/acquire|release
//    POST database/assets/associations/ ({"asset_collection_id"} of the new collection),
//         PUT and DELETE database/assets/associations/<uuid> of a known one
//    GET  database/custom_metadata_configurations, automation/templates/external (as set;
//         "[]" until then)
//    GET  database/files?media_space=<uuid>&path=<path> ({"file": {"filesize"}} of a
//         media-space file), POST transfer/download (a transfer of a media-space file named
//         by space name and path) and GET transfer/download/<transfer> (its bytes)
// Anything else is 404. A test can make chosen requests fail (a status, a slow reply, a
// dropped connection), turn the server hostile for chosen requests, publish notices on a
// private broker under the server's account, and send zlib-compressed datagrams to a UDP
// port. Thread-safe.
class SarnServer
{
public:
   // Replies of a hostile server, each far past what a client should take.
   enum eHostile
   {
      eFriendly,   // the server's own replies
      eHuge,       // 72 MiB of small JSON objects in one list
      eSlow,       // 1,000 bytes of JSON at 2.5 bytes a second
      eInflating,  // gzip ("Content-Encoding") that decodes to 256 MiB of small JSON objects
      eFlatObject, // status 500 with one flat JSON object of 300,000 members (4 MiB)
      eEndless     // small JSON objects without end, at full speed
   };
   static HTTPTestReply hostileReply(eHostile kind);

   // On port (0: one the system chooses; a port in use throws std::runtime_error).
   explicit SarnServer(int port = 0);
   ~SarnServer();
   SarnServer(const SarnServer&) = delete;
   SarnServer& operator=(const SarnServer&) = delete;

   int port() const { return server_->port(); }
   // Closes every connection and answers nothing more; only the destructor may follow.
   void stop() { server_.reset(); }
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

   // A file of the server's file store, served at "files/" + path with ranged GETs (206 and
   // Content-Range for a "Range: bytes=a-b" request, 416 past the end).
   void addStoredFile(const std::string& path, const std::string& bytes);

   // A file in a media space that is not mounted here, known by the space's uuid and name and
   // its path in the space (a leading '/' is not part of it).
   void addMediaSpaceFile(const std::string& uuid, const std::string& name, const std::string& path,
                          const std::string& bytes);

   // The hits every new cached search holds: JSON elements of "results".
   void setCustomMetadataConfigurations(const std::string& json);
   void setAutomationTemplates(const std::string& json);
   void setSearchHits(const std::vector<std::string>& hits);
   // Repository searches: a new cached search whose body's "group" is `group` holds these
   // hits instead, and reports `count` results (the number of hits when -1).
   void setSearchHitsForGroup(const std::string& group, const std::vector<std::string>& hits, long long count = -1);
   // Media-space folders: GET admin/mediaspaces/<uuid>/folders[/<path>] answers the list set
   // for that uuid and path (404 when none); PUT of such a path creates the folder, which
   // createdFolders lists as "<uuid>/<path>" (decoded), in order.
   void setMediaSpaceFolders(const std::string& uuid, const std::string& path, const std::string& json);
   // GET database/projects: the JSON list (404 until set). A project POSTed to
   // database/projects joins the list (the posted object with its "project_id"), and is
   // taken out of it by DELETE database/projects/<id>; a listed project's contents are "[]"
   // until set. GET database/projects/<id> answers a listed project's record; PUT of it
   // keeps the members sent when its "project_uuid" is the listed one, else answers 400.
   void setProjects(const std::string& json);
   // A listed project's record as JSON text; empty when none is listed with that id.
   std::string project(int id) const;
   std::vector<std::string> createdFolders() const;
   // Forgets every cached search (pages of them are then 404).
   void dropCachedSearches();

   // The next `times` requests whose method and path (without "api/v2/") start with
   // `prefix` ("GET database/version") get this reply.
   void failNext(const std::string& prefix, const HTTPTestReply& reply, int times = 1);
   // Every later request whose method and path start with `prefix` gets this reply, until
   // stopFailing(prefix): a server out of reach for as long as the test says. failNext comes
   // first.
   void failAlways(const std::string& prefix, const HTTPTestReply& reply);
   void stopFailing(const std::string& prefix);
   // Every later request whose method and path start with `prefix` gets the hostile reply
   // of that kind, until the prefix is made eFriendly again. failNext comes first.
   void setHostile(const std::string& prefix, eHostile kind);
   // The next request whose method and path start with `prefix` runs `action` (on the
   // server's thread, nothing locked) before it is answered: what happens while a client
   // waits for that reply.
   void whileAnswering(const std::string& prefix, std::function<void()> action);

   // Uploads and scans: "transfer/upload" answers each record with a transfer id; chunks to
   // "transfer/upload_chunked/<id>" collect the bytes, ".../finalise" stores them as the file
   // of the record's "file_path". Sequence files posted to "database/sequences/<id>/<kind>"
   // are kept as sent; asset associations posted to "database/assets/associations" are
   // known by their "asset_collection_uuid" afterwards: PUT ".../associations/<uuid>" then
   // replaces the body kept and DELETE forgets the collection (both 404 for one not known).
   std::string uploadedFile(const std::string& filePath) const;
   std::vector<std::string> uploadedFiles() const;
   std::string sequenceFile(int id, const std::string& kind) const;
   bool hasAssociation(const std::string& uuid) const;
   void addAssociation(const std::string& uuid);
   // The body a known collection was last posted or put with; empty when none.
   std::string association(const std::string& uuid) const;
   // A media file the server holds at path of a media space: "database/files/0" deletes it
   // (200), and answers 404 for any other path.
   void addRemoteFile(const std::string& mediaSpaceUUID, const std::string& path);
   bool hasRemoteFile(const std::string& mediaSpaceUUID, const std::string& path) const;

   std::vector<HTTPTestRequest> requests() const { return server_->requests(); }
   // Every request answered, also those past the ones kept.
   std::size_t requestCount() const { return server_->requestCount(); }

   // ---- Publishing: what clients create, change and delete ---------------------------------
   // POST database/log_entries, sequence_markers, .../comments, project_clips,
   // project_entries, project_folders, clips/placeholders, clips/<id>/subclip and sequences
   // answer a new id (a sequence: {"sequence_id"}, and its record is kept); GET log_entries
   // ?capture_id= and sequence_markers?sequence_id= list the markers kept, with their
   // comments; PUT and DELETE of markers change or drop them; PUT database/metadata,
   // assets, captures and projects answer {}; PUT database/files?check_exists=true answers
   // the files added for the hashes sent.
   // Markers kept on the server: log entries of a capture (or sequence markers of a
   // sequence), each the JSON object the server answers.
   void addMarker(bool sequence, int owner, int id, const std::string& json);
   std::vector<std::string> markers(bool sequence, int owner) const;
   // What GET database/assets/<asset>/associations answers: the asset's collections (a JSON
   // list); 404 until set.
   void setAssetCollections(const std::string& asset, const std::string& json);
   // What GET database/project_folders/<id>?contents=true answers (a JSON list).
   void setFolderContents(int folder, const std::string& json);
   // A server file of that content hash ("hash" and one of "clip_id", "image_id" ...).
   void addFileHash(const std::string& json);
   // The reply of GET database/files?hash=<hash>: {"file": {"asset": <asset>}}.
   void addFileByHash(const std::string& hash, const std::string& asset);
   // The next POST of a creation answers with this status and body, once (0: as usual).
   void setNextCreationReply(int status, const std::string& body);
   // Requests whose method and path (without "api/v2/" and the query) start with prefix.
   std::vector<HTTPTestRequest> requestsTo(const std::string& prefix) const;

   // admin/mediaspaces and admin/mountpoints: the JSON elements of each list, in order.
   void setMediaSpaces(const std::vector<std::string>& spaces);
   void setMountPoints(const std::vector<std::string>& points);
   // A media space {"uuid", "name", "description" = name, ...more} with an "smb" mount point
   // on host "storage.test" whose share is `share` (the folder of that name in the mount
   // root is the space's storage, which the test fills).
   void addMediaSpace(const std::string& uuid, const std::string& name, const std::string& share, const std::string& more = "");
   // admin/mountpoints/<uuid>: the reply object for that uuid (404 when none).
   void setMountPoint(const std::string& uuid, const std::string& json);

   // admin/clients: the JSON list of client builds (404 when empty).
   void setClientBuilds(const std::string& json);
   // The user list (admin/users/ without "username"): each user's "username", "fullname" and
   // "thumbnail"; the thumbnail's bytes are served as the stored image of that name.
   void addListedUser(const std::string& name, const std::string& fullName, const std::string& thumbnail,
                      const std::string& picture);

   // ---- Notices: single records the notice handlers fetch ----------------------------------
   // Every later request whose method and path (without "api/v2/" and the query) equal
   // `call` ("GET database/projects/42") is answered with this status and body.
   void setReply(const std::string& call, int status, const std::string& body);

   // The message bus: the client account handed out by admin/service-details/amqp.
   // ---- A server project's contents, folder tree, folders and entries ---------------------
   // GET database/projects/<project>?contents=true answers `json` (a JSON list of entries,
   // each naming its asset by "clip_id", "sequence_id", "file_id" or "image_id", with
   // "last_modified"); ?folders=true&tree=true answers `tree` ({"children": [...]}). 404
   // until set.
   void setProjectContents(int project, const std::string& json);
   // The server's own clock: this machine's plus `seconds` (0 unless set), as a server whose
   // clock runs ahead or behind has it. date() is that clock's now plus `later` seconds in the
   // server's date text ("2026-01-01T00:00:00Z"), for the "last_modified" of listings.
   void setClockOffset(long long seconds);
   std::string date(long long later = 0) const;
   void setProjectTree(int project, const std::string& tree);
   // GET database/project_folders/<folder> without "contents": the folder's record.
   void setFolderRecord(int folder, const std::string& json);
   // GET database/project_entries/<entry>: the entry's record.
   void setProjectEntry(int entry, const std::string& json);
   // A comment of a marker kept with addMarker (its JSON object, "comment_id" included).
   void addMarkerComment(int marker, const std::string& json);

   // The broker whose client account the bus details give out; a password other than empty
   // is given out in place of the account's (a client the broker refuses).
   void useBroker(RabbitBroker* broker, const std::string& busPassword = {});
   // Publishes {"key", "value" (JSON text; none when empty), "origin"} as the server.
   bool publishNotice(const std::string& key, const std::string& value, const std::string& origin);
   // Sends json, zlib-compressed, as one datagram to 127.0.0.1:port.
   static bool sendDatagram(int port, const std::string& json);

   // ---- Server jobs ---------------------------------------------------------------------
   // GET database/files?hash=2:<hash> answers {"locations": [{"media_space_name",
   // "userpath"}...]} for a hash given a location here.
   void addFileLocation(const std::string& hash, const std::string& mediaSpaceName, const std::string& userPath);
   // POST scan/mediaspace or scan/asset answers a new scan id as a JSON string (ids
   // 5ca00000-0000-4000-8000-<n>, from 1); GET scan/<kind>/<id> answers {"state":"queued"}
   // until set here; POST scan/stopmediaspace answers 200.
   void setScanState(const std::string& job, int status, const std::string& json);
   // PUT automation/templates/external/<id>/trigger answers {"job_id"} of a new run
   // (a0700000-...-<n>); GET automation/jobs/<run> answers {"status":"queued"} until set
   // here; PUT automation/jobs/<run>/stop makes it {"status":"stopped"}.
   void setAutomationStatus(const std::string& run, int status, const std::string& json);
   // POST transfer/copy answers [{"transfer"}] of a new copy (c0900000-...-<n>); GET
   // transfer/copy/<id> answers its status list, "Initial" at 0 % until set here.
   void setCopyStatus(const std::string& transfer, int status, const std::string& json);
   static std::string jobID(const char* prefix, int number);

private:
   bool serverJobs(const HTTPTestRequest& request, const std::string& path,
                   const std::map<std::string, std::string>& query, HTTPTestReply& out);
   std::map<std::string, std::vector<std::map<std::string, std::string>>> fileLocations_;
   std::map<std::string, std::pair<int, std::string>> scanStates_;
   std::map<std::string, std::pair<int, std::string>> automationStates_;
   std::map<std::string, std::pair<int, std::string>> copyStates_;
   int nextScan_ = 1;
   int nextRun_ = 1;
   int nextCopy_ = 1;

   HTTPTestReply handle(const HTTPTestRequest& request);
   bool publishing(const HTTPTestRequest& request, const std::string& path, const std::map<std::string, std::string>& query,
                   HTTPTestReply& out);
   HTTPTestReply records(const std::string& kind, const std::string& ids);
   HTTPTestReply search(const HTTPTestRequest& request, const std::string& path);
   HTTPTestReply storedFile(const HTTPTestRequest& request, const std::string& bytes) const;
   HTTPTestReply mediaSpaceFile(const HTTPTestRequest& request, const std::string& path,
                                const std::map<std::string, std::string>& query);
   // The upload, scan and association requests; false for any other (lock_ held).
   bool transfers(const HTTPTestRequest& request, const std::string& path, HTTPTestReply& out);

   TestAuthority authority_;
   mutable std::mutex lock_;
   long long clockOffset_ = 0;
   int versionStatus_ = 200;
   std::string versionBody_ = "[5,2]";
   std::string clusterID_ = "c0ffee00-0000-4000-8000-000000000001";
   std::map<std::string, SarnUserAccount> users_;
   int refusalStatus_ = 0;
   std::string refusalBody_;
   std::map<std::string, std::map<int, std::string>> records_;
   std::map<std::string, std::string> filesByHash_;
   int nextCreationStatus_ = 0;
   std::string nextCreationBody_;
   std::vector<std::string> hits_;
   std::vector<std::string> mediaSpaces_;
   std::vector<std::string> mountPoints_;
   std::map<std::string, std::string> mountPointOf_;
   std::string clientBuilds_;
   std::vector<std::string> listedUsers_;
   std::map<std::string, std::string> pictures_;
   std::map<std::string, std::string> storedFiles_;
   // Media-space files by "<uuid or name>\n<path>"; transfers by id, to the same key.
   std::map<std::string, std::string> spaceFiles_;
   std::map<std::string, std::string> downloads_;
   std::string configurations_ = "[]";
   std::string templates_ = "[]";
   std::map<std::string, std::vector<std::string>> cachedSearches_;
   struct GroupHits
   {
      std::vector<std::string> hits;
      long long count = -1;
   };
   std::map<std::string, GroupHits> groupHits_;
   std::map<std::string, std::string> spaceFolders_;
   std::vector<std::string> createdFolders_;
   std::string projects_;
   // The listed projects (lock_ held): a list, empty when none are; whether one has the id;
   // one added to the list; one taken out.
   nlohmann::ordered_json listedProjects() const;
   bool listsProject(int id) const;
   void listProject(int id, const nlohmann::ordered_json& posted);
   void forgetProject(int id);
   HTTPTestReply updateProject(int id, const nlohmann::ordered_json& sent);
   // The media-space folder requests; false for any other (lock_ held).
   bool mediaSpaceFolders(const HTTPTestRequest& request, const std::string& path, HTTPTestReply& out);
   int nextCacheID_ = 1;
   std::vector<std::pair<std::string, HTTPTestReply>> failures_;
   std::map<std::string, HTTPTestReply> lastingFailures_;
   std::vector<std::pair<std::string, std::function<void()>>> actions_;
   std::map<std::string, eHostile> hostile_;
   struct Transfer
   {
      std::string filePath;
      std::string bytes;
   };
   std::map<std::string, Transfer> transfers_;
   int nextTransfer_ = 1;
   std::map<std::string, std::string> uploaded_;
   std::map<std::string, std::string> sequenceFiles_;
   struct Marker
   {
      bool sequence = false;
      int owner = 0;
      std::string json;
      std::vector<std::string> comments;
   };
   std::map<int, Marker> markers_;
   std::vector<std::string> fileHashes_;
   std::map<int, std::string> folderContents_;
   std::map<std::string, std::string> assetCollections_;
   int nextPublished_ = 7001;
   std::set<std::string> associations_;
   std::map<std::string, std::string> associationBodies_;
   std::set<std::pair<std::string, std::string>> remoteFiles_;
   std::map<std::string, std::pair<int, std::string>> fixedReplies_;
   // A server project's contents, folder tree, folders and entries (lock_ held).
   bool projectRecords(const HTTPTestRequest& request, const std::string& path,
                       const std::map<std::string, std::string>& query, HTTPTestReply& out);
   std::map<int, std::string> projectContents_;
   std::map<int, std::string> projectTrees_;
   std::map<int, std::string> folderRecords_;
   std::map<int, std::string> projectEntries_;
   RabbitBroker* broker_ = nullptr;
   std::string busPassword_;
   std::unique_ptr<HTTPTestServer> server_;
};

} // namespace ZbTest
