/*
 * Runs an export to the server as a series of optional steps picked by the options: local media
 * upload, media render, sequence files and sequence proxy. The cache object supplies the folder
 * for AAF and XML files, and the upload object reads the same options and sends the files. A media
 * render goes onto a mounted media space, which the server is asked to scan, or through a local
 * folder from which it is uploaded. Steps return codes that doExport combines into one result.
 * SarnSequenceExporter presets the options for a sequence.
 */
#include "zbd/Sarn/assets/SarnExporter.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iThreadManager.h"
#include "OS/iUtils.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/importexport/EditExportResources.h"
#include "outside/importexport/ProxyTask.h"
#include "outside/media/SystemCache.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <algorithm>

using ExportStatus = ZbExport::ExportResult;

namespace {

// Marks a range as not set. It is copied unchanged and compared with ==, which holds because no
// arithmetic touches it.
constexpr double kUnset = 1e99;

WString withFile(ResId id, const WString& file)
{
   WString text = resourceStrW(id);
   text.substitute(L"$FILE$", WString::npos, file.c_str(), file.size());
   return text;
}

// Adds the slash that a following file name needs: "a/b" gives "a/b/", "a/" stays as it is, and an
// empty folder stays empty instead of becoming the root "/".
WString folderOf(const WString& folder)
{
   return folder.empty() || folder.endsWith(L"/") ? folder : folder + L"/";
}

} // namespace

SarnExporter::SarnExporter() : SarnExporter("SarnSeq")
{
}

// The base is built before uploads_, so the options can be bound by reference here and later
// changes to them reach the uploads. The first media space that is not read-only becomes the
// default for both renders and uploads; if there is none, both folders keep their initial value.
SarnExporter::SarnExporter(const LightweightString<char>& formatID) : ExporterWithOptions(formatID), uploads_(getOptions())
{
   getOptions().formatID_ = formatID;
   for (const MountPointInfo& space : ZbSarn::Connection::instance()->getMediaSpaces(false, LoggerHandle())) {
      if (space.readOnly_)
         continue;
      getOptions().mediaSpaceFolder = MediaSpaceFolder(space.args_.uuid_, space.args_.name_);
      getOptions().uploadFolder = getOptions().mediaSpaceFolder;
      break;
   }
}

SarnExporter::~SarnExporter() = default;

void SarnExporter::log(const UIString& text, int outputType) const
{
   UIString line(text);
   getOptions().progressLogger_.write(line.getString(), outputType);
}

void SarnExporter::handleLocalSequenceModification(const EditPtr& edit, const Zb::Ptr<ZbSarn::Sequence>& sequence,
                                                   const EditModifications& mods)
{
   if (edit)
      cache_.deleteLocalCachedExports(edit->getCookie());
   uploads_.clearStaleAttachments(sequence, mods);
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
         log(UIString(SarnTaskTexts::kNoLocalFileToUpload), iTaskLog::eError);
         code = ExportStatus::eFailed;
      } else {
         // Sizes are checked for the whole list before the first upload, so an empty file ends the
         // export with nothing sent yet.
         std::map<Cookie, Items> items;
         for (const auto& [item, paths] : files)
            for (const WString& path : paths) {
               const iFileManager::DirectoryItem info = OS()->fileMgr()->getInfo(path);
               if (info.size == 0) {
                  log(withFile(SarnTaskTexts::kFileEmpty, path), iTaskLog::eError);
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

   // The range starts out unset and stays so when a sequence proxy is wanted. Otherwise the
   // caller's two ends are put in order: a start of 12 and an end of 5 become 5 to 12.
   AssetReference reference{cookie, NumRange(kUnset, kUnset)};
   if (!options.sequenceProxy)
      reference.range = NumRange(std::min(range.start, range.end), std::max(range.start, range.end));

   if (options.exportMedia) {
      // Goes first because the upload or scan after the render sends the association's UUID.
      createAssetAssociationIfNeeded(cookie);
      step(exportMediaFile(reference));
   }
   // These files hold the whole sequence, so they are made only for an unset range, which is what
   // the code above leaves when sequenceProxy is on.
   if (options.sequenceFiles && reference.range.start == kUnset && reference.range.end == kUnset) {
      lastAAFFile_ = WString();
      step(exportAAF(cookie, true));
      step(exportXML(cookie, true));
      step(exportNativeEdit(cookie));
   }
   if (options.sequenceProxy)
      step(uploadSequenceProxy(cookie));

   // With step codes eSuccess, eFailed, eSuccess, failure holds eFailed and is returned although
   // code says success. If no step ran, code still holds its starting eFailed, so an export with
   // nothing switched on does not report success.
   result.status = failure != ExportStatus::eSuccess ? failure : code;
   if (result.status == ExportStatus::eSuccess)
      log(UIString(SarnTaskTexts::kExportComplete), iTaskLog::eInformation);
   return result;
}

// Media renders ----------------------------------------------------------------------------

int SarnExporter::exportMediaFile(const AssetReference& reference)
{
   // The destination decides what follows. On a mounted media space the file is rendered in place
   // and the server scans it; with the space not mounted it is rendered to the user's movie
   // folder, uploaded and deleted. An output folder already in the options is kept. The options
   // are changed in place, because ExportVideo and the remote delete read the format and folder
   // from them.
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
            // The test runs on the converted path, the text that is really appended. It refuses
            // "/a", "..", "../a", "a/.." and "a/../b", while "a..b" passes because its dots are
            // part of a name.
            if (inner.startsWith(L"/") || inner == L".." || inner.startsWith(L"../") || inner.endsWith(L"/..") ||
                inner.find(L"/../") >= 0) {
               log(L"Invalid media space folder", iTaskLog::eError);
               return ExportStatus::eFailed;
            }
            folder = folder + inner;
         }
         options.outputFolder_ = folder;
         // Done before the render, so that it clears away the old file and not the new one. On the
         // upload route the uploader is given the same option instead.
         if (options.replaceExistingMedia)
            uploads_.deleteRemoteMediaFile(reference);
      } else {
         options.outputFolder_ = OS()->shell()->getFolderLocation(iShell::eMovies);
         // Two subtasks, render and upload. From here on each return has to call endSubTasks when
         // upload is set, or the logger stays inside them.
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
      // A set, so that a companion equal to the last file is not uploaded twice.
      std::set<WString> paths{last};
      paths.insert(companions.begin(), companions.end());
      Items items;
      for (const WString& path : paths) {
         iFileManager::DirectoryItem info = OS()->fileMgr()->getInfo(path);
         if (info.size == 0) {
            log(withFile(SarnTaskTexts::kFileEmpty, path), iTaskLog::eError);
            options.progressLogger_.endSubTasks();
            return ExportStatus::eNoConnection;
         }
         info.name = path;
         items.push_back(info);
      }
      code = uploadClipMediaFiles(EditPtr(), items, options.mediaSpaceFolder);
      options.progressLogger_.endSubTasks();
      // The local files were only a stopover for the upload, so they go whether or not it
      // succeeded. The companions have their own loop because they need not be listed in written.
      for (const WString& path : written)
         OS()->fileMgr()->deleteFile(path);
      for (const WString& path : companions)
         OS()->fileMgr()->deleteFile(path);
   } else if (!options.mediaSpaceFolder.getUUID().empty()) {
      // The wait blocks the calling thread before the scan is requested. A negative setting counts
      // as 0; cast directly to unsigned, -1 would become 4294967295.
      OS()->threadMgr()->sleep(uint32_t(std::max(0, config_int("SleepBeforeSarnScan", 5000))));
      const WString folder = options.mediaSpaceFolder.getPath();
      // The scan gets paths relative to the media space: with the folder "renders/day1", the file
      // "/mnt/x/renders/day1/cut.mxf" is first joined with a backslash and then becomes
      // "renders/day1/cut.mxf".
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

// Sequence files ------------------------------------------------------------------------------

int32_t SarnExporter::aafRateTypeFromEditRate(const EditPtr& edit)
{
   // A null edit counts as having no rate and ends in the default. Under the 24 base the exact
   // rate matters: eFrameRate24 itself gives 23, a variant of it gives 22. The bases 30, 50 and 60
   // give one value for their variants too.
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

// The plug-in writes under a new UUID, and the file is moved to its cached name only at the end,
// so a failed export leaves an earlier cached file alone. The upload reads the file before the
// move. The caller must have checked that the cookie opens, since edit is used here without a
// test. A failed upload is returned as the result, but the file is still cached.
template <class Res, class Opts>
int SarnExporter::exportInterchange(const Cookie& cookie, bool upload, Opts& options, Res* resource, const WString& extension,
                                    int uploadType, ResId uploadingText, ResId failedText)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   options.outputFolder_ = cache_.getFolder();
   options.outputName_ = Zb::UUIDToWString(OS()->utils()->generateUUID());
   options.progressLogger_ = getOptions().progressLogger_;
   const WString written = joinPaths(cache_.getFolder(), options.outputName_ + WString(L".") + extension);
   if (uploadType == ZbSarn::RemoteFileBlob::eAAF)
      lastAAFFile_ = written;
   if (uploadType == ZbSarn::RemoteFileBlob::eAAF)
      log(UIString(SarnTaskTexts::kExportingAAF), iTaskLog::eHarmlessOutcome);
   std::vector<WString> messages;
   const int code = resource->exportEdit(cookie, options, messages);
   if (code != 1) {
      log(UIString(failedText), iTaskLog::eError);
      return code;
   }
   int result = ExportStatus::eSuccess;
   // A clip goes to the cache alone, as the upload address used here is one for sequences.
   if (upload && edit->getLogType() == eLogSequence) {
      log(UIString(uploadingText), iTaskLog::eHarmlessOutcome);
      result = uploadSequenceFile(
         written, ZbSarn::Server::getSequenceUploadEndPoint(uploadType, SarnExportUploads::sarnIDOf(cookie)), false);
   }
   OS()->fileMgr()->moveFile(written, cache_.getCachedFile(edit, cookie, extension), true);
   return result;
}

// The code counts only when the returned edit is null. Callers return it then, so
// exportInterchange is reached with a plug-in and an edit that opens.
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
   // Fetched before the export, so that the AAF files of server clips lie in the cache folder when
   // the plug-in runs.
   if (edit->getLogType() == eLogSequence)
      retrieveClipAAFFilesForEdit(cookie);
   ZbExport::AAFExportOptions options;
   options.formatID_ = "AAF";
   options.rateType_ = aafRateTypeFromEditRate(edit);
   return exportInterchange(cookie, upload, options, aaf, L"aaf", ZbSarn::RemoteFileBlob::eAAF, SarnTaskTexts::kUploadingAAF,
                            SarnTaskTexts::kAAFExportFailed);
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
   return exportInterchange(cookie, upload, options, xml, L"xml", ZbSarn::RemoteFileBlob::eXML, SarnTaskTexts::kUploadingXML,
                            SarnTaskTexts::kXMLExportFailed);
}

// Writes the edit to a temporary file in the documents folder, uploads it compressed and removes
// it. The server's sequence contents are updated at the end even if the upload failed, and the
// code returned is that of the upload.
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
   log(UIString(SarnTaskTexts::kUploadingSequence), iTaskLog::eHarmlessOutcome);
   const int result = uploadSequenceFile(
      path, ZbSarn::Server::getSequenceUploadEndPoint(ZbSarn::RemoteFileBlob::eShared, SarnExportUploads::sarnIDOf(cookie)),
      true);
   OS()->fileMgr()->deleteFile(path);
   server().updateRemoteSequenceContents(edit);
   return result;
}

// Renders, uploads, then attaches, each step only if the one before succeeded. One generated name
// serves for the local file and for the server's record, so the attached name is the one that was
// uploaded.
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
      log(UIString(SarnTaskTexts::kSequenceProxyFailed), iTaskLog::eError);
      return rendered;
   }
   iFileManager::DirectoryItem item = OS()->fileMgr()->getInfo(path);
   item.name = path;
   const int sent = sendProxyFile(item, name);
   if (sent == 1)
      uploads_.attachSequenceProxy(edit, cookie, name);
   OS()->fileMgr()->deleteFile(path);
   return sent;
}

// The sequence exporter ----------------------------------------------------------------------

SarnSequenceExporter::SarnSequenceExporter()
{
   // The base constructor has already picked the media space. Both sequence options go on
   // together, because sequenceProxy keeps the range unset and doExport makes the sequence files
   // only then.
   SarnExportOptions& options = getOptions();
   options.sequenceProxy = true;
   options.sequenceFiles = true;
   options.uploadLocalMedia = false;
   options.exportMedia = false;
   options.formatID_ = "SarnSeq";
}

bool SarnSequenceExporter::canStart()
{
   // sequenceFiles alone does not count: without sequenceProxy, doExport takes the caller's range
   // and skips the files when that range is set.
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
