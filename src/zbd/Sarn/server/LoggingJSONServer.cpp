/*
 * Sends REST requests through the bound connection, times them, and reports them to a log file and
 * to a bounded list in memory. The public request methods all end in sendLogged, which writes a
 * line through writeLine and, for failures and chosen kinds, builds a LogItem, masks its passwords
 * and hands it to append. Message-bus events take the same two ways from log. bindLock_ guards the
 * connection and the log file, logLock_ the list; sendLogged holds neither while it waits for the
 * server, so requests may overlap and an item enters the list when its request is done, not when
 * it starts.
 */
#include "zbd/Sarn/server/LoggingJSONServer.h"

#include "outside/utility/FileData.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/TextFile.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <sys/time.h>

namespace {

// Tags are padded to five characters so that the status after them starts in the same column.
// writeLine returns before it asks for the tag of eAMQPStatus or eAMQPReply, which have none.
const char* fileTag(LoggingJSONServer::eEventType type)
{
   switch (type) {
   case LoggingJSONServer::eGet:
      return "GET  ";
   case LoggingJSONServer::ePut:
      return "PUT  ";
   case LoggingJSONServer::ePost:
      return "POST ";
   case LoggingJSONServer::eDelete:
      return "DEL  ";
   case LoggingJSONServer::eAMQP:
      return "AMQP ";
   default:
      return "";
   }
}

std::string utf8Of(const LightweightString<wchar_t>& text)
{
   const LightweightString<char> utf8 = toUTF8(text);
   return std::string(utf8.c_str(), utf8.size());
}

// Null stands for no response, no body and an empty body alike, so callers that must tell these
// apart look at the response itself.
Zb::Ptr<JSON::Element> parseBody(const Zb::Ptr<iHTTPResponse>& response)
{
   if (!response)
      return Zb::Ptr<JSON::Element>();
   const Zb::Ptr<iMemHolder> body = response->getBody();
   if (!body || body->getUsed() == 0)
      return Zb::Ptr<JSON::Element>();
   // A refused request's body is often no JSON: its text goes into the request log instead.
   if (!JSONServer::isSuccess(response->getStatus()))
      return JSON::parseQuietly(static_cast<const char*>(body->getBuffer()), body->getUsed());
   return JSON::parse(body);
}

bool isSecretName(const LightweightString<char>& name)
{
   return name == "password";
}

// Searches the whole tree and stops at the first hit. Only members of objects have a name to test;
// array elements are just searched further down.
bool holdsSecret(const Zb::Ptr<JSON::Element>& element)
{
   if (!element)
      return false;
   const unsigned n = element->getNumChildren();
   for (unsigned i = 0; i < n; ++i)
      if ((element->isObject() && isSecretName(element->getName(int(i)))) || holdsSecret(element->getChild(int(i))))
         return true;
   return false;
}

// Copies the tree into the builder, calling itself for each child. A secret member is replaced
// whatever its value is: {"user":"a","password":{"x":1}} becomes
// {"user":"a","password":"********"}. Array elements are passed with an empty name.
void addMasked(JSON::Builder& out, const char* name, const Zb::Ptr<JSON::Element>& element)
{
   if (!element || (!element->isObject() && !element->isArray())) {
      out.add(name, element);
      return;
   }
   const bool object = element->isObject();
   object ? out.startChild(name) : out.startArray(name);
   const unsigned n = element->getNumChildren();
   for (unsigned i = 0; i < n; ++i) {
      const LightweightString<char> child = object ? element->getName(int(i)) : LightweightString<char>();
      if (object && isSecretName(child))
         out.add(child.c_str(), "********");
      else
         addMasked(out, child.c_str(), element->getChild(int(i)));
   }
   object ? out.endChild() : out.endArray();
}

// What the request list keeps of a reply: secrets (members named "password") masked.
Zb::Ptr<JSON::Element> withoutSecrets(const Zb::Ptr<JSON::Element>& element)
{
   // An element without secrets is returned itself, not copied. Otherwise a new tree is built and
   // the one passed in stays as it was, which matters because the caller of get may hold that same
   // element.
   if (!holdsSecret(element))
      return element;
   JSON::Builder out;
   addMasked(out, "", element);
   return JSON::parse(out.getOutput());
}

// Failed replies are logged, and kept in the request list, only up to this many bytes of
// their body: a server's error text is read by people, and may be any size.
constexpr unsigned kLoggedBodyBytes = 4096;

bool isLong(const Zb::Ptr<iHTTPResponse>& response)
{
   const Zb::Ptr<iMemHolder> body = response ? response->getBody() : Zb::Ptr<iMemHolder>();
   // A body of exactly 4096 bytes still counts as short; one of 4097 is cut.
   return body && body->getUsed() > kLoggedBodyBytes;
}

// The reply's body as text, cut after kLoggedBodyBytes (at a character's start) with a note
// of its whole length.
LightweightString<wchar_t> bodyHead(const Zb::Ptr<iHTTPResponse>& response)
{
   if (!isLong(response))
      return LoggingJSONServer::getResponseAsString(response);
   const Zb::Ptr<iMemHolder> body = response->getBody();
   const char* bytes = static_cast<const char*>(body->getBuffer());
   unsigned cut = kLoggedBodyBytes;
   // UTF-8 continuation bytes have the form 10xxxxxx, so the cut moves back until it stands on the
   // first byte of a character. If a two-byte character lies at 4095 and 4096, the byte at 4096
   // matches, cut becomes 4095, and the character is left out whole. Reading bytes[cut] at the
   // start is within the body because isLong has shown that it has more than 4096 bytes.
   while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
      --cut;
   const std::string note = "... (" + std::to_string(body->getUsed()) + " bytes)";
   return OS()->utils()->fromUTF8(bytes, int(cut)) + Zb::WStringFromAscii(LightweightString<char>(note.c_str()));
}

// A new element {"error": text} and, when code is not null, "code".
Zb::Ptr<JSON::Element> errorElement(const LightweightString<wchar_t>& text, const int* code)
{
   JSON::Builder out;
   out.startChild("");
   out.add("error", toUTF8(text));
   if (code)
      out.add("code", int32_t(*code));
   out.endChild();
   return JSON::parse(out.getOutput());
}

} // namespace

LoggingJSONServer::EventTime LoggingJSONServer::EventTime::now()
{
   timeval now{};
   gettimeofday(&now, nullptr);
   EventTime stamp;
   stamp.time = now.tv_sec;
   stamp.millitm = uint16_t(now.tv_usec / 1000);
   tm local{};
   const time_t seconds = now.tv_sec;
   localtime_r(&seconds, &local);
   // tm_gmtoff counts seconds east of Greenwich and includes summer time, while timezone counts
   // minutes west without it. For two hours east in summer: -7200 / 60 + 60 = -60, the same value
   // as in winter, with dstflag telling the difference.
   stamp.timezone = int16_t(-local.tm_gmtoff / 60 + (local.tm_isdst > 0 ? 60 : 0));
   stamp.dstflag = int16_t(local.tm_isdst > 0);
   return stamp;
}

LoggingJSONServer::LogFile::LogFile(const LightweightString<wchar_t>& path)
{
   // When the file can't be opened file_ stays null, and append, flush and the destructor then do
   // nothing; isOpen tells the caller.
   file_ = std::fopen(utf8Of(path).c_str(), "w");
}

LoggingJSONServer::LogFile::~LogFile()
{
   if (file_)
      std::fclose(file_);
}

void LoggingJSONServer::LogFile::append(const LightweightString<char>& line)
{
   if (file_)
      OS()->utils()->log(line.c_str(), file_);
}

void LoggingJSONServer::LogFile::flush()
{
   if (file_)
      std::fflush(file_);
}

// With the default mask of 0 the list takes failed requests only; successful ones and bus events
// still go to the log file when one is set.
LoggingJSONServer::LoggingJSONServer() : logLock_(new CriticalSection), recordMask_(uint32_t(config_int("SarnServerLogTypes", 0)))
{
}

LoggingJSONServer::LoggingJSONServer(const LoggingJSONServer& other)
   : JSONServer(), logLock_(other.logLock_), recordMask_(other.getRecordMask())
{
   {
      // The two locks are taken one after the other, never nested. The binding lock belongs to the
      // original, since it is the original's members that are read; the copy has a binding lock of
      // its own but shares the log lock.
      std::lock_guard<std::mutex> hold(other.bindLock_);
      server_ = other.server_;
      unreachable_ = other.unreachable_.load();
      logFile_ = other.logFile_;
   }
   CriticalSectionScope hold(*logLock_);
   items_ = other.items_;
}

LoggingJSONServer::~LoggingJSONServer() = default;

void LoggingJSONServer::setServer(const Zb::Ptr<iHTTPServer>& server)
{
   // Locals are destroyed in reverse order, so this must be declared before the lock guard for the
   // file to be closed after the guard is gone.
   Zb::Ptr<LogFile> released; // closed after the lock is left
   std::lock_guard<std::mutex> hold(bindLock_);
   JSONServer::setServer(server);
   if (!server)
      released = std::move(logFile_);
}

void LoggingJSONServer::setLogFile(const LightweightString<wchar_t>& path)
{
   {
      // The former file is let go before the new one is opened, because the path may be the same
      // and opening empties it. A request that has already fetched the former file keeps it open
      // until its line is written. In between, logFile_ is empty and lines of other requests are
      // dropped.
      Zb::Ptr<LogFile> released;
      std::lock_guard<std::mutex> hold(bindLock_);
      released = std::move(logFile_);
   }
   Zb::Ptr<LogFile> opened(new LogFile(path));
   std::lock_guard<std::mutex> hold(bindLock_);
   logFile_ = opened;
}

Zb::Ptr<iHTTPServer> LoggingJSONServer::getHTTPServer() const
{
   std::lock_guard<std::mutex> hold(bindLock_);
   return server_;
}

Zb::Ptr<LoggingJSONServer::LogFile> LoggingJSONServer::logFile() const
{
   std::lock_guard<std::mutex> hold(bindLock_);
   return logFile_;
}

Zb::Ptr<JSON::Element> LoggingJSONServer::get(const LightweightString<wchar_t>& url) const
{
   return getEx(url).first;
}

std::pair<Zb::Ptr<JSON::Element>, Zb::Ptr<iHTTPResponse>> LoggingJSONServer::getEx(const LightweightString<wchar_t>& url) const
{
   // The JSON may be set for a refused request too, when the server explains the refusal in JSON,
   // so a caller must judge success by the response and not by a non-null element.
   Zb::Ptr<JSON::Element> parsed;
   Zb::Ptr<iHTTPResponse> response = sendLogged(eGet, LightweightString<wchar_t>(), url, &parsed);
   return {parsed, response};
}

Zb::Ptr<iHTTPResponse> LoggingJSONServer::put(const LightweightString<wchar_t>& body, const LightweightString<wchar_t>& url) const
{
   return sendLogged(ePut, body, url, nullptr);
}

Zb::Ptr<iHTTPResponse> LoggingJSONServer::putUnwatched(const LightweightString<wchar_t>& body,
                                                       const LightweightString<wchar_t>& url) const
{
   return sendLogged(ePut, body, url, nullptr, false);
}

Zb::Ptr<iHTTPResponse> LoggingJSONServer::post(const LightweightString<wchar_t>& body,
                                               const LightweightString<wchar_t>& url) const
{
   return sendLogged(ePost, body, url, nullptr);
}

Zb::Ptr<iHTTPResponse> LoggingJSONServer::del(const LightweightString<wchar_t>& url) const
{
   return sendLogged(eDelete, LightweightString<wchar_t>(), url, nullptr);
}

// The one path of all requests: send, measure, write the line, then decide whether the list gets
// an item. A missing connection runs through the same steps as a missing answer, and so is logged
// and recorded as well.
Zb::Ptr<iHTTPResponse> LoggingJSONServer::sendLogged(eEventType type, const LightweightString<wchar_t>& body,
                                                     const LightweightString<wchar_t>& url, Zb::Ptr<JSON::Element>* parsed,
                                                     bool watched) const
{
   const EventTime start = EventTime::now();
   // Taken once and held to the end, so setServer on another thread can't take the connection away
   // in the middle of the request.
   const Zb::Ptr<iHTTPServer> connection = getHTTPServer();
   Zb::Ptr<iHTTPResponse> response;
   Zb::Ptr<JSON::Element> reply;
   if (connection) {
      switch (type) {
      case eGet:
         response = checkResponse(connection->get(url));
         reply = parseBody(response);
         break;
      case ePut:
         response = connection->put(url, body);
         // Without the check the answer leaves the connection-lost flag as it is; the response is
         // returned and logged all the same.
         if (watched)
            checkResponse(response);
         break;
      case ePost:
         response = checkResponse(connection->post(url, body));
         break;
      default:
         response = checkResponse(connection->del(url));
         break;
      }
   }
   // For a GET this includes the time to parse the reply. Both stamps are in whole milliseconds:
   // 10.950 s to 11.020 s gives 11020 - 10950 = 70.
   const double duration = EventTime::now().milliseconds() - start.milliseconds();
   // Handed over before any masking: the caller gets the reply as the server sent it, the list a
   // masked one.
   if (parsed)
      *parsed = reply;

   const bool succeeded = response && isSuccess(response->getStatus());
   writeLine(type, type == ePut || type == ePost ? body : LightweightString<wchar_t>(), url, response, duration);
   // The mask can only hold back successes. With mask 6 (PUT and POST) a successful GET ends here,
   // as 6 & 1 is 0, while a failed GET goes on to the list.
   if (succeeded && !(getRecordMask() & type))
      return response;

   const Zb::Ptr<JSON::Element> payload = type == ePut || type == ePost ? JSON::parse(body) : Zb::Ptr<JSON::Element>();
   // A long failed reply is kept as the head of its text, not whole.
   const bool whole = succeeded || !isLong(response);
   LogItem item;
   item.type_ = type;
   item.url_ = url;
   item.time_ = start;
   item.duration_ = duration;
   item.status_ = response ? response->getStatus() : 0;
   // A reply that is no JSON, is empty, or failed and is long becomes an element with its text
   // under "error". Without a response reply is null, and stays so in the item.
   if (type == eGet)
      item.reply_ = response && (!reply || !whole) ? errorElement(bodyHead(response), nullptr) : reply;
   else if (type == eDelete)
      item.reply_ = whole ? parseBody(response) : errorElement(bodyHead(response), nullptr);
   else if (succeeded)
      item.reply_ = payload;
   else {
      Zb::Ptr<JSON::Element> answer = whole ? parseBody(response) : Zb::Ptr<JSON::Element>();
      // Text that isn't JSON is wrapped together with the status, so a 500 with the body "Busy" is
      // kept as {"payload": ..., "response": {"error": "Busy", "code": 500}}. Without a response
      // there is nothing to wrap and the item's status_ of 0 tells it.
      if (response && !answer) {
         const int status = response->getStatus();
         answer = errorElement(bodyHead(response), &status);
      }
      JSON::Builder out;
      out.startChild("");
      out.add("payload", payload);
      out.add("response", answer);
      out.endChild();
      item.reply_ = JSON::parse(out.getOutput());
   }
   // Done last, on the finished element, so that it covers the payload sent as well as the answer.
   item.reply_ = withoutSecrets(item.reply_);
   append(std::move(item));
   return response;
}

void LoggingJSONServer::writeLine(eEventType type, const LightweightString<wchar_t>& body, const LightweightString<wchar_t>& url,
                                  const Zb::Ptr<iHTTPResponse>& response, double duration) const
{
   // The local pointer keeps the file open until the line is written, even if setLogFile replaces
   // it meanwhile.
   const Zb::Ptr<LogFile> file = logFile();
   if (!file || type == eAMQPStatus || type == eAMQPReply)
      return;
   // A request without a response isn't failed in this sense: it has no status to print and gets
   // "---" like a success. The flush below treats the two cases alike. A refused GET reads "GET
   // 404 assets/7 Not found (12ms)".
   const bool failed = response && !isSuccess(response->getStatus());
   std::string line = fileTag(type);
   line += failed ? std::to_string(response->getStatus()) + " " : std::string("--- ");
   std::string path = utf8Of(url);
   if (path.compare(0, 7, "api/v2/") == 0)
      path.erase(0, 7);
   line += path;
   if (!body.empty())
      line += " " + utf8Of(body);
   if (failed)
      line += " " + utf8Of(bodyHead(response));
   // Durations under one millisecond are left out, and so is the 0 that log passes for bus events.
   if (long(duration) != 0)
      line += " (" + std::to_string(long(duration)) + "ms)";
   line += "\n";
   file->append(LightweightString<char>(line.c_str(), unsigned(line.size())));
   // Lines about failed or unanswered requests are pushed out of the buffer at once, so they
   // survive if the program dies soon after. Bus events have no response by nature, and without
   // the type test each of them would cause a flush.
   if (type != eAMQP && (!response || failed))
      file->flush();
}

void LoggingJSONServer::append(LogItem&& item) const
{
   {
      CriticalSectionScope hold(*logLock_);
      items_.push_back(std::move(item));
      // The oldest items go first: the 10001st item pushes out the first one.
      while (items_.size() > kMaxItems)
         items_.pop_front();
   }
   // Sent after the lock is left, so a listener may have another thread read the list without
   // blocking it.
   issueNotification(NotifyMsg(), NotifyMsgTypeDictionary::instance().generalType());
}

// The file gets its line whatever the mask says; the mask decides only about the list. The item
// keeps the default status_ of 200 and duration_ of 0, as an event has neither.
void LoggingJSONServer::log(eEventType type, const LightweightString<wchar_t>& key, const Zb::Ptr<JSON::Element>& json) const
{
   writeLine(type, LightweightString<wchar_t>(), key, Zb::Ptr<iHTTPResponse>(), 0);
   if (!(getRecordMask() & type))
      return;
   LogItem item;
   item.type_ = type;
   item.url_ = key;
   item.reply_ = withoutSecrets(json);
   item.time_ = EventTime::now();
   append(std::move(item));
}

void LoggingJSONServer::clearLog()
{
   {
      CriticalSectionScope hold(*logLock_);
      items_.clear();
   }
   issueNotification(NotifyMsg(), NotifyMsgTypeDictionary::instance().generalType());
}

std::deque<LoggingJSONServer::LogItem> LoggingJSONServer::getLogItems() const
{
   CriticalSectionScope hold(*logLock_);
   return items_;
}

bool LoggingJSONServer::saveToFile(const LightweightString<wchar_t>& path) const
{
   // The text is built under the log lock and written after it, so a slow disk doesn't hold up
   // requests that want to append.
   std::string text;
   {
      CriticalSectionScope hold(*logLock_);
      if (items_.empty())
         return false;
      const auto appendLine = [&text](const LightweightString<wchar_t>& line) {
         text += toUTF8(line).c_str();
         text += '\n';
      };
      for (const LogItem& item : items_) {
         tm local{};
         const time_t seconds = time_t(item.time_.time);
         localtime_r(&seconds, &local);
         char stamp[64];
         std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d %02d:%02d:%02d.%03d: ", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, int(item.time_.millitm));
         const LightweightString<wchar_t> prefix = Zb::WStringFromAscii(LightweightString<char>(stamp));
         appendLine(prefix + getDisplayString(item.type_) + L" : " + item.url_ + L" (" +
                    Zb::WStringFromInteger(int64_t(item.duration_)) + L"ms)");
         // Each line of the reply repeats the item's time stamp, so single lines found by a search
         // can still be placed in time. An item without a reply has just its head line.
         if (item.reply_)
            for (const LightweightString<wchar_t>& line : JSON::toStrings(item.reply_))
               appendLine(prefix + line);
         appendLine(LightweightString<wchar_t>());
      }
   }
   // The log holds what the server said about the user's work: owner-only, never over a
   // file that is there already.
   return saveFile(path, text.data(), unsigned(text.size()), false, FileAccess::eOwnerOnly);
}

LightweightString<wchar_t> LoggingJSONServer::getDisplayString(eEventType type)
{
   switch (type) {
   case eGet:
      return L"GET";
   case ePut:
      return L"PUT";
   case ePost:
      return L"POST";
   case eDelete:
      return L"DEL";
   case eAMQP:
   case eAMQPStatus:
   case eAMQPReply:
      return L"AMQP";
   default:
      return LightweightString<wchar_t>();
   }
}

LightweightString<wchar_t> LoggingJSONServer::getResponseAsString(const Zb::Ptr<iHTTPResponse>& response)
{
   const Zb::Ptr<iMemHolder> body = response ? response->getBody() : Zb::Ptr<iMemHolder>();
   if (!body || body->getUsed() == 0)
      return LightweightString<wchar_t>();
   return OS()->utils()->fromUTF8(static_cast<const char*>(body->getBuffer()), int(body->getUsed()));
}
