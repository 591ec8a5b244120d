// Publishing of local log metadata and markers: the listener of the editor's log changes,
// and the tasks that send attributes, custom fields, markers and their comments.

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "Zb/StringSplit.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/media/SystemCache.h"
#include "outside/utility/UUIDText.h"
#include "outside/utility/JSON.h"
#include "misc/ResourceStrings.h"
#include "outside/toolkit/Glib.h"
#include "outside/utility/LoggerHandle.h"
#include "outside/utility/LogBoth.h"
#include "zbd/Sarn/assets/SarnExporter.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/PermissionsManager.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnSequence.h"

#include "OSPrivate/HTTPRequest.h"

#include <cwctype>
#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace ZbSarn {

using namespace Publish;

namespace {

// Whether a media location line lies on one of the connection's media spaces: its first
// piece, up to the path separator, is the space's uuid.
bool isOnKnownSpace(const WString& line, const std::vector<MountPointInfo>& spaces)
{
   Zb::StringToVec<WString>::VecT pieces;
   Zb::splitIf(line, Zb::IsMatchingChar<wchar_t>(OS()->fileMgr()->getPathSeparator()), pieces, 1);
   if (pieces.empty())
      return false;
   // A space without a uuid is passed over, so an empty first piece can't match it. The first
   // piece must equal the uuid in full, not merely begin with it.
   for (const MountPointInfo& space : spaces)
      if (!space.args_.uuid_.empty() && space.args_.uuid_ == pieces.front())
         return true;
   return false;
}

// Kinds that mark a sequence for upload when it is next stored.
const int32_t kInterestingMods[] = {11, 12, 8, 9, 2, 18, 13, 19, 0};

bool isClipType(int32_t type)
{
   return type == 1 || type == 16 || type == 1024;
}

bool isSequenceType(int32_t type)
{
   return type == 2 || type == 4 || type == 8;
}

// A null edit gives 0, which neither isClipType nor isSequenceType accepts. Callers can therefore
// pass an edit that failed to open and simply fall through both branches.
int32_t logTypeOf(const EditPtr& edit)
{
   return edit ? int32_t(edit->getLogType()) : 0;
}

// The marker end point of an item's kind: clips and subclips keep log entries.
WString markerEndPoint(bool clip)
{
   return Server::getEndPoint(clip ? eLogEntries : eSequenceMarkers);
}

// The cookie travels as the message's name; cookieOf reads it back in the task. Such a task opens
// the edit itself and sees it as it is when the task runs.
NotifyMsg cookieNotice(const Cookie& cookie)
{
   return NotifyMsg(cookie.asString());
}

// The name stays empty and the change travels as the message's data, which the tasks fetch with
// getData<EditManager::Modification>. A task that expects a cookie in the name can't be given this
// kind of message.
NotifyMsg changeNotice(const EditPtr& edit, const EditModifications& modifications)
{
   return NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(new EditManager::Modification(edit, modifications)));
}

Cookie cookieOf(const NotifyMsg& msg)
{
   return Cookie(msg.getMessageName());
}

LightweightString<char> utf8(const WString& text)
{
   return toUTF8(text);
}

// Cuts a value at each bar and drops empty pieces: "a||b|" gives "a" and "b", and an empty value
// gives no pieces.
std::vector<WString> splitAtBar(const WString& value)
{
   std::vector<WString> pieces;
   size_t start = 0;
   // The loop runs one step past the last character, so that the piece after the final bar is
   // taken too. The end test comes first, which keeps value[i] from being read there.
   for (size_t i = 0; i <= value.size(); ++i)
      if (i == value.size() || value[i] == L'|') {
         if (i > start)
            pieces.emplace_back(value.c_str() + start, i - start);
         start = i + 1;
      }
   return pieces;
}

// What of a log the person's change touched: the attributes it names and its markers. A clip's
// other changes send nothing; a sequence's (its cut) publish the whole sequence.
RepositorySyncer::ChangedParts changedParts(const EditPtr& edit, const EditModifications& modifications)
{
   // Starts from nothing touched and adds what each change names. A hidden change adds nothing, so
   // a batch of only hidden changes leaves the result empty.
   RepositorySyncer::ChangedParts parts;
   parts.whole = false;
   for (const EditModification& change : modifications.getChanges()) {
      if (change.getKind() == EditModification::eLogAttributeChange)
         parts.fields.insert(int32_t(change.getAttributeType()));
      else if (change.getKind() == EditModification::eMarkerChange)
         parts.markers = true;
      else if (change.getKind() != EditModification::eHiddenChange && isSequenceType(logTypeOf(edit)))
         parts.whole = true;
   }
   return parts;
}

} // namespace

// ---- The listener -----------------------------------------------------------------------

void RepositoryPublisher::handleLogsModification(const std::vector<EditManager::Modification>& batch)
{
   // Each entry ends in one of three ways: skipped, marked only, or marked and sent by queued
   // tasks. The mark is set before a task is queued, so a change whose task doesn't succeed is
   // still on record.
   if (!repository_.isSyncedProjectOpen())
      return;
   // Signed out, a change is only marked: the first synchronisation after a sign-in sends it.
   const bool online = signedIn();
   // The project id is converted to an edit cookie because it is compared below with the cookies
   // of edits.
   const Cookie projectRecord = convertCookie(EditManager::getCurrentProjectID(), Cookie::eEdit);
   for (const EditManager::Modification& entry : batch) {
      const EditModifications& modifications = entry.getModifications();
      // Changes with this origin are not published. Several tasks below pass the same name to
      // their EditModifier when they write server ids into an edit, and those writes must not go
      // out again as the person's changes.
      if (modifications.getOrigin() == "Sarn")
         continue;
      const EditPtr edit = entry.getEdit();
      if (!edit)
         continue;
      const Cookie cookie = edit->getCookie();
      if (cookie == projectRecord) {
         // Of the project's own record only attribute changes count. It never reaches the sequence
         // and clip handling below.
         if (!modifications.includes(EditModification::eLogAttributeChange))
            continue;
         // Marked like an item's change: signed out, or not taken, the next synchronisation
         // sends the project's details.
         RepositorySyncer::markLocalChange(cookie, !online);
         if (online)
            repository_.queueSyncTask(&RepositoryPublisher::updateRemoteProjectDetails,
                                      NotifyMsg(EditManager::getCurrentProjectID().asString()), 0);
         continue;
      }
      // The test for a syncable change also shows that the edit can be opened and is neither
      // hidden nor the clipboard. Logs of type 256 are left out whatever changed in them.
      if (!isSyncableModification(cookie, modifications) || int32_t(edit->getLogType()) == 256)
         continue;
      // The generation of this mark is handed to the settling task at the end of the loop, so the
      // task settles the mark made for this very change.
      const RepositorySyncer::LocalChange mark =
         RepositorySyncer::markLocalChange(cookie, !online, changedParts(edit, modifications));
      if (!online)
         continue;
      const WString id = sarnID(cookie);
      // A log with a server id has its changes sent piece by piece. One without an id, or one
      // changed by ePublish, is created on the server if it was imported. Otherwise it leaves
      // through the continue, which skips the settling task, and its mark stays for the next
      // synchronisation.
      if (!id.empty() && !modifications.includes(EditModification::ePublish)) {
         static_cast<Notifier*>(Connection::instance())->issueNotification(NotifyMsg(utf8(id)), 64);
         if (isSequenceType(logTypeOf(edit)))
            handleLocalSequenceModification(edit, modifications);
         else
            handleLocalClipModification(edit, modifications);
         // Queued after the handler's tasks, with the same change, so the published copies are
         // looked at once those tasks have been queued.
         repository_.queueSyncTask(&RepositoryPublisher::validatePublishedCopies, changeNotice(edit, modifications), 0);
      } else if (edit->isImported()) {
         repository_.queueSyncTask(&RepositoryPublisher::createRemoteLog, cookieNotice(cookie), 0);
      } else {
         continue; // published as a new item by the next synchronisation
      }
      queueSettleLocalChange(cookie, mark.generation);
   }
}

// Both values are packed into the message's name as the cookie's text, a space and the generation
// in decimal, for example "<cookie> 7". settleLocalChange takes them apart again, so the two must
// agree on this form.
void RepositoryPublisher::queueSettleLocalChange(const Cookie& cookie, uint64_t generation)
{
   // Queued after what sends the change: it runs once that has.
   repository_.queueSyncTask(
      &RepositoryPublisher::settleLocalChange,
      NotifyMsg(LightweightString<char>((std::string(cookie.asString().c_str()) + " " + std::to_string(generation)).c_str())), 0);
}

ZbResult RepositoryPublisher::settleLocalChange(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   // Undoes the packing of queueSettleLocalChange. The cut is at the first space, so it relies on
   // the cookie's text holding none. A message without a space is ignored.
   const std::string text = msg.getMessageName().c_str();
   const size_t space = text.find(' ');
   if (space == std::string::npos)
      return 1;
   const Cookie cookie(LightweightString<char>(text.substr(0, space).c_str()));
   // An item still without a server record was not published: its mark waits for that.
   if (sarnID(cookie).empty())
      return 1;
   // Parsing starts one past the space: in "C 7" the space is at 1, the number is read from index
   // 2 and the generation is 7.
   RepositorySyncer::settleLocalChange(cookie, std::strtoull(text.c_str() + space + 1, nullptr, 10), false);
   return 1;
}

// For a refusal by the server: the reply is turned into words and the overload below does the
// rest.
void RepositoryPublisher::keepChangeUnsent(const Cookie& cookie, const Zb::Ptr<iHTTPResponse>& reply,
                                           const Zb::Ptr<iTaskLog>& log)
{
   keepChangeUnsent(cookie, failureOf(reply), log);
}

// The mark is set again as unsent first, and only then is the person told. The same line goes to
// the log, to the task's log as an error and to a message on screen.
void RepositoryPublisher::keepChangeUnsent(const Cookie& cookie, const WString& reason, const Zb::Ptr<iTaskLog>& log)
{
   RepositorySyncer::markLocalChangeUnsent(cookie);
   // The cookie's own text is the fallback name. An edit's name replaces it if the cookie is of
   // the edit kind and opens; failing that, the name of a document with this cookie does.
   WString name = fromUTF8(cookie.asString());
   if (const EditPtr edit = cookie.kind() == Cookie::eEdit ? EditManager::openEdit(cookie) : EditPtr())
      name = edit->getName();
   else if (const Zb::Ptr<::Document> document = DocumentManager::getDocument(cookie))
      name = document->getName();
   const WString line = resourceStrW(SarnTaskTexts::kChangeNotSent)
                           .substitute(L"$NAME$", name)
                           .substitute(L"$REASON$", reason);
   LogBoth("MediaRepository::publish() : %s: %s\n", cookie.asString().c_str(), toUTF8(line).c_str());
   LoggerHandle(log).write(line, iTaskLog::eError);
   makeMessage(UIString(line));
}

// Answers true at the first change worth sending, so one such change carries the whole batch. An
// empty list of changes gives false.
bool RepositoryPublisher::isSyncableModification(const Cookie& cookie, const EditModifications& modifications)
{
   if (cookie == get_clipboard_cookie(false))
      return false;
   const EditPtr edit = EditManager::openEdit(cookie);
   if (!edit || edit->isHidden())
      return false;
   for (const EditModification& change : modifications.getChanges()) {
      if (change.getKind() == EditModification::eHiddenChange)
         continue;
      // Attributes 13 and 14 never make a batch syncable on their own. A hidden change plus
      // attribute 13 gives false; attribute 13 plus a marker change gives true.
      if (change.getKind() == EditModification::eLogAttributeChange &&
          (change.getAttributeType() == 13 || change.getAttributeType() == 14))
         continue;
      return true;
   }
   return false;
}

// The tests below are independent, not alternatives: one batch that renames a sequence and adds a
// marker queues both tasks. Tasks are queued in the order of the tests.
void RepositoryPublisher::handleLocalSequenceModification(EditPtr edit, const EditModifications& modifications)
{
   const Cookie cookie = edit->getCookie();
   const EditPtr reopened = EditManager::openEdit(cookie);
   // Besides sending the fields, an attribute change puts the sequence down as pending and stores
   // the log.
   if (modifications.includes(EditModification::eLogAttributeChange)) {
      addPendingSequence(cookie);
      handleLogStorage(cookie);
      repository_.queueSyncTask(&RepositoryPublisher::updateRemoteMetadata, changeNotice(reopened, modifications), 0);
   }
   if (modifications.includes(EditModification::eMarkerChange, EditModification::eMarkerAdded)) {
      // One added marker is enough to start the task, however many were added. createRemoteMarker
      // takes only the edit from the message and then goes through all cues that have no server id
      // yet.
      EditModifications first;
      for (const EditModification& change : modifications.getChanges())
         if (change.getKind() == EditModification::eMarkerChange && change.getSubType() == EditModification::eMarkerAdded) {
            first.add(change);
            break;
         }
      repository_.queueSyncTask(&RepositoryPublisher::createRemoteMarker, changeNotice(reopened, first), 0);
      addPendingSequence(cookie);
   }
   // These changes need the whole list compared. A removed marker is no longer among the local
   // cues, so it can only be found as one that the server has and the edit lacks.
   if (modifications.includes(EditModification::eContentChange) ||
       modifications.includes(EditModification::eMarkerChange, EditModification::eMarkerRemoved)) {
      repository_.queueSyncTask(&RepositoryPublisher::updateRemoteMarkers, cookieNotice(cookie), 0);
      addPendingSequence(cookie);
   }
   if (modifications.includes(EditModification::eMarkerChange, EditModification::eMarkerChanged)) {
      // Counts the changed markers and keeps the stamp of the first. Exactly one with a valid
      // stamp is sent by itself; with two or more, or a null stamp, the whole list is compared
      // instead and the stamp is not used.
      int count = 0;
      IdStamp stamp;
      for (const EditModification& change : modifications.getChanges())
         if (change.getKind() == EditModification::eMarkerChange && change.getSubType() == EditModification::eMarkerChanged) {
            if (count++ == 0)
               stamp = change.getCueID();
         }
      if (count == 1 && !stamp.isNull())
         repository_.queueSyncTask(&RepositoryPublisher::updateRemoteSequenceMarker,
               NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(new CueModification(edit, stamp))), 0);
      else
         repository_.queueSyncTask(&RepositoryPublisher::updateRemoteMarkers, cookieNotice(cookie), 0);
      addPendingSequence(cookie);
   }
   // The table ends with 0, so 0 can't be used as a kind in it and new kinds must go before it.
   // One hit is enough.
   for (const int32_t* kind = kInterestingMods; *kind != 0; ++kind)
      if (modifications.includes(*kind)) {
         addPendingSequence(cookie);
         break;
      }
}

// Unlike a sequence, a clip is never put down as pending here. Its marker changes are counted
// first, so that a batch queues at most one marker task.
void RepositoryPublisher::handleLocalClipModification(EditPtr edit, const EditModifications& modifications)
{
   const Cookie cookie = edit->getCookie();
   const EditPtr reopened = EditManager::openEdit(cookie);
   if (modifications.includes(EditModification::eLogAttributeChange))
      repository_.queueSyncTask(&RepositoryPublisher::updateRemoteMetadata, changeNotice(reopened, modifications), 0);
   std::vector<EditModification> markers;
   for (const EditModification& change : modifications.getChanges())
      if (change.getKind() == EditModification::eMarkerChange)
         markers.push_back(change);
   // A single marker change gets the task made for it. Several are covered by one comparison of
   // the whole list, which handles additions, changes and removals together.
   if (markers.size() == 1) {
      switch (markers.front().getSubType()) {
      case EditModification::eMarkerChanged:
         // Without a stamp the one marker can't be found again in the task, so the whole list is
         // compared.
         if (!markers.front().getCueID().isNull())
            repository_.queueSyncTask(&RepositoryPublisher::updateRemoteClipMarker,
                  NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(new CueModification(edit, markers.front().getCueID()))), 0);
         else
            repository_.queueSyncTask(&RepositoryPublisher::updateRemoteMarkers, cookieNotice(cookie), 0);
         break;
      case EditModification::eMarkerRemoved:
         repository_.queueSyncTask(&RepositoryPublisher::updateRemoteMarkers, cookieNotice(cookie), 0);
         break;
      case EditModification::eMarkerAdded:
         repository_.queueSyncTask(&RepositoryPublisher::createRemoteMarker,
                                   changeNotice(reopened, EditModifications{markers.front()}), 0);
         break;
      default:
         break;
      }
   } else if (markers.size() > 1) {
      repository_.queueSyncTask(&RepositoryPublisher::updateRemoteMarkers, cookieNotice(cookie), 0);
   }
   // Only subtype 2 matters here. The break keeps several such changes in a batch from queueing
   // the same task more than once.
   for (const EditModification& change : modifications.getChanges())
      if (change.getKind() == EditModification::eMediaStatusChange && change.getSubType() == 2) {
         repository_.queueSyncTask(&RepositoryPublisher::handleLocalMediaStatusChange, cookieNotice(cookie), 0);
         break;
      }
}

// Hands the change to the exporter, which looks after copies already published. A log of type 2
// first needs its sequence from the server and is skipped when it has no id or the sequence can't
// be had; any other type goes by the clip path.
ZbResult RepositoryPublisher::validatePublishedCopies(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<EditManager::Modification> change = msg.getData<EditManager::Modification>();
   if (!change || !change->getEdit())
      return 1;
   const EditPtr& edit = change->getEdit();
   SarnSequenceExporter exporter;
   if (logTypeOf(edit) == 2) {
      const WString id = component(edit->getCookie(), L"id");
      if (id.empty())
         return 1;
      if (const Zb::Ptr<Sequence> sequence = server().getSequence(DatabaseID(id), true))
         exporter.handleLocalSequenceModification(edit, sequence, change->getModifications());
   } else {
      exporter.handleLocalClipModification(edit, change->getModifications());
   }
   return 1;
}

// ---- Metadata ---------------------------------------------------------------------------

LightweightVector<LogAttribute::eType> RepositoryPublisher::getSyncableAttributes(const EditPtr& edit)
{
   // The built-in types come first, then the project's custom attributes that have flag bit 1.
   // Each is kept only if the permissions allow it to be changed on this edit. The built-in list
   // has to match the cases in updateRemoteMetadata: a type added here without a case there would
   // be counted as changed but never sent.
   LightweightVector<LogAttribute::eType> out;
   for (int type : {1, 4, 51, 7, 23, 60}) {
      const LogAttribute attribute{LogAttribute::eType(type)};
      if (PermissionsManager::isModifiable(edit, attribute))
         out.push_back(attribute.getType());
   }
   for (const LogAttribute& attribute : Zb::CurrentProject::getCustomAttributes())
      if ((attribute.getFlags() & 1) && PermissionsManager::isModifiable(edit, attribute))
         out.push_back(attribute.getType());
   return out;
}

// Gives the attribute's text as a wide string, and an empty one when there is no edit. An empty
// result therefore doesn't tell a missing edit from an empty field.
LightweightString<wchar_t> RepositoryPublisher::getAttribute(EditPtr edit, LogAttribute::eType type)
{
   if (!edit)
      return WString();
   return fromUTF8(edit->getAttribute(Zb::CurrentProject::findAttribute(type)));
}

// The message says only which attributes changed. Their values are read from the reopened edit
// when the task runs, so if a field is changed twice in quick succession the later value may go
// out both times.
ZbResult RepositoryPublisher::updateRemoteMetadata(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   const Zb::Ptr<EditManager::Modification> change = msg.getData<EditManager::Modification>();
   if (!change || !change->getEdit())
      return 1;
   const EditPtr edit = EditManager::openEdit(change->getEdit()->getCookie());
   if (!edit)
      return 1;
   const LightweightVector<LogAttribute::eType> syncable = getSyncableAttributes(edit);
   LightweightVector<LogAttribute::eType> changed;
   // Keeps the changed attributes that are also syncable. If 1 and 13 changed and both 1 and 7 are
   // syncable, only 1 is sent.
   for (const EditModification& modification : change->getModifications().getChanges()) {
      if (modification.getKind() != EditModification::eLogAttributeChange)
         continue;
      for (LogAttribute::eType type : syncable)
         if (type == modification.getAttributeType()) {
            changed.push_back(type);
            break;
         }
   }
   // Only what the person changed goes: a change that named no field the server keeps sends
   // nothing (every other field may hold another user's newer value there).
   if (changed.size() == 0)
      return 1;
   Zb::Ptr<iHTTPResponse> refusal;
   // The send also returns false for an item without a server id. That is no refusal, so it is
   // left alone without a message; with an id, the change is kept as unsent and the person is told
   // why.
   if (updateRemoteMetadata(edit->getCookie(), changed, &refusal))
      RepositorySyncer::updateLastSyncTime();
   else if (!component(edit->getCookie(), L"id").empty())
      keepChangeUnsent(edit->getCookie(), refusal, log);
   return 1;
}

// Returns false when the edit can't be opened, has no server id, or a request failed. Having
// nothing to send counts as true, as does a clip without an asset id or a sequence held by another
// user. refusal may be null; if given, it receives the first failed reply and is left alone when
// already filled.
bool RepositoryPublisher::updateRemoteMetadata(const Cookie& cookie, const LightweightVector<LogAttribute::eType>& attributes,
                                               Zb::Ptr<iHTTPResponse>* refusal)
{
   // The first reply that was not a success is the one the person hears of.
   const auto sent = [refusal](const Zb::Ptr<iHTTPResponse>& reply) {
      if (succeeded(reply))
         return true;
      if (refusal && !*refusal)
         *refusal = reply;
      return false;
   };
   const EditPtr edit = EditManager::openEdit(cookie);
   if (!edit)
      return false;
   const WString id = component(cookie, L"id");
   const WString asset = component(cookie, L"asset");
   const WString capture = component(cookie, L"capture");
   const WString md = component(cookie, L"md");
   if (id.empty())
      return false;
   bool ok = true;
   const int32_t type = logTypeOf(edit);
   // A clip's fields are spread over three server records, so three bodies are built side by side
   // and each gets its own request. Types 1, 4 and 51 go to the metadata, 7 and the custom fields
   // to the asset, 23 and 60 to the capture.
   if (isClipType(type)) {
      if (asset.empty())
         return true;
      JSON::Builder assetBody, metadataBody, captureBody;
      assetBody.startChild("");
      assetBody.add("asset_id", int64_t(number(asset)));
      metadataBody.startChild("");
      metadataBody.add("id", int64_t(number(id)));
      captureBody.startChild("");
      captureBody.add("capture_id", int64_t(number(capture)));
      // The counts decide which bodies are sent, since each body already holds its id and is never
      // empty. With attributes 1, 7 and one custom field, metadata and asset are sent and the
      // capture is not.
      int metadataFields = 0, assetFields = 0, captureFields = 0, customFields = 0;
      for (LogAttribute::eType attribute : attributes) {
         const LightweightString<char> field = utf8(Conversions::getSarnAttributeName(edit, attribute));
         switch (int(attribute)) {
         case 1:
         case 4:
         case 51:
            metadataBody.add(field.c_str(), getAttribute(edit, attribute));
            ++metadataFields;
            break;
         case 7:
            assetBody.add("comment", getAttribute(edit, attribute));
            ++assetFields;
            break;
         case 23:
         case 60:
            captureBody.add(field.c_str(), getAttribute(edit, attribute));
            ++captureFields;
            break;
         default:
            // Custom fields are only counted in this loop. They belong in a nested "custom"
            // object, which is opened once after it.
            if (LogAttribute(attribute).isCustomAttribute())
               ++customFields;
            break;
         }
      }
      if (customFields > 0) {
         // Only the fields asked for: the server keeps every other one as it has it.
         assetBody.startChild("custom");
         // Goes through the project's attributes rather than the bare types asked for, because
         // customMetadataToJSON needs the attribute's field type and internal name.
         for (const LogAttribute& custom : Zb::CurrentProject::getCustomAttributes())
            if (std::find(attributes.begin(), attributes.end(), custom.getType()) != attributes.end())
               customMetadataToJSON(custom, getAttribute(edit, custom.getType()), assetBody);
         assetBody.endChild();
      }
      assetBody.endChild();
      metadataBody.endChild();
      captureBody.endChild();
      // The request stands to the left of "&& ok" on purpose. The other way round, one failed
      // request would keep the later ones from being sent at all.
      if (metadataFields > 0)
         ok = sent(server().put(metadataBody.getOutput(), endPoint(eMetadata, md))) && ok;
      if (assetFields + customFields > 0)
         ok = sent(server().put(assetBody.getOutput(), endPoint(eAssets, asset))) && ok;
      if (captureFields > 0 && !capture.empty())
         ok = sent(server().put(captureBody.getOutput(), endPoint(eCaptures, capture))) && ok;
   } else if (isSequenceType(type)) {
      // Another user holds the sequence, so nothing is sent. True keeps the caller from reporting
      // this as a failed change.
      if (PermissionsManager::isHeldByAnotherUser(edit))
         return true;
      // A sequence takes everything in one request. The fields are gathered first so that the
      // nested "asset" object is opened once, and only if it has something in it.
      std::map<std::wstring, WString> top, assetPairs;
      for (LogAttribute::eType attribute : attributes) {
         const WString field = Conversions::getSarnAttributeName(edit, attribute);
         if (int(attribute) == 1)
            top[field.c_str()] = getAttribute(edit, attribute);
         else if (int(attribute) == 7)
            assetPairs[field.c_str()] = getAttribute(edit, attribute);
      }
      // Only types 1 and 7 are sent for a sequence. If neither was asked for, no request is made
      // and the result is true.
      if (!top.empty() || !assetPairs.empty()) {
         JSON::Builder body;
         body.startChild("");
         body.add("sequence_id", int64_t(number(id)));
         for (const auto& [field, value] : top)
            body.add(utf8(WString(field.c_str())).c_str(), value);
         if (!assetPairs.empty()) {
            body.startChild("asset");
            for (const auto& [field, value] : assetPairs)
               body.add(utf8(WString(field.c_str())).c_str(), value);
            body.endChild();
         }
         body.endChild();
         ok = sent(server().put(body.getOutput(), endPoint(eSequences, id)));
      }
   }
   return ok;
}

// The field type's letter decides the JSON form of the value. An attribute without a database key
// adds nothing, and neither does a date that can't be converted, so the server keeps what it has
// for that field.
void RepositoryPublisher::customMetadataToJSON(const LogAttribute& attribute, const LightweightString<wchar_t>& value,
                                           JSON::Builder& builder)
{
   const LightweightString<char> key = Connection::instance()->getCustomMetadataDbKey(attribute.getInternalName());
   if (key.empty())
      return;
   const auto addDate = [&](bool withTime, bool withDate) {
      const WString date = Conversions::makeSarnDate(value, withTime, withDate);
      if (!date.empty())
         builder.add(key.c_str(), date);
   };
   // The three date types differ in the parts they pass on: 'D' the time only, 'M' the time and
   // the date, 'd' the date only.
   switch (char(attribute.getFieldType())) {
   case 'D':
      // A time of day read from the server is kept as its text ("09:30:00"), and goes back so.
      if (value.find(L":") >= 0)
         builder.add(key.c_str(), value);
      else
         addDate(true, false);
      break;
   case 'M':
      addDate(true, true);
      break;
   case 'd':
      addDate(false, true);
      break;
   case 'W':
      // The text holds the choices joined by bars and the server gets an array: "a|b" becomes two
      // elements. An empty value still writes the array, with nothing in it.
      builder.startArray(key.c_str());
      for (const WString& piece : splitAtBar(value))
         builder.add("", piece);
      builder.endArray();
      break;
   case 'b':
      // "true" in any mixture of upper and lower case gives true. Any other text, an empty one
      // included, gives false.
      builder.add(key.c_str(), WString::icompare(value.c_str(), L"true") == 0);
      break;
   case 'f':
      // The number is narrowed to float before it is widened again, so 0.1 goes out as about
      // 0.10000000149. Text that doesn't start with a number gives 0.
      builder.add(key.c_str(), double(float(std::wcstod(value.c_str(), nullptr))));
      break;
   case 'n':
      // Reads as far as the digits go: "12abc" gives 12, and text without a leading number gives
      // 0.
      builder.add(key.c_str(), int64_t(std::wcstol(value.c_str(), nullptr, 10)));
      break;
   default:
      builder.add(key.c_str(), value);
      break;
   }
}

// ---- Markers ----------------------------------------------------------------------------

LightweightString<wchar_t> RepositoryPublisher::cueAsJSON(const EditPtr& edit, const Cue& cue)
{
   // Builds the body for both a new marker and a changed one. An empty result means that the start
   // time has no place on the server's timecodes; callers must test for it and not send it.
   JSON::Builder body;
   body.startChild("");
   body.add("name", cue.getName());
   body.add("comment", cue.getComment());
   body.add("color", Conversions::getSarnColourString(cue));
   // The approval state goes only with cues that come from a review; for other cues neither field
   // is written.
   if (cue.getFlags() & Cue::eSourceReview) {
      body.add("approved", (cue.getFlags() & Cue::eApproved) != 0);
      body.add("source", "review_approve");
   }
   const WString in = Conversions::getSarnPlaceString(edit, cue.getTime());
   if (in.empty())
      return WString();
   body.add("in_time", in);
   // A marker without an end time leaves out_time away altogether.
   if (cue.getOutTime() != Cue::kUnsetTime)
      body.add("out_time", Conversions::getSarnPlaceString(edit, cue.getOutTime()));
   const Cookie cookie = edit->getCookie();
   // A sequence's marker and a clip's log entry name their ids differently. The marker's own id is
   // added only when it is a number, so a cue not yet on the server goes without one.
   if (isSequenceType(logTypeOf(edit))) {
      if (isNumber(fromUTF8(cue.getServerID())))
         body.add("sequence_marker_id", int64_t(number(fromUTF8(cue.getServerID()))));
      body.add("sequence_id", int32_t(CompoundID::getSarnID(cookie, L"id")));
   } else {
      body.add("capture_id", int32_t(CompoundID::getSarnID(cookie, L"capture")));
      if (isNumber(fromUTF8(cue.getServerID())))
         body.add("log_entry_id", int64_t(number(fromUTF8(cue.getServerID()))));
   }
   addCustomMarkerMetadata(cue, body);
   body.endChild();
   return body.getOutput();
}

// Each value is written according to the field type of the cue attribute found by its name.
// Without custom values no "custom" object is written at all.
void RepositoryPublisher::addCustomMarkerMetadata(const Cue& cue, JSON::Builder& builder)
{
   if (cue.getCustomMetadata().empty())
      return;
   builder.startChild("custom");
   for (const auto& [name, value] : cue.getCustomMetadata())
      customMetadataToJSON(repository_.findCustomCueAttribute(name), value, builder);
   builder.endChild();
}

namespace {

// The first failure of the marker requests of the running scope: a reply that was not a
// success, or a marker not sent for want of a time the server can read. Tasks run one at a
// time on "Sarn Tasks"; each scope starts afresh.
thread_local bool markerRefused = false;
// The reply behind the first failure. It stays null when that failure was a marker without a
// place, since no request was made for it.
thread_local Zb::Ptr<iHTTPResponse> markerRefusal;
// True only if the first failure of the scope was a marker without a place. It selects the wording
// in allTaken.
thread_local bool markerUnplaced = false;

// Hands the reply back unchanged, so that a request can be wrapped in this call and still be read
// for its id.
const Zb::Ptr<iHTTPResponse>& noteMarkerReply(const Zb::Ptr<iHTTPResponse>& reply)
{
   // exchange sets the flag and returns what it was before, so only the first failure stores its
   // reply. If a 403 is followed by a 500, the 403 is the one kept.
   if (!succeeded(reply) && !std::exchange(markerRefused, true))
      markerRefusal = reply;
   return reply;
}

// A marker left unsent: its time has no place on the server's timecodes.
void noteMarkerUnplaced()
{
   // Only a first failure counts here too: after a refused request, markerUnplaced stays false and
   // the reason given is that of the reply.
   if (!std::exchange(markerRefused, true))
      markerUnplaced = true;
}

// Marks out the span over which marker failures are collected. It must be created before the first
// request of the span. Scopes must not be nested: an inner one would wipe what the outer one had
// collected, both when it starts and when it ends.
class MarkerReplies
{
public:
   MarkerReplies() { reset(); }
   ~MarkerReplies() { reset(); }
   // A copy would clear the shared flags when destroyed, while the first object is still
   // collecting.
   MarkerReplies(const MarkerReplies&) = delete;
   MarkerReplies& operator=(const MarkerReplies&) = delete;
   // True when every marker was sent and taken; else the first refusal goes to refusal and
   // why the first failure came to nothing, for the person, to why.
   bool allTaken(Zb::Ptr<iHTTPResponse>* refusal, WString* why = nullptr) const
   {
      // Neither output is overwritten if the caller has already filled it, so an earlier reason
      // survives.
      if (markerRefused && refusal && !*refusal)
         *refusal = markerRefusal;
      if (markerRefused && why && why->empty())
         *why = markerUnplaced ? resourceStrW(SarnTaskTexts::kMarkerWithoutPlace) : failureOf(markerRefusal);
      return !markerRefused;
   }

private:
   static void reset()
   {
      markerRefused = false;
      markerRefusal = Zb::Ptr<iHTTPResponse>();
      markerUnplaced = false;
   }
};

} // namespace

// The change in the message serves only to find the edit. All its publishable cues without a
// server id are created, which also picks up those that an earlier attempt left behind.
ZbResult RepositoryPublisher::createRemoteMarker(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   const Zb::Ptr<EditManager::Modification> change = msg.getData<EditManager::Modification>();
   if (!change || !change->getEdit())
      return 1;
   const Cookie cookie = change->getEdit()->getCookie();
   const EditPtr edit = EditManager::openEdit(cookie);
   // Declared before the markers are sent so that their failures land in this scope. If the edit
   // didn't open, its type is 0, nothing is sent and allTaken gives true.
   const MarkerReplies replies;
   if (isClipType(logTypeOf(edit)))
      createRemoteClipMarkers(cookie);
   else if (isSequenceType(logTypeOf(edit)))
      createRemoteSequenceMarkers(cookie);
   if (WString why; !replies.allTaken(nullptr, &why))
      keepChangeUnsent(cookie, why, log);
   return 1;
}

namespace {

// Writes the server ids that the published copy of a cue received (its own, its comments'
// and, for a clip marker, its user) into the cue of the stamp; false when it is gone.
bool storeServerIDs(CueList& list, const IdStamp& stamp, const Cue& published, bool withUser)
{
   // Changes the cue in the list and not a copy, and touches only the ids and the review user. A
   // name or text that the person edited while the request was running is therefore kept.
   return list.modifyCuePoint(stamp, [&](Cue& stored) {
      stored.setServerID(published.getServerID());
      if (withUser)
         stored.setReviewUser(published.getReviewUser());
      // Comments are paired by their local id, and only those without a server id are filled in.
      // One that finds no partner stays without an id and is posted at a later update.
      for (Cue::Comment& comment : stored.comments())
         if (comment.commentId.empty())
            for (const Cue::Comment& sent : published.getComments())
               if (sent.id() == comment.id()) {
                  comment.commentId = sent.commentId;
                  break;
               }
   });
}

// Markers the server takes: user cues, not of the hidden kinds.
const CueFilter& publishedCues()
{
   static const CueFilter filter(WString(), Cue::eUserCue, Cue::eHiddenKinds, true);
   return filter;
}

} // namespace

// Posts each publishable cue that has no server id as a log entry of the clip's capture. Cues with
// an id are skipped, so a second run after a partial failure sends only the rest.
void RepositoryPublisher::createRemoteClipMarkers(const Cookie& cookie)
{
   const EditPtr edit = EditManager::openEdit(cookie);
   if (!edit)
      return;
   CueList& list = edit->getCueList();
   if (list.getNumCuePoints(0) == 0)
      return;
   // Log entries belong to a capture, so without a positive capture id there is nothing to attach
   // them to.
   const DatabaseID capture(component(cookie, L"capture"));
   if (!(capture > 0))
      return;
   for (const auto& [stamp, stored] : list.snapshot()) {
      if (!stored.getServerID().empty() || !publishedCues().passes(stored))
         continue;
      // A working copy collects the server's ids; storeServerIDs then carries them over to the cue
      // in the list.
      Cue cue = stored;
      const WString in = Conversions::getSarnPlaceString(edit, cue.getTime());
      if (in.empty()) {
         noteMarkerUnplaced();
         continue;
      }
      JSON::Builder body;
      body.startChild("");
      body.add("capture_id", int32_t(capture));
      body.add("name", cue.getName());
      body.add("comment", cue.getComment());
      body.add("in_time", in);
      if (cue.getOutTime() != Cue::kUnsetTime)
         body.add("out_time", Conversions::getSarnPlaceString(edit, cue.getOutTime()));
      if (cue.getFlags() & Cue::eSourceReview) {
         body.add("source", "review_approve");
         body.add("approved", (cue.getFlags() & Cue::eApproved) != 0);
      }
      body.endChild();
      // A reply without an id leaves the cue as it was, so it is tried again the next time markers
      // are created.
      const WString id = replyID(noteMarkerReply(server().post(body.getOutput(), Server::getEndPoint(eLogEntries))));
      if (id.empty())
         continue;
      cue.setServerID(utf8(id));
      // Has to stand between these two steps: the comments' address contains the marker's new id,
      // and the ids that the comments receive must be in the copy before it is stored.
      updateRemoteMarkerComments(cue, list, iMediaFileRepository::eClip);
      cue.setReviewUser(Connection::instance()->getUser().credentials_.getUserName());
      storeServerIDs(list, stamp, cue, true);
      edit->setDirty(true);
   }
   RepositorySyncer::updateLastSyncTime();
}

// Follows the same course as for clips, with three differences: the edit is opened through an
// EditModifier, the body comes from cueAsJSON and so includes custom values, and no review user is
// set.
void RepositoryPublisher::createRemoteSequenceMarkers(const Cookie& cookie)
{
   const EditModifier modifier(EditManager::openEdit(cookie), L"Sarn");
   if (!modifier || component(cookie, L"id").empty())
      return;
   const EditPtr& edit = modifier.getEdit();
   CueList& list = edit->getCueList();
   for (const auto& [stamp, stored] : list.snapshot()) {
      if (!stored.getServerID().empty() || !publishedCues().passes(stored))
         continue;
      Cue cue = stored;
      const WString body = cueAsJSON(edit, cue);
      if (body.empty()) {
         noteMarkerUnplaced();
         continue;
      }
      const WString id = replyID(noteMarkerReply(server().post(body, Server::getEndPoint(eSequenceMarkers))));
      if (id.empty())
         continue;
      cue.setServerID(utf8(id));
      updateRemoteMarkerComments(cue, list, iMediaFileRepository::eSequence);
      storeServerIDs(list, stamp, cue, false);
      edit->setDirty(true);
   }
   RepositorySyncer::updateLastSyncTime();
}

// Asks for the log entries of the clip's capture together with their comments, and turns each into
// a cue. The list is empty when the edit doesn't open, there is no capture id or the reply is not
// an array.
std::vector<Cue> RepositoryPublisher::getRemoteClipMarkers(const Cookie& cookie) const
{
   std::vector<Cue> out;
   const EditPtr edit = EditManager::openEdit(cookie);
   const WString capture = component(cookie, L"capture");
   if (!edit || capture.empty())
      return out;
   HTTPRequest request(Server::getEndPoint(eLogEntries));
   request.addOpt(L"capture_id", capture);
   request.addOpt(L"include_comments", L"true");
   const Zb::Ptr<JSON::Element> reply = server().get(request.asString(HTTPRequest::eEscaped));
   if (!reply || !reply->isArray())
      return out;
   for (const Zb::Ptr<JSON::Element>& child : reply->getChildren()) {
      const Cue cue = Conversions::makeClipMarker(edit, child);
      // An entry without a time can't be placed on the clip, so it is left out.
      if (cue.getTime() != Cue::kUnsetTime)
         out.push_back(cue);
   }
   return out;
}

LightweightVector<MediaRepository::IndexedCue> RepositoryPublisher::getCues(const Cookie& cookie)
{
   LightweightVector<IndexedCue> out;
   const EditPtr edit = EditManager::openEdit(cookie);
   if (!edit)
      return out;
   // The index counts all cues, not only the markers returned, so it gives the position in the
   // full list. For marker, other, marker the result holds the indexes 0 and 2.
   uint32_t index = 0;
   for (const auto& [stamp, cue] : edit->getCueList().snapshot()) {
      if (cue.getFlags() & Cue::eMarker)
         out.push_back(IndexedCue(cue, index, stamp));
      ++index;
   }
   return out;
}

// The task around reconcileMarkers: it takes the cookie from the message's name and, if any marker
// failed, keeps the change as unsent with the reason.
ZbResult RepositoryPublisher::updateRemoteMarkers(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   const Cookie cookie = cookieOf(msg);
   if (WString why; !reconcileMarkers(cookie, nullptr, &why))
      keepChangeUnsent(cookie, why, log);
   return 1;
}

// Makes the server's markers equal to the local ones, pairing them by server id. If the edit has
// one with id 1 and one without an id, and the server has 1 and 2, then 1 is sent if it differs, 2
// is deleted and the one without an id is posted. A log that doesn't open, is of another type or
// has no server id counts as done.
bool RepositoryPublisher::reconcileMarkers(const Cookie& cookie, Zb::Ptr<iHTTPResponse>* refusal, WString* why)
{
   const MarkerReplies replies;
   const EditPtr edit = EditManager::openEdit(cookie);
   if (!edit)
      return true;
   const bool clip = isClipType(logTypeOf(edit));
   if (!clip && !isSequenceType(logTypeOf(edit)))
      return true;
   if (component(cookie, L"id").empty())
      return true;
   std::vector<Cue> remote =
      clip ? getRemoteClipMarkers(cookie) : repository_.local().getRemoteSequenceMarkers(cookie, Zb::Ptr<Sequence>());
   const WString endPointPath = markerEndPoint(clip);
   const LightweightVector<IndexedCue> local = getCues(cookie);
   std::vector<IndexedCue> fresh;
   // Both loops run from the back; "i-- > 0" tests before it steps down, so an empty list and
   // index 0 are handled without the unsigned counter wrapping inside the body. New markers are
   // therefore collected, and later posted, in reverse order.
   for (size_t i = local.size(); i-- > 0;) {
      const IndexedCue& cue = local[i];
      bool found = false;
      for (size_t r = remote.size(); r-- > 0;)
         if (remote[r].getServerID() == cue.getServerID()) {
            if (static_cast<const Cue&>(cue) != remote[r]) {
               if (const WString body = cueAsJSON(edit, cue); body.empty())
                  noteMarkerUnplaced();
               else
                  noteMarkerReply(server().put(body, URIBuilder::join(endPointPath, segment(fromUTF8(cue.getServerID())))));
            }
            // A paired marker leaves the remote list even if its update failed or it had no place.
            // Whatever is still in the list after the loop gets deleted, so leaving it there would
            // remove a marker that the edit still has.
            remote.erase(remote.begin() + std::ptrdiff_t(r));
            found = true;
            break;
         }
      // This catches cues never sent and also those whose id the server's list doesn't contain;
      // the latter are posted again and receive a new id.
      if (!found)
         fresh.push_back(cue);
   }
   for (const Cue& gone : remote)
      noteMarkerReply(server().del(URIBuilder::join(endPointPath, segment(fromUTF8(gone.getServerID())))));
   for (IndexedCue& cue : fresh) {
      const WString body = cueAsJSON(edit, cue);
      if (body.empty()) {
         noteMarkerUnplaced();
         continue;
      }
      const WString id = replyID(noteMarkerReply(server().post(body, endPointPath)));
      if (id.empty())
         continue;
      // The cue is found again by its stamp: the list may have changed since it was read.
      cue.setServerID(utf8(id));
      // False means that the cue was removed while the request ran; then there is nothing to save
      // and the edit isn't marked as changed.
      if (storeServerIDs(edit->getCueList(), cue.cueID, cue, false))
         edit->setDirty(true);
   }
   return replies.allTaken(refusal, why);
}

namespace {

// The message carries the edit and the cue's stamp, and the cue is read again when the task runs,
// so its current state is sent. A cue that is gone or has no server id is passed over, as there is
// nothing on the server to update.
ZbResult updateOneMarker(RepositoryPublisher& publisher, const NotifyMsg& msg, bool clip, const Zb::Ptr<iTaskLog>& log)
{
   const Zb::Ptr<MediaRepository::CueModification> change = msg.getData<MediaRepository::CueModification>();
   if (!change || !change->edit)
      return 1;
   const EditModifier modifier(EditManager::openEdit(change->edit->getCookie()), L"Sarn");
   if (!modifier)
      return 1;
   const EditPtr& edit = modifier.getEdit();
   std::optional<Cue> cue = edit->getCueList().getCuePoint(change->cueID);
   if (!cue || cue->getServerID().empty())
      return 1;
   const WString body = publisher.cueAsJSON(edit, *cue);
   if (body.empty()) {
      publisher.keepChangeUnsent(edit->getCookie(), resourceStrW(SarnTaskTexts::kMarkerWithoutPlace), log);
      return 1;
   }
   // The comments follow only once the marker itself has been accepted; a refusal ends the task
   // with the change kept as unsent.
   if (const Zb::Ptr<iHTTPResponse> reply = server().put(body,
                                                         URIBuilder::join(markerEndPoint(clip), segment(fromUTF8(cue->getServerID()))));
       !succeeded(reply)) {
      publisher.keepChangeUnsent(edit->getCookie(), reply, log);
      return 1;
   }
   // The first call returns true only when a comment received a new id. Otherwise the stored cue
   // has nothing to take over and the edit isn't marked as changed.
   if (publisher.updateRemoteMarkerComments(*cue, edit->getCueList(),
                                            clip ? iMediaFileRepository::eClip : iMediaFileRepository::eSequence) &&
       storeServerIDs(edit->getCueList(), change->cueID, *cue, false))
      edit->setDirty(true);
   RepositorySyncer::updateLastSyncTime();
   return 1;
}

} // namespace

ZbResult RepositoryPublisher::updateRemoteClipMarker(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   return updateOneMarker(*this, msg, true, log);
}

ZbResult RepositoryPublisher::updateRemoteSequenceMarker(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   return updateOneMarker(*this, msg, false, log);
}

// Works in two passes: the server's comments are brought into line with the local ones, then the
// local ones without an id are posted. New ids go only into the cue passed in, so the caller has
// to store them in the list; the result says whether there are any. Cues that don't come from a
// review are left alone.
bool RepositoryPublisher::updateRemoteMarkerComments(Cue& cue, const CueList&, iMediaFileRepository::eRemoteAssetType type)
{
   if (!(cue.getFlags() & Cue::eSourceReview))
      return false;
   const WString markers = markerEndPoint(type == iMediaFileRepository::eClip);
   const WString markerID = fromUTF8(cue.getServerID());
   std::vector<Cue::Comment>& comments = cue.comments();
   if (!markerID.empty()) {
      HTTPRequest request(URIBuilder::join(markers, segment(markerID)));
      request.addOpt(L"include_comments", L"true");
      if (const Zb::Ptr<JSON::Element> reply = server().get(request.asString(HTTPRequest::eEscaped))) {
         for (const Cue::Comment& remote : Conversions::getMarkerComments(reply)) {
            const WString path = URIBuilder::join(URIBuilder::join(URIBuilder::join(markers, segment(markerID)), L"comments"),
                                                  segment(fromUTF8(remote.commentId)));
            const Cue::Comment* local = nullptr;
            for (const Cue::Comment& comment : comments)
               if (comment.commentId == remote.commentId) {
                  local = &comment;
                  break;
               }
            // The local comments decide: one that the server has and the cue lacks is deleted, and
            // one whose text differs is overwritten with the local text.
            if (!local) {
               server().del(path);
            } else if (local->text != remote.text) {
               JSON::Builder body;
               body.startChild("");
               body.add("comment", local->text);
               body.endChild();
               server().put(body.getOutput(), path);
            }
         }
      }
   }
   bool created = false;
   // Ids are filled in as the loop goes, so a reply can name a parent posted a moment earlier. If
   // a new comment gets the id 31 and a new reply to it comes later in the list, the reply is sent
   // with replying_to 31; were the reply first, it would go without that field.
   for (Cue::Comment& comment : comments) {
      if (!comment.commentId.empty())
         continue;
      JSON::Builder body;
      body.startChild("");
      body.add("comment", comment.text);
      if (!comment.replyTo.isNull())
         for (const Cue::Comment& parent : comments)
            if (parent.id() == comment.replyTo) {
               // A parent not on the server yet has no id to name.
               if (isNumber(fromUTF8(parent.commentId)))
                  body.add("replying_to", int64_t(number(fromUTF8(parent.commentId))));
               break;
            }
      body.endChild();
      const WString id =
         replyID(server().post(body.getOutput(), URIBuilder::join(URIBuilder::join(markers, segment(markerID)), L"comments")));
      if (id.empty())
         continue;
      comment.commentId = utf8(id);
      created = true;
   }
   return created;
}

// Fetches media that the clip lacks on this machine. High-resolution files and the proxy are
// judged separately, and either, both or neither may be wanted.
ZbResult RepositoryPublisher::handleLocalMediaStatusChange(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Cookie cookie(msg.getMessageName());
   EditModifier modifier(EditManager::openEdit(cookie), L"Sarn");
   if (!modifier)
      return 1;
   const WString id = component(cookie, L"id");
   if (id.empty())
      return 1;
   bool hiResWanted = false;
   // The media spaces are asked for only when the high-resolution media is missing. Attribute 56
   // holds one location per line, and a single line on a known space is enough.
   if (!MaterialManager::isHighResMediaAvailable(cookie)) {
      const std::vector<MountPointInfo> spaces = Connection::instance()->getMediaSpaces(false, LoggerHandle());
      Zb::StringToVec<WString>::VecT lines;
      Zb::splitIf(fromUTF8(modifier->getAttribute(Zb::CurrentProject::findAttribute(LogAttribute::eType(56)))),
                  Zb::IsMatchingChar<wchar_t>(L'\n'), lines, 1);
      for (const WString& line : lines)
         if (isOnKnownSpace(line, spaces)) {
            hiResWanted = true;
            break;
         }
   }
   // The attribute must read exactly "yes"; an empty value or other capitals mean that no proxy is
   // fetched.
   const bool proxyWanted = !MaterialManager::isMediaLocal(cookie, MaterialManager::eProxy) &&
                            modifier->getAttribute(Zb::CurrentProject::findAttribute(LogAttribute::eType(58))) == "yes";
   if (!hiResWanted && !proxyWanted)
      return 1;
   // The clip is requested from the server only now, when it is certain that something will be
   // fetched.
   const Zb::Ptr<Clip> clip = server().getClip(DatabaseID(id), false);
   if (!clip)
      return 1;
   if (hiResWanted)
      repository_.local().synchroniseHiResMediaFiles(modifier, repository_.searcher().getHighResMediaFiles(*clip));
   if (proxyWanted)
      repository_.local().synchroniseProxyFile(modifier, clip);
   return 1;
}

} // namespace ZbSarn
