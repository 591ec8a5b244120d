/*
 * Builds, submits and follows scan requests to the server, for a set of media files or for a
 * media-space folder. The base class posts the body a subclass builds and takes the id in the
 * answer as the job's own. From there a job goes one of two ways: a scan submitted here is driven
 * by bus notices that set its status and two progress flags, while a scan rebuilt from its saved
 * form has status 0 and asks the server on each update. Id and log must be in place before the bus
 * listener is added, because the handler reads both without a lock.
 */
#include "zbd/Sarn/system/scan/ScanJobs.h"

#include "misc/ResourceStrings.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnDocument.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

using namespace ZbSarn;

LightweightString<char> asString(ScanJobBase::eType type)
{
   switch (type) {
   case ScanJobBase::eQuick:
      return "quick";
   case ScanJobBase::eNormal:
      return "normal";
   case ScanJobBase::eFull:
      return "full";
   }
   // Reached only for a value outside the enum, for instance one cast from an integer.
   return LightweightString<char>();
}

LightweightString<wchar_t> getDisplayString(ScanJobBase::eType type)
{
   switch (type) {
   case ScanJobBase::eQuick:
      return resourceStrW(SarnTaskTexts::kScanQuick);
   case ScanJobBase::eNormal:
      return resourceStrW(SarnTaskTexts::kScanNormal);
   case ScanJobBase::eFull:
      return resourceStrW(SarnTaskTexts::kScanFull);
   }
   return LightweightString<wchar_t>();
}

// Reverses asString for its three names. Empty or unknown text falls back to eQuick, so a caller
// cannot tell a bad name from "quick".
ScanJobBase::eType scanTypeFromString(const LightweightString<char>& text)
{
   if (text == "normal")
      return ScanJobBase::eNormal;
   if (text == "full")
      return ScanJobBase::eFull;
   return ScanJobBase::eQuick;
}

// ---- ScanJobBase --------------------------------------------------------------------------

ScanJobBase::ScanJobBase(eType type) : type_(type)
{
}

// saved must not be null, as it is read without a test; the build functions check that first.
// status_ keeps its initial 0, and that value is what later makes update poll the server instead
// of waiting for notices.
ScanJobBase::ScanJobBase(const Zb::Ptr<JSON::Element>& saved)
{
   jobID_ = ServerJobs::savedID(saved);
   description_ = saved->getWString("description");
}

// The bus callback holds a plain pointer to this job, so the guards go first. Left to member
// destruction they would outlive the status and flags the handler uses, since those are declared
// after guards_ and members are destroyed in reverse order.
ScanJobBase::~ScanJobBase()
{
   releaseListener();
}

void ScanJobBase::releaseListener()
{
   guards_.clear();
}

Server& ScanJobBase::server()
{
   return Connection::instance()->getServer();
}

LightweightString<wchar_t> ScanJobBase::userName()
{
   return Connection::instance()->getConnectionDetails().credentials.getUserName();
}

// Ends in one of two states: a valid id with status eRunning and a listener on the bus, or no id
// with status eFailed and the reason in the log. An empty body counts as failure and nothing is
// posted.
int ScanJobBase::submit(Zb::Ptr<iTaskLog> log)
{
   // A job that already has an id, such as a rebuilt one, must not start a second scan on the
   // server.
   if (Zb::isValid(jobID_))
      return status_.load();
   log->write(paddedResourceStrW(SarnTaskTexts::kStartingScan, L"", L" : ") + getDisplayString(type_), iTaskLog::eInformation);
   LightweightString<wchar_t> error;
   const LightweightString<wchar_t> body = buildScanRequest();
   if (body.empty())
      error = resourceStrW(SarnTaskTexts::kNoMediaFileToScan);
   else {
      LightweightString<wchar_t> text =
         LoggingJSONServer::getResponseAsString(server().post(body, Server::getEndPoint(getScanEndPoint())));
      if (!text.empty()) {
         // The id may arrive as a JSON string, quotes included: "abc" in quotes becomes abc. The
         // size test keeps a lone quote character from matching as both start and end.
         if (text.size() >= 2 && text.startsWith(L"\"") && text.endsWith(L"\"")) {
            LightweightString<wchar_t> bare;
            for (unsigned i = 0; i < text.size(); ++i)
               if (text[i] != L'"')
                  bare.push_back(text[i]);
            text = bare;
         }
         Zb::UUIDFromString(text, jobID_);
      }
      // Text that did not parse as an id is taken to be the server's explanation and goes into the
      // error line below.
      if (!Zb::isValid(jobID_))
         error = text;
   }
   if (Zb::isValid(jobID_)) {
      log->write(resourceStrW(SarnTaskTexts::kSentToServer), iTaskLog::eInformation);
      // Log, status and scanRunning_ are set before the listener is added, since a notice may
      // arrive on the bus thread at once. Were scanRunning_ still false then, the first notice of
      // any kind would find both flags down and mark the job complete.
      log_ = log;
      status_.store(iBackgroundTask::eRunning);
      scanRunning_.store(true);
      guards_.push_back(Connection::instance()->addAMQPListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<ScanJobBase, NotifyMsg, int>(this, &ScanJobBase::handleAMQPMessage))));
   } else {
      log->write(resourceStrW(SarnTaskTexts::kRequestNotTaken) + L" (" + error + L")", iTaskLog::eError);
      status_.store(iBackgroundTask::eFailed);
   }
   return status_.load();
}

// Notices about other scans arrive here too, so each branch compares the job id before it acts.
// The handler only records the outcome; the listener is released by the next update, not from
// inside its own callback.
int ScanJobBase::handleAMQPMessage(const NotifyMsg& message)
{
   const int status = status_.load();
   if (status == iBackgroundTask::eFailed)
      return 0;
   const Zb::Ptr<JSON::Element> json = message.getData<JSON::Element>();
   const Zb::Ptr<iTaskLog> log = log_;
   if (json && log) {
      const LightweightString<wchar_t> key = json->getWString("key");
      const Zb::Ptr<JSON::Element> value = json->getObject("value");
      const LightweightString<char> id = toUTF8(Zb::UUIDToWString(jobID_));
      if (key == L"scan:job:changed" && value && value->getString("job_id") == id) {
         // Here "errors" is a single string, unlike the list that readStatusReply walks through.
         if (value->getString("state") == "failed") {
            if (value->hasString("errors"))
               log->write(value->getWString("errors"), iTaskLog::eError);
            else
               log->write(resourceStrW(SarnTaskTexts::kPictureNotCopied), iTaskLog::eError);
            // A failed scan stays failed whatever a later notice says.
            status_.store(iBackgroundTask::eFailed);
            return 0;
         }
         const Zb::Ptr<JSON::Element> progress = value->getObject("progress");
         if (!progress)
            return 0;
         const Zb::Ptr<JSON::Element> space = progress->getObject("space_progress");
         if (space && space->getString("state") == "in progress") {
            LightweightString<wchar_t> text = space->getWString("state_msg");
            // Messages ending in this phrase are left out of the log. From the others the 14
            // characters of "In Progress - " are cut, so "In Progress - Reading" is logged as
            // "Reading".
            if (!text.endsWith(L"Queuing Proxies", false)) {
               if (text.startsWith(L"In Progress - ", true))
                  text = text.substr(14);
               if (!text.empty())
                  log->write(text, iTaskLog::eInformation);
            }
         }
      } else if (key == L"scan:proxy:progress" && value && value->getString("job_id") == id) {
         const Zb::Ptr<JSON::Element> proxies = value->getObject("proxy_progress");
         if (proxies) {
            const LightweightString<char> state = proxies->getString("state");
            // Any state but "complete", even a missing one, holds the job open.
            proxiesPending_.store(state != "complete");
            if (state == "in progress") {
               // Missing counts read as 0, and a total of 0 gives no progress.
               const uint32_t done = uint32_t(std::max<int64_t>(proxies->getInt("done", 0), 0));
               const uint32_t queued = uint32_t(std::max<int64_t>(proxies->getInt("queued", 0), 0));
               const uint32_t running = uint32_t(std::max<int64_t>(proxies->getInt("in_progress", 0), 0));
               const uint64_t total = uint64_t(done) + queued + running;
               // With done 3, queued 5 and in_progress 2 the total is 10: progress is 0.3, while
               // the log line shows 5/10 because it counts running proxies as well.
               log->updateProgress(total == 0 ? 0.0 : double(float(done) / float(total)), LightweightString<wchar_t>());
               log->write(resourceStrW(SarnTaskTexts::kProxiesMade) + L" " +
                             LightweightString<wchar_t>(std::to_wstring(uint64_t(running) + done).c_str()) + L"/" +
                             LightweightString<wchar_t>(std::to_wstring(total).c_str()),
                          iTaskLog::eInformation);
            }
         }
      } else if (key == L"scan:job:finished" && json->getString("value") == id)
         scanRunning_.store(false);
   }
   // The job is complete once the scan has finished and no proxies are pending, in whichever order
   // the two notices come. If no proxy notice was seen, the finished notice is enough. Testing for
   // eComplete keeps later notices from ending the log twice.
   if (log && status_.load() != iBackgroundTask::eComplete && status_.load() != iBackgroundTask::eFailed &&
       !proxiesPending_.load() && !scanRunning_.load()) {
      log->write(resourceStrW(SarnTaskTexts::kDone), iTaskLog::eSuccessfulEnd);
      log->updateProgress(1.0, LightweightString<wchar_t>());
      // Stored last, so a pass that reads eComplete finds the log already ended.
      status_.store(iBackgroundTask::eComplete);
   }
   return 0;
}

// A non-zero status means submit ran here and the bus keeps it current, so it is just handed back.
// Status 0 means a rebuilt job: it is polled, and as the result is not stored in status_, the next
// pass polls again.
int ScanJobBase::update(Zb::Ptr<iTaskLog> log)
{
   if (status_.load() != 0) {
      const int status = status_.load();
      if (status != iBackgroundTask::eRunning)
         releaseListener();
      return status;
   }
   // The address is the scan's own end point followed by the job id. A missing reply is passed on
   // as HTTP status 0.
   const auto [json, reply] =
      server().getEx(URIBuilder::join(Server::getEndPoint(getScanEndPoint()), Zb::UUIDToWString(jobID_)));
   const int result = readStatusReply(json, reply ? reply->getStatus() : 0, log);
   scanRunning_.store(result == iBackgroundTask::eRunning);
   if (result != iBackgroundTask::eRunning)
      releaseListener();
   return result;
}

// Starts from eFailed, so a missing reply, an HTTP error, an unreadable body and the state
// "failed" all end the job. Only a state that differs from the last one is logged: "queued",
// "queued", "complete" writes the queued line once, then the closing lines. A repeated state reads
// as running, so a caller must stop asking once a final result was returned.
int ScanJobBase::readStatusReply(const Zb::Ptr<JSON::Element>& json, int httpStatus, const Zb::Ptr<iTaskLog>& log)
{
   int result = iBackgroundTask::eFailed;
   if (Server::isSuccess(httpStatus)) {
      if (!json || !json->isObject())
         log->write(resourceStrW(SarnTaskTexts::kAnswerUnreadable), iTaskLog::eError);
      else {
         const LightweightString<char> state = json->getString("state");
         if (state == lastState_)
            result = iBackgroundTask::eRunning;
         else {
            lastState_ = state;
            if (state == "queued") {
               log->write(resourceStrW(SarnTaskTexts::kQueuedOnServer), iTaskLog::eInformation);
               result = iBackgroundTask::eRunning;
            } else if (state == "failed") {
               log->write(resourceStrW(SarnTaskTexts::kPictureNotCopied), iTaskLog::eError);
               log->incIndent();
               const Zb::Ptr<JSON::Element> errors = json->getChild("errors");
               for (unsigned i = 0; errors && i < errors->getNumChildren(); ++i)
                  log->write(errors->getChild(int(i))->asWString(), iTaskLog::eError);
               log->decIndent();
            } else if (state == "complete") {
               const Zb::Ptr<JSON::Element> assets = json->getChild("asset_ids");
               if (assets) {
                  unsigned count = 0;
                  // Only numeric entries count: [12, 15, "x"] gives 2.
                  for (unsigned i = 0; i < assets->getNumChildren(); ++i)
                     count += assets->getChild(int(i))->getType() == JSON::Element::eNumber ? 1 : 0;
                  LightweightString<wchar_t> text = resourceStrW(SarnTaskTexts::kAssetsFound);
                  const LightweightString<wchar_t> number(std::to_wstring(count).c_str());
                  text.substitute(L"$NUM$", LightweightString<wchar_t>::npos, number.c_str(), number.size());
                  log->write(text, iTaskLog::eInformation);
               }
               log->write(resourceStrW(SarnTaskTexts::kDone), iTaskLog::eSuccessfulEnd);
               result = iBackgroundTask::eComplete;
            } else if (state == "cancelled") {
               log->write(resourceStrW(SarnTaskTexts::kScanCancelledOnServer), iTaskLog::eWarning);
               result = iBackgroundTask::eStopped;
            } else
               result = iBackgroundTask::eRunning;
         }
      }
   } else if (httpStatus != 0)
      log->write(resourceStrW(SarnTaskTexts::kAnswerUnreadable) + L" (" +
                    LightweightString<wchar_t>(std::to_wstring(httpStatus).c_str()) + L")",
                 iTaskLog::eError);
   else
      log->write(resourceStrW(SarnTaskTexts::kAnswerUnreadable), iTaskLog::eError);
   return result;
}

// The unnamed child is the enclosing object. The first three entries keep the order the queue's
// saved form requires; "type" is added by scans.
LightweightString<wchar_t> ScanJobBase::asJSON() const
{
   JSON::Builder builder;
   builder.startChild("");
   builder.add("jobtype", getJobType());
   builder.add("uuid", Zb::UUIDToWString(jobID_));
   builder.add("description", getTitle());
   builder.add("type", asString(type_));
   builder.endChild();
   return builder.getOutput();
}

// ---- ScanAssetJob -------------------------------------------------------------------------

ScanAssetJob::ScanAssetJob(const Zb::Ptr<ZbSarn::Clip>& clip, eType type) : ScanJobBase(type)
{
   // A null clip still gives a valid job with an empty name and no files; submit then fails it
   // without contacting the server.
   description_ = resourceStrW(SarnTaskTexts::kScan) + L" : " + (clip ? clip->getName() : LightweightString<wchar_t>());
   if (clip)
      files_ = clip->getMediaFiles();
}

ScanAssetJob::ScanAssetJob(const Zb::Ptr<ZbSarn::Document>& document, eType type) : ScanJobBase(type)
{
   description_ = resourceStrW(SarnTaskTexts::kScan) + L" : " + (document ? document->getName() : LightweightString<wchar_t>());
   if (document)
      files_ = document->getMediaFiles();
}

int ScanAssetJob::getScanEndPoint() const
{
   return eScanAsset;
}

// Empty when there are no files or the first one has no location. The media space is named once,
// from the first file's first location, and each file adds the path of its own first location;
// files without locations are passed over.
LightweightString<wchar_t> ScanAssetJob::buildScanRequest() const
{
   if (files_.empty() || files_.front().locations.empty())
      return LightweightString<wchar_t>();
   const RemoteMediaFile::Location& first = *files_.front().locations.begin();
   JSON::Builder builder;
   builder.startChild("");
   builder.add("mediaspace", first.mediaSpaceName);
   builder.add("createproxy", true);
   builder.add("user", userName());
   // Quick and normal scans send the same false here.
   builder.add("fullscan", getType() == eFull);
   if (first.path.startsWith(L"Cobaltrine MediaFiles", true))
      builder.add("update_pmr", true);
   builder.startArray("files");
   for (const RemoteMediaFile& file : files_)
      if (!file.locations.empty())
         builder.add("", file.locations.begin()->path);
   builder.endArray();
   builder.endChild();
   return builder.getOutput();
}

// Null for anything but a JSON object, which protects the constructor's unchecked read.
Zb::Ptr<iServerJob> ScanAssetJob::build(const Zb::Ptr<JSON::Element>& saved)
{
   if (!saved || !saved->isObject())
      return Zb::Ptr<iServerJob>();
   return Zb::Ptr<iServerJob>(new ScanAssetJob(saved));
}

// ---- ScanMediaSpaceJob --------------------------------------------------------------------

ScanMediaSpaceJob::ScanMediaSpaceJob(const MediaSpaceFolder& folder, eType type) : ScanJobBase(type), folder_(folder)
{
   description_ = resourceStrW(SarnTaskTexts::kScan) + L" : " + folder_.getName();
   if (!folder_.getPath().empty())
      description_ = description_ + L" (" + folder_.getPath() + L")";
}

int ScanMediaSpaceJob::getScanEndPoint() const
{
   return eScanMediaSpace;
}

// The proxy setting is read from the media space's flags when the request is built, not when the
// job is made. An empty path leaves out "start_path" and "recursive", so the request names the
// whole space.
LightweightString<wchar_t> ScanMediaSpaceJob::buildScanRequest() const
{
   JSON::Builder builder;
   builder.startChild("");
   builder.startArray("mediaspaces");
   builder.add("", folder_.getUUID());
   builder.endArray();
   builder.add("auto_delete", false);
   builder.add("user", userName());
   builder.add("scan_type", asString(getType()));
   const MountPointInfo space = Connection::instance()->getMediaSpace(folder_.getUUID());
   builder.add("create_proxies", (space.scanFlags_ & MountPointInfo::eScanCreateProxies) != 0);
   if (!folder_.getPath().empty()) {
      builder.add("start_path", folder_.getPath());
      builder.add("recursive", true);
   }
   builder.endChild();
   return builder.getOutput();
}

// The request names the media space and the user, not the job id. True needs a reply with a
// success status; no reply gives false. The job's own status is left as it is.
bool ScanMediaSpaceJob::abort()
{
   JSON::Builder builder;
   builder.startChild("");
   builder.startArray("mediaspaces");
   builder.add("", folder_.getUUID());
   builder.endArray();
   builder.add("user", userName());
   builder.endChild();
   const Zb::Ptr<iHTTPResponse> reply = server().post(builder.getOutput(), Server::getEndPoint(eStopMediaSpaceScan));
   return reply && Server::isSuccess(reply->getStatus());
}

Zb::Ptr<iServerJob> ScanMediaSpaceJob::build(const Zb::Ptr<JSON::Element>& saved)
{
   if (!saved || !saved->isObject())
      return Zb::Ptr<iServerJob>();
   return Zb::Ptr<iServerJob>(new ScanMediaSpaceJob(saved));
}
