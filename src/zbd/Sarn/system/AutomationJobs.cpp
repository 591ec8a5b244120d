/*
 * Starts automation templates on the server and follows the runs they create. The base class does
 * the traffic: submit() asks the derived class for a body through buildJobRequest(), sends it to
 * the template's trigger and keeps the job id from the reply. update() and abort() build their
 * paths from that id, so a new job has to be submitted first, while a rebuilt one brings its id
 * from the saved file. Progress reaches the task log by two routes, polled status replies and bus
 * messages, which share the atomic loggedFlags_ so that one-time lines are not repeated. The
 * derived classes differ in how they turn their selection into the JSON array to send.
 */
#include "zbd/Sarn/system/AutomationJobs.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/CookieSetExpander.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditInfo.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnID.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <cerrno>
#include <cstdlib>

using namespace ZbSarn;

namespace {

Server& server()
{
   return Connection::instance()->getServer();
}

bool contains(const LightweightString<char>& text, const char* part)
{
   // find() gives a position, so a match at the very start, position 0, counts as well.
   return text.find(part) >= 0;
}

// The time of a status reply's date text in display form; empty when it cannot be read.
LightweightString<wchar_t> displayTime(const LightweightString<char>& text)
{
   // tm_year counts from 1900, so a year of 0 is no plausible server date and is taken to mean
   // that parsing failed.
   const std::tm time = Conversions::parseSarnDateString(text);
   return time.tm_year != 0 ? Conversions::getDisplayString(time, true) : LightweightString<wchar_t>();
}

} // namespace

// The title shows the template's name in brackets after the general word for an automation. It is
// also what asJSON() saves, since a rebuilt job has no template to take a name from.
AutomationJobBase::AutomationJobBase(const AutomationTemplate& automation)
   : template_(automation), description_(resourceStrW(SarnTaskTexts::kAutomation) + L" (" + automation.name_ + L")")
{
}

// Title and server id are all that is restored. template_ keeps its default value, and with the id
// already set the queue goes straight to polling instead of triggering the template again.
AutomationJobBase::AutomationJobBase(const Zb::Ptr<JSON::Element>& saved)
   : description_(saved->getWString("description")), jobID_(ServerJobs::savedID(saved))
{
}

AutomationJobBase::~AutomationJobBase()
{
   // The bus callback is bound to a raw this pointer, so its registration is let go first, while
   // the members it uses still exist.
   guards_.clear();
}

// Has the shape of a queue job builder: it takes the parsed job file and returns null for anything
// but an object, which the queue skips. The id is not checked here; restoreJobs() has done that
// before it calls a builder.
Zb::Ptr<iServerJob> AutomationJobBase::build(const Zb::Ptr<JSON::Element>& saved)
{
   if (!saved || !saved->isObject())
      return Zb::Ptr<iServerJob>();
   return Zb::Ptr<iServerJob>(new AutomationJobBase(saved));
}

LightweightString<wchar_t> AutomationJobBase::asJSON() const
{
   JSON::Builder builder;
   builder.startChild("");
   // These keys are read back elsewhere and must change together with their readers: "jobtype"
   // picks the builder in restoreJobs(), "uuid" is read by savedID() and "description" by the
   // constructor above.
   builder.add("jobtype", "Automation");
   builder.add("uuid", Zb::UUIDToWString(jobID_));
   builder.add("description", description_);
   builder.endChild();
   return builder.getOutput();
}

// Success is measured by the job id, not by the HTTP status alone: a reply that was accepted but
// holds no readable id still returns eFailed, because such a run could be neither polled nor
// stopped.
int AutomationJobBase::submit(Zb::Ptr<iTaskLog> log)
{
   // Stored before the body is built, since buildJobRequest() may write warnings to it, and kept
   // afterwards for messages arriving from the bus.
   log_ = log;
   const LightweightString<wchar_t> body = buildJobRequest();
   if (body.empty()) {
      log->write(resourceStrW(SarnTaskTexts::kNothingToSend), iTaskLog::eWarning);
      return iBackgroundTask::eFailed;
   }
   const LightweightString<wchar_t> path =
      URIBuilder::join(URIBuilder::join(Server::getEndPoint(eAutomationTemplates), Zb::UUIDToWString(template_.id_)), L"trigger");
   const Zb::Ptr<iHTTPResponse> reply = server().put(body, path);
   if (reply && Server::isSuccess(reply->getStatus())) {
      const Zb::Ptr<JSON::Element> root = JSON::parse(LoggingJSONServer::getResponseAsString(reply));
      // The first string value in the reply is taken as the job id, whatever its key. If that text
      // is not a uuid the search stops all the same and jobID_ stays invalid.
      for (unsigned i = 0; root && root->isObject() && i < root->getNumChildren(); ++i) {
         const Zb::Ptr<JSON::Element> value = root->getChild(int(i));
         if (value->getType() == JSON::Element::eString) {
            Zb::UUIDFromString(value->asWString(), jobID_);
            break;
         }
      }
      if (Zb::isValid(jobID_)) {
         log->write(resourceStrW(SarnTaskTexts::kSentToServer), iTaskLog::eInformation);
         // Registered once jobID_ is set, because the handler compares incoming messages with it
         // from the bus thread.
         guards_.push_back(Connection::instance()->addAMQPListener(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
            new MethodCallback<AutomationJobBase, NotifyMsg, int>(this, &AutomationJobBase::handleAMQPMessage))));
      }
   } else
      log->write(LoggingJSONServer::getResponseAsString(reply), iTaskLog::eError);
   return Zb::isValid(jobID_) ? iBackgroundTask::eRunning : iBackgroundTask::eFailed;
}

int AutomationJobBase::update(Zb::Ptr<iTaskLog> log)
{
   // No response at all is passed on as status 0, which readStatusReply() does not count as a
   // refusal, so a dropped connection does not end the run.
   const auto [reply, response] =
      server().getEx(URIBuilder::join(Server::getEndPoint(eAutomationJobs), Zb::UUIDToWString(jobID_)));
   return readStatusReply(reply, response ? response->getStatus() : 0, log);
}

int AutomationJobBase::readStatusReply(const Zb::Ptr<JSON::Element>& reply, int httpStatus, const Zb::Ptr<iTaskLog>& log)
{
   // Without a JSON object nothing is known about the run, so it is left running and asked about
   // again in a later pass.
   if (!reply || !reply->isObject())
      return iBackgroundTask::eRunning;
   enum
   {
      eOngoing,
      eFailure,
      eClean
   } outcome = eOngoing;
   int result = iBackgroundTask::eRunning;
   // The status is matched loosely because it may carry a suffix. "finished with errors" gives
   // eFailure and eFailed, "finished with warnings" gives eClean and eComplete plus a warning
   // line, and an empty status counts as finished. "queued" and unknown texts leave the result at
   // eRunning. "stopped" sets no outcome, so no finish line is written for it.
   const LightweightString<char> status = reply->getString("status");
   if (status == "queued")
      logEvents(log, eQueuedLogged);
   else if (status.startsWith("running"))
      result = iBackgroundTask::eRunning;
   else if (status.startsWith("finished") || status.empty()) {
      outcome = contains(status, "errors") ? eFailure : eClean;
      result = outcome == eFailure ? iBackgroundTask::eFailed : iBackgroundTask::eComplete;
   } else if (status == "error") {
      outcome = eFailure;
      result = iBackgroundTask::eFailed;
   } else if (status == "stopped")
      result = iBackgroundTask::eStopped;
   else if (contains(status, "paused"))
      result = iBackgroundTask::ePaused;
   // A refused status request ends the run failed, whatever its body says.
   if (httpStatus != 0 && !Server::isSuccess(httpStatus)) {
      outcome = eFailure;
      result = iBackgroundTask::eFailed;
   }
   if (contains(status, "errors"))
      logEvents(log, eErrorsLogged);
   if (contains(status, "warnings"))
      logEvents(log, eWarningsLogged);
   // The server counts in percent and the log in fractions: 45 becomes 0.45.
   if (reply->hasNum("progress"))
      log->updateProgress(reply->getDouble("progress") / 100, LightweightString<wchar_t>());
   // Skipped once the line has been written or a bus message has been shown. The flag is set only
   // after a readable date, so an unreadable one is tried again with the next reply.
   if (!isLogged(eStartLogged | eBusMessageLogged) && reply->hasString("started")) {
      const LightweightString<wchar_t> started = displayTime(reply->getString("started"));
      if (!started.empty()) {
         log->write(resourceStrW(SarnTaskTexts::kStart) + L" : " + started, iTaskLog::eInformation);
         loggedFlags_.fetch_or(eStartLogged);
      }
   }
   // The result is then eFailed or eComplete, on which the queue stops polling, so this line needs
   // no flag of its own.
   if ((outcome == eFailure || outcome == eClean) && reply->hasString("finished")) {
      const LightweightString<wchar_t> finished = displayTime(reply->getString("finished"));
      if (!finished.empty())
         log->write(resourceStrW(SarnTaskTexts::kFinished) + L" : " + finished,
                    outcome == eClean ? iTaskLog::eSuccessfulEnd : iTaskLog::eError);
   }
   return result;
}

void AutomationJobBase::logEvents(const Zb::Ptr<iTaskLog>& log, unsigned bits)
{
   // fetch_or() returns the bits as they were, so one caller alone sees a bit as fresh. With 4
   // already set and 1 passed in, fresh is 1; a second call with 1 finds 5 set and fresh is 0.
   const unsigned before = loggedFlags_.fetch_or(bits);
   const unsigned fresh = bits & ~before;
   if (fresh & eQueuedLogged)
      log->write(resourceStrW(SarnTaskTexts::kQueuedOnServer), iTaskLog::eInformation);
   if (fresh & eErrorsLogged)
      log->write(resourceStrW(SarnTaskTexts::kJobErrors), iTaskLog::eError);
   if (fresh & eWarningsLogged)
      log->write(resourceStrW(SarnTaskTexts::kJobWarnings), iTaskLog::eWarning);
}

// Called for bus messages in general, so it filters by key and then by job id before writing
// anything. It runs on the bus thread, apart from the polling.
int AutomationJobBase::handleAMQPMessage(const NotifyMsg& message)
{
   const Zb::Ptr<JSON::Element> json = message.getData<JSON::Element>();
   const Zb::Ptr<iTaskLog> log = log_;
   if (!json || !log || json->getString("key") != "automation:message")
      return 0;
   const Zb::Ptr<JSON::Element> value = json->getObject("value");
   if (!value || value->getString("jobid") != toUTF8(Zb::UUIDToWString(jobID_)))
      return 0;
   const LightweightString<wchar_t> text = value->getWString("message");
   if (text.empty())
      return 0;
   const LightweightString<char> type = value->getString("messagetype_string");
   log->write(text, type == "Error" ? iTaskLog::eError : type == "Warning" ? iTaskLog::eWarning : iTaskLog::eInformation);
   // From here on readStatusReply() leaves out its own start line.
   loggedFlags_.fetch_or(eBusMessageLogged);
   return 0;
}

// Sends an empty body to the job's "stop" address. True means that the server accepted the
// request, not that the run has already ended.
bool AutomationJobBase::abort()
{
   const LightweightString<wchar_t> path =
      URIBuilder::join(URIBuilder::join(Server::getEndPoint(eAutomationJobs), Zb::UUIDToWString(jobID_)), L"stop");
   const Zb::Ptr<iHTTPResponse> reply = server().put(LightweightString<wchar_t>(), path);
   return reply && Server::isSuccess(reply->getStatus());
}

// ---- Requests -----------------------------------------------------------------------------

LightweightString<wchar_t> AssetAutomationJob::buildJobRequest()
{
   // A template that does not take sequences gets the expanded selection instead. A changed count
   // is the sign that expansion did something; the list is then rebuilt from bare cookies, and
   // since these have no path, no "context" is sent for them. With an equal count the original
   // instances stay, paths included.
   if (!template_.isTriggeredBy(AutomationTemplate::eSequences)) {
      std::vector<Cookie> cookies;
      for (const iRemoteProjectSpace::AssetInstance& asset : assets_)
         cookies.push_back(asset.cookie_);
      const std::vector<Cookie> expanded = CookieSetExpander::expand(cookies, 3);
      if (expanded.size() != assets_.size()) {
         assets_.clear();
         for (const Cookie& cookie : expanded)
            assets_.push_back(iRemoteProjectSpace::AssetInstance{cookie, 1e99, 1e99, {}});
      }
   }
   JSON::Builder builder;
   builder.startArray("");
   unsigned added = 0;
   for (const iRemoteProjectSpace::AssetInstance& asset : assets_) {
      // Stays 0 for anything that cannot be classed, and such an item is passed over below. A
      // still, for example, is a clip with the eImage flag: it becomes eImages and is sent as
      // "image_id". Subclips go out as clips.
      uint32_t kind = 0;
      LightweightString<wchar_t> name;
      LightweightString<wchar_t> id;
      if (asset.cookie_.kind() == Cookie::eDocument) {
         kind = AutomationTemplate::eFiles;
         // A document that cannot be opened gets its cookie as name and no id, so the warning
         // below can still say which item was left out.
         const Zb::Ptr<::Document> document = DocumentManager::getDocument(asset.cookie_);
         name = document ? document->getName() : asset.cookie_.asWString();
         id = document ? ExtIDMgr::getAssociatedID(asset.cookie_, L"Sarn") : LightweightString<wchar_t>();
      } else if (asset.cookie_.kind() == Cookie::eEdit) {
         const EditInfo info(asset.cookie_);
         switch (info.getLogType()) {
         case eLogClip:
            kind = (info.getFlags() & EditInfo::eImage) ? AutomationTemplate::eImages : AutomationTemplate::eClips;
            break;
         case eLogSequence:
            kind = AutomationTemplate::eSequences;
            break;
         case eLogSubclip:
         case eLogDocument:
            kind = AutomationTemplate::eClips;
            break;
         default:
            break;
         }
         const EditPtr edit = EditManager::openEdit(asset.cookie_);
         name = edit ? edit->getName() : LightweightString<wchar_t>();
         id = ExtIDMgr::getAssociatedID(asset.cookie_, L"Sarn");
      }
      // Items of a kind the template does not handle are dropped without a word; the warning is
      // kept for suitable items that have no server id.
      if (kind == 0 || !template_.isTriggeredBy(AutomationTemplate::eTrigger(kind)))
         continue;
      const LightweightString<wchar_t> serverID = CompoundID::getComponent(id, L"id");
      if (serverID.empty()) {
         if (log_)
            log_->write(resourceStrW(SarnTaskTexts::kLeftOutNotOnServer) + L" (" + name + L")", iTaskLog::eWarning);
         continue;
      }
      builder.startChild("");
      const char* key = kind == AutomationTemplate::eClips       ? "clip_id"
                        : kind == AutomationTemplate::eSequences ? "sequence_id"
                        : kind == AutomationTemplate::eFiles     ? "file_id"
                                                                 : "image_id";
      builder.add(key, int32_t(Zb::IntFromWString(serverID)));
      if (!asset.path_.empty()) {
         const MediaSpaceFolder folder = MediaSpaceFolder::fromPath(asset.path_);
         builder.startChild("context");
         builder.add("media_space_unique_id", folder.getUUID());
         if (!folder.getPath().empty())
            builder.add("media_space_folder", folder.getPath());
         builder.endChild();
      }
      builder.endChild();
      ++added;
   }
   builder.endArray();
   // An empty string instead of an empty array tells submit() that there is nothing to send.
   return added ? builder.getOutput() : LightweightString<wchar_t>();
}

LightweightString<wchar_t> MarkerAutomationJob::buildJobRequest()
{
   JSON::Builder builder;
   builder.startArray("");
   for (const Cue& cue : cues_) {
      // A marker the server does not know yet has no entry to run on.
      const LightweightString<char>& text = cue.getServerID();
      char* end = nullptr;
      errno = 0;
      // The whole text must be a number from 1 to 0xFFFFFFFF. "42" passes; "42a" fails because end
      // stops at the "a"; an overflow shows in errno, which is why it is cleared first. The minus
      // sign needs its own test, as strtoull() accepts "-5" and wraps it round to a huge value.
      const unsigned long long id = text.empty() ? 0 : std::strtoull(text.c_str(), &end, 10);
      if (text.empty() || errno != 0 || (end && *end) || id == 0 || text[0] == '-' || id > 0xFFFFFFFFull)
         continue;
      builder.startChild("");
      builder.add("log_entry_id", uint32_t(id));
      builder.endChild();
   }
   builder.endArray();
   return builder.getOutput();
}

LightweightString<wchar_t> ProjectAutomationJob::buildJobRequest()
{
   // Ids are gathered before any JSON is written, so a selection in which no project has a server
   // id ends as an empty body. Projects without one are passed over.
   std::vector<int32_t> ids;
   for (const Cookie& project : projects_) {
      const Zb::OwnedAttribValuePairs metadata =
         RepositorySyncer::getProjectMetadata(ProjectSpacesManager::getCurrentProjectSpace(), project);
      const LightweightString<char> id = Zb::AttribValuePair::getValue("id", metadata);
      if (!id.empty())
         ids.push_back(int32_t(Zb::IntFromWString(fromUTF8(id))));
   }
   if (ids.empty())
      return LightweightString<wchar_t>();
   JSON::Builder builder;
   builder.startArray("");
   for (const int32_t id : ids) {
      builder.startChild("");
      builder.add("project_id", id);
      builder.endChild();
   }
   builder.endArray();
   return builder.getOutput();
}

LightweightString<wchar_t> MediaSpaceAutomationJob::buildJobRequest()
{
   if (folders_.empty())
      return LightweightString<wchar_t>();
   JSON::Builder builder;
   builder.startArray("");
   // A folder with no path stands for the media space as a whole and is sent with the id alone.
   // The path's key here is "location", whereas the asset request calls it "media_space_folder".
   for (const MediaSpaceFolder& folder : folders_) {
      builder.startChild("");
      builder.add("media_space_unique_id", folder.getUUID());
      if (!folder.getPath().empty())
         builder.add("location", folder.getPath());
      builder.endChild();
   }
   builder.endArray();
   return builder.getOutput();
}
