/*
 * Carries out the server side of an export: it uploads media, proxies and sequence files, and
 * updates the clip and sequence records that refer to them. A proxy is uploaded before its record
 * is changed, so a failed transfer leaves the old record alone. createAssetAssociationIfNeeded has
 * to run before media is uploaded or scanned, because it stores the UUID that both of those send
 * along. Requests mostly follow one pattern: build a JSON body, send it, and judge the reply by
 * its status.
 */
#include "zbd/Sarn/assets/SarnExportUploads.h"

#include "OS/PathFunctions.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "OSPrivate/OSPrivate.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/importexport/SingleSourceExporter.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/assets/SarnExportCache.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnID.h"
#include "zbd/Sarn/server/SarnSequence.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/server/ScanAssetMetaData.h"
#include "zbd/Sarn/system/transfer/Uploader.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

using ExportStatus = ZbExport::ExportResult;

namespace {

WString withFile(ResId id, const WString& file)
{
   WString text = resourceStrW(id);
   text.substitute(L"$FILE$", WString::npos, file.c_str(), file.size());
   return text;
}

// A null reply counts as a failure, so a caller can pass in what a request returned without
// testing it first.
bool succeeded(const Zb::Ptr<iHTTPResponse>& reply)
{
   return reply && ZbSarn::Server::isSuccess(reply->getStatus());
}

WString escaped(const WString& text)
{
   return OSPrivate()->network()->escapeURL(text);
}

} // namespace

SarnExportUploads::SarnExportUploads(const SarnExportOptions& options) : options_(options)
{
}

ZbSarn::Server& SarnExportUploads::server()
{
   return ZbSarn::Connection::instance()->getServer();
}

void SarnExportUploads::log(const UIString& text, int outputType) const
{
   UIString line(text);
   options_.progressLogger_.write(line.getString(), outputType);
}

// The mapping is fixed, so a cookie gives the same UUID each time and an association made by an
// earlier export can be found again. The number goes in with its highest byte first: 0x0102 puts 1
// in byte 6 and 2 in byte 7. The kind follows in byte 8.
Zb::UUID SarnExportUploads::cookieUUID(const Cookie& cookie)
{
   Zb::UUID uuid;
   for (int i = 0; i < 8; ++i)
      uuid.bytes[i] = uint8_t(cookie.number() >> (56 - 8 * i));
   uuid.bytes[8] = uint8_t(cookie.kind());
   return uuid;
}

WString SarnExportUploads::sarnIDOf(const Cookie& cookie)
{
   return ZbSarn::CompoundID::getComponent(ExtIDMgr::getAssociatedID(cookie, L"Sarn"), L"id");
}

// The edit may be null, as for a media render that is tied to no local clip; the files then go up
// without an associated clip id. The asset association is passed on as it stands, so it must have
// been set up before.
int SarnExportUploads::uploadClipMediaFiles(const EditPtr& edit, const Items& items, const MediaSpaceFolder& folder)
{
   ZbSarn::Uploader uploader(server());
   uploader.setLogger(options_.progressLogger_);
   uploader.setAssetAssociationUUID(assetAssociationUUID_);
   uploader.replaceExisting_ = options_.replaceExistingMedia;
   if (options_.exportMedia)
      uploader.setProjectID(ZbSarn::Connection::instance()->getCurrentProjectID());
   if (edit) {
      log(withFile(SarnTaskTexts::kUploadingFile, edit->getName()), iTaskLog::eInformation);
      uploader.setAssociatedClipID(cookieUUID(edit->getCookie()));
   }
   return uploader.uploadFiles(items, folder) ? ExportStatus::eSuccess : ExportStatus::eFailed;
}

// Two steps in a fixed order: the file is transferred first, then the clip's record is given its
// name. If the transfer fails, the record keeps the proxy it had. Of the items, the first one is
// sent.
int SarnExportUploads::uploadClipProxy(const Cookie& cookie, const Items& items)
{
   if (items.empty())
      return ExportStatus::eNothingToUpload;
   // Without a server record to attach it to, a proxy would be sent for nothing.
   const WString id = sarnIDOf(cookie);
   if (id.empty())
      return ExportStatus::eFailed;
   // A new UUID in the name keeps the upload from colliding with an earlier proxy of the same
   // clip.
   const WString name = Zb::UUIDToWString(OS()->utils()->generateUUID()) + L".mp4";
   if (sendProxyFile(items.front(), name) != ExportStatus::eSuccess)
      return ExportStatus::eFailed;
   JSON::Builder body;
   body.startChild("");
   body.add("proxy_filename", name);
   body.endChild();
   const Zb::Ptr<iHTTPResponse> reply =
      server().put(body.getOutput(), URIBuilder::join(ZbSarn::Server::getEndPoint(ZbSarn::eClips), id));
   return succeeded(reply) ? ExportStatus::eSuccess : ExportStatus::eFailed;
}

// The first request announces one file with its size and target name; the uploader then works from
// the reply to send the local file. So item must describe the local file, with its size filled in,
// while name is what the server will call it.
int SarnExportUploads::sendProxyFile(const iFileManager::DirectoryItem& item, const WString& name)
{
   JSON::Builder body;
   body.startArray("");
   body.startChild("");
   body.add("file_size_bytes", Zb::WStringFromInteger(int64_t(item.size)));
   body.add("file_path", name);
   body.add("resource_type", "proxy");
   body.endChild();
   body.endArray();
   const Zb::Ptr<iHTTPResponse> reply =
      server().post(body.getOutput(), URIBuilder::join(ZbSarn::Server::getEndPoint(ZbSarn::eTransfer), L"upload"));
   if (!succeeded(reply)) {
      log(WString(L"Failed to create proxy upload job. ") + ZbSarn::Server::responseToString(reply), iTaskLog::eError);
      return ExportStatus::eFailed;
   }
   ZbSarn::Uploader uploader(server());
   uploader.setLogger(options_.progressLogger_);
   return uploader.uploadFiles(reply, Items{item}) ? ExportStatus::eSuccess : ExportStatus::eFailed;
}

int SarnExportUploads::uploadSequenceFile(const WString& path, const WString& url, bool compress)
{
   ZbSarn::Server copy(server());
   if (!copy.getHTTPServer()) {
      log(L"Invalid Sarn server", iTaskLog::eError);
      return ExportStatus::eNoConnection;
   }
   const Zb::Ptr<iHTTPResponse> reply = copy.uploadFile(path, url, compress);
   if (succeeded(reply))
      return ExportStatus::eSuccess;
   WString line = L"Sequence upload failed";
   if (reply)
      line = line + WString(L"(") + Zb::WStringFromInteger(int64_t(reply->getStatus())) + WString(L", ") +
             ZbSarn::Server::responseToString(reply) + L")";
   log(line, iTaskLog::eError);
   log(UIString(SarnTaskTexts::kSequenceNotUploaded), iTaskLog::eError);
   // An unauthorised answer gets its own code, so the caller can tell refused access from a failed
   // transfer. No reply at all gives eFailed.
   return reply && reply->getStatus() == iHTTPResponse::eUnauthorized ? ExportStatus::eRefused : ExportStatus::eFailed;
}

void SarnExportUploads::clearStaleAttachments(const Zb::Ptr<ZbSarn::Sequence>& sequence, const EditModifications& mods)
{
   if (!sequence)
      return;
   // The AAF goes stale with each change, the proxy only when the change invalidates renders. With
   // neither to clear, no request is sent.
   const bool aaf = sequence->getRemoteBlob(ZbSarn::RemoteFileBlob::eAAF).valid();
   const bool proxy = !sequence->getProxyPath().empty() && mods.invalidatesRenders();
   if (!aaf && !proxy)
      return;
   JSON::Builder body;
   body.startChild("");
   if (aaf) {
      body.add("aaf", "");
      sequence->removeRemoteBlob(ZbSarn::RemoteFileBlob::eAAF);
   }
   if (mods.invalidatesRenders()) {
      body.add("proxy_filename", "");
      sequence->clearProxyPath();
   }
   body.endChild();
   ZbSarn::Server copy(server());
   copy.put(body.getOutput(),
            URIBuilder::join(ZbSarn::Server::getEndPoint(ZbSarn::eSequences), sequence->getDatabaseID().asWString()));
}

void SarnExportUploads::createAssetAssociationIfNeeded(const Cookie& cookie)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit || edit->getLogType() != eLogSequence)
      return;
   // An edit that is its own source needs no association; one is made only for an edit exported
   // from another sequence.
   const Cookie source = SarnExportCache::cacheCookie(edit, cookie);
   if (source == cookie)
      return;
   const Zb::UUID uuid = cookieUUID(source);
   const WString uuidText = Zb::UUIDToWString(uuid);
   const WString associations = ZbSarn::Server::getEndPoint(ZbSarn::eAssociations);
   // The UUID comes from the source cookie, so an association created by an earlier export of the
   // same sequence is found here and reused instead of being created twice.
   if (succeeded(server().getEx(URIBuilder::join(associations, uuidText)).second)) {
      assetAssociationUUID_ = uuid;
      return;
   }
   const int32_t id = ZbSarn::CompoundID::getSarnID(source, L"id");
   const auto [record, reply] =
      server().getEx(URIBuilder::join(ZbSarn::Server::getEndPoint(ZbSarn::eSequences), Zb::WStringFromInteger(int64_t(id))));
   if (!succeeded(reply))
      return;
   const Zb::Ptr<JSON::Element> asset = record ? record->getChild("asset") : Zb::Ptr<JSON::Element>();
   const int64_t assetID = asset ? asset->getInt("asset_id", -1) : -1;
   JSON::Builder body;
   body.startChild("");
   body.add("asset_collection_uuid", uuidText);
   body.add("name", "sequence_renders");
   body.startArray("members");
   body.startChild("");
   body.add("asset_id", assetID);
   body.add("name", "sequence_asset_id");
   body.add("type", "sequence");
   body.endChild();
   body.endArray();
   body.endChild();
   // The UUID is stored only after the server has accepted the association, so that later uploads
   // and scans do not name one the server lacks.
   if (succeeded(server().post(body.getOutput(), associations)))
      assetAssociationUUID_ = uuid;
}

void SarnExportUploads::deleteRemoteMediaFile(const AssetReference& reference)
{
   const SarnExportOptions& options = options_;
   // The folder "renders/day1" and an output file "/tmp/cut.mov" give "renders/day1/cut.mov". The
   // file name is generated from the current options, so they must already be those the render
   // will use.
   WString remote = options.mediaSpaceFolder.getPath();
   if (!remote.empty() && !remote.endsWith(L"/"))
      remote += L"/";
   remote = remote + stripPath(generateOutputFilename(reference, options, true));
   // Both values are escaped because a space, "&" or "#" in a folder or file name would break the
   // query.
   const WString url = URIBuilder::join(ZbSarn::Server::getEndPoint(ZbSarn::eFiles), L"0") + L"?media_space_uuid=" +
                       escaped(options.mediaSpaceFolder.getUUID()) + WString(L"&path=") + escaped(remote) + L"&online=true";
   const Zb::Ptr<iHTTPResponse> reply = server().del(url);
   if (succeeded(reply))
      log(L"Deleted existing remote media file", iTaskLog::eInformation);
   else if (reply && reply->getStatus() == iHTTPResponse::eNotFound)
      log(L"No existing remote media file - nothing to delete", iTaskLog::eHarmlessOutcome);
   else
      log(WString(L"Failed to delete remote media file (") + ZbSarn::Server::responseToString(reply) + L")", iTaskLog::eError);
}

bool SarnExportUploads::sarnScanFiles(const WString& mediaSpace, const std::vector<WString>& paths)
{
   if (mediaSpace.empty()) {
      log(L"sarnScanFiles: Empty mediaspace", iTaskLog::eError);
      LogStringW(L"sarnScanFiles: Empty mediaspace\n");
      return false;
   }
   JSON::Builder body;
   body.startChild("");
   body.add("createproxy", true);
   body.add("fullscan", false);
   body.add("mediaspace", mediaSpace);
   body.startArray("files");
   for (const WString& path : paths)
      if (!path.empty())
         body.add("", path);
   body.endArray();
   ScanAssetMetaData metadata;
   if (options_.exportMedia)
      metadata.projectID_ = ZbSarn::Connection::instance()->getCurrentProjectID();
   // An association that was not set up is left out of the metadata, so the scanned files are not
   // tied to one.
   if (Zb::isValid(assetAssociationUUID_))
      metadata.assetAssociationUUID_ = assetAssociationUUID_;
   body.startChild("metadata");
   metadata.toJSON(body);
   body.endChild();
   body.endChild();
   const Zb::Ptr<iHTTPResponse> reply = server().post(body.getOutput(), ZbSarn::Server::getEndPoint(ZbSarn::eScanAsset));
   if (succeeded(reply))
      return true;
   const WString line = WString(L"sarnScanFiles: Sarn gateway returned an error. ") + ZbSarn::Server::responseToString(reply);
   log(line, iTaskLog::eError);
   LogStringW(line + L"\n");
   return false;
}

// Call it after the proxy has been uploaded under name; the record would otherwise point to a file
// that is not there. The sequence is dropped from the asset cache last, after the put, so that a
// copy from before the change is not served again.
void SarnExportUploads::attachSequenceProxy(const EditPtr& edit, const Cookie& cookie, const WString& name)
{
   const WString id = sarnIDOf(cookie);
   JSON::Builder body;
   body.startChild("");
   body.add("proxy_filename", name);
   body.add("start_timecode", ZbSarn::Conversions::getSarnTimecodeString(edit, edit->getStartTime()));
   body.add("end_timecode", ZbSarn::Conversions::getSarnTimecodeString(edit, edit->getEndTime()));
   body.endChild();
   server().put(body.getOutput(), URIBuilder::join(ZbSarn::Server::getEndPoint(ZbSarn::eSequences), id));
   ZbSarn::Server::removeFromAssetCache(ZbSarn::TypedAssetID(2, ZbSarn::DatabaseID(int32_t(Zb::Int64FromWString(id, 0)))));
}
