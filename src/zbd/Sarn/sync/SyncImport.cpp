// Server assets brought into the open project as local clips, subclips, stills, sequences
// and documents, each tied to its server record by its "Sarn" external id.

#include "outside/editing/AudioMixFiles.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModule.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/media/SystemCache.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/MaterialImporter.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/EditInfo.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/Log.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/SystemUtils.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "outside/editing/iPermissionsManager.h"
#include "zbd/Sarn/repository/RemoteImageLoader.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnDocument.h"
#include "zbd/Sarn/server/SarnImage.h"
#include "zbd/Sarn/server/SarnSequence.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace ZbSarn {

using eRemoteAssetType = iMediaFileRepository::eRemoteAssetType;
using enum iMediaFileRepository::eRemoteAssetType;

namespace {

using WString = LightweightString<wchar_t>;

// Marks modifications that come from the server. A modifier with an empty tag stands for the
// user's own change, as in setAttributes.
const WString kTag = L"Sarn";

uint32_t now32()
{
   return uint32_t(std::time(nullptr));
}

// The cookies of the "Sarn" external ids by each of their "key=value" components, in the
// manager's order. Built again only when the manager's ids changed since the last lookup;
// each build is shared by the lookups made from it and never changed after.
class ExternalIDIndex
{
public:
   using Components = std::unordered_map<std::wstring, std::vector<Cookie>>;

   std::shared_ptr<const Components> current()
   {
      std::lock_guard<std::mutex> hold(lock_);
      // The revision is read before the build. If the ids change while the index is being built,
      // the stored revision is already out of date and the next lookup builds again.
      const uint64_t revision = ExtIDMgr::getRevision();
      // The null test makes the first call build even when the manager's revision equals the
      // initial 0.
      if (!components_ || revision != revision_) {
         components_ = build();
         revision_ = revision;
      }
      return components_;
   }

private:
   static std::shared_ptr<const Components> build()
   {
      auto components = std::make_shared<Components>();
      for (const auto& [cookie, id] : ExtIDMgr::getAssociations(CompoundID::kProvider)) {
         std::set<std::wstring> seen;
         for (const Zb::AttribValuePair& pair : CompoundID::getComponents(id)) {
            const std::wstring text(pair.asWString().c_str());
            // Only a component's first occurrence counts, as CompoundID::contains has it.
            if (seen.insert(text).second)
               (*components)[text].push_back(cookie);
         }
      }
      return components;
   }

   std::mutex lock_;
   uint64_t revision_ = 0;
   std::shared_ptr<const Components> components_;
};

ExternalIDIndex& externalIDIndex()
{
   // The index is never deleted, so a lookup made while other static objects are being destroyed
   // still finds it. The language makes the first initialisation happen once even with several
   // threads.
   static ExternalIDIndex* const index = new ExternalIDIndex;
   return *index;
}

// The cookies whose "Sarn" ids hold the component key=id, kept alive with their index.
struct CookiesWith
{
   std::shared_ptr<const ExternalIDIndex::Components> index;
   // Points into index or at a static empty vector, so it is never null. It must not be used after
   // this struct is gone, because a rebuild may then free the old index.
   const std::vector<Cookie>* cookies;
};

// For key "id" and id 42 this looks up the component "id=42". The match is on the whole component,
// so "id=420" is not found.
CookiesWith cookiesWith(const WString& key, const DatabaseID& id)
{
   static const std::vector<Cookie> none;
   // The component's text, "key=id" with the id in decimal, built in place: a lookup makes
   // no string of its own.
   thread_local std::wstring component;
   // Sixteen characters hold any int32_t, whose longest form, -2147483648, takes eleven, so
   // to_chars cannot run out of room.
   char digits[16];
   const auto end = std::to_chars(digits, digits + sizeof digits, int32_t(id)).ptr;
   // Assigning to the thread's own string reuses the capacity left by earlier lookups. Each thread
   // has its own copy, so no lock is needed for it.
   component.assign(key.c_str(), key.size());
   component.push_back(L'=');
   component.append(digits, end);
   CookiesWith found{externalIDIndex().current(), &none};
   if (const auto match = found.index->find(component); match != found.index->end())
      found.cookies = &match->second;
   return found;
}

// Tells the asset types of an edit apart by opening it, which costs more than comparing cookie
// kinds; callers test the kind first. An edit that cannot be opened matches no type.
bool matchesType(const Cookie& cookie, iMediaFileRepository::eRemoteAssetType type)
{
   const EditPtr edit = EditManager::openEdit(cookie);
   if (!edit)
      return false;
   switch (edit->getLogType()) {
   case eLogClip:
      // A still and a clip share one log type, so the still flag decides between eImage and eClip.
      return edit->isStill() ? type == iMediaFileRepository::eImage : type == iMediaFileRepository::eClip;
   case eLogSequence:
      return type == iMediaFileRepository::eSequence;
   case eLogSubclip:
   case eLogType(1024):
      // Subclips answer to eClip as well, so a search for a clip's id can return a subclip's
      // cookie.
      return type == iMediaFileRepository::eSubClip || type == iMediaFileRepository::eClip;
   default:
      return false;
   }
}

void associate(const Cookie& cookie, const Zb::Ptr<Asset>& record)
{
   // A null cookie or record is passed over, so callers need not test them before tying an edit or
   // document to its server record.
   if (!cookie.isNull() && record)
      ExtIDMgr::associate(cookie, CompoundID::kProvider, record->makePersistableID());
}

} // namespace

// ---- The repository interface -------------------------------------------------------------

ImportResult MediaRepository::import(const std::vector<RemoteAsset>& assets, const LoggerHandle& log) const
{
   ImportResult result;
   log.startSubTasks(int(assets.size()));
   for (const RemoteAsset& asset : assets) {
      if (result.code_ != 1)
         break;
      // A payload that is not an Asset is skipped without making the import fail.
      const Zb::Ptr<Asset> record = Zb::dynamicCast<Asset>(asset.payload_);
      if (!record)
         continue;
      log.write(record->getName(), iTaskLog::eInformation);
      switch (asset.type_) {
      case eClip:
      case eSequence:
      case eSubClip:
      case eImage: {
         const EditModifier modifier = local_->openEditModifier(asset);
         if (!modifier) {
            // The items made so far stay in the project and are reported with the failure.
            result.code_ = 2003;
            // This leaves only the switch. The test of the code at the head of the loop then ends
            // the import, so the assets after this one are not tried.
            break;
         }
         modifier->setImported(true);
         modifier->setModTime(now32());
         result.edits_.push_back(modifier);
         if (asset.type_ == eImage)
            local_->downloadImage(modifier.getEdit(), log);
         break;
      }
      case eFile:
         // A document that cannot be opened is left out of the result without a failure code,
         // unlike an edit, which stops the import.
         if (const ContainerModifier<::Document> document = openDocument(asset)) {
            document->setImported(true);
            result.documents_.push_back(document->getCookie());
         }
         break;
      default:
         break;
      }
      log.nextSubTask();
   }
   log.endSubTasks();
   return result;
}

int MediaRepository::import(const std::vector<RemoteAsset>& assets, int32_t, const LoggerHandle& log)
{
   const ImportResult result = import(assets, log);
   // ImportResult uses 1 for success while this form returns 0 for it; other codes, such as 2003,
   // pass through unchanged.
   return result.code_ == 1 ? 0 : result.code_;
}

// Opens the local edit of an asset, making it when it is not there yet. The result is empty when
// the server is not connected, when the type has no edit, or when the payload is not of the class
// its type asks for: the cast then gives null, which the called methods turn into an empty
// modifier.
EditModifier LocalSync::openEditModifier(const RemoteAsset& asset) const
{
   if (!repository_.isConnected())
      return EditModifier(EditPtr(), kTag);
   switch (asset.type_) {
   case eClip:
   case eSubClip:
      return openLocalClip(Zb::dynamicCast<Clip>(asset.payload_));
   case eSequence:
      return openLocalSequence(Zb::dynamicCast<Sequence>(asset.payload_));
   case eImage:
      return openLocalClip(Zb::dynamicCast<Image>(asset.payload_));
   default:
      return EditModifier(EditPtr(), kTag);
   }
}

EditPtr MediaRepository::openEdit(const RemoteAsset& asset, eOpenFlags) const
{
   // Despite its name this can add to the project, because openEditModifier makes a missing edit.
   // Callers that only want to read an attribute also go this way.
   return local_->openEditModifier(asset).getEdit();
}

ContainerModifier<::Document> MediaRepository::openDocument(const RemoteAsset& asset) const
{
   return local_->openLocalDocument(Zb::dynamicCast<Document>(asset.payload_));
}

// ---- Bulk import of the full synchronisation ----------------------------------------------

size_t LocalSync::getImportBatchSize(size_t n)
{
   const uint32_t count = uint32_t(n);
   if (count < 100)
      return 10;
   if (count >= 5010)
      return 500;
   return count / 10;
}

void LocalSync::addToProject(const std::vector<RemoteAsset>& assets, const Zb::Ptr<iTaskLog>& log) const
{
   if (assets.empty())
      return;
   const double start = msecsNow();
   const size_t batch = getImportBatchSize(assets.size());
   for (size_t first = 0; first < assets.size(); first += batch) {
      // One coalescer lives for each batch and is destroyed before the next is made. With 250
      // assets there are ten batches of 25; with 45 there are five, the last holding 5.
      ProjDbModificationCoalescer coalescer;
      const size_t last = std::min(assets.size(), first + batch);
      for (size_t i = first; i < last; ++i) {
         repository_.addToProject(assets[i], log);
         if (log)
            log->nextSubTask();
      }
   }
   LogBoth("MediaRepository::addToProject( %d ) took %d seconds\n", int(assets.size()),
           int((msecsNow() - start) / 1000.0));
}

void LocalSync::addToProject(const RemoteAsset& asset, const Zb::Ptr<iTaskLog>& log) const
{
   const Zb::Ptr<Asset> record = Zb::dynamicCast<Asset>(asset.payload_);
   if (!record)
      return;
   if (log)
      log->write(paddedResourceStrW(SarnTaskTexts::kAdd, L"", L" : ", 0) + record->getName(), iTaskLog::eInformation);
   // Documents have no edit, so they leave here before the modifier and the modifications below.
   if (asset.type_ == eFile) {
      if (const ContainerModifier<::Document> document = repository_.openDocument(asset))
         document->setImported(true);
      return;
   }
   EditModifier modifier(EditPtr(), kTag);
   switch (asset.type_) {
   case eClip:
   case eSubClip:
      // Clips go straight to createLocalClip, which does not look for an earlier import as
      // openLocalClip does; whether the clip is new is for the caller to know. The overload for
      // images makes that search itself.
      modifier = createLocalClip(Zb::dynamicCast<Clip>(asset.payload_));
      break;
   case eSequence:
      modifier = openLocalSequence(Zb::dynamicCast<Sequence>(asset.payload_));
      break;
   case eImage:
      modifier = createLocalClip(Zb::dynamicCast<Image>(asset.payload_));
      break;
   default:
      break;
   }
   if (!modifier)
      return;
   modifier->setImported(true);
   // Both modifications are added before the flush, and the flush comes after each asset, not
   // after each batch.
   addModification(modifier.getEdit(), EditModification(EditModification::eLogAttributeChange, LogAttribute::eType(3)), true);
   addModification(modifier.getEdit(), EditModification(30), true);
   EditManager::flushChanges(true);
}

void LocalSync::removeFromProject(const std::vector<Cookie>& cookies) const
{
   if (cookies.empty())
      return;
   std::vector<Cookie> edits;
   std::vector<Cookie> documents;
   for (const Cookie& cookie : cookies) {
      // Cookies are sorted by kind because edits and documents are deleted through different
      // managers. A cookie of any other kind is left alone.
      if (cookie.kind() == Cookie::eImageDocument || cookie.kind() == Cookie::eEdit) {
         // Sequences the user keeps (flags 0x10, 0x40) stay in the project.
         const EditInfo info(cookie);
         if (info.getLogType() == eLogSequence && (info.getFlags() & 0x50) != 0)
            continue;
         edits.push_back(cookie);
      } else if (cookie.kind() == Cookie::eDocument) {
         documents.push_back(cookie);
      }
   }
   // The joined list serves the log and also shows whether anything is left to delete: it stays
   // empty when each cookie was a kept sequence or of another kind.
   LightweightString<char> text;
   for (const std::vector<Cookie>* list : {&documents, &edits})
      for (const Cookie& cookie : *list)
         text = text + LightweightString<char>(text.empty() ? "" : ",") + cookie.asString();
   if (text.empty())
      return;
   Log("removeFromProject() : removing orphaned assets (%s)\n", text.c_str());
   for (const Cookie& cookie : documents)
      if (const Zb::Ptr<::Document> document = DocumentManager::getDocument(cookie))
         DocumentManager::destroy(document, "Sarn");
   EditManager::deleteEditFilesAndBackups(edits, "Sarn", 1);
}

// ---- Clips and subclips --------------------------------------------------------------------

EditPtr LocalSync::findPreviouslyImportedLog(const Zb::Ptr<Asset>& asset) const
{
   // The cookie is derived from the server record by the same call that createLocalClip uses to
   // name a new edit, which is how a later run finds the edit again. Existence is tested before
   // opening, and a null cookie gives a null edit.
   const Cookie cookie = RepositorySearch::makeCookieForSarnItem(asset, Cookie::eEdit);
   if (cookie.isNull() || !EditManager::exists(cookie))
      return EditPtr();
   return EditManager::openEdit(cookie);
}

EditModifier LocalSync::openLocalClip(const Zb::Ptr<Clip>& clip) const
{
   if (!repository_.isConnected() || !clip)
      return EditModifier(EditPtr(), kTag);
   const EditPtr found = findPreviouslyImportedLog(clip);
   if (!found)
      return createLocalClip(clip);
   // The recording state is taken from the server even for an edit already here, since it can
   // change after the import; the other metadata is not touched on this path.
   found->setRecording(clip->isRecording());
   // Only a missing external id is restored. One that is present stays as it is.
   if (ExtIDMgr::getAssociatedID(found->getCookie(), CompoundID::kProvider).empty())
      associate(found->getCookie(), clip);
   return EditModifier(found, kTag);
}

EditModifier LocalSync::openLocalClip(const Zb::Ptr<Image>& image) const
{
   if (!repository_.isConnected() || !image)
      return EditModifier(EditPtr(), kTag);
   const EditPtr found = findPreviouslyImportedLog(image);
   if (!found)
      return createLocalClip(image);
   // As for clips, an existing edit gets its external id back only when it has none.
   if (ExtIDMgr::getAssociatedID(found->getCookie(), CompoundID::kProvider).empty())
      associate(found->getCookie(), image);
   return EditModifier(found, kTag);
}

double LocalSync::getClipLength(const Zb::Ptr<Clip>& clip)
{
   if (!clip)
      return 1.0;
   const EditLabel& label = clip->getStartLabel();
   // The length is the frame count times the duration of one frame: 50 frames of 0.04 give 2.0. An
   // invalid label, one without a length, or a count of 0 ends as 1.0, so makeNewClip is not given
   // a zero length.
   const double length = label.valid() && label.hasLength_ ? double(label.length_) * Conversions::frameDuration(label.rate_) : 0.0;
   return length == 0.0 ? 1.0 : length;
}

void LocalSync::addClipLabels(const EditPtr& edit, const Zb::Ptr<Clip>& clip)
{
   if (edit && clip)
      edit->addLabel(clip->getStartLabel(), true);
}

// Makes the edit of a clip in one of two ways: a virtual subclip is copied out of its parent's
// edit, anything else becomes a new clip with its own media. Markers, the external id and the
// creation date are then added the same way for both. The result is empty when the cookie is null
// or the edit could not be made.
EditModifier LocalSync::createLocalClip(const Zb::Ptr<Clip>& clip) const
{
   EditModifier modifier(EditPtr(), kTag);
   const Cookie cookie = RepositorySearch::makeCookieForSarnItem(clip, Cookie::eEdit);
   if (cookie.isNull())
      return modifier;

   EditPtr parent;
   const bool hasParent = clip->getParentClipID() > 0;
   if (hasParent) {
      const Cookie local = MediaRepository::getLocalAssetID(L"id", clip->getParentClipID(), eClip);
      if (!local.isNull())
         parent = EditManager::openEdit(local);
      // A parent not in the project is fetched from the server and opened through openLocalClip,
      // which may come back here for the parent's own parent, so a chain of subclips is brought in
      // from the top down.
      if (!parent)
         if (const Zb::Ptr<Clip> remote = MediaRepository::server().getClip(clip->getParentClipID(), true))
            parent = openLocalClip(remote).getEdit();
   }

   const EditLabel& startEnd = clip->getStartLabel();
   const EditLabel& inOut = clip->getInOutLabel();
   if (clip->isVirtualSubclip()) {
      // A virtual subclip is nothing but a range of its parent, so without the parent no edit is
      // made.
      if (!parent)
         return modifier;
      const double resolution = parent->getCelResolution();
      // The frame difference becomes a position in the parent. With a start of 1000, an in point
      // of 1100, a length of 50 and a resolution of 0.04, the offset is 4.0 and the length 2.0, so
      // the range from 4.0 to 6.0 is marked and copied.
      const double offset = double(inOut.start_ - startEnd.start_) * resolution;
      const double length = double(inOut.length_) * resolution;
      EditModule module(parent);
      module.markAllAt(NumRange(offset, offset + length), true);
      modifier = EditModifier(edcopy_general_copy_range(parent->getCookie(), cookie, eLogSubclip, WString(), module).getEdit(),
                              kTag);
      if (modifier) {
         modifier->setImported(false);
         modifier->setName(clip->getName(), false);
         updateLocalMetadata(modifier, clip);
      }
   } else {
      int32_t video = clip->getNumVideoTracks();
      const int32_t audio = clip->getNumAudioTracks();
      // A clip that reports no tracks at all gets one video track, so that the new edit is not
      // without tracks. A clip with only audio keeps zero video tracks.
      if (video == 0 && audio == 0)
         video = 1;
      modifier = EditModifier(EditManager::makeNewClip(video, audio, getClipLength(clip), clip->getFrameRate(), cookie).getEdit(),
                              kTag);
      if (!modifier)
         return modifier;
      modifier->setTemporary(true);
      if (hasParent) {
         modifier->setConfigValue("IS_DUPE", "4");
         // A subclip is labelled with its own in and out points; the start label stands in when
         // those are not valid.
         modifier->addLabel(inOut.valid() ? inOut : startEnd, true);
         // Unlike a virtual subclip, this one is still made when its parent cannot be had. It then
         // lacks only the link to the parent and the offset.
         if (parent) {
            setAssetParent(modifier, parent->getCookie());
            const double offset = double(inOut.start_ - startEnd.start_) * parent->getCelResolution();
            modifier->setConfigValue("ParentOffset", toUTF8(Zb::WStringFromFloat(offset, 6, false)));
         }
      } else {
         modifier->addLabel(startEnd, true);
      }
      initLocalClip(modifier, clip);
      synchroniseMediaFiles(modifier, clip);
   }

   if (modifier) {
      if (const Zb::Ptr<JSON::Element>& markers = clip->getMarkers())
         for (const Zb::Ptr<JSON::Element>& element : markers->getChildren()) {
            const Cue cue = Conversions::makeClipMarker(modifier.getEdit(), element);
            // A marker whose time is still unset after the conversion has no place in the clip and
            // is left out.
            if (cue.getTime() != Cue::kUnsetTime)
               modifier->getCueList().addCue(cue);
         }
      // The external id is tied only once the edit exists. Doing it earlier would leave an id
      // pointing at nothing when the creation fails, and lookups by server id would return that
      // cookie.
      associate(cookie, clip);
      setLocalCreationDate(modifier, clip);
   }
   return modifier;
}

void LocalSync::initLocalClip(EditModifier& modifier, const Zb::Ptr<Clip>& clip) const
{
   if (!modifier || !clip)
      return;
   modifier->setRecording(clip->isRecording());
   modifier->setName(clip->getName(), false);
   modifier->setConfigValue("placeholder", clip->isPlaceholder() ? "1" : "0");
   updateLocalMetadata(modifier, clip);
   const LogAttribute tape{LogAttribute::eType(23)};
   // This test must follow updateLocalMetadata: a value the server supplied is kept, and the
   // clip's name fills the attribute only when it is still empty.
   if (modifier->getAttribute(tape).empty()) {
      LogAttributeMap name;
      name.add(tape, toUTF8(modifier->getName()));
      modifier->addAttributes(name);
   }
   // Sample rate and bit depth are stored only for a clip with audio tracks; a video-only clip
   // keeps whatever audio metadata its edit has.
   if (clip->getNumAudioTracks() > 0) {
      Edit::AudioMetadata audio;
      audio.sampleRate = clip->getAudioSampleRate();
      audio.bitDepth = clip->getAudioBitDepth();
      modifier->setAudioMetadata(audio);
   }
}

// ---- Stills --------------------------------------------------------------------------------

EditModifier LocalSync::createLocalClip(const Zb::Ptr<Image>& image) const
{
   EditModifier modifier(EditPtr(), kTag);
   if (!repository_.isConnected() || !image)
      return modifier;
   const std::vector<WString> files = repository_.searcher().getHighResMediaFiles(*image);
   // An earlier import is reused and skips the naming, labelling and association below, but it
   // still passes through the media step at the end.
   if (const EditPtr found = findPreviouslyImportedLog(image)) {
      modifier = EditModifier(found, kTag);
   } else {
      const Cookie cookie = RepositorySearch::makeCookieForSarnItem(image, Cookie::eEdit);
      if (cookie.isNull())
         return modifier;
      // A still is an edit with one video track and no audio. Its length comes from the importer's
      // setting for stills, not from the server record.
      modifier = EditModifier(EditManager::makeNewClip(1, 0, MaterialImporter::getStillsClipLength(), Zb::eFrameRate25, cookie).getEdit(), kTag);
      if (!modifier)
         return modifier;
      modifier->setTemporary(true);
      modifier->setName(image->getName(), false);
      modifier->setStill(true);
      associate(cookie, image);
      updateLocalMetadata(modifier, image);
      setLocalCreationDate(modifier, image);
      EditLabel label;
      label.rate_ = Zb::eFrameRate25;
      label.mediumRoll_ = {1, 2};
      modifier->addLabel(label, true);
   }
   const EditPtr& edit = modifier.getEdit();
   // The media step runs only when the server lists a high-resolution file and no local file is
   // found for the image, so an image already on this machine keeps its own file. Only the first
   // listed file is used.
   if (!files.empty() && MaterialManager::findFileForImageClip(edit->getCookie()).empty()) {
      edit->setConfigValue("video_cookie_ext", toUTF8(getExtension(files.front())));
      if (repository_.imageLoader_ && repository_.imageLoader_->canLoad(files.front())) {
         const Cookie video = convertCookie(edit->getCookie(), Cookie::eVideoMedia, 0xff);
         // The cache entry puts a virtual file name under the edit's video cookie, so a lookup in
         // the cache can answer for an image that has no local file. It is made only when the
         // image loader says it can load that file.
         SystemCache::instance()->setEntry(
            video, Zb::Ptr<FsysDirectoryEntry>(new FsysDirectoryEntry(RemoteImageLoader::makeVirtualFileName(edit->getCookie()), true)));
      }
   }
   return modifier;
}

// ---- Sequences -----------------------------------------------------------------------------

EditModifier LocalSync::openLocalSequence(const Zb::Ptr<Sequence>& sequence) const
{
   EditModifier modifier(EditPtr(), kTag);
   if (!sequence || sequence->getUUID().empty())
      return modifier;
   // The server's stored files are tried in the order it lists them, and the first that yields an
   // edit wins. A file of another type, or one that fails, leaves the modifier empty and the loop
   // goes on.
   for (const RemoteFileBlob& blob : sequence->getBlobs()) {
      if (blob.type == RemoteFileBlob::eShared)
         modifier = makeEditFromRemoteNativeFile(sequence);
      else if (blob.type == RemoteFileBlob::eAAF)
         modifier = makeEditFromAAFSequence(sequence);
      if (modifier)
         break;
   }
   // With no usable file the edit is built from the sequence record itself. An empty result here
   // means that each way has failed.
   if (!modifier)
      modifier = makeEditFromSarnSequence(sequence);
   if (!modifier)
      return modifier;
   // The project's default mix configuration is applied whichever of the three ways made the edit,
   // before the edit is tied to its server record.
   Aud::IO::applyConfigurationInformationToEdit(modifier.getEdit(), Aud::IO::getProjectDefaultMixConfigFilenameForEdits(Cookie()), true);
   associate(modifier->getCookie(), sequence);
   if (!modifier->isTemporary())
      updateLocalOwner(modifier, sequence);
   return modifier;
}

// ---- Documents -----------------------------------------------------------------------------

ContainerModifier<::Document> LocalSync::openLocalDocument(const Zb::Ptr<Document>& document) const
{
   if (!document)
      return ContainerModifier<::Document>(Zb::Ptr<::Document>(), kTag);
   const Cookie cookie = RepositorySearch::makeCookieForSarnItem(document, Cookie::eDocument);
   if (cookie.isNull())
      return ContainerModifier<::Document>(Zb::Ptr<::Document>(), kTag);
   // A document already here is returned as it is: its name, description and locations are not
   // brought up to date on this path.
   if (const Zb::Ptr<::Document> existing = DocumentManager::getDocument(cookie))
      return ContainerModifier<::Document>(existing, kTag);
   Zb::Ptr<::Document> made(new ::Document(cookie));
   made->setCreationTime(uint32_t(Conversions::makeLogTime(document->getCreated())));
   made->setFileSize(int64_t(document->getFileSize()));
   ContainerModifier<::Document> modifier(made, kTag);
   updateLocalDocument(modifier, document);
   // The modification time is set after the name, description and locations, so a new document
   // starts with it equal to its creation time. The document joins the manager only when it is
   // filled in.
   made->setModTime(made->getCreationTime());
   DocumentManager::addDocument(made);
   associate(cookie, document);
   return modifier;
}

void LocalSync::updateLocalDocument(ContainerModifier<::Document>& modifier, const Zb::Ptr<Document>& document) const
{
   if (!modifier || !document)
      return;
   modifier->setName(document->getName());
   modifier->setDescription(document->getComment());
   const std::vector<RemoteMediaFile>& files = document->getMediaFiles();
   // With no media files on the server, or no provider to name them, the document keeps the
   // locations it has; the name and description are already updated by then.
   if (files.empty() || !repository_.mediaSpaceFileProvider_)
      return;
   std::vector<WString> locations;
   // Only the first media file is used. Each of its locations becomes one virtual file name made
   // from the media space's UUID joined with the path.
   for (const RemoteMediaFile::Location& location : files.front().locations)
      locations.push_back(repository_.mediaSpaceFileProvider_->makeVirtualFileName(joinPaths(location.mediaSpaceUUID, location.path)));
   modifier->setLocations(locations);
}

// ---- Local ids -----------------------------------------------------------------------------

namespace {

// The first cookie of that kind; a document's only while the project holds it, since a link
// kept from an earlier run may name a document that is no longer here.
Cookie firstPresent(const std::vector<Cookie>& cookies, char kind)
{
   for (const Cookie& cookie : cookies)
      if (cookie.kind() == kind && (kind != Cookie::eDocument || DocumentManager::exists(cookie)))
         return cookie;
   return Cookie();
}

} // namespace

Cookie MediaRepository::getLocalAssetID(const WString& key, const DatabaseID& id, eRemoteAssetType type)
{
   // This object must live as long as the reference taken from it, because it keeps the index
   // alive if another thread causes a rebuild.
   const CookiesWith with = cookiesWith(key, id);
   const std::vector<Cookie>& found = *with.cookies;
   if (found.empty())
      return Cookie();
   if (type == 0)
      return found.front();
   if (type == eFile)
      return firstPresent(found, Cookie::eDocument);
   // The search runs from the back, so when several edits of the right type share the id, the last
   // in the manager's order is returned. The kind is compared first because matchesType has to
   // open the edit.
   for (auto it = found.rbegin(); it != found.rend(); ++it)
      if (it->kind() == Cookie::eEdit && matchesType(*it, type))
         return *it;
   return Cookie();
}

Cookie MediaRepository::getLocalAssetID(const WString& key, const DatabaseID& id, char kind)
{
   const CookiesWith with = cookiesWith(key, id);
   return firstPresent(*with.cookies, kind);
}

Cookie MediaRepository::getLocalAssetID(const WString& key, const DatabaseID& id)
{
   const CookiesWith with = cookiesWith(key, id);
   // Neither the kind nor the presence of the item is checked, so the cookie may be that of a
   // document the project no longer holds.
   return with.cookies->empty() ? Cookie() : with.cookies->front();
}

Cookie MediaRepository::findLocalAsset(const TypedAssetID& id)
{
   return getLocalAssetID(L"id", id.dbID(), eRemoteAssetType(id.type()));
}

bool MediaRepository::ListedLocalItems::current() const
{
   // A revision of 0 means that nothing has been listed yet, and such a list is not current even
   // if the manager also stands at 0.
   return revision != 0 && revision == ExtIDMgr::getRevision();
}

Cookie MediaRepository::findLocalAsset(const TypedAssetID& id, const ListedLocalItems* known)
{
   if (known) {
      // The binary search needs the items sorted by TypedAssetID. The list is used as given, so
      // the caller decides with current() whether it still holds. An id not in it goes on to the
      // full lookup and is not taken as absent.
      const auto found = std::lower_bound(known->items.begin(), known->items.end(), id,
                                          [](const std::pair<TypedAssetID, Cookie>& item, const TypedAssetID& wanted) {
                                             return item.first < wanted;
                                          });
      if (found != known->items.end() && found->first == id)
         return found->second;
   }
   return findLocalAsset(id);
}

WString MediaRepository::makeExtID(const WString& key, const WString& value)
{
   return ExtIDMgr::makeExtID(CompoundID::kProvider, CompoundID::generate(key, value));
}

// ---- Attributes from the browser -----------------------------------------------------------

bool MediaRepository::isModifiable(const RemoteAsset& asset, const LogAttribute& attribute) const
{
   if ((asset.flags_ & 0x10) || !(attribute.getFlags() & 0x2) || asset.type_ == eImage)
      return false;
   // For a document only attribute type 7, which setAttributes stores as the description, may be
   // changed, and only when the permissions manager allows it for its cookie.
   if (asset.type_ == eFile)
      return attribute.getType() == 7 &&
             iPermissionsManager::instance()->isModificationAllowed(asset.cookie_, EditModification(EditModification::eLogAttributeChange,
                                                                                       attribute.getType()));
   // The permission is asked for the cookie derived from the server record, so the answer does not
   // need the edit to be in the project.
   const Cookie cookie = RepositorySearch::makeCookieForSarnItem(Zb::dynamicCast<Asset>(asset.payload_), Cookie::eEdit);
   return iPermissionsManager::instance()->isModificationAllowed(cookie, EditModification(EditModification::eLogAttributeChange,
                                                                             attribute.getType()));
}

WString MediaRepository::getAttribute(const RemoteAsset& asset, const LogAttribute& attribute)
{
   if (Edit::isStoredInConfigb(attribute))
      if (const EditPtr edit = openEdit(asset, eOpenNormal)) {
         const LightweightString<char> value = edit->getAttribute(attribute);
         if (!value.empty())
            return fromUTF8(value);
      }
   return fromUTF8(asset.logAttributes_.find(attribute));
}

bool MediaRepository::setAttributes(RemoteAsset& asset, const LogAttributeMap& attributes)
{
   if (attributes.empty())
      return false;
   switch (asset.type_) {
   case eClip:
   case eSequence:
   case eSubClip: {
      const EditPtr edit = openEdit(asset, eOpenNormal);
      if (!edit)
         return false;
      // An empty tag: the change is the user's and is published.
      const EditModifier modifier(edit, WString());
      // The backup is made before the attributes change, so it holds the earlier values.
      makeEditBackup(edit);
      if (!modifier->setAttributes(attributes))
         return false;
      // The asset's two attribute maps are updated only after the edit has taken the change. They
      // then show the new values without another listing, and one modification is recorded for
      // each attribute.
      for (const auto& [attribute, value] : attributes) {
         asset.browseAttributes_.add(attribute, value);
         asset.logAttributes_.add(attribute, value);
         addModification(edit, EditModification(EditModification::eLogAttributeChange, attribute.getType()), true);
      }
      static_cast<Notifier*>(Connection::instance())->issueNotification(NotifyMsg(toUTF8(asset.id_)), 64);
      return true;
   }
   case eFile: {
      bool applied = false;
      for (const auto& [attribute, value] : attributes) {
         if (attribute.getType() != 7 && attribute.getType() != 1)
            continue;
         // The document is looked up again for each attribute, so one created for the first is
         // found for the second. Setting name and description together thus creates a single
         // document and queues a single update.
         Zb::Ptr<::Document> document = DocumentManager::getDocument(asset.cookie_);
         const bool created = !document;
         if (created) {
            document = Zb::Ptr<::Document>(new ::Document(asset.cookie_));
            DocumentManager::addDocument(document);
         }
         const ContainerModifier<::Document> modifier(document, WString());
         if (attribute.getType() == 1)
            modifier->setName(fromUTF8(value));
         else
            modifier->setDescription(fromUTF8(value));
         // The update is queued after the name or description is set, and the message carries the
         // document itself.
         if (created)
            queueSyncTask(&RepositoryPublisher::updateRemoteDocument, NotifyMsg(document->getCookie().asString(), document), 0);
         asset.browseAttributes_.add(attribute, value);
         applied = true;
      }
      return applied;
   }
   default:
      return false;
   }
}

void LocalSync::setLocalCreationDate(EditModifier& modifier, const Zb::Ptr<Asset>& asset) const
{
   // A day of the month of 0 means that the record has no date, since real days start at 1. The
   // edit then keeps the creation time it has.
   if (!modifier || !asset || asset->getCreated().tm_mday == 0)
      return;
   const uint32_t time = uint32_t(Conversions::makeLogTime(asset->getCreated()));
   modifier->setCreationTime(time);
   // A shot also keeps the date in its configuration, as the same number of seconds written in
   // decimal text.
   if (modifier->isShot())
      modifier->setConfigValue("media_date", LightweightString<char>(std::to_string(time).c_str()));
}

void MediaRepository::addToProject(const std::vector<RemoteAsset>& assets, const Zb::Ptr<iTaskLog>& log) const
{
   local_->addToProject(assets, log);
}

void MediaRepository::addToProject(const RemoteAsset& asset, const Zb::Ptr<iTaskLog>& log) const
{
   local_->addToProject(asset, log);
}

} // namespace ZbSarn
