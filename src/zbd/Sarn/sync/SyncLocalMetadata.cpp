// Server state brought onto local items that exist already: metadata, markers, owners and
// media links, and the pictures the editor shows for server items.

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "outside/editorpanels/ReviewPopup.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/utility/AppPaths.h"
#include "zbd/Sarn/repository/RemoteImageLoader.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnDocument.h"
#include "zbd/Sarn/server/SarnImage.h"
#include "zbd/Sarn/server/SarnSequence.h"
#include "zbd/Sarn/sync/SyncRequests.h"
#include "OSPrivate/HTTPRequest.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/media/SourceImageGrabber.h"
#include "outside/utility/FileData.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/repository/ProjectEntry.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/PermissionsManager.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace ZbSarn {

using eRemoteAssetType = iMediaFileRepository::eRemoteAssetType;
using enum iMediaFileRepository::eRemoteAssetType;

using namespace Publish;

namespace {

// Passed to each EditModifier opened in these functions. updateLocalSequence compares the origin
// of pending changes with the same text.
const WString kTag = L"Sarn";

// Decides in updateLocalAsset and getRemoteMarkers whether an edit is treated as a sequence. Log
// types 4 and 8 count as well as eLogSequence, whereas updateLocalOwner accepts eLogSequence
// alone.
bool isSequenceLog(eLogType type)
{
   return type == eLogSequence || int(type) == 4 || int(type) == 8;
}

// The epoch seconds of a server date text, as decimal text; empty when it does not read.
WString secondsOf(const LightweightString<char>& date)
{
   const std::tm time = Conversions::parseSarnDateString(date);
   // A real calendar day runs from 1 to 31, so a zero day marks a text that gave no date.
   if (time.tm_mday == 0)
      return WString();
   return WString(std::to_wstring(Conversions::makeLogTime(time)).c_str());
}

// Counts the direct children that are strings. A field holding just a textual field_name and
// field_value gives 2, so the date cases in setLocalMarkerValue, which ask for at least 3, skip
// it.
size_t textMembers(const Zb::Ptr<JSON::Element>& field)
{
   size_t count = 0;
   for (const Zb::Ptr<JSON::Element>& child : field->getChildren())
      if (child->getType() == JSON::Element::eString)
         ++count;
   return count;
}

} // namespace

// ---- Whole items -----------------------------------------------------------------------------

void LocalSync::updateLocalAsset(const Cookie& cookie, const RemoteAsset& asset, const Zb::Ptr<iTaskLog>& log) const
{
   const Zb::Ptr<Asset> record = Zb::dynamicCast<Asset>(asset.payload_);
   if (!record)
      return;
   if (log)
      log->write(paddedResourceStrW(SarnTaskTexts::kUpdatingOnServer, L"", L" : ", 0) + record->getName(), iTaskLog::eInformation);
   // Documents are not edits, so they get their own modifier and leave before the edit is opened.
   if (cookie.kind() == Cookie::eDocument) {
      ContainerModifier<::Document> modifier(DocumentManager::getDocument(cookie), kTag);
      updateLocalDocument(modifier, Zb::dynamicCast<Document>(asset.payload_));
      return;
   }
   if (cookie.kind() != Cookie::eEdit)
      return;
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit)
      return;
   EditModifier modifier(edit, kTag);
   // Sequences leave here because updateLocalSequence brings over metadata, markers and owner
   // itself, and may replace the whole edit file.
   if (isSequenceLog(edit->getLogType())) {
      updateLocalSequence(modifier, Zb::dynamicCast<Sequence>(asset.payload_));
      return;
   }
   // Metadata applies to any record kind. What follows needs a clip, so an image record, for
   // example, stops after this step.
   updateLocalMetadata(modifier, record);
   const Zb::Ptr<Clip> clip = Zb::dynamicCast<Clip>(asset.payload_);
   if (!clip)
      return;
   updateLocalClipCues(edit, clip);
   if (edit->isShot() && !edit->isStill()) {
      // The recording state is set when the server reports it, but a clip that is no longer
      // recording does not clear it here.
      if (clip->isRecording()) {
         edit->setRecording(true);
         addModification(edit, EditModification(21), true);
      }
      synchroniseMediaFiles(modifier, clip);
   }
}

// Works in one of two ways: it refreshes metadata, cues and owner in place, or it builds a new
// local sequence from the record and puts its file under the old cookie. The choice depends on
// whether the record has blobs and where the edit's pending changes came from.
void LocalSync::updateLocalSequence(EditModifier& modifier, const Zb::Ptr<Sequence>& shared) const
{
   if (!modifier || !shared)
      return;
   // The record is the asset cache's: a copy takes the fresh uuid the rebuild needs.
   const Zb::Ptr<Sequence> sequence(new Sequence(*shared));
   const EditPtr old = modifier.getEdit();
   // The edit's own pending changes decide, not the tag of the modifier the caller holds:
   // one change from elsewhere (the user's) keeps the sequence as it is.
   const std::vector<EditModifications> pending = old->getModificationRecords();
   // std::all_of is true for an empty range, so the separate empty test matters. Origins {Sarn,
   // Sarn} give true, {Sarn, other} gives false, and no pending changes also gives false.
   const bool fromSarn = !pending.empty() && std::all_of(pending.begin(), pending.end(), [](const EditModifications& change) {
                            return change.getOrigin() == LightweightString<char>("Sarn");
                         });
   // An edit without pending changes also takes this path when the record has no blobs, because
   // fromSarn is false then.
   if (sequence->getBlobs().empty() && !fromSarn) {
      // Local changes from elsewhere are not overwritten.
      updateLocalMetadata(modifier, sequence);
      updateLocalSequenceCues(old->getCookie(), sequence);
      updateLocalOwner(modifier, sequence);
      return;
   }
   // Read before the rebuild and used after it: when the first blob is an AAF, the metadata and
   // cue updates further down are skipped.
   const bool aafFirst = !sequence->getBlobs().empty() && sequence->getBlobs().begin()->type == RemoteFileBlob::eAAF;
   sequence->setUUID(OS()->utils()->generateUUID());
   EditModifier rebuilt = openLocalSequence(sequence);
   // Nothing has been written to the old edit up to this point, so a failed rebuild leaves it as
   // it was.
   if (!rebuilt)
      return;

   // The backup has to come before the move or write below, which puts other content at the old
   // edit's path.
   makeEditBackup(old);
   // The rebuilt file takes the old one's place; the old cookie then names the rebuilt
   // sequence, and its markers (with their stamps) stay with it.
   const WString oldFile = EditManager::getFilenameForCookie(old->getCookie());
   // The rebuilt edit may have no file on disk yet. If it has one, that file is moved over the old
   // path; otherwise the edit is written straight to that path.
   const WString newFile = EditManager::getFilenameForCookie(rebuilt->getCookie());
   if (OS()->fileMgr()->fileExists(newFile))
      OS()->fileMgr()->moveFile(newFile, oldFile, true);
   else
      rebuilt->writeToFile(oldFile, 1);
   // The provider ID goes to the old cookie, which lives on, while the rebuilt cookie is about to
   // be deleted. The ID is made from the shared record, not from the copy that was given a fresh
   // uuid.
   ExtIDMgr::associate(rebuilt->getCookie(), CompoundID::kProvider, WString());
   ExtIDMgr::associate(old->getCookie(), CompoundID::kProvider, shared->makePersistableID());
   // Reopening must follow the file replacement, since it is what makes the old cookie's edit take
   // up the new content. The hidden and temporary flags, the metadata, the cues and the owner are
   // then set on the reopened edit.
   old->reOpen();
   old->setHidden(false);
   old->setTemporary(false);
   if (!aafFirst) {
      updateLocalMetadata(modifier, sequence);
      updateLocalSequenceCues(old->getCookie(), sequence);
   }
   updateLocalOwner(modifier, sequence);
   // Recorded after the reopen, so that it lands on the edit in its new state.
   addModification(old, EditModification(15), true);
   // The rebuild's own edit is dropped with its pending changes.
   EditManager::deleteEditFileAndBackups(rebuilt->getCookie(), "Sarn", 0);
}

// Brings the edit's attributes in line with the record, then its provider ID. It writes just the
// differences, so a second run with the same record finds nothing to change and leaves the
// modification date alone.
void LocalSync::updateLocalMetadata(EditModifier& modifier, const Zb::Ptr<Asset>& asset) const
{
   if (!modifier || !asset)
      return;
   const EditPtr& edit = modifier.getEdit();
   const LogAttributeMap& attributes = asset->getAttributes();
   // A field the person changed here that the server has not taken yet keeps the person's value.
   const RepositorySyncer::LocalChange mark = RepositorySyncer::getLocalChange(edit->getCookie());
   // Generation 0 means no local change is marked. A mark on the whole item protects every
   // attribute, otherwise just the listed type numbers: with fields {7}, type 7 keeps the local
   // value and type 8 takes the server's.
   const auto personsOwn = [&mark](const LogAttribute& attribute) {
      return mark.generation != 0 && (mark.parts.whole || mark.parts.fields.count(int32_t(attribute.getType())) != 0);
   };
   bool changed = false;
   // The loop further down visits just what the record contains, so custom attributes that the
   // server has no value for must be removed separately.
   for (const LogAttribute& custom : Zb::CurrentProject::getCustomAttributes())
      if (attributes.find(custom).empty() && !edit->getAttribute(custom).empty() && !personsOwn(custom)) {
         edit->remove(custom.getInternalName());
         changed = true;
      }
   for (const auto& [attribute, value] : attributes)
      if (edit->getAttribute(attribute) != value && !personsOwn(attribute)) {
         // Each attribute goes in through a map of its own, next to a modification record carrying
         // its type, so the change list names exactly the fields that differed.
         LogAttributeMap one;
         one.add(attribute, value);
         edit->addAttributes(one);
         addModification(edit, EditModification(EditModification::eLogAttributeChange, attribute.getType()), true);
         changed = true;
      }
   const WString id = asset->makePersistableID();
   // Linking the edit to another server item updates the date even if no attribute differed. With
   // the link unchanged, the date moves only if an attribute did.
   if (ExtIDMgr::getAssociatedID(edit->getCookie(), CompoundID::kProvider) != id) {
      ExtIDMgr::associate(edit->getCookie(), CompoundID::kProvider, id);
      setLocalModificationDate(modifier, asset);
   } else if (changed) {
      setLocalModificationDate(modifier, asset);
   }
}

void LocalSync::synchroniseMediaFiles(EditModifier& modifier, const Zb::Ptr<Clip>& clip) const
{
   if (!modifier || !clip)
      return;
   // The high-resolution files are looked up through the searcher, while the proxy step works from
   // the clip record itself.
   synchroniseHiResMediaFiles(modifier, repository_.searcher().getHighResMediaFiles(*clip));
   synchroniseProxyFile(modifier, clip);
}

// ---- Markers and owners ----------------------------------------------------------------------

void LocalSync::updateLocalClipCues(const EditPtr& edit, const Zb::Ptr<Clip>& clip) const
{
   if (!edit || !clip)
      return;
   std::vector<Cue> cues;
   if (const Zb::Ptr<JSON::Element>& markers = clip->getMarkers())
      for (const Zb::Ptr<JSON::Element>& element : markers->getChildren()) {
         // An unset time marks a cue that could not be placed in this edit, and it is left out.
         const Cue cue = Conversions::makeClipMarker(edit, element);
         if (cue.getTime() != Cue::kUnsetTime)
            cues.push_back(cue);
      }
   // Called even when the list is empty, so a clip without markers on the server is passed on as
   // having none.
   repository_.entry().updateLocalCues(edit->getCookie(), cues);
}

std::vector<Cue> LocalSync::getRemoteMarkers(const Cookie& cookie) const
{
   const EditPtr edit = EditManager::openEdit(cookie);
   if (!edit)
      return {};
   const eLogType type = edit->getLogType();
   if (type == eLogClip || type == eLogSubclip || int(type) == 1024)
      return repository_.publisher().getRemoteClipMarkers(cookie);
   // No sequence record is at hand here, so getRemoteSequenceMarkers returns the sequence's own
   // markers and cannot fall back to those of its entries.
   if (isSequenceLog(type))
      return getRemoteSequenceMarkers(cookie, Zb::Ptr<Sequence>());
   return {};
}

std::vector<Cue> LocalSync::getRemoteSequenceMarkers(const Cookie& cookie, const Zb::Ptr<Sequence>& sequence) const
{
   std::vector<Cue> out;
   const EditPtr edit = EditManager::openEdit(cookie);
   // The ID stored with the cookie comes first and the record's database ID is the fallback.
   // Without a positive ID from either there is nothing to ask the server for.
   int32_t id = CompoundID::getSarnID(cookie, L"id");
   if (id <= 0 && sequence)
      id = sequence->getDatabaseID();
   if (!edit || id <= 0)
      return out;
   HTTPRequest request(Server::getEndPoint(eSequenceMarkers));
   request.addOpt(L"sequence_id", DatabaseID(id).asWString());
   request.addOpt(L"include_comments", L"true");
   const Zb::Ptr<JSON::Element> reply = MediaRepository::server().get(request.asString(HTTPRequest::eEscaped));
   if (!reply || !reply->isArray())
      return out;
   // The time_in_sequence text tells a marker of the sequence from one of its entries. If one of
   // three children has it, the result is that single marker; if none has it, all three are tried
   // on the segments below.
   for (const Zb::Ptr<JSON::Element>& child : reply->getChildren())
      if (child->hasString("time_in_sequence"))
         out.push_back(Conversions::makeSequenceMarker(edit, child));
   if (!out.empty() || !sequence)
      return out;
   // No marker of the sequence itself: those of its entries, placed on their segments.
   for (const Zb::Ptr<JSON::Element>& child : reply->getChildren()) {
      const Cue cue = Conversions::makeSequenceMarkerFromSegmentMarker(sequence, edit, child);
      if (cue.getTime() != Cue::kUnsetTime)
         out.push_back(cue);
   }
   return out;
}

// Adds straight to the cue list without looking at what it already holds, unlike
// updateLocalSequenceCues, which hands the list to updateLocalCues.
void LocalSync::createCuesForMarkers(const Cookie& cookie) const
{
   const EditModifier modifier(EditManager::openEdit(cookie), kTag);
   if (!modifier)
      return;
   for (const Cue& cue : getRemoteMarkers(cookie))
      modifier->getCueList().addCue(cue);
}

// Passing the sequence record lets entry markers be placed on their segments when the sequence has
// no markers of its own.
void LocalSync::createCuesForMarkers(const Cookie& cookie, const Zb::Ptr<Sequence>& sequence) const
{
   const EditModifier modifier(EditManager::openEdit(cookie), kTag);
   if (!modifier || !sequence)
      return;
   for (const Cue& cue : getRemoteSequenceMarkers(cookie, sequence))
      modifier->getCueList().addCue(cue);
}

void LocalSync::updateLocalSequenceCues(const Cookie& cookie, const Zb::Ptr<Sequence>& sequence) const
{
   repository_.entry().updateLocalCues(cookie, getRemoteSequenceMarkers(cookie, sequence));
}

// The result is true on every path, including missing arguments and an owner that needed no
// change, so it does not tell whether the owner was set.
bool LocalSync::updateLocalOwner(EditModifier& modifier, const Zb::Ptr<Sequence>& sequence) const
{
   if (!modifier || !sequence)
      return true;
   // A missing owner name is turned into kNoOwner before the comparison, so an edit already
   // without an owner is not set again.
   const WString owner = sequence->getOwnerName().empty() ? iPermissionsManager::kNoOwner : sequence->getOwnerName();
   if (modifier->getOwner() != owner && modifier->getLogType() == eLogSequence)
      PermissionsManager::sarnSetOwner(modifier.getEdit(), owner);
   return true;
}

void LocalSync::addLocalMarker(EditModifier& modifier, const Cue& cue)
{
   if (!modifier || cue.getTime() == Cue::kUnsetTime)
      return;
   modifier->getCueList().addCue(cue);
   // The popup is made after the cue has joined the list, and just for cues carrying flag 0x800.
   if (cue.getFlags() & 0x800)
      ReviewPopup::make(modifier.getEdit(), cue);
}

// Applies one field, given as field_name and field_value, to the caller's cue. It changes only
// that cue object; a name that matches no branch leaves it untouched.
void LocalSync::setLocalMarkerValue(const EditPtr& edit, Cue* cue, const Zb::Ptr<JSON::Element>& field)
{
   if (!edit || !cue || !field)
      return;
   const LightweightString<char> name = field->getString("field_name");
   // The first name must match exactly, the second in any case; a null second name means there is
   // no alias. "LOG_NAME" and "Marker_Name" both match the first branch, "log_name" does not.
   const auto named = [&](const char* exact, const char* anyCase) {
      return name == exact || (anyCase && strcasecmp(name.c_str(), anyCase) == 0);
   };
   if (named("LOG_NAME", "marker_name")) {
      cue->setName(field->getWString("field_value"));
   } else if (named("LOG_IN_TIME", nullptr) || named("LOG_OUT_TIME", nullptr)) {
      // The value is sent as a label without its rate, so the edit's frame rate is appended after
      // a colon for makeLabel to read.
      const EditLabel label =
         Conversions::makeLabel(field->getString("field_value") + LightweightString<char>(":") + toUTF8(Conversions::convertZBFrameRate(edit->getFrameRate())));
      EditLabel user = edit->getLabel(3, MediumRollIdent{1, 2});
      if (!label.valid() || !user.valid())
         return;
      // Cue times count from the edit's own start label. A label 50 frames past it, with a frame
      // duration of 0.04, gives 2.0.
      const double time = double(label.start_ - user.start_) * Conversions::frameDuration(label.rate_);
      if (name == "LOG_IN_TIME")
         cue->setTime(time);
      else
         cue->setOutTime(time);
   } else if (named("LOG_COMMENT", "marker_comment")) {
      cue->setComment(field->getWString("field_value"));
   } else if (named("LOG_COLOR", "marker_color")) {
      cue->setColour(Conversions::getMarkerColour(field->getString("field_value")));
   } else if (name == "LOG_APPROVED") {
      const bool approved = field->getBool("field_value", false);
      // Touches bit 0x1000 alone: flags 0x1800 become 0x800 when approval is withdrawn.
      cue->setFlags(approved ? cue->getFlags() | 0x1000 : cue->getFlags() & ~0x1000u);
   } else if (name.size() > 6 && std::strncmp(name.c_str(), "field_", 6) == 0) {
      const LogAttribute attribute = MediaRepository::findCustomCueAttribute(name);
      if (attribute.getType() == LogAttribute::eNoType)
         return;
      WString value;
      // Stays true unless a date case lacks its text members, in which case the cue keeps its
      // present value. A date that is present but unreadable is stored as empty text.
      bool set = true;
      // The type letters are case-sensitive: 'D' is a time of day and 'd' a calendar date.
      switch (char(attribute.getFieldType())) {
      case 'D':
         set = textMembers(field) >= 3;
         // A time of day needs some date before it can be parsed, so a fixed one is put in front:
         // "10:30:00" is read as "2020-09-14T10:30:00Z".
         if (set)
            value = secondsOf(LightweightString<char>("2020-09-14T") + field->getString("field_value") + "Z");
         break;
      case 'M':
         set = textMembers(field) >= 3;
         if (set)
            value = secondsOf(field->getString("field_value"));
         break;
      case 'd':
         set = textMembers(field) >= 3;
         // The reverse case, a date without a time: "2024-03-05" is read as
         // "2024-03-05T01:00:01Z".
         if (set)
            value = secondsOf(field->getString("field_value") + "T01:00:01Z");
         break;
      case 'b':
         value = field->getBool("field_value", false) ? L"true" : L"false";
         break;
      case 'f':
      case 'n':
         // A missing number is stored as -1.
         value = Zb::WStringFromFloat(field->hasNum("field_value") ? field->getDouble("field_value", -1) : -1.0, 2, false);
         break;
      default: {
         const Zb::Ptr<JSON::Element> choices = field->getChild("field_value");
         if (choices && choices->isArray())
            value = Conversions::packCustomStringChoices(choices);
         else
            value = fromUTF8(Conversions::convertSarnCustomMetadataValue(attribute, field->getString("field_value")));
      }
      }
      if (set)
         cue->setCustomMetadata(attribute.getInternalName(), value);
   }
}

// ---- Pictures --------------------------------------------------------------------------------

Zb::Ptr<iHostImage> MediaRepository::getThumbnail(const RemoteAsset& asset)
{
   const Zb::Ptr<Asset> record = Zb::dynamicCast<Asset>(asset.payload_);
   if (!record || thumbnailFolder_.empty())
      return {};
   iFileManager* files = OS()->fileMgr();
   WString chosen;
   // For an image, the picture itself is tried first, copied from its media space into the
   // thumbnail folder. Any failure on the way leaves chosen empty, and the server thumbnail below
   // gets its turn.
   if (asset.type_ == eImage)
      if (const Zb::Ptr<Image> image = Zb::dynamicCast<Image>(asset.payload_))
         if (!image->getMediaFiles().empty() && !image->getMediaFiles().front().locations.empty() && mediaSpaceFileProvider_) {
            const RemoteMediaFile::Location& location = *image->getMediaFiles().front().locations.begin();
            const WString target = joinPathsWithin(thumbnailFolder_, Sync::cacheName(record->getUUID(), getExtension(location.path)));
            if (!target.empty() && imageLoader_ && imageLoader_->canLoad(location.path)) {
               const WString source =
                  mediaSpaceFileProvider_->makeVirtualFileName(joinPaths(location.mediaSpaceUUID, location.path));
               // A file already in the folder is used without copying; otherwise a copy result of
               // 0 means success.
               if (files->fileExists(target) || files->copyFile(source, target, false, iFileManager::ProgressCallback()) == 0)
                  chosen = target;
            }
         }
   if (chosen.empty() && record->getNumVideoTracks() > 0) {
      // The name depends on the record's uuid, so a picture saved earlier is found again and no
      // request is made.
      const WString target = joinPathsWithin(thumbnailFolder_, Sync::cacheName(record->getUUID(), L"png"));
      if (!target.empty()) {
         if (files->fileExists(target)) {
            chosen = target;
         } else {
            const Zb::Ptr<iHTTPResponse> response = Sync::getHTTP(record->getThumbnailPath());
            if (succeeded(response) && response->getBody() &&
                saveFile(target, response->getBody()->getBuffer(), response->getBody()->getUsed(), false))
               chosen = target;
         }
      }
   }
   return chosen.empty() ? Zb::Ptr<iHostImage>() : ImageServices::loadImage(chosen);
}

Zb::Ptr<iHostImage> MediaRepository::getThumbnail(const Cookie& project)
{
   // Held until return, so the server requests below run under the lock.
   CriticalSectionScope hold(lock_);
   if (!signedIn())
      return {};
   const Zb::OwnedAttribValuePairs metadata =
      RepositorySyncer::getProjectMetadata(ProjectSpacesManager::getCurrentProjectSpace(), project);
   WString id;
   for (const Zb::AttribValuePair& pair : *metadata)
      if (pair.getName() == "id")
         id = fromUTF8(pair.getValue());
   if (id.empty()) {
      LogBoth("MediaRepository::getThumbnail() : Couldn't read project ID\n");
      return {};
   }
   HTTPRequest request(endPoint(eProjects, id));
   request.addOpt(L"contents", L"true");
   const Zb::Ptr<JSON::Element> reply = server().get(request.asString(HTTPRequest::eEscaped));
   if (!reply)
      return {};
   // Counts every element, not just clips: a project whose first clip is the eleventh element gets
   // no picture. This bounds the number of metadata and thumbnail requests.
   size_t looked = 0;
   for (const Zb::Ptr<JSON::Element>& element : reply->getChildren()) {
      if (looked++ == 10)
         break;
      const TypedAssetID typed = getRemoteAssetFromAMQPMessage(element);
      if (typed.type() != eClip)
         continue;
      const RemoteAsset remote = searcher().retrieveMetadata(typed, false);
      if (Zb::dynamicCast<Clip>(remote.payload_))
         if (Zb::Ptr<iHostImage> picture = getThumbnail(remote))
            return picture;
   }
   return {};
}

// Despite its name it takes any JSON element with one of the known ID keys; the project thumbnail
// uses it on project contents. Type 0 with ID -1 stands for no asset.
TypedAssetID MediaRepository::getRemoteAssetFromAMQPMessage(const Zb::Ptr<JSON::Element>& value)
{
   if (!value)
      return TypedAssetID(0, -1);
   // The order is a priority: an element with both clip_id and sequence_id is taken as the clip.
   static const std::pair<const char*, int32_t> keys[] = {
      {"clip_id", eClip}, {"sequence_id", eSequence}, {"file_id", eFile}, {"image_id", eImage}};
   for (const auto& [key, type] : keys)
      if (value->hasNum(key)) {
         const double id = value->getDouble(key, -1);
         // The range is tested while the value is still a double, because converting one outside
         // int32_t is undefined. 2147483647 passes; 0 and 2147483648 do not, and the next key is
         // tried.
         if (id >= 1 && id < 2147483648.0)
            return TypedAssetID(type, DatabaseID(int32_t(id)));
      }
   return TypedAssetID(0, -1);
}

void LocalSync::downloadImage(const EditPtr& edit, const LoggerHandle& log) const
{
   if (edit)
      downloadImages({edit->getCookie()}, log);
}

} // namespace ZbSarn
