#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OSPrivate/JSONServer.h"
#include "Zb/CriticalSection.h"
#include "Zb/ValServerBase.h"
#include "misc/Identified.h"
#include "outside/utility/JSON.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

// The client through which the plug-in speaks to the server's REST interface: every GET,
// PUT, POST and DELETE is timed, written as one line to the request log file and, when it
// failed or its kind is chosen in the record mask, kept in the request list. Message-bus
// events are kept there too (log). Listeners of the notifier (general message type) get an
// empty message after every change of the list, on the thread that changed it, after the
// log lock was left. The notifier's lock also guards the search cache of ZbSarn::Server.
//
// Unlike JSONServer's, put and post take the body first and the URL second; the base is
// protected so that nobody reaches them in JSONServer's order. Requests may be sent from any
// thread, also while setServer or setLogFile runs on another: a request uses the connection
// and log file bound when it started.
class LoggingJSONServer : protected JSONServer, public Notifier
{
public:
   enum eEventType : uint32_t
   {
      eGet = 1,
      ePut = 2,
      ePost = 4,
      eDelete = 8,
      eAMQP = 16,
      eAMQPStatus = 32,
      eAMQPReply = 64
   };

   // The system time stamp as ftime fills it.
   struct EventTime
   {
      int64_t time = 0; // seconds since the epoch
      uint16_t millitm = 0;
      int16_t timezone = 0; // minutes west of Greenwich
      int16_t dstflag = 0;
      static EventTime now();
      double milliseconds() const { return double(time) * 1000 + millitm; }
   };

   // One recorded request or bus event.
   class LogItem : public Identified
   {
   public:
      Zb::Ptr<JSON::Element> reply_; // what the log panel shows; may be null
      eEventType type_ = eGet;
      LightweightString<wchar_t> url_; // as the caller passed it, or a bus message's key
      int32_t status_ = 200;           // 0 for a request without a response
      EventTime time_;
      double duration_ = 0; // milliseconds
   };

   // The open request log file; lines go through the OS layer's time-stamped log writer.
   class LogFile : public iObject
   {
   public:
      // Opens the path for writing, emptying it; holds no file when that fails.
      explicit LogFile(const LightweightString<wchar_t>& path);
      ~LogFile() override;
      LogFile(const LogFile&) = delete;
      LogFile& operator=(const LogFile&) = delete;
      void append(const LightweightString<char>& line);
      void flush();
      bool isOpen() const { return file_ != nullptr; }

   private:
      FILE* file_ = nullptr;
   };

   // The list keeps the newest items up to this many.
   static constexpr std::size_t kMaxItems = 10000;

   // No connection, no log file; the mask is the global setting "SarnServerLogTypes".
   LoggingJSONServer();
   ~LoggingJSONServer() override;
   // A copy shares the connection, the log lock and the log file with the original and has
   // its own request list (a copy of the original's), connection-lost flag, mask and
   // listeners. Searches still go through the connection's own object.
   LoggingJSONServer(const LoggingJSONServer& other);
   LoggingJSONServer& operator=(const LoggingJSONServer&) = delete;

   // Binds the connection and clears the connection-lost flag; an empty connection also
   // releases the log file.
   void setServer(const Zb::Ptr<iHTTPServer>& server) override;
   void setLogFile(const LightweightString<wchar_t>& path);
   // The server answered again after it was found lost: clears the connection-lost flag
   // without touching the connection, so requests may run beside it.
   void markReachable() { unreachable_ = false; }
   // A caller that judged a reply of its own found the server lost: sets the flag as a
   // request without an answer does.
   void markUnreachable() { unreachable_ = true; }

   // The reply as JSON: null without a response or when its body is not JSON.
   Zb::Ptr<JSON::Element> get(const LightweightString<wchar_t>& url) const override;
   std::pair<Zb::Ptr<JSON::Element>, Zb::Ptr<iHTTPResponse>> getEx(const LightweightString<wchar_t>& url) const;
   // Null responses mean no answer or no connection.
   Zb::Ptr<iHTTPResponse> put(const LightweightString<wchar_t>& body, const LightweightString<wchar_t>& url) const override;
   Zb::Ptr<iHTTPResponse> post(const LightweightString<wchar_t>& body, const LightweightString<wchar_t>& url) const override;
   Zb::Ptr<iHTTPResponse> del(const LightweightString<wchar_t>& url) const override;
   // A logged PUT whose answer leaves the connection-lost flag alone, for a caller that judges
   // the answer itself and may no longer want it when it comes (the lease's requests).
   Zb::Ptr<iHTTPResponse> putUnwatched(const LightweightString<wchar_t>& body, const LightweightString<wchar_t>& url) const;

   // Records a message-bus event (16, 32 or 64) under the message's key.
   void log(eEventType type, const LightweightString<wchar_t>& key, const Zb::Ptr<JSON::Element>& json) const;

   void clearLog();
   // Writes the list as text, owner-only; false, and no file touched, when it is empty or a
   // file of that path exists.
   bool saveToFile(const LightweightString<wchar_t>& path) const;

   // A copy of the list, taken under the log lock.
   std::deque<LogItem> getLogItems() const;
   // Calls `visit` with each item, oldest first, under the log lock: for a reader that copies
   // only what it needs. `visit` must not call the log.
   template <class Visit>
   void visitLogItems(Visit&& visit) const
   {
      CriticalSectionScope hold(*logLock_);
      for (const LogItem& item : items_)
         visit(item);
   }
   CriticalSection& getLogLock() const { return *logLock_; }

   uint32_t getRecordMask() const { return recordMask_.load(std::memory_order_relaxed); }
   void setRecordMask(uint32_t mask) { recordMask_.store(mask, std::memory_order_relaxed); }

   static LightweightString<wchar_t> getDisplayString(eEventType type);
   static LightweightString<wchar_t> getResponseAsString(const Zb::Ptr<iHTTPResponse>& response);

   using JSONServer::isSuccess;
   using JSONServer::isUnreachable;
   // The bound connection; empty when none is bound.
   Zb::Ptr<iHTTPServer> getHTTPServer() const;

protected:
   // The search cache's lock (the notifier's).
   CriticalSection& notifierLock() const { return *lock_; }

private:
   enum eRequest
   {
      eRequestGet,
      eRequestPut,
      eRequestPost,
      eRequestDelete
   };

   // watched: the answer may set the connection-lost flag.
   Zb::Ptr<iHTTPResponse> sendLogged(eEventType type, const LightweightString<wchar_t>& body,
                                     const LightweightString<wchar_t>& url, Zb::Ptr<JSON::Element>* parsed,
                                     bool watched = true) const;
   void writeLine(eEventType type, const LightweightString<wchar_t>& body, const LightweightString<wchar_t>& url,
                  const Zb::Ptr<iHTTPResponse>& response, double duration) const;
   void append(LogItem&& item) const;

   Zb::Ptr<LogFile> logFile() const;

   mutable std::deque<LogItem> items_;
   std::shared_ptr<CriticalSection> logLock_;
   mutable std::mutex bindLock_; // guards the bound connection and the log file
   Zb::Ptr<LogFile> logFile_;
   std::atomic<uint32_t> recordMask_{0};
};
