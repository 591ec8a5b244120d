#include "zbd/Sarn/assets/SarnExporter.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iThreadManager.h"
#include "OS/iUtils.h"
#include "OSPrivate/OSPrivate.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/EditExportResources.h"
#include "outside/importexport/ProxyTask.h"
#include "outside/media/SystemCache.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/assets/SarnID.h"
#include "zbd/Sarn/assets/SarnSequence.h"
#include "zbd/Sarn/assets/ScanAssetMetaData.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/system/transfer/Uploader.h"

#include <algorithm>

using ExportStatus = ZbExport::ExportResult;

namespace {

constexpr double kUnset = 1e99;

WString withFile(ResId id, const WString& file)
{
   WString text = resourceStrW(id);
   text.substitute(L"$FILE$", WString::npos, file.c_str(), file.size());
   return text;
}

bool succeeded(const Zb::Ptr<iHTTPResponse>& reply)
{
   return reply && ZbSarn::Server::isSuccess(reply->getStatus());
}

WString escaped(const WString& text)
{
   return OSPrivate()->network()->escapeURL(text);
}

// The "id" component of the item's Sarn external id; empty when it has none.
WString sarnIDOf(const Cookie& cookie)
{
   return ZbSarn::CompoundID::getComponent(ExtIDMgr::getAssociatedID(cookie, L"Sarn"), L"id");
}

WString folderOf(const WString& folder)
{
   return folder.empty() || folder.endsWith(L"/") ? folder : folder + L"/";
}

} // namespace

SarnExporter::SarnExporter() : SarnExporter("SarnSeq")
{
}

SarnExporter::SarnExporter(const LightweightString<char>& formatID) : ExporterWithOptions(formatID)
{
   getOptions().formatID_ = formatID;
   localAAFFolder_ = getLocalAAFFolder();
   for (const MountPointInfo& space : ZbSarn::Connection::instance()->getMediaSpaces(false, LoggerHandle())) {
      if (space.readOnly_)
         continue;
      getOptions().mediaSpaceFolder = MediaSpaceFolder(space.args_.uuid_, space.args_.name_);
      getOptions().uploadFolder = getOptions().mediaSpaceFolder;
      break;
   }
}

SarnExporter::~SarnExporter() = default;

ZbSarn::Server& SarnExporter::server() const
{
   return ZbSarn::Connection::instance()->getServer();
}

void SarnExporter::log(const UIString& text, int outputType) const
{
   UIString line(text);
   getOptions().progressLogger_.write(line.getString(), outputType);
}

Zb::UUID SarnExporter::cookieUUID(const Cookie& cookie)
{
   Zb::UUID uuid;
   for (int i = 0; i < 8; ++i)
      uuid.bytes[i] = uint8_t(cookie.number() >> (56 - 8 * i));
   uuid.bytes[8] = uint8_t(cookie.kind());
   return uuid;
}

bool SarnExporter::isSafeFileName(const WString& name)
{
   // No separator, not "." or "..", nothing a file name cannot hold.
   if (name.empty() || name == L"." || name == L"..")
      return false;
   return Zb::FilespecUtils::makeValidFilespecNTFS(WString(), name, WString(), false, L'_') == name;
}

Cookie SarnExporter::cacheCookie(const EditPtr& edit, const Cookie& cookie)
{
   if (!edit)
      return cookie;
   const Cookie source = edit->getConfig().read<Cookie>("ExportSource");
   return source.isNull() || source.kind() == 'I' ? cookie : source;
}

// Files and the cache ----------------------------------------------------------------------

WString SarnExporter::getLocalAAFFolder() const
{
   const WString folder = joinPaths(getProjectDirectory(Cookie(), WString()), L"AAF");
   if (!OS()->fileMgr()->fileExists(folder))
      OS()->fileMgr()->createDirectory(folder);
   return folder;
}

WString SarnExporter::getLocalAAFFile(const Cookie& cookie) const
{
   return joinPaths(localAAFFolder_, cookie.asWString() + L".aaf");
}

WString SarnExporter::getLocalXMLFile(const Cookie& cookie) const
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit || !isSafeFileName(edit->getName()))
      return WString();
   return joinPaths(localAAFFolder_, edit->getName() + L".*xml");
}

void SarnExporter::deleteCachedFile(const WString& name) const
{
   if (!isSafeFileName(name))
      return;
   const WString path = joinPaths(localAAFFolder_, name);
   if (OS()->fileMgr()->fileExists(path))
      OS()->fileMgr()->deleteFile(path);
}

void SarnExporter::deleteLocalCachedExports(const Cookie& cookie)
{
   std::vector<WString> extensions{L"aaf", L"xml"};
   if (iXMLResource* xml = findPluginResource<iXMLResource>(iXMLResource::eResourceType, 0))
      for (int32_t flavour : {2, 3}) {
         const WString extension = xml->getFileExtension(flavour);
         if (!extension.empty() && std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            extensions.push_back(extension);
      }
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   for (const WString& extension : extensions) {
      if (edit)
         deleteCachedFile(edit->getName() + WString(L".") + extension);
      deleteCachedFile(cookie.asWString() + WString(L".") + extension);
   }
   // What the drag-and-drop exporter named after the edit lies in the cookie's own folder.
   const WString own = joinPaths(localAAFFolder_, cookie.asWString());
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(joinPaths(own, L"*"), items, true, false);
   for (const iFileManager::DirectoryItem& item : items)
      if (edit && std::find_if(extensions.begin(), extensions.end(), [&](const WString& extension) {
                     return item.name == edit->getName() + WString(L".") + extension;
                  }) != extensions.end())
         OS()->fileMgr()->deleteFile(joinPaths(own, item.name));
}

void SarnExporter::handleProjectEntry()
{
   // Every file of the cache, the drag-and-drop files in the items' own folders included.
   const WString folder = getLocalAAFFolder();
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(joinPaths(folder, L"*"), items, true, true);
   for (const iFileManager::DirectoryItem& item : items) {
      const WString path = joinPaths(folder, item.name);
      if (!(item.flags & iFileManager::eFolderFlag)) {
         OS()->fileMgr()->deleteFile(path);
         continue;
      }
      std::vector<iFileManager::DirectoryItem> inner;
      OS()->fileMgr()->getDirectoryContents(joinPaths(path, L"*"), inner, true, false);
      for (const iFileManager::DirectoryItem& file : inner)
         OS()->fileMgr()->deleteFile(joinPaths(path, file.name));
   }
}

void SarnExporter::handleLocalClipModification(const EditPtr& edit, const EditModifications& mods)
{
   if (edit && mods.includesAnyOf({EditModification::eMarkerChange, EditModification::eLogAttributeChange}))
      deleteLocalCachedExports(edit->getCookie());
}

void SarnExporter::handleLocalSequenceModification(const EditPtr& edit, const Zb::Ptr<ZbSarn::Sequence>& sequence,
                                                   const EditModifications& mods)
{
   if (edit)
      deleteLocalCachedExports(edit->getCookie());
   if (!sequence)
      return;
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

// The export ---------------------------------------------------------------------------------

ZbExport::ExportResult SarnExporter::doExport(const Cookie& cookie, const NumRange& range)
{
   ZbExport::ExportResult result;
   if (!server().getHTTPServer()) {
      log(L"Invalid Sarn server", iTaskLog::eError);
      return result;
   }
   // The code of the last step that set one, unless a step failed before: then the first
   // failure, so that a later success never hides it.
   int code = ExportStatus::eFailed;
   int failure = ExportStatus::eSuccess;
   auto step = [&code, &failure](int stepCode) {
      code = stepCode;
      if (stepCode != ExportStatus::eSuccess && failure == ExportStatus::eSuccess)
         failure = stepCode;
   };
   const SarnExportOptions& options = getOptions();

   if (options.uploadLocalMedia) {
      FileMap files;
      if (options.uploadMediaTypes & 2)
         getLocalProxyFiles(cookie, files);
      if (options.uploadMediaTypes & 1)
         getLocalMediaFiles(cookie, files, options.onlyFilesUnknownToServer);
      if (files.empty()) {
         log(UIString(14178), iTaskLog::eError);
         code = ExportStatus::eFailed;
      } else {
         std::map<Cookie, Items> items;
         for (const auto& [item, paths] : files)
            for (const WString& path : paths) {
               const iFileManager::DirectoryItem info = OS()->fileMgr()->getInfo(path);
               if (info.size == 0) {
                  log(withFile(13680, path), iTaskLog::eError);
                  result.status = ExportStatus::eNoConnection;
                  return result;
               }
               iFileManager::DirectoryItem named = info;
               named.name = path;
               items[item].push_back(named);
            }
         for (const auto& [item, list] : items) {
            if (list.empty())
               continue;
            if (MediaFileInfo::isProxy(list.front().name))
               step(uploadClipProxy(item, list));
            else {
               EditPtr edit;
               edit.i_open(item, eOpenNormal);
               step(uploadClipMediaFiles(edit, list, options.uploadFolder));
            }
         }
      }
   }

   AssetReference reference{cookie, NumRange(kUnset, kUnset)};
   if (!options.sequenceProxy)
      reference.range = NumRange(std::min(range.start, range.end), std::max(range.start, range.end));

   if (options.exportMedia) {
      createAssetAssociationIfNeeded(cookie);
      step(exportMediaFile(reference));
   }
   if (options.sequenceFiles && reference.range.start == kUnset && reference.range.end == kUnset) {
      lastAAFFile_ = WString();
      step(exportAAF(cookie, true));
      step(exportXML(cookie, true));
      step(exportNativeEdit(cookie));
   }
   if (options.sequenceProxy)
      step(uploadSequenceProxy(cookie));

   result.status = failure != ExportStatus::eSuccess ? failure : code;
   if (result.status == ExportStatus::eSuccess)
      log(UIString(13688), iTaskLog::eInformation);
   return result;
}

void SarnExporter::getLocalProxyFiles(const Cookie& cookie, FileMap& files)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit)
      return;
   for (const Cookie& reference : edit->getReferences(2)) {
      const Cookie key = convertCookie(reference, 'E', 0);
      std::vector<MediaFileInfo> proxies;
      if (!SystemCache::instance()->getProxyFiles(reference, proxies) ||
          !MaterialManager::isMediaLocal(reference, MaterialManager::eProxy))
         continue;
      for (const MediaFileInfo& proxy : proxies)
         files[key].insert(proxy.getPhysicalFilename(false));
   }
}

void SarnExporter::getLocalMediaFiles(const Cookie& cookie, FileMap& files, bool onlyUnknown)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit)
      return;
   for (const Cookie& reference : edit->getReferences(3)) {
      if (onlyUnknown) {
         iRemoteProjectSpace* space = ProjectSpacesManager::getResourceForRemoteProjectSpace(WString());
         if (!space || !space->getFileLocations(reference, 0).empty())
            continue;
         for (const Zb::Ptr<FsysDirectoryEntry>& entry : SystemCache::instance()->getClipMediaFiles(reference))
            if (entry && !entry->getPhysicalFilename(false).empty())
               files[reference].insert(entry->getPhysicalFilename(false));
         continue;
      }
      if (!MaterialManager::isMediaLocal(reference, MaterialManager::eHighRes))
         continue;
      for (const Zb::Ptr<FsysDirectoryEntry>& entry : SystemCache::instance()->getClipMediaFiles(reference))
         if (entry)
            files[reference].insert(entry->getPhysicalFilename(false));
   }
}

int SarnExporter::uploadClipMediaFiles(const EditPtr& edit, const Items& items, const MediaSpaceFolder& folder)
{
   ZbSarn::Uploader uploader(server());
   uploader.setLogger(getOptions().progressLogger_);
   uploader.setAssetAssociationUUID(assetAssociationUUID_);
   uploader.replaceExisting_ = getOptions().replaceExistingMedia;
   if (getOptions().exportMedia)
      uploader.setProjectID(ZbSarn::Connection::instance()->getCurrentProjectID());
   if (edit) {
      log(withFile(13681, edit->getName()), iTaskLog::eInformation);
      uploader.setAssociatedClipID(cookieUUID(edit->getCookie()));
   }
   return uploader.uploadFiles(items, folder) ? ExportStatus::eSuccess : ExportStatus::eFailed;
}

int SarnExporter::uploadClipProxy(const Cookie& cookie, const Items& items)
{
   if (items.empty())
      return ExportStatus::eNothingToUpload;
   // Without a server record to attach it to, a proxy would be sent for nothing.
   const WString id = sarnIDOf(cookie);
   if (id.empty())
      return ExportStatus::eFailed;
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

int SarnExporter::sendProxyFile(const iFileManager::DirectoryItem& item, const WString& name)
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
   uploader.setLogger(getOptions().progressLogger_);
   return uploader.uploadFiles(reply, Items{item}) ? ExportStatus::eSuccess : ExportStatus::eFailed;
}

void SarnExporter::createAssetAssociationIfNeeded(const Cookie& cookie)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit || edit->getLogType() != eLogSequence)
      return;
   const Cookie source = cacheCookie(edit, cookie);
   if (source == cookie)
      return;
   const Zb::UUID uuid = cookieUUID(source);
   const WString uuidText = Zb::UUIDToWString(uuid);
   const WString associations = ZbSarn::Server::getEndPoint(ZbSarn::eAssociations);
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
   if (succeeded(server().post(body.getOutput(), associations)))
      assetAssociationUUID_ = uuid;
}

// Media renders ----------------------------------------------------------------------------

void SarnExporter::deleteRemoteMediaFile(const AssetReference& reference)
{
   const SarnExportOptions& options = getOptions();
   WString remote = options.mediaSpaceFolder.getPath();
   if (!remote.empty() && !remote.endsWith(L"/"))
      remote += L"/";
   remote = remote + stripPath(generateOutputFilename(reference, options, true));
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

int SarnExporter::exportMediaFile(const AssetReference& reference)
{
   SarnExportOptions& options = getOptions();
   options.formatID_ = options.mediaFormat;
   bool upload = false;
   if (options.outputFolder_.empty()) {
      const WString space = options.mediaSpaceFolder.getName();
      if (isMediaSpaceMounted(space)) {
         WString folder = getMediaSpacePath(space);
         if (!folder.empty()) {
            folder = folderOf(folder);
            // The folder path comes from the server: it must stay inside the media space.
            const WString inner = fixForeignOSFileName(options.mediaSpaceFolder.getPath());
            if (inner.startsWith(L"/") || inner == L".." || inner.startsWith(L"../") || inner.endsWith(L"/..") ||
                inner.find(L"/../") >= 0) {
               log(L"Invalid media space folder", iTaskLog::eError);
               return ExportStatus::eFailed;
            }
            folder = folder + inner;
         }
         options.outputFolder_ = folder;
         if (options.replaceExistingMedia)
            deleteRemoteMediaFile(reference);
      } else {
         options.outputFolder_ = OS()->shell()->getFolderLocation(iShell::eMovies);
         options.progressLogger_.startSubTasks(2);
         upload = true;
      }
   }
   if (!options.outputFolder_.empty())
      OS()->fileMgr()->createDirectory(options.outputFolder_);

   ExportVideo render(reference, options);
   const std::vector<WString>& written = render.getFilesWritten();
   if (render.getResult() != 1 || written.empty()) {
      // A render that reports success but writes nothing has nothing for the server.
      if (upload)
         options.progressLogger_.endSubTasks();
      return render.getResult() != 1 ? render.getResult() : 0;
   }
   const WString& last = written.back();
   const std::vector<WString> companions = findOpAtomAudio(last);

   int code = ExportStatus::eSuccess;
   if (upload) {
      options.progressLogger_.nextSubTask();
      std::set<WString> paths{last};
      paths.insert(companions.begin(), companions.end());
      Items items;
      for (const WString& path : paths) {
         iFileManager::DirectoryItem info = OS()->fileMgr()->getInfo(path);
         if (info.size == 0) {
            log(withFile(13680, path), iTaskLog::eError);
            options.progressLogger_.endSubTasks();
            return ExportStatus::eNoConnection;
         }
         info.name = path;
         items.push_back(info);
      }
      code = uploadClipMediaFiles(EditPtr(), items, options.mediaSpaceFolder);
      options.progressLogger_.endSubTasks();
      for (const WString& path : written)
         OS()->fileMgr()->deleteFile(path);
      for (const WString& path : companions)
         OS()->fileMgr()->deleteFile(path);
   } else if (!options.mediaSpaceFolder.getUUID().empty()) {
      OS()->threadMgr()->sleep(uint32_t(std::max(0, config_int("SleepBeforeSarnScan", 5000))));
      const WString folder = options.mediaSpaceFolder.getPath();
      auto inFolder = [&folder](const WString& path) {
         WString entry = folder.empty() ? stripPath(path) : folder + WString(L"\\") + stripPath(path);
         entry.substituteInPlace(L'\\', L'/');
         return entry;
      };
      std::vector<WString> scan{inFolder(last)};
      for (const WString& path : companions)
         scan.push_back(inFolder(path));
      code = sarnScanFiles(options.mediaSpaceFolder.getName(), scan) ? ExportStatus::eSuccess : ExportStatus::eFailed;
   }
   RecentFileList::remove(written.front());
   return code;
}

bool SarnExporter::sarnScanFiles(const WString& mediaSpace, const std::vector<WString>& paths)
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
   if (getOptions().exportMedia)
      metadata.projectID_ = ZbSarn::Connection::instance()->getCurrentProjectID();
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

std::vector<WString> SarnExporter::findOpAtomAudio(const WString& path)
{
   std::vector<WString> found;
   if (path.size() < 4 || !path.endsWith(L".mxf", false))
      return found;
   const WString base = path.substr(0, path.size() - 4);
   for (int n = 1; n <= 8; ++n) {
      const WString companion = base + WString(L".a") + Zb::WStringFromInteger(int64_t(n)) + L".mxf";
      if (!OS()->fileMgr()->fileExists(companion))
         break;
      found.push_back(companion);
   }
   return found;
}

// Sequence files ------------------------------------------------------------------------------

int32_t SarnExporter::aafRateTypeFromEditRate(const EditPtr& edit)
{
   const Zb::FrameRate rate = edit ? edit->getFrameRate() : Zb::eFrameRateNone;
   switch (Zb::getBaseFrameRate(rate)) {
   case Zb::eFrameRate24:
      return rate == Zb::eFrameRate24 ? 23 : 22;
   case Zb::eFrameRate30:
      return 18;
   case Zb::eFrameRate50:
      return 21;
   case Zb::eFrameRate60:
      return 19;
   default:
      return 20;
   }
}

template <class Res, class Opts>
int SarnExporter::exportInterchange(const Cookie& cookie, bool upload, Opts& options, Res* resource, const WString& extension,
                                    int uploadType, ResId uploadingText, ResId failedText)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   options.outputFolder_ = localAAFFolder_;
   options.outputName_ = Zb::UUIDToWString(OS()->utils()->generateUUID());
   options.progressLogger_ = getOptions().progressLogger_;
   const WString written = joinPaths(localAAFFolder_, options.outputName_ + WString(L".") + extension);
   if (uploadType == ZbSarn::RemoteFileBlob::eAAF)
      lastAAFFile_ = written;
   if (uploadType == ZbSarn::RemoteFileBlob::eAAF)
      log(UIString(13682), iTaskLog::eHarmlessOutcome);
   std::vector<WString> messages;
   const int code = resource->exportEdit(cookie, options, messages);
   if (code != 1) {
      log(UIString(failedText), iTaskLog::eError);
      return code;
   }
   int result = ExportStatus::eSuccess;
   if (upload && edit->getLogType() == eLogSequence) {
      log(UIString(uploadingText), iTaskLog::eHarmlessOutcome);
      result = uploadSequenceFile(written, ZbSarn::Server::getSequenceUploadEndPoint(uploadType, sarnIDOf(cookie)), false);
   }
   OS()->fileMgr()->moveFile(written,
                             joinPaths(localAAFFolder_, cacheCookie(edit, cookie).asWString() + WString(L".") + extension), true);
   return result;
}

EditPtr SarnExporter::openForExport(bool haveExporter, const wchar_t* missing, const Cookie& cookie, int& code) const
{
   code = ExportStatus::eNoExporter;
   if (!haveExporter) {
      log(missing, iTaskLog::eError);
      return EditPtr();
   }
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit)
      log(L"Source clip/sequence not valid", iTaskLog::eError);
   return edit;
}

int SarnExporter::exportAAF(const Cookie& cookie, bool upload)
{
   iAAFResource* aaf = findPluginResource<iAAFResource>(iAAFResource::eResourceType, 0);
   int code = ExportStatus::eFailed;
   const EditPtr edit = openForExport(aaf != nullptr, L"aafEngine is null", cookie, code);
   if (!edit)
      return code;
   if (edit->getLogType() == eLogSequence)
      retrieveClipAAFFilesForEdit(cookie);
   ZbExport::AAFExportOptions options;
   options.formatID_ = "AAF";
   options.rateType_ = aafRateTypeFromEditRate(edit);
   return exportInterchange(cookie, upload, options, aaf, L"aaf", ZbSarn::RemoteFileBlob::eAAF, 13740, 13683);
}

int SarnExporter::exportXML(const Cookie& cookie, bool upload)
{
   iXMLResource* xml = findPluginResource<iXMLResource>(iXMLResource::eResourceType, 0);
   int code = ExportStatus::eFailed;
   if (!openForExport(xml != nullptr, L"xmlEngine is null", cookie, code))
      return code;
   ZbExport::XMLExportOptions options;
   options.formatID_ = "XML";
   options.flavour_ = 3;
   return exportInterchange(cookie, upload, options, xml, L"xml", ZbSarn::RemoteFileBlob::eXML, 14410, 14411);
}

int SarnExporter::exportNativeEdit(const Cookie& cookie)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit || edit->getLogType() != eLogSequence) {
      log(L"Can only export edits", iTaskLog::eError);
      return ExportStatus::eNotASequence;
   }
   // A name of its own for every call: two exports of one sequence never share the file.
   const WString path = folderOf(OS()->shell()->getFolderLocation(iShell::eDocuments)) + cookie.asWString() + L"-" +
                        Zb::UUIDToWString(OS()->utils()->generateUUID()) + getEditFilenameExt(false);
   if (OS()->fileMgr()->fileExists(path))
      OS()->fileMgr()->deleteFile(path);
   if (!edit->writeToFile(path, 1))
      return ExportStatus::eCannotWrite;
   log(UIString(13739), iTaskLog::eHarmlessOutcome);
   const int result = uploadSequenceFile(
      path, ZbSarn::Server::getSequenceUploadEndPoint(ZbSarn::RemoteFileBlob::eShared, sarnIDOf(cookie)), true);
   OS()->fileMgr()->deleteFile(path);
   server().updateRemoteSequenceContents(edit);
   return result;
}

int SarnExporter::uploadSequenceFile(const WString& path, const WString& url, bool compress)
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
   log(UIString(13689), iTaskLog::eError);
   return reply && reply->getStatus() == iHTTPResponse::eUnauthorized ? ExportStatus::eRefused : ExportStatus::eFailed;
}

int SarnExporter::uploadSequenceProxy(const Cookie& cookie)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   Zb::FileWriterParams params;
   ProxyTask::getProxyParams(edit, params);
   const WString name = Zb::UUIDToWString(OS()->utils()->generateUUID()) + L".mp4";
   const WString path = joinPaths(OS()->shell()->getFolderLocation(iShell::eMovies), name);
   const int rendered = ProxyTask::renderToFile(edit, params, path, getOptions().progressLogger_);
   if (rendered != 1) {
      log(UIString(2011), iTaskLog::eError);
      return rendered;
   }
   iFileManager::DirectoryItem item = OS()->fileMgr()->getInfo(path);
   item.name = path;
   const int sent = sendProxyFile(item, name);
   if (sent == 1) {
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
   OS()->fileMgr()->deleteFile(path);
   return sent;
}

void SarnExporter::retrieveClipAAFFilesForEdit(const Cookie& cookie)
{
   std::map<Cookie, int32_t> clips;
   getRemoteClipsReferencedByEdit(cookie, clips);
   for (const auto& [clip, id] : clips)
      if (!MaterialManager::isHighResMediaAvailable(clip))
         retrieveClipAAFFile(clip, id);
}

void SarnExporter::getRemoteClipsReferencedByEdit(const Cookie& cookie, std::map<Cookie, int32_t>& clips)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit)
      return;
   for (const Cookie& reference : edit->getReferences(2)) {
      const Cookie clip = convertCookie(reference, 'E', 0);
      const WString id = sarnIDOf(clip);
      const int64_t number = id.empty() ? -1 : Zb::Int64FromWString(id, -1);
      if (number >= 0 && number <= INT32_MAX)
         clips[clip] = int32_t(number);
   }
}

void SarnExporter::retrieveClipAAFFile(const Cookie& cookie, int32_t clipID)
{
   const WString path = getLocalAAFFile(convertCookie(cookie, 'E', 0));
   if (OS()->fileMgr()->fileExists(path))
      return;
   const Zb::Ptr<ZbSarn::Clip> clip = server().getClip(ZbSarn::DatabaseID(clipID), false);
   if (!clip)
      return;
   const ZbSarn::RemoteFileBlob blob = clip->getRemoteBlob(ZbSarn::RemoteFileBlob::eAAF);
   if (!blob.valid())
      return;
   const auto reply = server().getEx(blob.getEndPoint()).second;
   if (!ZbSarn::Server::saveResponseToFile(reply, path))
      log(L"retrieveClipAAFFile: failed to save local aaf file", iTaskLog::eError);
}

// Media spaces -------------------------------------------------------------------------------

namespace {

// The first media space of that name in the connection's list (no refresh); false when none.
bool findSpace(const WString& name, MountPointInfo& found)
{
   for (const MountPointInfo& space : ZbSarn::Connection::instance()->getMediaSpaces(false, LoggerHandle()))
      if (space.args_.name_ == name) {
         found = space;
         return true;
      }
   return false;
}

} // namespace

WString SarnExporter::getMediaSpacePath(const WString& name)
{
   MountPointInfo space;
   if (!findSpace(name, space) || !space.mount_ || space.readOnly_ || space.args_.share_.empty())
      return WString();
   return space.mount_->mountLocation();
}

bool SarnExporter::isMediaSpaceMounted(const WString& name)
{
   MountPointInfo space;
   return findSpace(name, space) && space.isMounted();
}

bool SarnExporter::anySpacesMounted()
{
   for (const MountPointInfo& space : ZbSarn::Connection::instance()->getMediaSpaces(false, LoggerHandle()))
      if (space.isMounted())
         return true;
   return false;
}

WString SarnExporter::getMediaSpaceUUID(const WString& name)
{
   MountPointInfo space;
   return findSpace(name, space) ? space.args_.uuid_ : WString();
}

// The sequence exporter ----------------------------------------------------------------------

SarnSequenceExporter::SarnSequenceExporter()
{
   SarnExportOptions& options = getOptions();
   options.sequenceProxy = true;
   options.sequenceFiles = true;
   options.uploadLocalMedia = false;
   options.exportMedia = false;
   options.formatID_ = "SarnSeq";
}

bool SarnSequenceExporter::canStart()
{
   const SarnExportOptions& options = getOptions();
   return options.sequenceProxy || options.exportMedia || options.uploadLocalMedia;
}

bool SarnSequenceExporter::requiresHiResMedia()
{
   return getOptions().exportMedia;
}

ZbExport::ExportResult SarnSequenceExporter::doExport(const Cookie& edit, const NumRange& range)
{
   return SarnExporter::doExport(edit, range);
}
