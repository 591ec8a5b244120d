// Publishing of whole local items: clips (as placeholders of their local media), subclips,
// and the lookup of media the server already holds, by content hash.

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OSPrivate/HTTPRequest.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/Document.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Log.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/LoggerHandle.h"
#include "misc/ResourceStrings.h"
#include "zbd/Sarn/assets/HashCache.h"
#include "outside/media/ImageRenderTask.h"
#include "outside/media/ImageServices.h"
#include "outside/media/PlayFileCache.h"
#include "outside/media/SystemCache.h"
#include "outside/media/ZbImage.h"
#include "outside/plugins/ShotVideoMetadata.h"
#include "outside/utility/FilespecUtils.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnImage.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <cstdio>
#include <map>

namespace ZbSarn {

using namespace Publish;

namespace {

// Types 1, 16 and 1024 take the clip branches of createRemoteLog; 2, 4 and 8 are handled there as
// sequences, and other types are not published.
bool isClipType(int32_t type)
{
   return type == 1 || type == 16 || type == 1024;
}

// The typed id a server record names: the first positive of its ids.
TypedAssetID typedIDOf(const Zb::Ptr<JSON::Element>& json)
{
   // The order of the pairs decides when a record carries several ids: clip_id 7 with file_id 57
   // gives type 1 and id 7, while clip_id 0 with file_id 57 gives type 2048 and id 57, since zero
   // and missing ids are passed over.
   const std::pair<const char*, int32_t> keys[] = {{"clip_id", 1}, {"sequence_id", 2}, {"file_id", 2048}, {"image_id", 4096}};
   for (const auto& [key, type] : keys) {
      const int64_t id = json->getInt(key, -1);
      if (id > 0)
         return TypedAssetID(type, DatabaseID(int32_t(id)));
   }
   // Type 0 is the sign for no match that the lookups below and their callers test.
   return TypedAssetID(0, DatabaseID(-1));
}

} // namespace

// Writes into the object the caller has open, so the caller supplies the enclosing startChild and
// endChild. Empty strings are left out, while is_placeholder and filesize go out whatever their
// values.
void FileData::toJSON(JSON::Builder& builder) const
{
   if (!created.empty())
      builder.add("created", created);
   if (!modified.empty())
      builder.add("modified", modified);
   if (!type.empty())
      builder.add("type", type);
   builder.add("is_placeholder", isPlaceholder);
   if (!hash.empty())
      builder.add("hash", hash);
   if (!owner.empty())
      builder.add("owner", owner);
   builder.add("filesize", size);
}

// Cookies of kinds other than eEdit are dropped silently. The cookie travels as the message name
// and is rebuilt from it by the overload below.
void RepositoryPublisher::createRemoteAsset(const Cookie& cookie, const Zb::Ptr<iTaskLog>& log)
{
   if (cookie.kind() == Cookie::eEdit)
      createRemoteLog(NotifyMsg(cookie.asString()), log);
}

// The result is 1 even when nothing could be published, so a caller can't learn of a failure from
// it.
ZbResult RepositoryPublisher::createRemoteLog(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   createRemoteLog(Cookie(msg.getMessageName()), log);
   return 1;
}

// An item without a "Sarn" id is created on the server and then gets its thumbnail; an item that
// has one is just entered into the current project. An edit that can't be opened ends the call
// before any request.
void RepositoryPublisher::createRemoteLog(const Cookie& cookie, const Zb::Ptr<iTaskLog>& log)
{
   EditPtr edit = EditManager::openEdit(cookie);
   if (!edit)
      return;
   const int32_t type = int32_t(edit->getLogType());
   const WString id = component(cookie, L"id");
   if (sarnID(cookie).empty()) {
      if (type == 1) {
         // Both creators hand back the edit they were given, even after a failure. They have to
         // run before uploadThumbNail, which reads the asset and id components and gives up when
         // either is empty.
         edit = edit->isStill() ? createRemoteImage(edit) : createRemoteClip(edit);
         uploadThumbNail(edit);
      } else if (type == 2 || type == 4 || type == 8) {
         createRemoteSequence(edit, log);
         if (!edit->isEmpty(1))
            uploadThumbNail(edit);
      } else if (type == 16 || type == 1024) {
         createRemoteSubclip(edit, log);
         uploadThumbNail(edit);
      }
   } else {
      if (log)
         LoggerHandle(log).write(paddedResourceStrW(SarnTaskTexts::kCreate, L"", L" : ") + edit->getName(), iTaskLog::eInformation);
      // The still test has to come before the plain clip test, because stills satisfy isClipType
      // too. An image is entered by its image_id in one request; a clip needs a project clip
      // first.
      if (isClipType(type) && edit->isStill())
         addImageToRemoteProject(DatabaseID(id));
      else if (isClipType(type))
         addClipToRemoteProject(DatabaseID(id));
      else if (type == 2 || type == 4 || type == 8) {
         JSON::Builder body;
         body.startChild("");
         body.add("project_id", int32_t(Connection::instance()->getCurrentProjectID()));
         body.add("sequence_id", int64_t(number(id)));
         body.endChild();
         server().post(body.getOutput(), Server::getEndPoint(eProjectEntries));
      }
   }
   RepositorySyncer::updateLastSyncTime();
}

// Content the server already holds is reused; otherwise a placeholder is posted, fetched back and
// linked. The same edit is returned on each path, so the result says nothing about success: that
// shows in whether the cookie has gained a "Sarn" id.
EditPtr RepositoryPublisher::createRemoteClip(EditPtr edit)
{
   const Cookie cookie = edit->getCookie();
   // A server clip is known by its name: a nameless one is neither looked up nor made.
   if (edit->getName().empty()) {
      Log("createRemoteClip: %s has no name - not published\n", cookie.asString().c_str());
      return edit;
   }
   // The match goes by content hash, not by name. Type 0 also covers media that could not be
   // hashed, and then a placeholder is posted.
   const TypedAssetID found = findRemoteAssetForLocalAsset(cookie);
   if (found.type() != 0) {
      LogBoth("createRemoteClip: Remote clip %d exists - reusing it\n", int(found.dbID()));
      // The server's record is put into the project; the local item stands for it when it
      // is the same asset.
      if (addClipToRemoteProject(found.dbID()))
         if (const Zb::Ptr<Clip> clip = server().getClip(found.dbID(), true))
            if (fromUTF8(clip->getUUID()) == uuidOf(cookie))
               ExtIDMgr::associate(cookie, L"Sarn", clip->makePersistableID());
      // Returns even when the clip could not be added to the project, so no second server clip is
      // made for content that is already there.
      return edit;
   }
   HTTPRequest request(URIBuilder::join(Server::getEndPoint(eClips), L"placeholders"));
   // The query asks for the project entry along with the clip, under the project_id that
   // makeClipJSON writes, which is why no addClipToRemoteProject call follows on this path.
   request.addOpt(L"add_clip_to_project", L"true");
   request.addOpt(L"create_sequence", L"false");
   request.addOpt(L"create_zero_byte_file", L"false");
   std::vector<FileData> files;
   const FileData file = getSarnFileData(cookie);
   // Media without a size or hash is left out of the body, but the clip is still posted, then
   // without "files" and "filetype".
   if (file.size != 0 && !file.hash.empty())
      files.push_back(file);
   const Zb::Ptr<iHTTPResponse> reply = server().post(makeClipJSON(edit, files), request.asString(HTTPRequest::eEscaped));
   if (!succeeded(reply)) {
      LogBoth("createRemoteClip: Failed to create new clip. %s\n", toUTF8(bodyOf(reply)).c_str());
      return edit;
   }
   const WString id = replyID(reply);
   if (number(id) < 1) {
      LogBoth("createRemoteClip: Failed to create new clip (empty id)\n");
      return edit;
   }
   const Zb::Ptr<Clip> clip = server().getClip(DatabaseID(id), false);
   if (!clip)
      return edit;
   // All four ids must be positive before the link is stored: a record with capture id 0 is logged
   // and the item stays unlinked. deletedLogKind later recognises clips by the capture part of
   // this link.
   if (clip->getDatabaseID() < 1 || clip->getCaptureID() < 1 || clip->getAssetID() < 1 || clip->getMetadataID() < 1)
      LogBoth("createRemoteClip: Invalid clip data, one or more ids were < 0\n");
   else
      ExtIDMgr::associate(cookie, L"Sarn", clip->makePersistableID());
   return edit;
}

// Optional parts are left out of the body, not sent empty. The top-level timecodes are written at
// most once: from the edit's times when there is video, or from the sample count when there is
// sound alone.
LightweightString<wchar_t> RepositoryPublisher::makeClipJSON(const EditPtr& edit, const std::vector<FileData>& files)
{
   const auto tc = [&](double t) { return Conversions::getSarnTimecodeString(edit, t); };
   JSON::Builder body;
   body.startChild("");
   body.add("asset_uuid", uuidOf(edit->getCookie()));
   body.add("name", edit->getName());
   body.add("project_id", int32_t(Connection::instance()->getCurrentProjectID()));
   // The same word serves as the key for the local attribute and as the field name sent to the
   // server.
   for (const char* field : {"comment", "tape", "scene", "take"}) {
      const WString value = getAttribute(edit, LogAttribute::eType(Conversions::getZbAttribute(field)));
      if (!value.empty())
         body.add(field, value);
   }
   const int32_t videoTracks = edit->getNumVideoTracks();
   body.add("audio_tracks", edit->getNumAudioTracks());
   body.add("video_tracks", videoTracks);
   if (videoTracks > 0) {
      body.add("timecode_start", tc(0.0));
      body.add("timecode_end", tc(edit->getEndTime()));
   }
   if (!files.empty()) {
      body.startArray("files");
      for (const FileData& file : files) {
         body.startChild("");
         file.toJSON(body);
         body.endChild();
      }
      body.endArray();
      if (!files.front().type.empty())
         body.add("filetype", files.front().type);
   }
   if (videoTracks > 0) {
      const VideoMetadata video = edit->getVideoMetadata();
      const ShotVideoMetadata shot(video.format, video.width, video.height);
      body.startChild("video_essence");
      body.add("width", int32_t(video.width));
      body.add("height", int32_t(video.height));
      body.add("frame_rate", Conversions::convertZBFrameRate(edit->getSourceFrameRate()));
      body.add("aspect_ratio", Conversions::makeSarnAspectRatio(shot));
      body.add("timecode_start", tc(0.0));
      body.add("timecode_end", tc(edit->getEndTime()));
      body.add("encoding_id", int32_t(Conversions::encodingID(shot, edit->getSourceFrameRate())));
      // Modes 3 and 4 are both sent as progressive; for a mode not listed here the field is
      // omitted instead of guessed.
      switch (shot.getVideoData().getScanMode()) {
      case 1:
         body.add("dominance", "top field first");
         break;
      case 2:
         body.add("dominance", "bottom field first");
         break;
      case 3:
      case 4:
         body.add("dominance", "progressive");
         break;
      default:
         break;
      }
      body.endChild();
   }
   const std::vector<Edit::AudioMetadata> audio = edit->getAudioMetadata();
   // The check for empty metadata protects the front() calls below. The first entry's sample rate
   // and bit depth stand for the whole clip.
   if (edit->getNumAudioTracks() > 0 && !audio.empty()) {
      const int32_t rate = audio.front().sampleRate;
      const uint64_t count = PlayFileCache::getSampleCount(convertCookie(edit->getCookie(), Cookie::eAudioMedia));
      // The rate check guards the division; with a rate of zero a sound-only clip goes out without
      // timecodes.
      if (videoTracks == 0 && rate > 0) {
         // A sound-only clip's extent, counted in hundredths of a second.
         const double length = double(count) / double(rate);
         // For 178,728,000 samples at 48,000 per second the length is 3723.5: 3723 whole seconds
         // and 50 hundredths, written as 01:02:03:50:100/1. The fraction is cut, not rounded, so
         // the hundredths stay below 100.
         const uint64_t seconds = uint64_t(length);
         const int hundredths = int((length - double(seconds)) * 100.0);
         char end[64];
         std::snprintf(end, sizeof end, "%02d:%02d:%02d:%02d:100/1", int(seconds / 3600), int((seconds % 3600) / 60),
                       int(seconds % 60), hundredths);
         body.add("timecode_start", "00:00:00:00:100/1");
         body.add("timecode_end", end);
      }
      body.startChild("audio_essence");
      body.add("bit_depth", int32_t(audio.front().bitDepth));
      body.add("sample_rate", rate);
      if (count > 0)
         body.add("sample_count", int64_t(count));
      body.endChild();
   }
   body.endChild();
   return body.getOutput();
}

// Fills the record as far as it can and returns true only when both size and hash are there. A
// false result therefore still leaves type and dates in the record.
bool RepositoryPublisher::getSarnFileData(const LightweightString<wchar_t>& path, FileData& record) const
{
   const iFileManager::DirectoryItem item = OS()->fileMgr()->getInfo(path);
   // A time of zero leaves the string empty, and toJSON then omits the field.
   if (item.changed != 0)
      record.created = Conversions::makeSarnDate(uint64_t(item.changed), true, true);
   if (item.modified != 0)
      record.modified = Conversions::makeSarnDate(uint64_t(item.modified), true, true);
   record.type = getExtension(path);
   record.size = int64_t(item.size);
   record.isPlaceholder = true;
   record.hash = item.size != 0 ? HashCache::instance()->getFileHash(item) : WString();
   if (record.hash.empty() || record.size == 0)
      LogBoth("getSarnFileData: failed to hash or size file. %s\n", toUTF8(path).c_str());
   return record.size != 0 && !record.hash.empty();
}

// Finds the local path behind a document or edit cookie. For other kinds, or when there is no
// path, the record comes back unfilled; the bool of the path overload is dropped, so callers look
// at hash and size themselves.
FileData RepositoryPublisher::getSarnFileData(const Cookie& cookie) const
{
   FileData record;
   WString path;
   if (cookie.kind() == Cookie::eDocument) {
      if (const Zb::Ptr<::Document> document = DocumentManager::getDocument(cookie))
         if (!document->getFileLocations().empty())
            path = document->getFileLocations().front();
   } else if (cookie.kind() == Cookie::eEdit) {
      if (const EditPtr edit = EditManager::openEdit(cookie))
         path = edit->getMediaFile();
   }
   if (!path.empty())
      getSarnFileData(path, record);
   return record;
}

// Returns one result per cookie, in the same order, using a single request for all hashes. With
// three cookies of which the second is already linked, the hashes carry indexes 0 and 2, and the
// second result stays at type 0.
LightweightVector<TypedAssetID> RepositoryPublisher::findRemoteAssetsForLocalAssets(const std::vector<Cookie>& cookies) const
{
   LightweightVector<TypedAssetID> out;
   std::vector<std::pair<WString, size_t>> hashes;
   for (size_t i = 0; i < cookies.size(); ++i) {
      // The no-match entry is stored before anything can fail, so each early return below still
      // hands back a list of full length.
      out.push_back(TypedAssetID(0, DatabaseID(-1)));
      if (!sarnID(cookies[i]).empty())
         continue;
      // An item without hashable media matches nothing: its empty hash is not asked about.
      const WString hash = getSarnFileData(cookies[i]).hash;
      if (!hash.empty())
         hashes.emplace_back(hash, i);
   }
   if (hashes.empty())
      return out;
   JSON::Builder body;
   body.startArray("");
   for (const auto& [hash, index] : hashes)
      body.add("", hash);
   body.endArray();
   HTTPRequest request(Server::getEndPoint(eFiles));
   request.addOpt(L"check_exists", L"true");
   const Zb::Ptr<iHTTPResponse> reply = server().put(body.getOutput(), request.asString(HTTPRequest::eEscaped));
   if (!succeeded(reply))
      return out;
   const Zb::Ptr<JSON::Element> json = JSON::parse(bodyOf(reply));
   if (!json)
      return out;
   std::map<std::wstring, TypedAssetID> found;
   for (const Zb::Ptr<JSON::Element>& child : json->getChildren()) {
      const TypedAssetID id = typedIDOf(child);
      if (id.type() != 0)
         found.emplace(child->getWString("hash").c_str(), id); // the first match of a hash counts
   }
   // Going back through the index pairs lets two local items with equal content both receive the
   // same server id.
   for (const auto& [hash, index] : hashes) {
      const auto match = found.find(hash.c_str());
      if (match != found.end())
         out[index] = match->second;
   }
   return out;
}

TypedAssetID RepositoryPublisher::findRemoteAssetForLocalAsset(const Cookie& cookie) const
{
   if (cookie.kind() == Cookie::eInvalid || cookie.isNull())
      return TypedAssetID(0, DatabaseID(-1));
   // Element 0 exists because the batch lookup adds an entry for each cookie it is given. An item
   // that already has a "Sarn" id yields type 0 here as well.
   return findRemoteAssetsForLocalAssets({cookie})[0];
}

// Works in two steps: the clip is wrapped in a project clip, and that record's id, not the clip's,
// goes into the project entry. True means that both requests succeeded.
bool RepositoryPublisher::addClipToRemoteProject(const DatabaseID& id)
{
   JSON::Builder clipBody;
   clipBody.startChild("");
   clipBody.add("clip_id", int32_t(id));
   clipBody.endChild();
   const Zb::Ptr<iHTTPResponse> created = server().post(clipBody.getOutput(), Server::getEndPoint(eProjectClips));
   const WString projectClip = replyID(created);
   if (projectClip.empty()) {
      LogBoth("addClipToRemoteProject: Failed to create new project clip. %s\n", toUTF8(bodyOf(created)).c_str());
      return false;
   }
   JSON::Builder entry;
   entry.startChild("");
   entry.add("project_id", int32_t(Connection::instance()->getCurrentProjectID()));
   entry.add("project_clip_id", int64_t(number(projectClip)));
   entry.endChild();
   const Zb::Ptr<iHTTPResponse> added = server().post(entry.getOutput(), Server::getEndPoint(eProjectEntries));
   if (!succeeded(added)) {
      LogBoth("addClipToRemoteProject: Failed to create new project clip. %s\n", toUTF8(bodyOf(added)).c_str());
      return false;
   }
   return true;
}

// Returns the "asset" element inside "file", from which createRemoteDocument reads type, uuid and
// id. The result can be null, also when the file was found but has no asset.
Zb::Ptr<JSON::Element> RepositoryPublisher::getFileAssetDataByHash(const LightweightString<wchar_t>& hash) const
{
   if (hash.empty())
      return Zb::Ptr<JSON::Element>();
   HTTPRequest request(Server::getEndPoint(eFiles));
   request.addOpt(L"hash", hash);
   const auto [json, reply] = server().getEx(request.asString(HTTPRequest::eEscaped));
   // An error reply is no match, whatever its body says.
   if (!json || !succeeded(reply))
      return Zb::Ptr<JSON::Element>();
   LogBoth("getFileDataByHash: Found existing file with matching hash: %s\n", toUTF8(hash).c_str());
   const Zb::Ptr<JSON::Element> file = json->getChild("file");
   if (!file) {
      LogBoth("getFileDataByHash: missing or invalid 'file'");
      return Zb::Ptr<JSON::Element>();
   }
   return file->getChild("asset");
}

// Unlike a clip, an image is posted only when its file can be hashed and its picture loaded. The
// link is made from the creation reply itself, without fetching the record again.
EditPtr RepositoryPublisher::createRemoteImage(EditPtr edit)
{
   if (!edit)
      return edit;
   const Cookie cookie = edit->getCookie();
   WString path = MaterialManager::findFileForImageClip(cookie);
   if (path.empty())
      path = edit->getMediaFile();
   FileData file;
   if (!getSarnFileData(path, file))
      return edit;
   // The pixels are not sent; the surface is loaded for its width and height.
   const Zb::Image::Surface picture = ZbImage::Loader::loadSurface(path, 0x42475241);
   if (!picture.valid())
      return edit;
   JSON::Builder body;
   body.startChild("");
   body.startChild("asset");
   body.add("comment", edit->getName());
   body.add("uuid", uuidOf(cookie));
   body.add("asset_type_text", "image");
   body.endChild();
   body.startChild("file");
   body.startChild("file");
   file.toJSON(body);
   body.endChild();
   body.endChild();
   body.add("width", int32_t(picture.getWidth()));
   body.add("height", int32_t(picture.getHeight()));
   body.endChild();
   const Zb::Ptr<iHTTPResponse> reply = server().post(body.getOutput(), Server::getEndPoint(eImages));
   if (!succeeded(reply)) {
      LogBoth("createRemoteImage() : Failed to create new image. %s\n", toUTF8(bodyOf(reply)).c_str());
   } else if (const Zb::Ptr<JSON::Element> json = JSON::parse(bodyOf(reply))) {
      const Zb::Ptr<Image> image(new Image(json));
      if (image->getDatabaseID() > 0)
         ExtIDMgr::associate(cookie, L"Sarn", image->makePersistableID());
   }
   // Read after the association, since a newly created image has its server id only from then on.
   // If creation failed the id is empty and nothing is added to the project.
   const WString id = component(cookie, L"id");
   if (!id.empty())
      addImageToRemoteProject(DatabaseID(id));
   return edit;
}

// Renders a still, saves it as a PNG in the thumbnail folder and uploads that file. Each step
// needs the one before, and the first failure returns false.
bool RepositoryPublisher::uploadThumbNail(EditPtr& edit)
{
   if (!edit)
      return false;
   const WString asset = component(edit->getCookie(), L"asset");
   const WString id = component(edit->getCookie(), L"id");
   // Without a server asset there is nothing to attach the picture to.
   if (asset.empty() || id.empty() || repository_.thumbnailFolder().empty())
      return false;
   const WString url = URIBuilder::join(URIBuilder::join(Server::getEndPoint(eDatabase), L"thumbnail/asset"), segment(asset));
   ImageRenderTask render(ImageRenderTask::makeIterator(edit, 0, 0.0), 177, 99);
   if (!render.renderStill() || !render.getSurface().valid())
      return false;
   // The file is named after the server id, so id 812 is saved as 812.png and a later thumbnail
   // for the same id uses the same path.
   const WString path = joinPathsWithin(repository_.thumbnailFolder(), id + L".png");
   if (path.empty())
      return false;
   OS()->fileMgr()->createDirectory(repository_.thumbnailFolder());
   if (ImageServices::saveSurface(render.getSurface(), path, 0) != 1)
      return false;
   return succeeded(server().uploadFile(path, url, false, L"image/png"));
}

bool RepositoryPublisher::addImageToRemoteProject(const DatabaseID& id)
{
   JSON::Builder body;
   body.startChild("");
   body.add("project_id", int32_t(Connection::instance()->getCurrentProjectID()));
   body.add("image_id", int32_t(id));
   body.endChild();
   return succeeded(server().post(body.getOutput(), Server::getEndPoint(eProjectEntries)));
}

// Finds the parent and leaves the request to createRemoteSubClip, whose name differs only in the
// capital C. A source clip without a server id ends the call, because the request address is built
// from that id.
void RepositoryPublisher::createRemoteSubclip(EditPtr edit, const Zb::Ptr<iTaskLog>&)
{
   // The source clip is the material the subclip shows first.
   const std::vector<Cookie> sources = edit->getReferences(2);
   if (sources.empty())
      return;
   const Cookie source = convertCookie(sources.front(), Cookie::eEdit);
   const WString parent = component(source, L"id");
   if (!parent.empty())
      createRemoteSubClip(edit, parent);
}

bool RepositoryPublisher::createRemoteSubClip(EditPtr edit, const LightweightString<wchar_t>& parentClipID)
{
   const Cookie cookie = edit->getCookie();
   JSON::Builder body;
   body.startChild("");
   body.add("asset_uuid", uuidOf(cookie));
   body.add("clip_name", edit->getName());
   body.add("timecode_in", Conversions::getSarnTimecodeString(edit, 0.0));
   // The out point is the last frame itself, not the moment after it: with an end of 4.0 and a
   // frame time of 0.04 it is taken at 3.96.
   body.add("timecode_out", Conversions::getSarnTimecodeString(edit, edit->getEndTime() - edit->getFrameTime()));
   body.add("project_id", int32_t(Connection::instance()->getCurrentProjectID()));
   body.endChild();
   const WString path = URIBuilder::join(endPoint(eClips, parentClipID), L"subclip");
   const WString id = replyID(server().post(body.getOutput(), path));
   if (id.empty())
      return false;
   // The subclip is fetched back and its uuid compared, so the link is stored only for a record
   // that is this item. Markers follow after the link.
   const Zb::Ptr<Clip> clip = server().getClip(DatabaseID(id), false);
   if (!clip || fromUTF8(clip->getUUID()) != uuidOf(cookie))
      return false;
   ExtIDMgr::associate(cookie, L"Sarn", clip->makePersistableID());
   createRemoteClipMarkers(cookie);
   return true;
}

} // namespace ZbSarn
