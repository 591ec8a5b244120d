// Publishing of local sequences (their records, edit files and entries) and of the
// project's own details.

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iUtils.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/EditModifier.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/JSON.h"
#include "misc/ResourceStrings.h"
#include "zbd/Sarn/server/LoggingJSONServer.h"
#include "outside/utility/Log.h"
#include "zbd/Sarn/server/PermissionsManager.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/LoggerHandle.h"
#include "outside/toolkit/Glib.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnSequence.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <cwctype>

namespace ZbSarn {

using namespace Publish;

// Unwraps the stored-log event and passes its cookie to the overload below. A message carrying any
// other kind of data is ignored, and the result is 0 either way.
ZbResult RepositoryPublisher::handleLogStorage(const NotifyMsg& msg)
{
   if (const Zb::Ptr<EditManager::LogStorageEvent> event = msg.getData<EditManager::LogStorageEvent>())
      handleLogStorage(event->getCookie());
   return 0;
}

// Queues an upload only for a sequence that addPendingSequence() marked earlier.
// takePendingSequence() consumes that mark, so a second store of the same log queues nothing until
// the sequence is marked again.
void RepositoryPublisher::handleLogStorage(const Cookie& cookie)
{
   if (!takePendingSequence(cookie))
      return;
   // The snapshot is what goes up: later changes do not alter a queued upload.
   const EditPtr copy = EditManager::makeTemporaryCopy(EditManager::openEdit(cookie), {0.0, 0.0});
   // The snapshot travels as WrappedData<EditPtr>, and the task overload of updateRemoteSequence()
   // asks for exactly that type. Change both together, or the task finds no data and sends
   // nothing.
   if (copy)
      repository_.queueSyncTask(&RepositoryPublisher::updateRemoteSequence,
            NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(new WrappedData<EditPtr>(copy))), 0);
}

// Task entry point for the queued snapshot. It returns 1 whatever happened to the upload, so a
// caller cannot read success from the result.
ZbResult RepositoryPublisher::updateRemoteSequence(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   if (const Zb::Ptr<WrappedData<EditPtr>> wrapped = msg.getData<WrappedData<EditPtr>>())
      updateRemoteSequence(wrapped->data, log);
   return 1;
}

// Chooses between creating the server's record and updating it. The holder check applies only to
// sequences that already have an id; one without an id goes straight to creation.
void RepositoryPublisher::updateRemoteSequence(EditPtr edit, const Zb::Ptr<iTaskLog>& log)
{
   if (!edit)
      return;
   // An empty "id" component is taken to mean that the server has no record yet.
   // createRemoteSequence() sends the contents and the edit file itself, so returning here keeps
   // them from being sent twice.
   if (component(edit->getCookie(), L"id").empty()) {
      createRemoteSequence(edit, log);
      return;
   }
   if (PermissionsManager::isHeldByAnotherUser(edit)) {
      Log("Sarn::MediaRepository::updateRemoteSequence() : %s is held by %s: not sent\n", toUTF8(edit->getName()).c_str(),
          toUTF8(edit->getOwner()).c_str());
      return;
   }
   // The two settings are independent: the native file, the contents, both or neither may be sent.
   if (Cfg_uploadNativeEdits)
      uploadLocalSequence(edit, log);
   if (Cfg_updateSarnSequences)
      updateRemoteSequenceContents(edit, log);
}

// Posts the record first, then ties the returned id to the local cookie, and only then sends
// contents, markers, edit file and bins. The order matters because uploadLocalSequence() builds
// its address from the cookie's "id" component. Any failure before a valid id is obtained ends the
// work with a log line and no association.
void RepositoryPublisher::createRemoteSequence(EditPtr edit, const Zb::Ptr<iTaskLog>& log)
{
   // A missing edit, the clipboard and an empty edit never get a record on the server.
   if (!edit || edit->getCookie() == get_clipboard_cookie(false) || edit->isEmpty(1))
      return;
   const Cookie cookie = edit->getCookie();
   JSON::Builder body;
   // The unnamed child is the outer object and "asset" is nested inside it, so the two endChild()
   // calls below close "asset" first and then the whole body.
   body.startChild("");
   body.add("name", edit->getName());
   body.add("project_id", int32_t(Connection::instance()->getCurrentProjectID()));
   body.add("video_frame_rate", Conversions::convertZBFrameRate(edit->getSourceFrameRate()));
   body.add("start_timecode", Conversions::getSarnTimecodeString(edit, edit->getStartTime()));
   body.add("end_timecode", Conversions::getSarnTimecodeString(edit, edit->getEndTime()));
   body.startChild("asset");
   body.add("asset_type", int32_t(0));
   body.add("asset_type_text", "sequence");
   body.add("comment", getAttribute(edit, LogAttribute::eType(Conversions::getZbAttribute("comment"))));
   body.add("uuid", uuidOf(cookie));
   body.endChild();
   body.endChild();
   const Zb::Ptr<iHTTPResponse> reply = server().post(body.getOutput(), Server::getEndPoint(eSequences));
   if (!succeeded(reply)) {
      Log("Sarn::MediaRepository::createRemoteSequence() : remote sequence creation failed (%d)\n", reply ? reply->getStatus() : 0);
      return;
   }
   const Zb::Ptr<JSON::Element> json = JSON::parse(bodyOf(reply));
   if (!json) {
      Log("Sarn::MediaRepository::createRemoteSequence() : remote sequence creation failed\n");
      return;
   }
   // The default of -1 lets a reply without "sequence_id" fail the same test as a zero or negative
   // one.
   const int64_t id = json->getInt("sequence_id", -1);
   if (id <= 0) {
      Log("Sarn::MediaRepository::createRemoteSequence() : invalid sequence ID\n");
      return;
   }
   // The stored association is made from the sequence as fetched back from the server, not from
   // the bare number in the reply.
   if (const Zb::Ptr<Sequence> sequence = server().getSequence(DatabaseID(int32_t(id)), false))
      ExtIDMgr::associate(cookie, L"Sarn", sequence->makePersistableID());
   // Contents are sent here regardless of Cfg_updateSarnSequences, which governs later updates
   // only. The native file below obeys Cfg_uploadNativeEdits in both cases.
   updateRemoteSequenceContents(edit, log);
   createRemoteSequenceMarkers(cookie);
   if (Cfg_uploadNativeEdits)
      uploadLocalSequence(edit, log);
   for (const Zb::Ptr<BinData>& bin : BinManager::instance()->findBinsContainingLog(cookie))
      updateRemoteBin(bin);
}

// Writes the edit to a temporary file, uploads it and removes the file again. The result is true
// only if the server accepted the upload. The sequence must already have its "id", since that
// forms part of the endpoint.
bool RepositoryPublisher::uploadLocalSequence(EditPtr edit, const Zb::Ptr<iTaskLog>& log)
{
   if (!edit)
      return false;
   // A name of this upload's own: a user's "<cookie>.edit" beside it is never touched.
   const WString path = OS()->shell()->getFolderLocation(iShell::eFolderLocation(0)) + edit->getCookie().asWString() + L"-" +
                        Zb::UUIDToWString(OS()->utils()->generateUUID()) + L".edit";
   if (!edit->writeToFile(path, 1))
      return false;
   const Zb::Ptr<iHTTPResponse> reply =
      server().uploadFile(path, Server::getSequenceUploadEndPoint(1, segment(component(edit->getCookie(), L"id"))), true);
   const bool ok = succeeded(reply);
   // The log may be null; a refused upload then shows only in the return value.
   if (!ok && log) {
      LoggerHandle logger(log);
      logger.write(resourceStrW(SarnTaskTexts::kEditNotUploaded), iTaskLog::eError);
      logger.write(LoggingJSONServer::getResponseAsString(reply), iTaskLog::eError);
   }
   // Runs after success and failure alike, so a refused upload leaves no temporary file behind.
   OS()->fileMgr()->deleteFile(path);
   return ok;
}

void RepositoryPublisher::updateRemoteSequenceContents(EditPtr edit, const Zb::Ptr<iTaskLog>&)
{
   server().updateRemoteSequenceContents(edit);
}

// Creates the server's record for the current project and remembers its id. The result is true
// only when the server returned a positive id and that id was also stored locally.
bool RepositoryPublisher::createRemoteProject(Zb::Ptr<iTaskLog> log)
{
   const Cookie project = EditManager::getCurrentProjectID();
   LoggerHandle logger(log);
   logger.write(WString(L"Create remote project for ") + project.asWString(), iTaskLog::eInformation);
   const Zb::ProjectSummary summary = EditManager::getProjectSummary(project, WString());
   JSON::Builder body;
   body.startChild("");
   body.add("description", summary.description_);
   body.add("is_public", summary.public_);
   body.add("is_readonly", summary.readOnly_);
   body.add("name", summary.name_);
   body.add("owner_name", repository_.getCurrentUser());
   body.add("project_uuid", uuidOf(project));
   // Both lists go through the same loop, held by pointer so that the names are not copied. An
   // empty list is left out of the body altogether.
   for (const auto& [key, names] : {std::pair{"members", &summary.members_}, std::pair{"editors", &summary.editors_}}) {
      if (names->empty())
         continue;
      body.startArray(key);
      for (const WString& name : *names)
         body.add("", name);
      body.endArray();
   }
   body.endChild();
   const Zb::Ptr<iHTTPResponse> reply = server().post(body.getOutput(), endPoint(eProjects));
   const WString id = replyID(reply);
   // The id is kept as text for storage and converted only for this test: "42" passes, while "0"
   // or an empty reply ends in the error branch.
   if (id.empty() || number(id) <= 0) {
      const WString text = bodyOf(reply);
      logger.write(text.empty() ? WString(L"Unexpected server response") : WString(L"Unexpected server response (") + text + L")",
                   iTaskLog::eError);
      logger.write(L"Project is NOT synced", iTaskLog::eError);
      return false;
   }
   // This summary is built from the cookie and given the "id" attribute.
   // updateRemoteProjectDetails() reads the same key back when the project is no longer the
   // current one, so the name must match there.
   Zb::ProjectSummary metadata(project);
   metadata.attributes_->push_back(Zb::AttribValuePair(WString(L"id"), id, '='));
   if (!RepositorySyncer::saveProjectMetadata(&repository_, metadata)) {
      logger.write(L"Unable to store UUID.  Project is NOT synced", iTaskLog::eError);
      return false;
   }
   // The session's ids change only after the metadata is saved, so a failed save leaves both of
   // them as they were.
   repository_.setSyncedProjectUUID(SarnExportUploads::cookieUUID(project));
   Connection::instance()->setCurrentProjectID(DatabaseID(id));
   return true;
}

namespace {

// The project here takes what the server's record holds of the details a person changes;
// recorded under the module's tag, so it is not sent back.
void takeServerDetails(const Cookie& project, const Zb::Ptr<JSON::Element>& record)
{
   const Zb::Ptr<Zb::ProjectSummary> server = MediaRepository::getProjectSummary(record);
   // Starting from the local summary and overwriting six fields leaves its other values as they
   // are here.
   Zb::ProjectSummary local = EditManager::getProjectSummary(project, WString());
   if (!local.isValid())
      return;
   local.name_ = server->name_;
   local.description_ = server->description_;
   local.public_ = server->public_;
   local.readOnly_ = server->readOnly_;
   local.members_ = server->members_;
   local.editors_ = server->editors_;
   // The modifier is a named local so that it lives through updateProject() and the notification.
   // It gets the project's edit only when this project is the current one, and an empty pointer
   // otherwise.
   const EditModifier modifier(EditManager::getCurrentProjectID() == project ? EditManager::getProjectEdit() : EditPtr(), L"Sarn");
   if (!EditManager::updateProject(local, WString()))
      return;
   if (EditManager::inLobby())
      ProjectSpacesManager::refreshCurrentLobby();
   // An open card and the project's label show the details again.
   Zb::Ptr<EditManager::Modifications> changes(new EditManager::Modifications);
   changes->list.push_back({project, "Sarn"});
   EditManager::issueNotification(NotifyMsg(LightweightString<char>(), changes), EditManager::editModifiedMsgType_);
}

} // namespace

// Reads the server's record, then puts the local details to the same path. There are three
// outcomes: no usable record marks the change unsent, acceptance updates the sync time, and
// refusal brings the server's details back here. The result is 1 in every case, so failures are
// reported through tell().
ZbResult RepositoryPublisher::updateRemoteProjectDetails(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   // The project whose details changed, as named when the change was queued: the person may
   // have gone back to the lobby since.
   Cookie project(msg.getMessageName());
   if (project.isNull() || project.kind() == Cookie::eInvalid)
      project = EditManager::getCurrentProjectID();
   int32_t current = -1;
   // The connection knows only the current project's id; for another project it comes from the
   // metadata that createRemoteProject() saved. With a stored id of 42, the request goes to
   // project 42 even though the person has left it.
   if (project == EditManager::getCurrentProjectID()) {
      current = Connection::instance()->getCurrentProjectID();
   } else {
      const Zb::OwnedAttribValuePairs metadata =
         RepositorySyncer::getProjectMetadata(RepositorySyncer::getLocalProjectsLocation(&repository_), project);
      current = DatabaseID(fromUTF8(Zb::AttribValuePair::getValue("id", metadata))).id_;
   }
   // Without a positive id there is no server record to address, so the task ends without a
   // message.
   if (current <= 0)
      return 1;
   const Zb::ProjectSummary summary = EditManager::getProjectSummary(project, WString());
   if (!summary.isValid())
      return 1;
   // The mark of the project's own change (kept in its folder while it is the current one):
   // it goes once the server took the details or refused them, and stays when they did not
   // reach it.
   const bool marked = project == EditManager::getCurrentProjectID();
   const Cookie details = convertCookie(project, Cookie::eEdit);
   // The mark is read before any request, and its generation is kept for settling at the end. A
   // change made while the requests run is therefore not mistaken for the one sent.
   const RepositorySyncer::LocalChange mark = marked ? RepositorySyncer::getLocalChange(details) : RepositorySyncer::LocalChange();
   const WString path = endPoint(eProjects, DatabaseID(current).asWString());
   LoggerHandle logger(log);
   // Reports a failure in three places: the application log, the task log and a message to the
   // person. It captures by reference, so it must not outlive this call.
   const auto tell = [&](ResId text, const WString& why) {
      const WString line = resourceStrW(text).substitute(L"$NAME$", summary.name_).substitute(L"$REASON$", why);
      LogBoth("MediaRepository::updateRemoteProjectDetails() : project %s (id %d): %s\n", project.asString().c_str(),
              int(current), toUTF8(line).c_str());
      logger.write(line, iTaskLog::eError);
      makeMessage(UIString(line));
   };
   // The server knows its project by the uuid in its own record; a cookie folded from that
   // uuid cannot give it back.
   const auto [record, answer] = server().getEx(path);
   if (!succeeded(answer) || !record || !record->isObject()) {
      tell(SarnTaskTexts::kProjectDetailsNotSent, failureOf(answer));
      if (marked)
         RepositorySyncer::markLocalChangeUnsent(details);
      return 1;
   }
   JSON::Builder body;
   body.startChild("");
   body.add("description", summary.description_);
   body.add("name", summary.name_);
   body.add("project_uuid", record->getWString("project_uuid"));
   body.add("is_public", summary.public_);
   body.add("is_readonly", summary.readOnly_);
   // Unlike in createRemoteProject(), empty lists are sent as empty arrays, so that removing the
   // last member or editor shows in the request.
   body.startArray("members");
   for (const WString& member : summary.members_)
      body.add("", member);
   body.endArray();
   body.startArray("editors");
   for (const WString& editor : summary.editors_)
      body.add("", editor);
   body.endArray();
   body.endChild();
   const Zb::Ptr<iHTTPResponse> reply = server().put(body.getOutput(), path);
   if (succeeded(reply)) {
      RepositorySyncer::updateLastSyncTime();
   } else {
      // Refused: the person hears it, and the project here is not left unlike the server's.
      tell(SarnTaskTexts::kProjectDetailsRefused, failureOf(reply));
      // The record is the one fetched before the put, so the project returns to what the server
      // held at that moment.
      takeServerDetails(project, record);
   }
   // Reached after acceptance and refusal alike. A generation of 0 means no mark was read, as for
   // a project that is not the current one.
   if (mark.generation != 0)
      RepositorySyncer::settleLocalChange(details, mark.generation, true);
   return 1;
}

// Marks a sequence for upload at its next log store. Marking it repeatedly before that store still
// leads to one upload, because takePendingSequence() erases every equal entry at once.
void RepositoryPublisher::addPendingSequence(const Cookie& cookie)
{
   std::lock_guard<std::mutex> hold(pendingSequencesLock_);
   pendingSequences_.insert(cookie);
}

// The answer may be outdated once the lock is released. Code that acts on the mark should use
// takePendingSequence() instead.
bool RepositoryPublisher::isPendingSequence(const Cookie& cookie) const
{
   std::lock_guard<std::mutex> hold(pendingSequencesLock_);
   return pendingSequences_.count(cookie) != 0;
}

// Testing and removing happen in one erase under the lock, so if two threads ask for the same
// cookie, only one gets true and queues the upload.
bool RepositoryPublisher::takePendingSequence(const Cookie& cookie)
{
   std::lock_guard<std::mutex> hold(pendingSequencesLock_);
   return pendingSequences_.erase(cookie) != 0;
}

} // namespace ZbSarn
