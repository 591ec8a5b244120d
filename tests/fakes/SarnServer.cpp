/*
 * Plays an HTTP API server inside a test program: the test fills the members through the public
 * methods, and handle() composes a reply to a request from what they hold at that moment. The
 * test's threads and the request handler share those members under lock_, which is not recursive,
 * so code that runs with it held must not call a method that takes it. Replies forced by the test
 * win over the ordinary routes. The route helpers take an HTTPTestReply to fill and return true
 * when they have answered; false lets handle() try the next route, so the order of the routes is
 * part of the behaviour. Posted or uploaded data goes into the same members, where the test or a
 * later request finds it.
 */
#include "fakes/SarnServer.h"

#include "fakes/RabbitBroker.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

namespace ZbTest {

namespace {

// Undoes URL escaping: "a%2Fb+c" becomes "a/b c". A '%' with fewer than two characters after it is
// copied as it stands.
std::string decode(const std::string& text)
{
   std::string out;
   for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size()) {
         out.push_back(char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16)));
         // Skips the two hex digits; the loop's own step passes the '%'.
         i += 2;
      } else
         out.push_back(text[i] == '+' ? ' ' : text[i]);
   }
   return out;
}

// Splits at '&' and at the first '=' before decoding, so an escaped separator stays inside its
// value. "?start=5&flag" gives start = "5" and flag = ""; of two options with the same name the
// later one wins.
std::map<std::string, std::string> queryOf(const std::string& target)
{
   std::map<std::string, std::string> options;
   const std::size_t mark = target.find('?');
   if (mark == std::string::npos)
      return options;
   std::stringstream pairs(target.substr(mark + 1));
   std::string pair;
   while (std::getline(pairs, pair, '&')) {
      const std::size_t equals = pair.find('=');
      options[decode(pair.substr(0, equals))] = equals == std::string::npos ? "" : decode(pair.substr(equals + 1));
   }
   return options;
}

// The path without the leading "/api/v2/" and the query.
std::string pathOf(const std::string& target)
{
   // Without a '?' find gives npos and substr takes the whole target.
   std::string path = target.substr(0, target.find('?'));
   if (path.rfind("/api/v2/", 0) == 0)
      path.erase(0, 8);
   return path;
}

// Builds a reply and labels it JSON by its first character alone. A bare number such as "17" or a
// quoted string, which some routes send as an id, therefore goes out without a Content-Type.
HTTPTestReply reply(int status, const std::string& body)
{
   HTTPTestReply r;
   r.status = status;
   r.body = body;
   if (!body.empty() && (body[0] == '{' || body[0] == '['))
      r.headers.emplace_back("Content-Type", "application/json");
   return r;
}

// The text of a string member "name" of a flat JSON object, an escaped character taken as
// written after its backslash; false when there is none.
bool stringMember(const std::string& json, const std::string& name, std::string& value)
{
   const std::size_t key = json.find("\"" + name + "\"");
   // The search goes on behind the name's closing quote. In {"a":"x"} the name "a" is found at 1,
   // the search starts at 1 + 1 + 2 = 4, skips the colon and stops at the opening quote at 5.
   const std::size_t open = key == std::string::npos ? key : json.find_first_not_of(" \t\r\n:", key + name.size() + 2);
   if (open == std::string::npos || json[open] != '"')
      return false;
   // Cleared only once a string value is known to follow, so a missing member leaves the caller's
   // text alone; a string without an end leaves a partial value and gives false.
   value.clear();
   for (std::size_t i = open + 1; i < json.size(); ++i) {
      if (json[i] == '"')
         return true;
      if (json[i] == '\\' && i + 1 < json.size())
         ++i;
      value.push_back(json[i]);
   }
   return false;
}

// Escapes just the quote and the backslash, enough for names, ids and uuids; control characters go
// out as they are.
std::string jsonQuoted(const std::string& text)
{
   std::string out = "\"";
   for (char c : text) {
      if (c == '"' || c == '\\')
         out.push_back('\\');
      out.push_back(c);
   }
   return out + "\"";
}

// Joins items that are JSON already, with commas and no brackets; list() below is the one that
// quotes plain text.
std::string joined(const std::vector<std::string>& items)
{
   std::string out;
   for (std::size_t i = 0; i < items.size(); ++i)
      out += (i ? "," : "") + items[i];
   return out;
}

// Turns plain texts into a JSON array of strings: a and b give ["a","b"], no items give [].
std::string list(const std::vector<std::string>& items)
{
   std::string out = "[";
   for (std::size_t i = 0; i < items.size(); ++i)
      out += (i ? "," : "") + jsonQuoted(items[i]);
   return out + "]";
}

// user and password of "Authorization: Basic ..."; empty when absent.
std::pair<std::string, std::string> basicAuth(const HTTPTestRequest& request)
{
   const std::string header = request.header("Authorization");
   if (header.rfind("Basic ", 0) != 0)
      return {};
   const std::string coded = header.substr(6);
   std::string plain(coded.size(), '\0');
   // The decoded bytes take three quarters of the coded length at most, so the buffer made above
   // is large enough. A negative result means the text was not base64.
   const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(plain.data()),
                                 reinterpret_cast<const unsigned char*>(coded.data()), int(coded.size()));
   if (n < 0)
      return {};
   // EVP_DecodeBlock counts the padding as decoded zero bytes. "YTpiYw==" gives 6 bytes, "a:bc"
   // and two zeros, and the loop below takes the zeros off; left in place they would make the
   // password comparison fail.
   plain.resize(std::size_t(n));
   while (!plain.empty() && plain.back() == '\0')
      plain.pop_back();
   // The first colon divides the two, so a password may hold colons itself. Without a colon the
   // whole text is the user name.
   const std::size_t colon = plain.find(':');
   return colon == std::string::npos ? std::make_pair(plain, std::string())
                                     : std::make_pair(plain.substr(0, colon), plain.substr(colon + 1));
}

// `piece` repeated until the text holds at least `bytes`.
std::string repeated(const std::string& piece, std::size_t bytes)
{
   // Whole pieces only: the result may exceed `bytes` by up to one piece less a character, which
   // the reserve allows for.
   std::string out;
   out.reserve(bytes + piece.size());
   while (out.size() < bytes)
      out += piece;
   return out;
}

// A gzip stream of `piece` repeated to `bytes` decoded bytes.
std::string gzipOfRepeated(const std::string& piece, std::size_t bytes)
{
   // The block holds whole pieces (a piece of 14 characters makes it 1048586 bytes, just over 1
   // MiB), so feeding it again and again continues the pattern without a seam. Compressing block
   // by block avoids holding the full decoded text in memory.
   const std::string block = repeated(piece, 1 << 20);
   z_stream stream{};
   // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own,
   // to match the Content-Encoding that hostileReply() sends. A failed set-up gives an empty
   // string.
   if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
      return std::string();
   std::string out;
   char buffer[1 << 16];
   for (std::size_t fed = 0; fed < bytes;) {
      // The last round takes only what is left, so the decoded length is exactly `bytes`, even if
      // that cuts a piece in two.
      const std::size_t n = std::min(block.size(), bytes - fed);
      fed += n;
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
      stream.avail_in = uInt(n);
      // Computed after `fed` has moved on, so the last block is the one that carries Z_FINISH;
      // without it the stream would have no proper end.
      const int flush = fed < bytes ? Z_NO_FLUSH : Z_FINISH;
      // A full output buffer means deflate may hold more, so it is called again until it leaves
      // room; only then is the input used up and the next block may be set.
      do {
         stream.next_out = reinterpret_cast<Bytef*>(buffer);
         stream.avail_out = sizeof buffer;
         deflate(&stream, flush);
         out.append(buffer, sizeof buffer - stream.avail_out);
      } while (stream.avail_out == 0);
   }
   deflateEnd(&stream);
   return out;
}

// Ends in a comma so that repeats form the inside of an array; users of it that need valid JSON
// close with "{}]", which gives the last comma an element to stand before.
const char kSmallObject[] = "{\"clip_id\":1},";

} // namespace

// Builds a reply meant to strain a client's limits on size, time, decompression or parsing. The
// static bodies are all made on the first call, whatever kind it asks for, and the language makes
// other threads wait until each is ready, so the first hostile reply is slow to come.
HTTPTestReply SarnServer::hostileReply(eHostile kind)
{
   // Made once: the big ones cost time to build.
   static const std::string huge = "[" + repeated(kSmallObject, std::size_t(72) << 20) + "{}]";
   static const std::string inflating = gzipOfRepeated(kSmallObject, std::size_t(256) << 20);
   // One object with 300000 different members, k0 to k299999, with no nesting at all.
   static const std::string flat = [] {
      std::string out = "{";
      for (int i = 0; i < 300000; ++i)
         out += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
      return out + "}";
   }();
   HTTPTestReply hostile;
   hostile.headers.emplace_back("Content-Type", "application/json");
   switch (kind) {
   case eHuge:
      hostile.body = huge;
      break;
   case eSlow:
      // 980 characters are exactly 70 repeats of the 14-character object; with the brackets and
      // the closing {} the body is 984 bytes.
      hostile.body = "[" + repeated(kSmallObject, 980) + "{}]";
      hostile.delivery = HTTPTestReply::eSlow;
      // As many pieces as the body has bytes.
      hostile.pieces = int(hostile.body.size());
      hostile.pauseMs = 400;
      break;
   case eInflating:
      hostile.body = inflating;
      hostile.headers.emplace_back("Content-Encoding", "gzip");
      break;
   case eFlatObject:
      // Sent as an error status, so it exercises the path on which a client reads the body of a
      // failed call.
      hostile.status = 500;
      hostile.body = flat;
      break;
   case eEndless:
      hostile.body = repeated(kSmallObject, 1 << 16);
      hostile.delivery = HTTPTestReply::eEndless;
      break;
   // Not reached from handle(): setHostile() removes the entry for this kind instead of storing
   // it.
   case eFriendly:
      break;
   }
   return hostile;
}

SarnServer::SarnServer(int port) : authority_(TestAuthority::make())
{
   // Made in the body, when the members are initialised, because the handler uses them through
   // `this` and may run on another thread as soon as the server exists.
   server_ = std::make_unique<HTTPTestServer>([this](const HTTPTestRequest& request) { return handle(request); },
                                              authority_.server, port);
}

SarnServer::~SarnServer()
{
   server_.reset(); // no handler runs once the members go
}

// Status and body change under one lock, so a request cannot see the new status with the old body.
void SarnServer::setVersionReply(int status, const std::string& body)
{
   std::lock_guard<std::mutex> hold(lock_);
   versionStatus_ = status;
   versionBody_ = body;
}

void SarnServer::setClusterID(const std::string& uuid)
{
   std::lock_guard<std::mutex> hold(lock_);
   clusterID_ = uuid;
}

// Accounts are kept by name: adding a name again replaces the account, password and features
// included.
void SarnServer::addUser(const SarnUserAccount& user)
{
   std::lock_guard<std::mutex> hold(lock_);
   users_[user.name] = user;
}

// While the status is not 0, logins get this reply before their credentials are looked at; 0
// brings the check back.
void SarnServer::setLoginRefusal(int status, const std::string& body)
{
   std::lock_guard<std::mutex> hold(lock_);
   refusalStatus_ = status;
   refusalBody_ = body;
}

// `data` is raw JSON, not text to be quoted, and records() puts it into its answer unchanged. The
// same kind and id again replaces the record; requests that create clips, images and sequences
// store into the same map.
void SarnServer::addRecord(const std::string& kind, int id, const std::string& data)
{
   std::lock_guard<std::mutex> hold(lock_);
   records_[kind][id] = data;
}

// `more` is a run of JSON members without a comma in front. addClip(7, 9, "\"name\":\"x\"") stores
// {"clip_id":7,"asset":{"asset_id":9},"name":"x"}. The lock is taken in addRecord, so it must not
// be taken here.
void SarnServer::addClip(int id, int assetID, const std::string& more)
{
   addRecord("clips", id,
             "{\"clip_id\":" + std::to_string(id) + ",\"asset\":{\"asset_id\":" + std::to_string(assetID) + "}" +
                (more.empty() ? "" : "," + more) + "}");
}

void SarnServer::setCustomMetadataConfigurations(const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   configurations_ = json;
}

void SarnServer::setAutomationTemplates(const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   templates_ = json;
}

// Applies to searches made from now on. A cached search keeps the copy of the hits it was created
// with.
void SarnServer::setSearchHits(const std::vector<std::string>& hits)
{
   std::lock_guard<std::mutex> hold(lock_);
   hits_ = hits;
}

// Makes the server forget its searches, so a client that still pages through one gets a 404. The
// id counter goes on, so an old id is not given to a new search.
void SarnServer::dropCachedSearches()
{
   std::lock_guard<std::mutex> hold(lock_);
   cachedSearches_.clear();
}

// Queues the reply `times` times; each matching request uses up one entry. The prefix is compared
// with the method and the path without "/api/v2/" and without the query, as in "GET
// database/clips", which also matches "GET database/clips/7".
void SarnServer::failNext(const std::string& prefix, const HTTPTestReply& reply, int times)
{
   std::lock_guard<std::mutex> hold(lock_);
   for (int i = 0; i < times; ++i)
      failures_.emplace_back(prefix, reply);
}

// Stays in force until stopFailing() is called with the same prefix. Replies queued by failNext()
// for a matching call are used up first.
void SarnServer::failAlways(const std::string& prefix, const HTTPTestReply& reply)
{
   std::lock_guard<std::mutex> hold(lock_);
   lastingFailures_[prefix] = reply;
}

// Needs the very prefix that failAlways() was given, and leaves entries of failNext() in the
// queue.
void SarnServer::stopFailing(const std::string& prefix)
{
   std::lock_guard<std::mutex> hold(lock_);
   lastingFailures_.erase(prefix);
}

// Runs the action once, in the middle of the first matching request and before its reply is
// composed, so a change the action makes already shows in that reply. The action runs without
// lock_ held and may call the other methods of this class.
void SarnServer::whileAnswering(const std::string& prefix, std::function<void()> action)
{
   std::lock_guard<std::mutex> hold(lock_);
   actions_.emplace_back(prefix, std::move(action));
}

void SarnServer::setHostile(const std::string& prefix, eHostile kind)
{
   std::lock_guard<std::mutex> hold(lock_);
   if (kind == eFriendly)
      hostile_.erase(prefix);
   else
      hostile_[prefix] = kind;
}

// Takes no lock: it reads the request list of the HTTP server and none of the members that lock_
// guards. The query is left out of the comparison but is still there in the returned requests.
std::vector<HTTPTestRequest> SarnServer::requestsTo(const std::string& prefix) const
{
   std::vector<HTTPTestRequest> matching;
   for (const HTTPTestRequest& request : server_->requests())
      if ((request.method + " " + pathOf(request.target)).rfind(prefix, 0) == 0)
         matching.push_back(request);
   return matching;
}

// The broker is not owned and must outlive its use here; null means there is no bus. A password
// that is not empty is handed to clients in place of the broker's real one, which lets a test give
// them a wrong one.
void SarnServer::useBroker(RabbitBroker* broker, const std::string& busPassword)
{
   std::lock_guard<std::mutex> hold(lock_);
   broker_ = broker;
   busPassword_ = busPassword;
}

// `value` is raw JSON and is left out when empty, while key and origin are quoted: ("k", "3", "o")
// sends {"key":"k","value":3,"origin":"o"}. The result is false without a broker or when the
// broker did not take the notice.
bool SarnServer::publishNotice(const std::string& key, const std::string& value, const std::string& origin)
{
   RabbitBroker* broker = nullptr;
   {
      // Held only to copy the pointer. Publishing waits for the broker's confirmation, and with
      // the lock held no request could be answered meanwhile.
      std::lock_guard<std::mutex> hold(lock_);
      broker = broker_;
   }
   const std::string body =
      "{\"key\":" + jsonQuoted(key) + (value.empty() ? "" : ",\"value\":" + value) + ",\"origin\":" + jsonQuoted(origin) + "}";
   return broker && broker->publish(body);
}

// Sends the text as one zlib-compressed UDP packet to a port of this machine. True means the
// system took the whole packet, not that somebody received it; a packet above the UDP size limit
// gives false.
bool SarnServer::sendDatagram(int port, const std::string& json)
{
   uLongf size = compressBound(uLong(json.size()));
   std::string packed(size, '\0');
   if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(json.data()), uLong(json.size()),
                 6) != Z_OK)
      return false;
   // compress2 has replaced the upper bound in `size` by the real length; without the cut the
   // packet would end in unused zero bytes.
   packed.resize(size);
   const int fd = socket(AF_INET, SOCK_DGRAM, 0);
   sockaddr_in address{};
   address.sin_family = AF_INET;
   address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   address.sin_port = htons(uint16_t(port));
   const bool sent = sendto(fd, packed.data(), packed.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
                     ssize_t(packed.size());
   close(fd);
   return sent;
}

// Composes the reply to one request, in a fixed order: first a waiting action, then queued
// failures, lasting failures, hostile replies and fixed replies, then the ordinary routes. The
// first match answers, so a new route has to stand above any broader one that would take its
// calls.
HTTPTestReply SarnServer::handle(const HTTPTestRequest& request)
{
   const std::string path = pathOf(request.target);
   const std::string call = request.method + " " + path;
   // A unique_lock, because the lock has to be let go for actions, hostile replies and searches.
   // The helpers called below, apart from hostileReply() and search(), rely on it being held.
   std::unique_lock<std::mutex> hold(lock_);
   for (auto action = actions_.begin(); action != actions_.end(); ++action)
      if (call.rfind(action->first, 0) == 0) {
         // Moved out and erased before unlocking: otherwise a second request could run the same
         // action, and the iterator could be invalid by the time the lock is back.
         const std::function<void()> run = std::move(action->second);
         actions_.erase(action);
         hold.unlock();
         run();
         hold.lock();
         // One action for each request. The loop cannot go on in any case, since the erase has
         // made its iterator invalid.
         break;
      }
   for (auto failure = failures_.begin(); failure != failures_.end(); ++failure)
      if (call.rfind(failure->first, 0) == 0) {
         // Copied before the erase destroys the entry.
         HTTPTestReply forced = failure->second;
         failures_.erase(failure);
         return forced;
      }
   for (const auto& [prefix, forced] : lastingFailures_)
      if (call.rfind(prefix, 0) == 0)
         return forced;
   for (const auto& [prefix, kind] : hostile_)
      if (call.rfind(prefix, 0) == 0) {
         // A copy: once unlocked, the test may take the entry away.
         const eHostile chosen = kind;
         // The first hostile reply builds its large bodies, which would keep the test and other
         // requests waiting for the lock.
         hold.unlock();
         return hostileReply(chosen);
      }
   const std::map<std::string, std::string> query = queryOf(request.target);
   // Unlike the prefixes above, this compares the whole call, so a fixed "GET admin/clients" does
   // not touch the paths below it. The query plays no part.
   if (const auto fixed = fixedReplies_.find(call); fixed != fixedReplies_.end())
      return reply(fixed->second.first, fixed->second.second);
   if (call == "GET database/custom_metadata_configurations")
      return reply(200, configurations_);
   if (call == "GET automation/templates/external")
      return reply(200, templates_);
   if (call == "GET database/version")
      return reply(versionStatus_, versionBody_);
   if (call == "GET admin/cluster")
      return reply(200, "{\"uuid\":" + jsonQuoted(clusterID_) + "}");
   // Without a user name this is the list filled by addListedUser(); with one, the block below
   // looks in the accounts of addUser(). The two are separate, so a user that a test wants in both
   // must be added twice.
   if ((call == "GET admin/users/" || call == "GET admin/users") && !query.count("username"))
      return reply(200, "[" + joined(listedUsers_) + "]");
   if (call == "GET admin/users/" || call == "GET admin/users") {
      const auto found = query.count("username") ? users_.find(query.at("username")) : users_.end();
      if (found == users_.end())
         return reply(404, "{\"error\":\"no such user\"}");
      const SarnUserAccount& user = found->second;
      // The "features" member is left out altogether when the account has none set, which a client
      // can tell apart from an empty list.
      return reply(200, "{\"username\":" + jsonQuoted(user.name) +
                           ",\"is_administrator\":" + (user.administrator ? "true" : "false") +
                           (user.hasFeatures ? ",\"features\":" + list(user.features) : "") +
                           ",\"applications\":" + list(user.applications) + "}");
   }
   // Gives out the broker's restricted client account, not the server account that publishNotice()
   // publishes with.
   if (call == "GET admin/service-details/amqp") {
      if (!broker_)
         return reply(404, "{\"error\":\"no bus\"}");
      return reply(200,
                   "{\"username\":" + jsonQuoted(broker_->clientUser()) + ",\"password\":" +
                      jsonQuoted(busPassword_.empty() ? broker_->clientPassword() : busPassword_) + "}");
   }
   if (request.method == "PUT" && path.rfind("admin/login/", 0) == 0) {
      if (refusalStatus_ != 0)
         return reply(refusalStatus_, refusalBody_);
      const auto credentials = basicAuth(request);
      // The user in the path must exist, and the Basic credentials must carry that same name and
      // its password; a valid login for another user is a 401 too. Nothing is remembered, so later
      // requests are not checked for a login.
      const auto found = users_.find(decode(path.substr(12)));
      if (found == users_.end() || credentials.first != found->second.name || credentials.second != found->second.password)
         return reply(401, "Unauthorized");
      return reply(200, "{}");
   }
   if (request.method == "PUT" && path.rfind("admin/logout/", 0) == 0)
      return reply(200, "{}");
   if (call == "GET admin/mediaspaces")
      return reply(200, "[" + joined(mediaSpaces_) + "]");
   if (HTTPTestReply folders; mediaSpaceFolders(request, path, folders))
      return folders;
   // Nothing set is a 404, whereas an empty list "[]" is a 200. The first project posted to
   // database/projects turns the one into the other.
   if (call == "GET database/projects")
      return projects_.empty() ? reply(404, "no projects") : reply(200, projects_);
   if (call == "GET admin/mountpoints")
      return reply(200, "[" + joined(mountPoints_) + "]");
   if (request.method == "GET" && path.rfind("admin/mountpoints/", 0) == 0) {
      const auto found = mountPointOf_.find(decode(path.substr(18)));
      return found == mountPointOf_.end() ? reply(404, "{}") : reply(200, found->second);
   }
   if (call == "GET admin/clients")
      return clientBuilds_.empty() ? reply(404, "{}") : reply(200, clientBuilds_);
   if (request.method == "GET" && path.rfind("files/images/", 0) == 0) {
      // Only the last segment counts: a picture is found by its thumbnail name whatever stands
      // between.
      const auto found = pictures_.find(decode(path.substr(path.rfind('/') + 1)));
      return found == pictures_.end() ? reply(404, "{}") : reply(200, found->second);
   }
   // These four go in this order on purpose. serverJobs sees hash queries before publishing does.
   // transfers answers the deletion of database/files/0 from its own set, where publishing would
   // accept it unseen. projectRecords takes folder records before publishing answers the same path
   // with folder contents.
   if (HTTPTestReply job; serverJobs(request, path, query, job))
      return job;
   if (HTTPTestReply handled; transfers(request, path, handled))
      return handled;
   if (HTTPTestReply project; projectRecords(request, path, query, project))
      return project;
   if (HTTPTestReply published; publishing(request, path, query, published))
      return published;
   if (request.method == "PUT" && path.rfind("database/sequences/", 0) == 0)
      return reply(200, "{}");
   // Has to come before the loop below, whose "GET database/files" would read the call as a
   // request for records by id.
   if ((call == "GET database/files" && query.count("media_space")) || path.rfind("transfer/download", 0) == 0)
      return mediaSpaceFile(request, path, query);
   // Without "ids" the list is empty and records() answers [].
   for (const char* kind : {"clips", "sequences", "files", "images"})
      if (call == std::string("GET database/") + kind)
         return records(kind, query.count("ids") ? query.at("ids") : "");
   if (request.method == "GET" && path.rfind("files/", 0) == 0) {
      // Images were answered further up. A path that is not stored falls through to the 404 at the
      // end.
      const auto stored = storedFiles_.find(decode(path.substr(6)));
      if (stored != storedFiles_.end())
         return storedFile(request, stored->second);
   }
   if (path.rfind("search/cached", 0) == 0) {
      // search() takes the lock itself; calling it with the lock held would block for good.
      hold.unlock();
      return search(request, path);
   }
   if (path.rfind("database/sequence_entries", 0) == 0)
      return reply(200, "{}");
   // Any other POST succeeds without effect, so a test sees no error for a POST route that does
   // not exist here; requestsTo() shows what was sent.
   if (request.method == "POST")
      return reply(200, "{}");
   return reply(404, "{\"error\":\"not found\"}");
}

void SarnServer::setMediaSpaces(const std::vector<std::string>& spaces)
{
   std::lock_guard<std::mutex> hold(lock_);
   mediaSpaces_ = spaces;
}

void SarnServer::setMountPoints(const std::vector<std::string>& points)
{
   std::lock_guard<std::mutex> hold(lock_);
   mountPoints_ = points;
}

// `more` goes behind the description as it stands and therefore needs its own leading comma,
// unlike the one of addClip(). The mount point added along with the space names it by the same
// uuid.
void SarnServer::addMediaSpace(const std::string& uuid, const std::string& name, const std::string& share, const std::string& more)
{
   std::lock_guard<std::mutex> hold(lock_);
   mediaSpaces_.push_back("{\"uuid\":" + jsonQuoted(uuid) + ",\"name\":" + jsonQuoted(name) + ",\"description\":" + jsonQuoted(name) + more + "}");
   mountPoints_.push_back("{\"media_space_id\":" + jsonQuoted(uuid) +
                          ",\"space_type\":\"smb\",\"space_structure_type\":\"generic\",\"credentials\":{\"smb_host\":"
                          "\"storage.test\",\"smb_share\":" +
                          jsonQuoted(share) + "}}");
}

// Answers admin/mountpoints/UUID only; the list at admin/mountpoints is kept apart and does not
// change.
void SarnServer::setMountPoint(const std::string& uuid, const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   mountPointOf_[uuid] = json;
}

void SarnServer::setClientBuilds(const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   clientBuilds_ = json;
}

// The thumbnail name is also the key under which files/images/ serves the picture, so two users
// with one thumbnail name share the picture added last.
void SarnServer::addListedUser(const std::string& name, const std::string& fullName, const std::string& thumbnail,
                               const std::string& picture)
{
   std::lock_guard<std::mutex> hold(lock_);
   listedUsers_.push_back("{\"username\":" + jsonQuoted(name) + ",\"fullname\":" + jsonQuoted(fullName) + ",\"thumbnail\":" + jsonQuoted(thumbnail) + "}");
   pictures_[thumbnail] = picture;
}

// `path` is what follows "files/" in the request, decoded and without a leading slash.
void SarnServer::addStoredFile(const std::string& path, const std::string& bytes)
{
   std::lock_guard<std::mutex> hold(lock_);
   storedFiles_[path] = bytes;
}

void SarnServer::addMediaSpaceFile(const std::string& uuid, const std::string& name, const std::string& path,
                                   const std::string& bytes)
{
   std::lock_guard<std::mutex> hold(lock_);
   // Stored under the uuid and under the name, because a file query and a download request may
   // name the space differently. The line break between space and path keeps the two parts of the
   // key apart.
   spaceFiles_[uuid + "\n" + path] = bytes;
   spaceFiles_[name + "\n" + path] = bytes;
}

// Serves the size, the start of a download and its bytes for files in a media space. Called with
// lock_ held, and for database/files only with a media_space option, which the lookup relies on.
HTTPTestReply SarnServer::mediaSpaceFile(const HTTPTestRequest& request, const std::string& path,
                                         const std::map<std::string, std::string>& query)
{
   // Takes off one leading slash, so "/a/b" and "a/b" name the same file; files must be added
   // without it.
   const auto inSpace = [](const std::string& where) { return where.rfind('/', 0) == 0 ? where.substr(1) : where; };
   if (request.method == "GET" && path == "database/files") {
      const auto found = spaceFiles_.find(query.at("media_space") + "\n" + (query.count("path") ? inSpace(query.at("path")) : ""));
      if (found == spaceFiles_.end())
         return reply(404, "{\"error\":\"no such file\"}");
      return reply(200, "{\"file\":{\"filesize\":" + std::to_string(found->second.size()) + "}}");
   }
   if (request.method == "POST" && path == "transfer/download") {
      std::string space, where;
      if (!stringMember(request.body, "location_media_space_name", space) || !stringMember(request.body, "location_user_path", where))
         return reply(400, "{\"error\":\"bad request\"}");
      const std::string key = space + "\n" + inSpace(where);
      const auto found = spaceFiles_.find(key);
      if (found == spaceFiles_.end())
         return reply(404, "{\"error\":\"no such file\"}");
      // Numbered by the entries so far, t-1, t-2 and so on; this stays unique because nothing here
      // erases from downloads_.
      const std::string id = "t-" + std::to_string(downloads_.size() + 1);
      downloads_[id] = key;
      return reply(200, "[{\"transfer\":" + jsonQuoted(id) + ",\"file_size_bytes\":" + std::to_string(found->second.size()) + "}]");
   }
   if (request.method == "GET" && path.rfind("transfer/download/", 0) == 0) {
      // The download holds the file's key and not its bytes, so a file replaced after the start is
      // served with its new content.
      const auto transfer = downloads_.find(decode(path.substr(18)));
      const auto found = transfer == downloads_.end() ? spaceFiles_.end() : spaceFiles_.find(transfer->second);
      return found == spaceFiles_.end() ? reply(404, "{}") : reply(200, found->second);
   }
   return reply(404, "{\"error\":\"not found\"}");
}

// Answers a plain or a ranged read. For 10 stored bytes "bytes=2-5" gives 206 with 4 bytes and
// "Content-Range: bytes 2-5/10".
HTTPTestReply SarnServer::storedFile(const HTTPTestRequest& request, const std::string& bytes) const
{
   unsigned long long first = 0, last = 0;
   const std::string range = request.header("Range");
   // Both ends are needed: an open range such as "bytes=8-" reads only one number and gets the
   // whole file with status 200, which a server may do with any range.
   if (range.empty() || std::sscanf(range.c_str(), "bytes=%llu-%llu", &first, &last) != 2)
      return reply(200, bytes);
   // Also catches an empty file, for which size() - 1 below would wrap round.
   if (first >= bytes.size())
      return reply(416, "");
   // An end beyond the file is cut to its last byte: "bytes=8-20" of 10 bytes sends bytes 8 and 9.
   last = std::min<unsigned long long>(last, bytes.size() - 1);
   HTTPTestReply part = reply(206, bytes.substr(first, last - first + 1));
   part.headers.emplace_back("Content-Range",
                             "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(bytes.size()));
   return part;
}

// Answers in the order of the comma-separated ids. Sequences come as bare records and unknown ones
// are missing from the list; for other kinds each id gets a wrapper, so with only 3 known "3,9"
// gives 3 with result_code 0 and its data, and 9 with result_code 404.
HTTPTestReply SarnServer::records(const std::string& kind, const std::string& ids)
{
   const std::map<int, std::string>& known = records_[kind];
   std::string out = "[";
   bool first = true;
   std::stringstream list(ids);
   std::string item;
   while (std::getline(list, item, ',')) {
      const int id = std::atoi(item.c_str());
      const auto found = known.find(id);
      if (kind == "sequences") {
         if (found == known.end())
            continue;
         out += (first ? "" : ",") + found->second;
      } else if (found == known.end())
         out += (first ? "" : ",") + std::string("{\"id\":") + std::to_string(id) + ",\"result_code\":404}";
      else
         out += (first ? "" : ",") + std::string("{\"id\":") + std::to_string(id) +
                ",\"result_code\":0,\"data\":" + found->second + "}";
      // Not reached for a skipped sequence, so the first one really written still goes without a
      // comma.
      first = false;
   }
   return reply(200, out + "]");
}

// Creates a cached search, reads a page of it or deletes it. Takes lock_ itself, so it must be
// called without it.
HTTPTestReply SarnServer::search(const HTTPTestRequest& request, const std::string& path)
{
   std::lock_guard<std::mutex> hold(lock_);
   if (request.method == "POST" && path == "search/cached") {
      const std::string id = "cache-" + std::to_string(nextCacheID_++);
      // Repository searches: hits chosen by the body's group.
      const nlohmann::ordered_json body = nlohmann::ordered_json::parse(request.body, nullptr, false);
      const std::string group = body.is_object() && body.contains("group") && body["group"].is_string()
                                   ? body["group"].get<std::string>()
                                   : std::string();
      const auto chosen = groupHits_.find(group);
      if (chosen != groupHits_.end()) {
         cachedSearches_[id] = chosen->second.hits;
         // A count that is not negative is announced in place of the number of stored hits, so a
         // test can claim a larger total than the pages will deliver.
         const long long count = chosen->second.count >= 0 ? chosen->second.count : (long long)chosen->second.hits.size();
         return reply(200, "{\"cache_id\":" + jsonQuoted(id) + ",\"results\":" + std::to_string(count) + "}");
      }
      // A copy, so the pages of this search stay consistent when the test sets other hits
      // meanwhile.
      cachedSearches_[id] = hits_;
      return reply(200, "{\"cache_id\":" + jsonQuoted(id) + ",\"results\":" + std::to_string(hits_.size()) + "}");
   }
   const std::string id = decode(path.substr(std::string("search/cached/").size()));
   const auto found = cachedSearches_.find(id);
   if (request.method == "DELETE") {
      // Deleting an unknown or dropped search succeeds as well. The iterator found above is not
      // used after this.
      cachedSearches_.erase(id);
      return reply(200, "{}");
   }
   if (found == cachedSearches_.end())
      return reply(404, "no such cached search");
   const std::map<std::string, std::string> query = queryOf(request.target);
   const std::size_t start = query.count("start") ? std::size_t(std::atoi(query.at("start").c_str())) : 0;
   // Pages hold 25 hits unless told otherwise: of 30 hits, start=25 gives the last five, and a
   // start at or beyond 30 gives an empty list.
   const std::size_t count = query.count("max_results") ? std::size_t(std::atoi(query.at("max_results").c_str())) : 25;
   std::string out = "{\"results\":[";
   for (std::size_t i = start; i < found->second.size() && i < start + count; ++i)
      out += (i == start ? "" : ",") + found->second[i];
   return reply(200, out + "]}");
}

// Answers uploads, deletion of remote files, asset collections, and the files and records of
// single sequences. Called with lock_ held; false means that no route here matched and `out` is
// unchanged.
bool SarnServer::transfers(const HTTPTestRequest& request, const std::string& path, HTTPTestReply& out)
{
   const std::string chunked = "transfer/upload_chunked/";
   if (request.method == "POST" && path == "transfer/upload") {
      const nlohmann::ordered_json records = nlohmann::ordered_json::parse(request.body, nullptr, false);
      if (!records.is_array()) {
         out = reply(200, "{}"); // bytes posted as they are, as any other POST
         return true;
      }
      nlohmann::ordered_json answer = nlohmann::ordered_json::array();
      // By value, because each record is sent back with its transfer id added and the parsed
      // request is const.
      for (nlohmann::ordered_json record : records) {
         char id[40];
         // 8 + 4 + 4 + 4 + 12 digits and four dashes make 36 characters, which fit the buffer with
         // the final zero.
         std::snprintf(id, sizeof id, "7e000000-0000-4000-8000-%012d", nextTransfer_++);
         record["transfer"] = id;
         // A size sent as a string comes back as a number.
         if (record.contains("file_size_bytes") && record["file_size_bytes"].is_string())
            record["file_size_bytes"] = std::atoll(record["file_size_bytes"].get<std::string>().c_str());
         transfers_[id] = Transfer{record.value("file_path", ""), ""};
         answer.push_back(record);
      }
      out = reply(200, answer.dump());
      return true;
   }
   if (request.method == "POST" && path.rfind(chunked, 0) == 0) {
      std::string id = path.substr(chunked.size());
      // More than nine characters are asked for, so that an id is left once "/finalise" is cut
      // off.
      const bool finalise = id.size() > 9 && id.compare(id.size() - 9, 9, "/finalise") == 0;
      if (finalise)
         id.resize(id.size() - 9);
      const auto found = transfers_.find(id);
      if (found == transfers_.end()) {
         out = reply(404, "{\"error\":\"no such transfer\"}");
         return true;
      }
      // Chunks are appended in the order they arrive, whatever position they claim. The file shows
      // up in uploadedFile() only when finalised, and since the transfer is then erased, a late
      // chunk gets a 404.
      if (finalise) {
         uploaded_[found->second.filePath] = found->second.bytes;
         transfers_.erase(found);
      } else
         found->second.bytes += request.body;
      out = reply(200, "{}");
      return true;
   }
   if (request.method == "DELETE" && path.rfind("transfer/upload/", 0) == 0) {
      // Throws away the chunks of an unfinished upload; an id that is unknown or already finalised
      // is accepted too.
      transfers_.erase(path.substr(16));
      out = reply(200, "{}");
      return true;
   }
   if (request.method == "DELETE" && path == "database/files/0") {
      const std::map<std::string, std::string> query = queryOf(request.target);
      const auto key = std::make_pair(query.count("media_space_uuid") ? query.at("media_space_uuid") : "",
                                      query.count("path") ? query.at("path") : "");
      // erase returns how many entries it removed, so a second deletion of the same file is a 404.
      out = remoteFiles_.erase(key) ? reply(200, "{}") : reply(404, "{\"error\":\"no such file\"}");
      return true;
   }
   const std::string associations = "database/assets/associations";
   // Must stand before the assets route below, whose prefix this path shares.
   if (request.method == "GET" && path.rfind(associations + "/", 0) == 0) {
      out = associations_.count(decode(path.substr(associations.size() + 1))) ? reply(200, "{}")
                                                                               : reply(404, "{\"error\":\"none\"}");
      return true;
   }
   const std::string assets = "database/assets/";
   // Matches database/assets/NAME/associations. The prefix has 16 characters and the ending 13, so
   // the length check demands at least one character of name, and the substr below takes exactly
   // what lies between.
   if (request.method == "GET" && path.rfind(assets, 0) == 0 && path.size() > assets.size() + 13 &&
       path.compare(path.size() - 13, 13, "/associations") == 0) {
      const auto found = assetCollections_.find(decode(path.substr(assets.size(), path.size() - assets.size() - 13)));
      out = found == assetCollections_.end() ? reply(404, "{}") : reply(200, found->second);
      return true;
   }
   if (request.method == "POST" && (path == associations || path == associations + "/")) {
      const nlohmann::ordered_json body = nlohmann::ordered_json::parse(request.body, nullptr, false);
      if (!body.is_object() || !body.contains("asset_collection_uuid")) {
         out = reply(400, "{}");
         return true;
      }
      // Posting the same uuid again keeps one association but replaces its stored body, and still
      // gets a new id.
      associations_.insert(body["asset_collection_uuid"].get<std::string>());
      associationBodies_[body["asset_collection_uuid"].get<std::string>()] = request.body;
      out = reply(201, "{\"asset_collection_id\":" + std::to_string(nextPublished_++) + "}");
      return true;
   }
   if ((request.method == "PUT" || request.method == "DELETE") && path.rfind(associations + "/", 0) == 0) {
      const std::string uuid = decode(path.substr(associations.size() + 1));
      // Changing or deleting needs an association that was posted or added by the test; otherwise
      // the client gets a 404.
      if (!associations_.count(uuid)) {
         out = reply(404, "{\"error\":\"no such collection\"}");
         return true;
      }
      if (request.method == "DELETE") {
         associations_.erase(uuid);
         associationBodies_.erase(uuid);
         out = reply(200, "{}");
         return true;
      }
      const nlohmann::ordered_json body = nlohmann::ordered_json::parse(request.body, nullptr, false);
      if (!body.is_object()) {
         out = reply(400, "{}");
         return true;
      }
      // The new body replaces the old one whole; members it leaves out are not kept from before.
      associationBodies_[uuid] = request.body;
      out = reply(200, "{}");
      return true;
   }
   const std::string sequences = "database/sequences/";
   if (path.rfind(sequences, 0) == 0) {
      const std::string rest = path.substr(sequences.size());
      const std::size_t slash = rest.find('/');
      // A POST to ID/KIND stores the body under that text, for example "7/thumbnail", where
      // sequenceFile(7, "thumbnail") finds it.
      if (request.method == "POST" && slash != std::string::npos) {
         sequenceFiles_[rest] = request.body;
         out = reply(200, "{}");
         return true;
      }
      // A single sequence by id, unwrapped. Other methods leave this block and go on to the later
      // routes, where handle() accepts a PUT.
      if (request.method == "GET" && slash == std::string::npos) {
         const auto& known = records_["sequences"];
         const auto found = known.find(std::atoi(rest.c_str()));
         out = found == known.end() ? reply(404, "{}") : reply(200, found->second);
         return true;
      }
   }
   // Accepted without changing the clip's record, so a later read still gives the old data.
   if (request.method == "PUT" && path.rfind("database/clips/", 0) == 0) {
      out = reply(200, "{}");
      return true;
   }
   return false;
}

// An empty result stands for both an unknown path and an empty file; uploadedFiles() tells them
// apart.
std::string SarnServer::uploadedFile(const std::string& filePath) const
{
   std::lock_guard<std::mutex> hold(lock_);
   const auto found = uploaded_.find(filePath);
   return found == uploaded_.end() ? std::string() : found->second;
}

std::vector<std::string> SarnServer::uploadedFiles() const
{
   std::lock_guard<std::mutex> hold(lock_);
   std::vector<std::string> paths;
   for (const auto& entry : uploaded_)
      paths.push_back(entry.first);
   return paths;
}

std::string SarnServer::sequenceFile(int id, const std::string& kind) const
{
   std::lock_guard<std::mutex> hold(lock_);
   const auto found = sequenceFiles_.find(std::to_string(id) + "/" + kind);
   return found == sequenceFiles_.end() ? std::string() : found->second;
}

bool SarnServer::hasAssociation(const std::string& uuid) const
{
   std::lock_guard<std::mutex> hold(lock_);
   return associations_.count(uuid) != 0;
}

// Adds the uuid without a body, so association() gives an empty string until a client sends one.
void SarnServer::addAssociation(const std::string& uuid)
{
   std::lock_guard<std::mutex> hold(lock_);
   associations_.insert(uuid);
}

std::string SarnServer::association(const std::string& uuid) const
{
   std::lock_guard<std::mutex> hold(lock_);
   const auto found = associationBodies_.find(uuid);
   return found == associationBodies_.end() ? std::string() : found->second;
}

void SarnServer::addRemoteFile(const std::string& mediaSpaceUUID, const std::string& path)
{
   std::lock_guard<std::mutex> hold(lock_);
   remoteFiles_.insert({mediaSpaceUUID, path});
}

bool SarnServer::hasRemoteFile(const std::string& mediaSpaceUUID, const std::string& path) const
{
   std::lock_guard<std::mutex> hold(lock_);
   return remoteFiles_.count({mediaSpaceUUID, path}) != 0;
}

// ---- Publishing ----------------------------------------------------------------------------

void SarnServer::addMarker(bool sequence, int owner, int id, const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   // An existing marker with this id is replaced, and its comments go with it.
   markers_[id] = Marker{sequence, owner, json, {}};
}

std::vector<std::string> SarnServer::markers(bool sequence, int owner) const
{
   std::lock_guard<std::mutex> hold(lock_);
   std::vector<std::string> out;
   // Log entries and sequence markers share one map and one range of ids, so the flag has to be
   // compared along with the owner. The texts returned are as posted, without the id and comments
   // that a GET adds.
   for (const auto& [id, marker] : markers_)
      if (marker.sequence == sequence && marker.owner == owner)
         out.push_back(marker.json);
   return out;
}

void SarnServer::setAssetCollections(const std::string& asset, const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   assetCollections_[asset] = json;
}

void SarnServer::setFolderContents(int folder, const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   folderContents_[folder] = json;
}

// `json` needs a "hash" member: the check_exists request compares it with the hashes it is sent,
// and returns the whole object for a match.
void SarnServer::addFileHash(const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   fileHashes_.push_back(json);
}

// `asset` is raw JSON and becomes the value of "asset" in the answer.
void SarnServer::addFileByHash(const std::string& hash, const std::string& asset)
{
   std::lock_guard<std::mutex> hold(lock_);
   filesByHash_[hash] = asset;
}

// Takes effect once, for the next POST that reaches publishing(); a status of 0 means nothing is
// waiting.
void SarnServer::setNextCreationReply(int status, const std::string& body)
{
   std::lock_guard<std::mutex> hold(lock_);
   nextCreationStatus_ = status;
   nextCreationBody_ = body;
}

// Called with lock_ held.
bool SarnServer::publishing(const HTTPTestRequest& request, const std::string& path,
                            const std::map<std::string, std::string>& query, HTTPTestReply& out)
{
   // Split before decoding, so an escaped slash stays in its piece: "database/clips/5/subclip"
   // gives four pieces. A slash at the end adds none, so "database/files/" counts as two.
   const auto parts = [&] {
      std::vector<std::string> pieces;
      std::stringstream in(path);
      for (std::string piece; std::getline(in, piece, '/');)
         pieces.push_back(decode(piece));
      return pieces;
   }();
   const auto body = [&] { return nlohmann::ordered_json::parse(request.body, nullptr, false); };
   // One counter for all kinds of record made here and for associations, so ids from it do not
   // repeat.
   const auto newID = [&] { return nextPublished_++; };
   // Gives a marker as a client reads it: the posted JSON with its id, under a name that depends
   // on the kind, and a "comments" array that is there even when empty.
   const auto markerJSON = [&](int id, const Marker& marker) {
      nlohmann::ordered_json json = nlohmann::ordered_json::parse(marker.json, nullptr, false);
      json[marker.sequence ? "sequence_marker_id" : "log_entry_id"] = id;
      json["comments"] = nlohmann::ordered_json::array();
      for (const std::string& comment : marker.comments)
         json["comments"].push_back(nlohmann::ordered_json::parse(comment, nullptr, false));
      return json;
   };
   if (parts.size() < 2 || parts[0] != "database")
      return false;
   const std::string& kind = parts[1];
   // Stands before the other POST routes so that it can replace any of them. Posts that
   // transfers() has answered, such as associations and sequence files, never get here and do not
   // use it up.
   if (request.method == "POST" && nextCreationStatus_ != 0) {
      out = reply(nextCreationStatus_, nextCreationBody_);
      nextCreationStatus_ = 0;
      return true;
   }
   // Sees the hash queries for which serverJobs() found no location; here the hash is compared
   // whole, prefix included.
   if (request.method == "GET" && parts.size() == 2 && kind == "files" && query.count("hash")) {
      const auto found = filesByHash_.find(query.at("hash"));
      out = found == filesByHash_.end() ? reply(404, "{\"error\":\"no such file\"}")
                                        : reply(200, "{\"file\":{\"asset\":" + found->second + "}}");
      return true;
   }
   if (request.method == "POST" && parts.size() == 2 && kind == "files") {
      out = reply(201, std::to_string(newID()));
      return true;
   }
   if (request.method == "POST" && parts.size() == 2 && kind == "images") {
      const nlohmann::ordered_json json = body();
      const int id = newID();
      std::string uuid;
      if (json.is_object() && json.contains("asset") && json["asset"].is_object())
         uuid = json["asset"].value("uuid", std::string());
      // The asset id is derived from the image id: image 12 gets asset 100012. The record is kept,
      // so the image can be read back by id.
      const std::string record = "{\"image_id\":" + std::to_string(id) + ",\"asset\":{\"uuid\":" + jsonQuoted(uuid) +
                                 ",\"asset_id\":" + std::to_string(id + 100000) + "}}";
      records_["images"][id] = record;
      out = reply(201, record);
      return true;
   }
   if (request.method == "POST" && parts.size() == 4 && kind == "thumbnail" && parts[2] == "asset") {
      // Asks for both the PNG content type and the first four bytes of a PNG file; anything else
      // is refused with 415.
      out = reply(request.header("Content-Type") == "image/png" && request.body.rfind("\x89PNG", 0) == 0 ? 200 : 415, "{}");
      return true;
   }
   // Before the general PUT below: a project in the list is really changed and its uuid checked,
   // while one that is not listed is just accepted.
   if (request.method == "PUT" && parts.size() == 3 && kind == "projects" && listsProject(std::atoi(parts[2].c_str()))) {
      out = updateProject(std::atoi(parts[2].c_str()), body());
      return true;
   }
   if (request.method == "PUT" && parts.size() == 3 &&
       (kind == "metadata" || kind == "assets" || kind == "captures" || kind == "projects" || kind == "project_folders")) {
      out = reply(200, "{}");
      return true;
   }
   // Gets here only with a "contents" option, since projectRecords() has answered the folder reads
   // without it.
   if (kind == "project_folders" && parts.size() == 3 && request.method == "GET") {
      const auto found = folderContents_.find(std::atoi(parts[2].c_str()));
      out = found == folderContents_.end() ? reply(404, "{}") : reply(200, found->second);
      return true;
   }
   // No return: the block below sends the 200, whether or not the project was listed.
   if (request.method == "DELETE" && parts.size() == 3 && kind == "projects")
      forgetProject(std::atoi(parts[2].c_str()));
   // Accepted without removing anything, so deleted clips, images and sequences can still be read;
   // a test checks the request itself.
   if (request.method == "DELETE" && parts.size() >= 3 &&
       (kind == "project_folders" || kind == "project_entries" || kind == "project_clips" || kind == "projects" ||
        kind == "clips" || kind == "images" || kind == "files" || kind == "sequences")) {
      out = reply(200, "{}");
      return true;
   }
   if (kind == "log_entries" || kind == "sequence_markers") {
      const bool sequence = kind == "sequence_markers";
      if (parts.size() == 2 && request.method == "POST") {
         const nlohmann::ordered_json json = body();
         const int id = newID();
         // The owner is the sequence of a marker or the capture of a log entry, and 0 when the
         // body names none. Lists are filtered by it.
         const int owner = json.value(sequence ? "sequence_id" : "capture_id", 0);
         markers_[id] = Marker{sequence, owner, request.body, {}};
         out = reply(201, std::to_string(id));
         return true;
      }
      if (parts.size() == 2 && request.method == "GET") {
         const std::string key = sequence ? "sequence_id" : "capture_id";
         const int owner = query.count(key) ? std::atoi(query.at(key).c_str()) : 0;
         nlohmann::ordered_json list = nlohmann::ordered_json::array();
         for (const auto& [id, marker] : markers_)
            if (marker.sequence == sequence && marker.owner == owner)
               list.push_back(markerJSON(id, marker));
         out = reply(200, list.dump());
         return true;
      }
      // A path without an id ends here too if it is neither POST nor GET, and gets the 404.
      const auto found = parts.size() >= 3 ? markers_.find(std::atoi(parts[2].c_str())) : markers_.end();
      if (found == markers_.end()) {
         out = reply(404, "{}");
         return true;
      }
      // A PUT replaces the marker's JSON but keeps its comments. Requests on a single comment,
      // with five pieces in the path, are accepted without changing it.
      if (parts.size() == 3 && request.method == "GET")
         out = reply(200, markerJSON(found->first, found->second).dump());
      else if (parts.size() == 3 && request.method == "PUT")
         found->second.json = request.body, out = reply(200, "{}");
      else if (parts.size() == 3 && request.method == "DELETE")
         markers_.erase(found), out = reply(200, "{}");
      else if (parts.size() == 4 && parts[3] == "comments" && request.method == "POST") {
         nlohmann::ordered_json comment = body();
         const int id = newID();
         // The id is written into the stored comment as well as returned, so a later GET of the
         // marker shows the comment with it.
         comment["comment_id"] = id;
         found->second.comments.push_back(comment.dump());
         out = reply(201, std::to_string(id));
      } else if (parts.size() == 5 && parts[3] == "comments")
         out = reply(200, "{}");
      else
         out = reply(404, "{}");
      return true;
   }
   if (request.method == "POST" && parts.size() == 2 && kind == "projects") {
      const int id = newID();
      listProject(id, body());
      out = reply(201, std::to_string(id));
      return true;
   }
   if (request.method == "POST" && parts.size() == 2 &&
       (kind == "project_clips" || kind == "project_entries" || kind == "project_folders")) {
      // Only an id is given out and nothing is stored; the test sets folders, entries and contents
      // itself.
      out = reply(201, std::to_string(newID()));
      return true;
   }
   if (request.method == "POST" && parts.size() == 2 && kind == "sequences") {
      const nlohmann::ordered_json json = body();
      const int id = newID();
      // The posted members are kept and the ids added, so a later read returns the sequence as the
      // client sent it, with its asset id at 100000 above its own.
      nlohmann::ordered_json record = json;
      record["sequence_id"] = id;
      record["asset_id"] = id + 100000;
      records_["sequences"][id] = record.dump();
      out = reply(201, "{\"sequence_id\":" + std::to_string(id) + "}");
      return true;
   }
   // Matches database/clips/placeholders and database/clips/ID/subclip. Both make the same minimal
   // record; nothing is taken over from the parent clip.
   if (request.method == "POST" && kind == "clips" && ((parts.size() == 3 && parts[2] == "placeholders") ||
                                                       (parts.size() == 4 && parts[3] == "subclip"))) {
      const nlohmann::ordered_json json = body();
      const int id = newID();
      const std::string uuid = json.value("asset_uuid", std::string());
      // The other ids follow from the clip's: clip 20 gets capture 21, metadata 22 and asset 23.
      records_["clips"][id] = "{\"clip_id\":" + std::to_string(id) + ",\"capture\":{\"capture_id\":" + std::to_string(id + 1) +
                              "},\"metadata\":{\"metadata_id\":" + std::to_string(id + 2) +
                              "},\"asset\":{\"uuid\":" + jsonQuoted(uuid) + ",\"asset_id\":" + std::to_string(id + 3) + "}}";
      out = reply(201, std::to_string(id));
      return true;
   }
   if (request.method == "PUT" && parts.size() == 2 && kind == "files" && query.count("check_exists")) {
      const nlohmann::ordered_json hashes = body();
      nlohmann::ordered_json found = nlohmann::ordered_json::array();
      // Walks the known files, so the answer comes in the order they were added; unknown hashes
      // are simply absent, and a hash sent twice returns its file twice.
      for (const std::string& file : fileHashes_) {
         const nlohmann::ordered_json json = nlohmann::ordered_json::parse(file, nullptr, false);
         if (hashes.is_array())
            for (const auto& hash : hashes)
               if (hash == json.value("hash", nlohmann::ordered_json()))
                  found.push_back(json);
      }
      out = reply(200, found.dump());
      return true;
   }
   return false;
}

} // namespace ZbTest

namespace ZbTest {

// --- Repository searches ---

void SarnServer::setMediaSpaceFolders(const std::string& uuid, const std::string& path, const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   // The path has no leading slash, and the top folder of a space is the empty path, stored as
   // "UUID/".
   spaceFolders_[uuid + "/" + path] = json;
}

// The text is kept as given and is the only copy of the list: creating, changing and deleting
// projects parse it and write it back.
void SarnServer::setProjects(const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   projects_ = json;
}

// Gives the project as the list holds it now, with what clients have changed, or an empty string
// when it is not listed.
std::string SarnServer::project(int id) const
{
   std::lock_guard<std::mutex> hold(lock_);
   for (const auto& listed : listedProjects())
      if (listed.is_object() && listed.value("project_id", 0) == id)
         return listed.dump();
   return {};
}

// Called with lock_ held. Text that is empty, broken or not an array counts as an empty list, so
// callers can loop without checking.
nlohmann::ordered_json SarnServer::listedProjects() const
{
   nlohmann::ordered_json list = nlohmann::ordered_json::parse(projects_, nullptr, false);
   return list.is_array() ? list : nlohmann::ordered_json::array();
}

bool SarnServer::listsProject(int id) const
{
   for (const auto& project : listedProjects())
      if (project.is_object() && project.value("project_id", 0) == id)
         return true;
   return false;
}

// The id is written last, over any project_id the client posted. A body that is not an object
// becomes a project with nothing but an id.
void SarnServer::listProject(int id, const nlohmann::ordered_json& posted)
{
   nlohmann::ordered_json record = posted.is_object() ? posted : nlohmann::ordered_json::object();
   record["project_id"] = id;
   nlohmann::ordered_json list = listedProjects();
   list.push_back(record);
   projects_ = list.dump();
}

// Merges the sent members into the listed project: those sent replace the old values, the others
// stay. Called with lock_ held.
HTTPTestReply SarnServer::updateProject(int id, const nlohmann::ordered_json& sent)
{
   nlohmann::ordered_json list = listedProjects();
   for (auto& project : list) {
      if (!project.is_object() || project.value("project_id", 0) != id)
         continue;
      // The server knows its project by its own uuid, as a real one does.
      if (!sent.is_object() || sent.value("project_uuid", std::string()) != project.value("project_uuid", std::string()))
         return reply(400, "{\"error\":\"project_uuid does not match the project\"}");
      for (const auto& [key, value] : sent.items())
         if (key != "project_id")
            project[key] = value;
      projects_ = list.dump();
      return reply(200, "{}");
   }
   return reply(404, "{}");
}

void SarnServer::forgetProject(int id)
{
   nlohmann::ordered_json list = listedProjects();
   nlohmann::ordered_json kept = nlohmann::ordered_json::array();
   for (const auto& project : list)
      if (!project.is_object() || project.value("project_id", 0) != id)
         kept.push_back(project);
   // Written back only when something was removed. A list that was never set thus stays unset and
   // keeps answering 404, while removing the last project leaves "[]".
   if (kept.size() != list.size())
      projects_ = kept.dump();
}

std::vector<std::string> SarnServer::createdFolders() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return createdFolders_;
}

// Answers admin/mediaspaces/UUID/folders and the paths below it. Called with lock_ held.
bool SarnServer::mediaSpaceFolders(const HTTPTestRequest& request, const std::string& path, HTTPTestReply& out)
{
   const std::string prefix = "admin/mediaspaces/";
   if (path.rfind(prefix, 0) != 0)
      return false;
   const std::string rest = path.substr(prefix.size());
   const std::size_t slash = rest.find('/');
   if (slash == std::string::npos || rest.compare(slash, 8, "/folders") != 0)
      return false;
   const std::string uuid = decode(rest.substr(0, slash));
   // The nine characters are "/folders/": in "U/folders/a/b" the slash is at 1 and the folder
   // starts at 10. Without anything behind it the top folder is meant.
   const std::string inside = rest.size() > slash + 9 ? rest.substr(slash + 9) : std::string();
   // Each segment is decoded alone: an escaped '/' stays inside its segment's name.
   std::string folder;
   std::stringstream segments(inside);
   for (std::string segment; std::getline(segments, segment, '/');)
      folder += (folder.empty() ? "" : "/") + decode(segment);
   if (request.method == "PUT") {
      // Only noted for createdFolders(); a GET of the new folder is still a 404 unless the test
      // sets its contents.
      createdFolders_.push_back(uuid + "/" + folder);
      out = reply(200, "{}");
      return true;
   }
   const auto found = spaceFolders_.find(uuid + "/" + folder);
   out = found == spaceFolders_.end() ? reply(404, "no such folder") : reply(200, found->second);
   // For other methods `out` has been filled but the result is false, and handle() drops it and
   // goes on.
   return request.method == "GET";
}

// A negative count announces the number of hits given; any other value is announced as it is.
void SarnServer::setSearchHitsForGroup(const std::string& group, const std::vector<std::string>& hits, long long count)
{
   std::lock_guard<std::mutex> hold(lock_);
   groupHits_[group] = GroupHits{hits, count};
}

// ---- A server project's contents, folder tree, folders and entries ------------------------

void SarnServer::setProjectContents(int project, const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   projectContents_[project] = json;
}

void SarnServer::setClockOffset(long long seconds)
{
   std::lock_guard<std::mutex> hold(lock_);
   clockOffset_ = seconds;
}

// The server's time in UTC, moved by `later` seconds, as in 2000-01-31T08:05:00Z. With a clock
// offset of 3600, date(-60) lies 59 minutes ahead of the real time. Takes lock_, so it must not be
// called from a route.
std::string SarnServer::date(long long later) const
{
   long long offset;
   {
      std::lock_guard<std::mutex> hold(lock_);
      offset = clockOffset_;
   }
   const std::time_t at = std::time_t(std::time(nullptr) + offset + later);
   std::tm parts{};
   gmtime_r(&at, &parts);
   char text[32];
   std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
   return text;
}

void SarnServer::setProjectTree(int project, const std::string& tree)
{
   std::lock_guard<std::mutex> hold(lock_);
   projectTrees_[project] = tree;
}

void SarnServer::setFolderRecord(int folder, const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   folderRecords_[folder] = json;
}

void SarnServer::setProjectEntry(int entry, const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   projectEntries_[entry] = json;
}

// Answers reads of projects, folders and entries; which part of a project is meant depends on the
// query. Called with lock_ held.
bool SarnServer::projectRecords(const HTTPTestRequest& request, const std::string& path,
                                const std::map<std::string, std::string>& query, HTTPTestReply& out)
{
   if (request.method != "GET")
      return false;
   // Reads the number behind the prefix, stopping at the first character that is no digit. It
   // answers in every case, with a 404 for an unknown id, hence the constant true.
   const auto lookup = [&](const std::map<int, std::string>& records, const std::string& prefix) {
      const auto found = records.find(std::atoi(path.substr(prefix.size()).c_str()));
      out = found == records.end() ? reply(404, "{}") : reply(200, found->second);
      return true;
   };
   if (path.rfind("database/projects/", 0) == 0 && query.count("contents")) {
      // A listed project whose contents were not set is empty.
      const int project = std::atoi(path.substr(18).c_str());
      if (!projectContents_.count(project) && listsProject(project)) {
         out = reply(200, "[]");
         return true;
      }
      return lookup(projectContents_, "database/projects/");
   }
   if (path.rfind("database/projects/", 0) == 0 && query.count("folders"))
      return lookup(projectTrees_, "database/projects/");
   // Only without options, so a query this code does not know is not answered with the bare
   // record.
   if (path.rfind("database/projects/", 0) == 0 && query.empty()) {
      // A listed project's record, as the list holds it.
      const int project = std::atoi(path.substr(18).c_str());
      for (const auto& listed : listedProjects())
         if (listed.is_object() && listed.value("project_id", 0) == project) {
            out = reply(200, listed.dump());
            return true;
         }
      return false;
   }
   // With "contents" the call is left for publishing(), which keeps the folder contents.
   if (path.rfind("database/project_folders/", 0) == 0 && !query.count("contents"))
      return lookup(folderRecords_, "database/project_folders/");
   if (path.rfind("database/project_entries/", 0) == 0)
      return lookup(projectEntries_, "database/project_entries/");
   return false;
}

void SarnServer::addMarkerComment(int marker, const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   // The marker should have been added before: indexing the map makes an entry for an id it does
   // not know.
   markers_[marker].comments.push_back(json);
}

} // namespace ZbTest

namespace ZbTest {

// --- Notices ---

void SarnServer::setReply(const std::string& call, int status, const std::string& body)
{
   std::lock_guard<std::mutex> hold(lock_);
   // `call` is the method and the path without "/api/v2/" and the query, as in "GET
   // admin/clients". It hides the ordinary route but not a forced failure.
   fixedReplies_[call] = {status, body};
}

// ---- Server jobs: file locations by hash, scans, automation runs, copies ------------------

void SarnServer::addFileLocation(const std::string& hash, const std::string& mediaSpaceName, const std::string& userPath)
{
   std::lock_guard<std::mutex> hold(lock_);
   // Each call adds a place, so one hash can have several. The hash is stored bare, while a
   // request asks for it with "2:" in front.
   fileLocations_[hash].push_back({{"media_space_name", mediaSpaceName}, {"userpath", userPath}});
}

// Sets what the next polls of the job get, until it is set again. The id is the one the client
// received when it started the scan; any other id can be set up in advance too.
void SarnServer::setScanState(const std::string& job, int status, const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   scanStates_[job] = {status, json};
}

void SarnServer::setAutomationStatus(const std::string& run, int status, const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   automationStates_[run] = {status, json};
}

void SarnServer::setCopyStatus(const std::string& transfer, int status, const std::string& json)
{
   std::lock_guard<std::mutex> hold(lock_);
   copyStates_[transfer] = {status, json};
}

// Makes ids in the shape of a uuid whose first part tells the kind of job: ("5ca00000", 1) gives
// 5ca00000-0000-4000-8000-000000000001.
std::string SarnServer::jobID(const char* prefix, int number)
{
   char id[40];
   std::snprintf(id, sizeof id, "%s-0000-4000-8000-%012d", prefix, number);
   return id;
}

// Starts scans, automation runs and copies and reports their states. No job moves on by itself: it
// stays in its first state until the test sets another or, for a run, a client stops it. Called
// with lock_ held.
bool SarnServer::serverJobs(const HTTPTestRequest& request, const std::string& path,
                            const std::map<std::string, std::string>& query, HTTPTestReply& out)
{
   // True even for an unknown id, since the 404 is an answer as well.
   const auto known = [&out](const std::map<std::string, std::pair<int, std::string>>& states, const std::string& id) {
      const auto found = states.find(id);
      out = found == states.end() ? reply(404, "{\"error\":\"no such job\"}") : reply(found->second.first, found->second.second);
      return true;
   };
   if (request.method == "GET" && path == "database/files" && query.count("hash")) {
      const std::string hash = query.at("hash");
      // Without the "2:" prefix, or for a hash with no location, the query is passed on and
      // publishing() looks it up among its own hashes.
      const auto found = hash.rfind("2:", 0) == 0 ? fileLocations_.find(hash.substr(2)) : fileLocations_.end();
      if (found == fileLocations_.end())
         return false;
      out = reply(200, nlohmann::ordered_json{{"locations", found->second}}.dump());
      return true;
   }
   if (request.method == "POST" && (path == "scan/mediaspace" || path == "scan/asset")) {
      const std::string id = jobID("5ca00000", nextScan_++);
      scanStates_[id] = {200, "{\"state\":\"queued\"}"};
      // The answer is a bare JSON string, not an object.
      out = reply(200, jsonQuoted(id));
      return true;
   }
   if (request.method == "GET" && path.rfind("scan/mediaspace/", 0) == 0)
      return known(scanStates_, path.substr(16));
   if (request.method == "GET" && path.rfind("scan/asset/", 0) == 0)
      return known(scanStates_, path.substr(11));
   if (request.method == "POST" && path == "scan/stopmediaspace") {
      out = reply(200, "{}");
      return true;
   }
   const std::string templates = "automation/templates/external/";
   // The template's name is not checked: any trigger starts a run, which is polled by the job_id
   // sent back.
   if (request.method == "PUT" && path.rfind(templates, 0) == 0 && path.size() > 8 &&
       path.compare(path.size() - 8, 8, "/trigger") == 0) {
      const std::string id = jobID("a0700000", nextRun_++);
      automationStates_[id] = {200, "{\"status\":\"queued\"}"};
      out = reply(200, "{\"job_id\":" + jsonQuoted(id) + "}");
      return true;
   }
   const std::string runs = "automation/jobs/";
   if (path.rfind(runs, 0) == 0) {
      std::string id = path.substr(runs.size());
      // More than five characters are asked for, so that an id is left in front of "/stop".
      if (request.method == "PUT" && id.size() > 5 && id.compare(id.size() - 5, 5, "/stop") == 0) {
         id.resize(id.size() - 5);
         if (!automationStates_.count(id))
            return known(automationStates_, id);
         automationStates_[id] = {200, "{\"status\":\"stopped\"}"};
         out = reply(200, "{}");
         return true;
      }
      if (request.method == "GET")
         return known(automationStates_, id);
   }
   if (request.method == "POST" && path == "transfer/copy") {
      const nlohmann::ordered_json body = nlohmann::ordered_json::parse(request.body, nullptr, false);
      // Only the presence of the list is checked. Nothing is copied; the transfer is just a state
      // that setCopyStatus() moves on.
      if (!body.is_object() || !body.contains("copy_operation_list")) {
         out = reply(400, "{\"error\":\"no copy_operation_list\"}");
         return true;
      }
      const std::string id = jobID("c0900000", nextCopy_++);
      copyStates_[id] = {200, "[{\"operation_status\":\"Initial\",\"percent_complete\":0}]"};
      out = reply(201, "[{\"transfer\":" + jsonQuoted(id) + "}]");
      return true;
   }
   if (request.method == "GET" && path.rfind("transfer/copy/", 0) == 0)
      return known(copyStates_, path.substr(14));
   return false;
}

} // namespace ZbTest
