#pragma once

#include "OS/LightweightString.h"
#include "OS/UUID.h"
#include "OS/iFileManager.h"
#include "misc/UIString.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditModification.h"
#include "outside/importexport/ExportVideo.h"
#include "outside/importexport/MaterialExportOptions.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/importexport/SingleSourceExporter.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace ZbSarn {
class Server;
class Sequence;
} // namespace ZbSarn

// What an export to the Sarn server does, besides the common export options.
class SarnExportOptions : public ZbExport::MaterialExportOptions
{
public:
   // Render the edit to a media file for the server.
   bool exportMedia = false;
   // Delete an existing remote media file of the same name first.
   bool replaceExistingMedia = false;
   // Format id of the media render.
   LightweightString<char> mediaFormat;
   // Receives the rendered media file.
   MediaSpaceFolder mediaSpaceFolder;
   // Upload the local media or proxy files the edit references.
   bool uploadLocalMedia = false;
   // Receives uploaded high-resolution media.
   MediaSpaceFolder uploadFolder;
   // Which local files to upload: bit value 1 high-resolution media, 2 proxies.
   int32_t uploadMediaTypes = 0;
   // High-resolution media only of material the server holds no files of.
   bool onlyFilesUnknownToServer = false;
   // Render a proxy of the sequence and attach it to the server sequence.
   bool sequenceProxy = false;
   // Export the sequence's AAF, XML and edit files and attach them to the server sequence.
   bool sequenceFiles = false;
};

// Publishes an edit of the open project to the Sarn server: uploads local media, renders
// media onto a media space and has it scanned, attaches AAF, XML and the edit file to the
// server's sequence, renders and attaches a sequence proxy. Keeps the project's cache of
// exported AAF and XML files (its "AAF" folder).
//
// Takes no lock: one thread at a time uses an object. Everything, server requests and
// renders included, runs on the caller's thread and blocks it.
class SarnExporter : public ZbExport::ExporterWithOptions<SarnExportOptions, ZbExport::SingleSourceExporter>
{
public:
   using FileMap = std::map<Cookie, std::set<LightweightString<wchar_t>>>;
   using Items = std::vector<iFileManager::DirectoryItem>;

   // Fixes the AAF folder to the current project's; the first writable media space of the
   // connection (no refresh) presets mediaSpaceFolder and uploadFolder.
   SarnExporter();
   ~SarnExporter() override;

   bool canStart() override { return true; }
   bool requiresHiResMedia() override { return false; }
   // The steps the options ask for, in order; the code of the last step that set one (the
   // first failure, once a step has failed). "Done" (resource 13688) is logged only when
   // the result is 1.
   ZbExport::ExportResult doExport(const Cookie& edit, const NumRange& range) override;

   // The project's cache of exported files.
   LightweightString<wchar_t> getLocalAAFFolder() const;
   LightweightString<wchar_t> getLocalAAFFile(const Cookie& cookie) const;
   // The wildcard "<edit name>.*xml" in the AAF folder; empty when the edit cannot be
   // opened or its name is no single safe file name.
   LightweightString<wchar_t> getLocalXMLFile(const Cookie& cookie) const;

   int exportAAF(const Cookie& cookie, bool upload);
   int exportXML(const Cookie& cookie, bool upload);
   int exportNativeEdit(const Cookie& cookie);
   int uploadSequenceFile(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& url, bool compress);
   int uploadSequenceProxy(const Cookie& cookie);
   int exportMediaFile(const AssetReference& reference);
   bool sarnScanFiles(const LightweightString<wchar_t>& mediaSpace, const std::vector<LightweightString<wchar_t>>& paths);
   void createAssetAssociationIfNeeded(const Cookie& cookie);
   int uploadClipProxy(const Cookie& cookie, const Items& items);
   int uploadClipMediaFiles(const EditPtr& edit, const Items& items, const MediaSpaceFolder& folder);
   int sendProxyFile(const iFileManager::DirectoryItem& item, const LightweightString<wchar_t>& name);
   void getLocalProxyFiles(const Cookie& cookie, FileMap& files);
   void getLocalMediaFiles(const Cookie& cookie, FileMap& files, bool onlyUnknown);

   void retrieveClipAAFFilesForEdit(const Cookie& cookie);
   void getRemoteClipsReferencedByEdit(const Cookie& cookie, std::map<Cookie, int32_t>& clips);
   void retrieveClipAAFFile(const Cookie& cookie, int32_t clipID);
   static int32_t aafRateTypeFromEditRate(const EditPtr& edit);
   // The ".mxf" path's existing audio companions "<base>.a<n>.mxf", n from 1 up to the first
   // missing one, at most 8.
   static std::vector<LightweightString<wchar_t>> findOpAtomAudio(const LightweightString<wchar_t>& path);

   // Deletes the cached exports of the edit: exactly "<edit name>.aaf", "<edit name>.xml",
   // "<cookie>.aaf" and "<cookie>.xml" (with the XML exporter's other extensions) in the
   // AAF folder; a name that is no single safe file name deletes nothing of its own.
   void deleteLocalCachedExports(const Cookie& cookie);
   void handleLocalSequenceModification(const EditPtr& edit, const Zb::Ptr<ZbSarn::Sequence>& sequence,
                                        const EditModifications& mods);
   void handleLocalClipModification(const EditPtr& edit, const EditModifications& mods);
   // Empties the AAF folder of the project just entered.
   void handleProjectEntry();

   static LightweightString<wchar_t> getMediaSpacePath(const LightweightString<wchar_t>& name);
   static bool isMediaSpaceMounted(const LightweightString<wchar_t>& name);
   static bool anySpacesMounted();
   static LightweightString<wchar_t> getMediaSpaceUUID(const LightweightString<wchar_t>& name);

   const Zb::UUID& getAssetAssociationUUID() const { return assetAssociationUUID_; }
   const LightweightString<wchar_t>& getLastAAFFile() const { return lastAAFFile_; }

   // The UUID a local item's cookie stands for on the server.
   static Zb::UUID cookieUUID(const Cookie& cookie);

   // The cookie the edit's cached AAF and XML are named after: its "ExportSource" cookie
   // when valid, else cookie itself.
   static Cookie cacheCookie(const EditPtr& edit, const Cookie& cookie);
   // A name usable as one file inside a folder.
   static bool isSafeFileName(const LightweightString<wchar_t>& name);

protected:
   explicit SarnExporter(const LightweightString<char>& formatID);

   ZbSarn::Server& server() const;
   void log(const UIString& text, int outputType) const;

private:
   // Writes the edit through the exporter resource, uploads the file when asked and moves
   // it into the cache; shared by the AAF and XML exports.
   template <class Res, class Opts>
   int exportInterchange(const Cookie& cookie, bool upload, Opts& options, Res* resource,
                         const LightweightString<wchar_t>& extension, int uploadType, ResId uploadingText, ResId failedText);
   // The edit to export; null, with the failure logged and code 2000, when there is no
   // exporter for it or it cannot be opened.
   EditPtr openForExport(bool haveExporter, const wchar_t* missing, const Cookie& cookie, int& code) const;
   void deleteCachedFile(const LightweightString<wchar_t>& name) const;
   void deleteRemoteMediaFile(const AssetReference& reference);

   LightweightString<wchar_t> localAAFFolder_;
   LightweightString<wchar_t> lastAAFFile_;
   Zb::UUID assetAssociationUUID_;
};

// The exporter the factory, the remote project space and the drag-and-drop exporter make:
// by default it attaches the sequence files and a sequence proxy.
class SarnSequenceExporter : public SarnExporter
{
public:
   SarnSequenceExporter();

   bool canStart() override;
   bool requiresHiResMedia() override;
   ZbExport::ExportResult doExport(const Cookie& edit, const NumRange& range) override;
};
