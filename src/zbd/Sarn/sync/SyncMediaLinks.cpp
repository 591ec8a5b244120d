// Local clips tied to their media (high-resolution files on the media spaces, the server's
// streamed proxy), growing clips, local edits rebuilt from server sequences, and media
// spaces that come and go with removable devices.

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/PathFunctions.h"
#include "OSPrivate/HTTPRequest.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModule.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/importexport/DiskManager.h"
#include "outside/importexport/EditExportResources.h"
#include "outside/importexport/MediaFileRepositoryBase.h"
#include "outside/importexport/ProxySettings.h"
#include "outside/importexport/RepositoryEvents.h"
#include "outside/media/PlayFileCache.h"
#include "outside/media/SampleCache.h"
#include "outside/media/Vidplay.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/media/SystemCache.h"
#include "outside/utility/FileData.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "outside/utility/UUIDText.h"
#include "outside/utility/ZbDataCompression.h"
#include "zbd/Sarn/assets/ProxyFileProvider.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnSequence.h"
#include "zbd/Sarn/sync/SyncRequests.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace ZbSarn {

using eRemoteAssetType = iMediaFileRepository::eRemoteAssetType;
using enum iMediaFileRepository::eRemoteAssetType;

using namespace Publish;

namespace {

// Keeps local clips and edits in step with what the server holds. One group of methods links or
// unlinks a clip's media by comparing the server's file names with the entries in the system
// cache, and another stretches a growing clip to its latest end timecode. Three builders turn a
// server sequence into a local edit, from a native file, from an AAF, or segment by segment, and
// hand back an empty modifier when they fail. Device events pass through the connection, which
// finds the media space concerned; the cached media on it is then flushed before listeners are
// notified.
const WString kTag = L"Sarn";
// Used for audio-only recordings, which have no picture height, and when the server's reply fails
// or carries no height.
const int kDefaultProxyHeight = 288;

// Whether a media-space uuid occurs in the name; the first space of the list that does.
bool namesMediaSpace(const WString& name)
{
   // A negative result from find means the uuid is absent. A space with an empty uuid identifies
   // nothing, so it is skipped before the search.
   for (const MountPointInfo& space : Connection::instance()->getMediaSpaces(false, LoggerHandle()))
      if (!space.args_.uuid_.empty() && name.find(space.args_.uuid_.c_str()) >= 0)
         return true;
   return false;
}

// Swaps the cache entry for a new one built from the same filename, so the other state of the old
// entry is not carried over. No file is deleted here.
void unlink(const Cookie& media, const Zb::Ptr<FsysDirectoryEntry>& entry)
{
   SystemCache::instance()->setEntry(media, Zb::Ptr<FsysDirectoryEntry>(new FsysDirectoryEntry(entry->getPhysicalFilename(false), false)));
}

} // namespace

// ---- Proxy settings and paths ---------------------------------------------------------------

void LocalSync::synchroniseProxySettings()
{
   // A failed request or a missing body leaves the current proxy settings as they were.
   const Zb::Ptr<iHTTPResponse> response = Sync::getHTTP(URIBuilder::join(Server::getEndPoint(eAdmin), L"proxies/configuration"));
   if (!succeeded(response) || !response->getBody())
      return;
   const Zb::Ptr<iMemHolder>& body = response->getBody();
   // The length is passed along with the buffer, so the text does not depend on a terminating
   // zero.
   ProxySettings::setJSON(LightweightString<char>(static_cast<const char*>(body->getBuffer()), body->getUsed()));
}

// Puts a slash between host and path only where the path lacks one: host "server" with "a/b.mp4"
// gives "server/a/b.mp4", and "/a/b.mp4" gives the same. An empty path gives "server/".
WString LocalSync::getFullPath(const WString& path) const
{
   WString full = repository_.description_.connection_.host;
   if (path.empty() || path[0] != L'/')
      full += L"/";
   return full + path;
}

WString LocalSync::getProxyPath(const Zb::Ptr<Clip>& clip) const
{
   return URIBuilder::join(Server::getEndPoint(eStoredFiles), clip ? clip->getProxyPath() : WString());
}

void LocalSync::setLocalModificationDate(EditModifier& modifier, const Zb::Ptr<Asset>& asset) const
{
   // A tm_year of 0 is taken to mean that the server gave no date, and the local date then stays.
   if (!modifier || !asset || asset->getLastModified().tm_year == 0)
      return;
   // The server's date, but never ahead of this machine's clock: an item taken from a server
   // whose clock runs ahead must not read as changed here since.
   const int64_t now = int64_t(std::time(nullptr));
   // With the local clock at 1000, a server date of 1200 is stored as 1000, while 900 stays 900.
   // The comparison is made in 64 bits and only the result is narrowed.
   modifier->setModTime(uint32_t(std::min<int64_t>(int64_t(Conversions::makeLogTime(asset->getLastModified())), now)));
   addModification(modifier.getEdit(), EditModification(EditModification::eLogAttributeChange, LogAttribute::eType(3)), true);
}

// ---- Media links -----------------------------------------------------------------------------

void LocalSync::synchroniseHiResMediaFiles(EditModifier& modifier, const std::vector<WString>& files) const
{
   if (!modifier)
      return;
   const EditPtr& edit = modifier.getEdit();
   SystemCache* cache = SystemCache::instance();
   if (!edit->isAudioOnlyRecording()) {
      const Cookie media = convertCookie(edit->getCookie(), Cookie::eVideoMedia, 0);
      // The picture's entry is judged by itself, apart from the sound, so one of them can be
      // relinked while the other stays.
      const Zb::Ptr<FsysDirectoryEntry> video = cache->findEntryForCookie(media);
      if (!files.empty()) {
         // Missing or nameless media gets linked. An existing link is replaced only if it differs
         // from the first file in the list, and an entry that is not a link is left alone.
         if (!video || video->getPhysicalFilename(false).empty())
            MediaFileRepositoryBase::createMediaFileLinks(edit, files);
         else if (video->isLinked() && video->getPhysicalFilename(false) != files.front())
            MediaFileRepositoryBase::createMediaFileLinks(edit, files);
      } else if (video && video->isLinked() && namesMediaSpace(video->getPhysicalFilename(false))) {
         // Reached only when the server lists no files and the link names a known media space, so
         // links to other places survive.
         unlink(media, video);
      }
   }
   if (edit->getNumVideoTracks() > 0 && edit->getNumAudioTracks() == 0)
      return; // a picture-only recording has no sound to link
   // Channel 1 decides for all the sound: its entry alone is examined before the channels are
   // linked or unlinked.
   const Zb::Ptr<FsysDirectoryEntry> audio = cache->findEntryForCookie(convertCookie(edit->getCookie(), Cookie::eAudioMedia, 1));
   if (!files.empty()) {
      // Unlike the picture, an existing sound link is not compared.
      if (!audio || audio->getPhysicalFilename(false).empty())
         MediaFileRepositoryBase::createMediaFileLinks(edit, files);
   } else if (audio && audio->isLinked() && namesMediaSpace(audio->getPhysicalFilename(false))) {
      // Channels count from 1. The limit of 256 keeps the cast to uint8_t from wrapping: channel
      // 256 would become 0.
      for (int32_t channel = 1; channel <= edit->getNumAudioTracks() && channel < 256; ++channel) {
         const Cookie media = convertCookie(edit->getCookie(), Cookie::eAudioMedia, uint8_t(channel));
         if (const Zb::Ptr<FsysDirectoryEntry> entry = cache->findEntryForCookie(media))
            unlink(media, entry);
      }
   }
}

void LocalSync::synchroniseProxyFile(EditModifier& modifier, const Zb::Ptr<Clip>& clip) const
{
   if (!modifier || !clip)
      return;
   const EditPtr& edit = modifier.getEdit();
   SystemCache* cache = SystemCache::instance();
   const WString path = clip->getProxyPath();
   if (path.empty()) {
      // The server has no proxy: a proxy that this repository streamed goes, others stay.
      std::vector<MediaFileInfo> proxies;
      // With no proxies in the cache there is nothing to take away.
      if (!cache->getProxyFiles(edit->getCookie(), proxies))
         return;
      iFileManager* files = OS()->fileMgr();
      for (auto it = proxies.begin(); it != proxies.end(); ++it) {
         const WString name = it->getPhysicalFilename(false);
         // The provider is asked for only when the name is virtual. Both tests must hold, so a
         // proxy that is an ordinary file is kept.
         if (files->isVirtual(name) && files->getProviderID(name) == L"Sarn") {
            PlayFileCache::remove(edit->getCookie());
            // Erasing invalidates the iterator, so the loop must end after this removal. At most
            // one proxy is therefore dropped in a call.
            proxies.erase(it);
            cache->setProxyFiles(edit->getCookie(), proxies);
            break;
         }
      }
      return;
   }

   const bool audioOnly = edit->isAudioOnlyRecording();
   // An audio-only recording takes the default at once and so skips the server query below.
   int height = audioOnly ? kDefaultProxyHeight : clip->getProxyHeight();
   if (height == 0) {
      // A path without a slash gets neither a query nor a link.
      if (path.find(L"/") < 0)
         return;
      HTTPRequest request(URIBuilder::join(Server::getEndPoint(eDatabase), L"proxies"));
      request.addOpt(L"filename", Sync::lastPiece(path));
      request.addOpt(L"details", L"true");
      const auto [reply, response] = MediaRepository::server().getEx(request.asString(HTTPRequest::eEscaped));
      // A failed or incomplete reply falls back to 288. A height the server itself reports as 0 is
      // kept and stops the linking just below.
      height = succeeded(response) && reply && reply->hasNum("height") ? int(reply->getInt("height", 0)) : kDefaultProxyHeight;
   }
   if (height == 0 || !repository_.proxyFileProvider_)
      return;
   const Cookie media = audioOnly ? convertCookie(edit->getCookie(), Cookie::eAudioMedia, 1)
                                  : convertCookie(edit->getCookie(), Cookie::eVideoMedia, 0);
   // The virtual name is built from host and path together, so the comparison below notices a
   // change in either.
   const WString name = repository_.proxyFileProvider_->makeVirtualFileName(getFullPath(path));
   std::vector<MediaFileInfo> proxies;
   if (cache->getProxyFiles(edit->getCookie(), proxies) && !proxies.empty()) {
      // Only the first proxy is compared. If it already has this name, the link and the play cache
      // stay untouched.
      if (proxies.front().getPhysicalFilename(false) == name)
         return;
      MediaFileRepositoryBase::createProxyFileLink(edit, name, height);
      // The play cache may still hold the former proxy, so its entry is dropped once the new link
      // is in place.
      PlayFileCache::remove(media);
      return;
   }
   MediaFileRepositoryBase::createProxyFileLink(edit, name, height);
}

// ---- Growing clips ---------------------------------------------------------------------------

bool LocalSync::updateClipDuration(const DatabaseID& clipID, const EditLabel& end)
{
   // The server's clip id is translated into the local cookie; if no edit opens for it, the method
   // returns false.
   const Cookie cookie = MediaRepository::getLocalAssetID(L"id", clipID, eClip);
   const EditModifier modifier(EditManager::openEdit(cookie), kTag);
   if (!modifier)
      return false;
   // This label supplies the start timecode and the rate. If it is not valid, the first valid
   // label of the edit takes its place.
   EditLabel timecode = modifier->getLabel(0, MediumRollIdent{1, 1});
   if (!timecode.valid())
      for (const EditLabel& label : modifier->getLabels())
         if (label.valid()) {
            timecode = label;
            break;
         }
   // An end at or before the start is refused, so the frame count below is positive.
   if (!timecode.valid() || end.start_ <= timecode.start_)
      return false;
   // A start of 90000 and an end of 90250 give 250 frames, which at 25 frames a second makes a
   // duration of 10 seconds.
   int64_t frames = end.start_ - timecode.start_;
   // The size must be recalculated before the sample count is read, because that count then caps
   // the length: 250 frames with 240 samples become 240. A count of 0 sets no cap.
   PlayFileCache::recalculateSize(cookie, frames);
   const uint64_t samples = PlayFileCache::getSampleCount(convertCookie(cookie, Cookie::eVideoMedia, 0xFF));
   if (samples != 0 && uint64_t(frames) > samples)
      frames = int64_t(samples);
   // The label and the edit's length are both set from the same capped frame count, so the two
   // agree.
   timecode.length_ = frames;
   timecode.hasLength_ = true;
   timecode.lengthState_ = 1;
   modifier->addLabel(timecode, true);
   const double duration = double(frames) * Conversions::frameDuration(timecode.rate_);
   modifier->setLength(duration);
   if (Cfg_ewcDebug)
      LogBoth("EWC: clip duration now : %d (%.1f, %.1f)\n", int(frames), double(frames) / 25.0, duration);
   return true;
}

// ---- Sequences rebuilt from the server ------------------------------------------------------

EditModifier LocalSync::makeEditFromRemoteNativeFile(const Zb::Ptr<Sequence>& sequence) const
{
   // Starts empty and is returned so by each early exit; callers must test the modifier before
   // using it.
   EditModifier result(EditPtr(), kTag);
   const Cookie cookie = RepositorySearch::makeCookieForSarnItem(sequence, Cookie::eEdit);
   if (cookie.isNull())
      return result;
   const RemoteFileBlob blob = sequence->getRemoteBlob(RemoteFileBlob::eShared);
   if (!blob.valid())
      return result;
   const Zb::Ptr<iHTTPResponse> response = Sync::getHTTP(blob.getEndPoint());
   if (!succeeded(response) || !response->getBody() || response->getBody()->getUsed() == 0)
      return result;
   // The file is named by the sequence's uuid alone: a server name never picks the path.
   const WString target = joinPathsWithin(Zb::CurrentProject::getFolder(), cookie.asWString() + getEditFilenameExt(false));
   if (target.empty())
      return result;
   Zb::Ptr<iMemHolder> data = ZbDataCompression::zlibUncompress(response->getBody());
   if (!data)
      data = response->getBody(); // stored uncompressed
   // The file has to be on disk before the edit is opened, since the cookie that opens it also
   // gives the file its name.
   if (!saveFile(target, data->getBuffer(), data->getUsed(), false))
      return result;
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit) {
      // Not an edit that opens: the download is no part of the project.
      OS()->fileMgr()->deleteFile(target);
      return result;
   }
   result = EditModifier(edit, kTag);
   setLocalCreationDate(result, sequence);
   edit->setHidden(false);
   edit->setImported(false);
   return result;
}

EditModifier LocalSync::makeEditFromAAFSequence(const Zb::Ptr<Sequence>& sequence) const
{
   EditModifier result(EditPtr(), kTag);
   // The import relies on a plugin. Without one the method returns an empty modifier before
   // anything is downloaded.
   iAAFResource* aaf = findPluginResource<iAAFResource>(iAAFResource::eResourceType, 0);
   if (!aaf || !sequence)
      return result;
   const RemoteFileBlob blob = sequence->getRemoteBlob(RemoteFileBlob::eAAF);
   if (!blob.valid())
      return result;
   // Named by the sequence's uuid: a server name never picks the path.
   const WString path = joinPathsWithin(repository_.thumbnailFolder_, Sync::cacheName(sequence->getUUID(), L"aaf"));
   if (path.empty())
      return result;
   // A file left under the same name by an earlier run is removed first, so the import reads only
   // the new download.
   if (OS()->fileMgr()->fileExists(path))
      OS()->fileMgr()->deleteFile(path);
   if (!Server::saveResponseToFile(Sync::getHTTP(blob.getEndPoint()), path)) {
      OS()->fileMgr()->deleteFile(path); // what a failed write left of the download
      return result;
   }
   const Cookie cookie = RepositorySearch::makeCookieForSarnItem(sequence, Cookie::eEdit);
   // The sequence's cookie travels with the import request, and the same cookie is used afterwards
   // to open the result.
   Zb::Ptr<ImportFileInfoRep> file(new ImportFileInfoRep(path, 0, cookie, 0, WString()));
   file->setDestDrive(DiskManager::getDriveForTask("import", true));
   std::vector<EditModifier> made;
   // Anything but exactly one import counts as failure, and the result stays empty. The downloaded
   // file is deleted in either case.
   if (!cookie.isNull() && aaf->importFiles({file}, LoggerHandle(), made) == 1) {
      for (EditModifier& edit : made)
         edit = EditModifier(edit.getEdit(), kTag);
      EditPtr edit;
      edit.i_open(cookie, eOpenNormal);
      if (edit) {
         result = EditModifier(edit, kTag);
         // The AAF id is the blob's name without its extension, so "cut.aaf" is recorded as "cut".
         edit->setAAFID(stripExtension(blob.name));
         setLocalCreationDate(result, sequence);
         edit->setName(sequence->getName(), false);
         edit->setImported(false);
      }
   }
   OS()->fileMgr()->deleteFile(path);
   return result;
}

EditModifier LocalSync::makeEditFromSarnSequence(const Zb::Ptr<Sequence>& sequence) const
{
   EditModifier result(EditPtr(), kTag);
   const Cookie cookie = RepositorySearch::makeCookieForSarnItem(sequence, Cookie::eEdit);
   if (cookie.isNull())
      return result;
   // One stretch of a source clip. The times are positions within that clip, not in the sequence,
   // and the clip is empty when no local one could be opened.
   struct Segment
   {
      EditPtr clip;
      double start = 0;
      double end = 0;
   };
   std::vector<Segment> segments;
   double total = 0;
   for (int i = 0; i < sequence->getNumSegments(); ++i) {
      const auto [start, end] = sequence->getSegmentClipRegion(i);
      Segment segment;
      if (const Zb::Ptr<Clip> clip = sequence->getSegmentClip(i))
         segment.clip = openLocalClip(clip).getEdit();
      segment.start = start;
      segment.end = end;
      // Stored even without a clip, because its length still counts towards the total and the
      // positions of later segments.
      segments.push_back(segment);
      // Regions 0 to 4 and 10 to 13 add up to a total of 7, the length the new edit is made with.
      total += end - start;
   }
   int32_t video = sequence->getNumVideoTracks();
   int32_t audio = sequence->getNumAudioTracks();
   // A sequence without segments still becomes an edit. Its length comes from the start label, 250
   // frames at 25 a second giving 10 seconds, or is 30 seconds if the label has none. It gets one
   // video and four audio tracks.
   if (segments.empty()) {
      const EditLabel& label = sequence->getStartLabel();
      total = label.valid() && label.hasLength_ ? double(label.length_) * Conversions::frameDuration(label.rate_) : 0.0;
      if (total == 0)
         total = 30.0;
      video = 1;
      audio = 4;
   }
   result = EditModifier(EditManager::makeNewEdit(cookie, video, audio, total, sequence->getFrameRate()).getEdit(), kTag);
   if (!result)
      return result;
   const EditPtr& edit = result.getEdit();
   edit->setImported(false);
   edit->setName(sequence->getName(), false);
   updateLocalOwner(result, sequence);
   setLocalCreationDate(result, sequence);
   // The first segment whose clip has a known video format decides the format of the edit, and
   // this is settled before any material is added.
   for (const Segment& segment : segments)
      if (segment.clip && segment.clip->getVideoMetadata().format != 0) {
         edit->setVideoMetadata(segment.clip->getVideoMetadata(), false);
         break;
      }
   EditModule destination(edit, 0);
   const double frame = edit->getFrameTime();
   for (const Segment& segment : segments) {
      // A segment without a local clip adds nothing, and the later ones keep their times.
      const double length = segment.end - segment.start;
      if (segment.clip && length > 0) {
         EditModule source(segment.clip);
         // The region is marked on the source first, since the marks tell the edit operation below
         // which part to take.
         source.markAllAt(NumRange(segment.start, segment.end), true);
         Editor::apply(source, destination, 2, 0);
      }
      const double next = destination.getCurrentTime() + length;
      // Rounds to a whole frame so that fractions do not pile up over many segments: with a frame
      // of 0.04, a time of 3.05 becomes 3.04. A frame time of 0 skips the division.
      destination.setCurrentTime(frame > 0 ? std::round(next / frame) * frame : next);
   }
   // Metadata and markers are copied last, when the segments are in place.
   updateLocalMetadata(result, sequence);
   createCuesForMarkers(edit->getCookie(), sequence);
   return result;
}

// ---- Removable devices -----------------------------------------------------------------------

void MediaRepository::handleDeviceArrival(Zb::Ptr<iRemovableDevice> device)
{
   if (!device)
      return;
   Zb::Ptr<MediaSpaceFolder> folder = Connection::instance()->handleDeviceArrival(device->getName());
   // The number tells the shared handler what happened and is also the event type that listeners
   // receive: 2048 for arrival, 4096 before removal, 512 after it.
   if (folder)
      local_->handleMediaSpaceMountChange(folder, 2048);
}

void MediaRepository::handleDevicePreRemoval(const WString& path)
{
   Zb::Ptr<MediaSpaceFolder> folder = Connection::instance()->handleDevicePreRemoval(path);
   // Runs ahead of the removal, so cached media and open files on the space are released while the
   // device is still there.
   if (folder)
      local_->handleMediaSpaceMountChange(folder, 4096);
}

void MediaRepository::handleDeviceRemoval(const WString& path)
{
   Zb::Ptr<MediaSpaceFolder> folder = Connection::instance()->handleDeviceRemoval(path);
   if (folder)
      local_->handleMediaSpaceMountChange(folder, 512);
}

int LocalSync::handleMediaSpaceMountChange(Zb::Ptr<MediaSpaceFolder>& folder, int32_t type)
{
   if (!folder)
      return 1;
   // The cache's entries of media-space files whose clip lies on the folder's space.
   const WString provider = repository_.mediaSpaceFileProvider_ ? repository_.mediaSpaceFileProvider_->getID() : WString();
   // Collected first and flushed only after the walk, so the cache's entries are not being
   // iterated while media is closed.
   std::vector<Cookie> affected;
   for (const auto& [media, entry] : SystemCache::instance()->getEntries()) {
      // Without a provider id no entry qualifies; nothing is flushed then, but the event is still
      // sent.
      if (!entry || provider.empty() || entry->getPhysicalFilename(false).find(provider.c_str()) < 0)
         continue;
      // Locations are recorded for the clip, not for its separate media, so the media cookie is
      // converted to the edit's cookie for the lookup.
      for (const WString& location : repository_.getFileLocations(convertCookie(media, Cookie::eEdit, 0xFF), 0))
         if (location.find(folder->getUUID().c_str()) >= 0) {
            affected.push_back(media);
            entry->resetStatus(1);
            // One matching location is enough, and stopping here keeps the media from being listed
            // twice.
            break;
         }
   }
   // Arrival passes 2 to the video flush and close calls, while both removal cases pass 1.
   const int mediaType = type == 2048 ? 2 : 1;
   for (const Cookie& media : affected) {
      // Sound is held in the sample cache. Other media needs two steps: its cached pictures are
      // flushed, then its play files are closed.
      if (media.kind() == Cookie::eAudioMedia) {
         Aud::SampleCache::Shared()->flushReferences(media);
      } else {
         Vidplay::flushCache(media, mediaType);
         playfile_close_files(media, mediaType);
      }
   }
   Zb::Ptr<iMediaFileRepository::Event> event(new iMediaFileRepository::Event(type, repository_.iMediaFileRepository::getID(), *folder));
   // Sent after the flushing, so listeners that react by reading media do not meet the entries
   // cached before the change.
   static_cast<Notifier*>(Connection::instance())->issueNotification(NotifyMsg(Zb::Ptr<iObject>(event)), int(type));
   Zb::CurrentProject::outputQualityChange();
   return 1;
}

} // namespace ZbSarn
