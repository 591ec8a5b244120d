#pragma once

#include "OS/LightweightString.h"
#include "OS/UUID.h"
#include "OS/iFileManager.h"
#include "misc/UIString.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditModification.h"
#include "outside/importexport/ExportVideo.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/importexport/SingleSourceExporter.h"
#include "zbd/Sarn/assets/SarnExportCache.h"
#include "zbd/Sarn/assets/SarnExportOptions.h"
#include "zbd/Sarn/assets/SarnExportUploads.h"
#include "zbd/Sarn/assets/SarnLocalMedia.h"

#include <cstdint>
#include <map>
#include <vector>

namespace ZbSarn {
class Server;
class Sequence;
} // namespace ZbSarn

// Publishes an edit of the open project to the Sarn server: uploads local media, renders
// media onto a media space and has it scanned, attaches AAF, XML and the edit file to the
// server's sequence, renders and attaches a sequence proxy. The exporter runs the steps;
// finding local media (SarnLocalMedia), the transfers with the server (SarnExportUploads)
// and the project's cache of exported AAF and XML files (SarnExportCache) are parts of
// their own, reached through the exporter's operations as well.
//
// Takes no lock: one thread at a time uses an object. Everything, server requests and
// renders included, runs on the caller's thread and blocks it.
class SarnExporter : public ZbExport::ExporterWithOptions<SarnExportOptions, ZbExport::SingleSourceExporter>
{
public:
   using FileMap = SarnLocalMedia::FileMap;
   using Items = SarnExportUploads::Items;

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

   int exportAAF(const Cookie& cookie, bool upload);
   int exportXML(const Cookie& cookie, bool upload);
   int exportNativeEdit(const Cookie& cookie);
   int uploadSequenceProxy(const Cookie& cookie);
   int exportMediaFile(const AssetReference& reference);
   static int32_t aafRateTypeFromEditRate(const EditPtr& edit);
   const LightweightString<wchar_t>& getLastAAFFile() const { return lastAAFFile_; }

   // The project's cache of exported files.
   LightweightString<wchar_t> getLocalAAFFolder() const { return SarnExportCache::getLocalAAFFolder(); }
   LightweightString<wchar_t> getLocalAAFFile(const Cookie& cookie) const { return cache_.getLocalAAFFile(cookie); }
   LightweightString<wchar_t> getLocalXMLFile(const Cookie& cookie) const { return cache_.getLocalXMLFile(cookie); }
   void deleteLocalCachedExports(const Cookie& cookie) { cache_.deleteLocalCachedExports(cookie); }
   void handleLocalSequenceModification(const EditPtr& edit, const Zb::Ptr<ZbSarn::Sequence>& sequence,
                                        const EditModifications& mods);
   void handleLocalClipModification(const EditPtr& edit, const EditModifications& mods)
   {
      cache_.handleLocalClipModification(edit, mods);
   }
   void handleProjectEntry() { SarnExportCache::handleProjectEntry(); }
   void retrieveClipAAFFilesForEdit(const Cookie& cookie)
   {
      cache_.retrieveClipAAFFilesForEdit(cookie, getOptions().progressLogger_);
   }
   void getRemoteClipsReferencedByEdit(const Cookie& cookie, std::map<Cookie, int32_t>& clips)
   {
      SarnExportCache::getRemoteClipsReferencedByEdit(cookie, clips);
   }
   void retrieveClipAAFFile(const Cookie& cookie, int32_t clipID)
   {
      cache_.retrieveClipAAFFile(cookie, clipID, getOptions().progressLogger_);
   }
   static Cookie cacheCookie(const EditPtr& edit, const Cookie& cookie) { return SarnExportCache::cacheCookie(edit, cookie); }
   static bool isSafeFileName(const LightweightString<wchar_t>& name) { return SarnExportCache::isSafeFileName(name); }

   // Local media.
   void getLocalProxyFiles(const Cookie& cookie, FileMap& files) { SarnLocalMedia::getLocalProxyFiles(cookie, files); }
   void getLocalMediaFiles(const Cookie& cookie, FileMap& files, bool onlyUnknown)
   {
      SarnLocalMedia::getLocalMediaFiles(cookie, files, onlyUnknown);
   }
   static std::vector<LightweightString<wchar_t>> findOpAtomAudio(const LightweightString<wchar_t>& path)
   {
      return SarnLocalMedia::findOpAtomAudio(path);
   }
   static LightweightString<wchar_t> getMediaSpacePath(const LightweightString<wchar_t>& name)
   {
      return SarnLocalMedia::getMediaSpacePath(name);
   }
   static bool isMediaSpaceMounted(const LightweightString<wchar_t>& name) { return SarnLocalMedia::isMediaSpaceMounted(name); }
   static bool anySpacesMounted() { return SarnLocalMedia::anySpacesMounted(); }
   static LightweightString<wchar_t> getMediaSpaceUUID(const LightweightString<wchar_t>& name)
   {
      return SarnLocalMedia::getMediaSpaceUUID(name);
   }

   // Transfers with the server.
   int uploadSequenceFile(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& url, bool compress)
   {
      return uploads_.uploadSequenceFile(path, url, compress);
   }
   bool sarnScanFiles(const LightweightString<wchar_t>& mediaSpace, const std::vector<LightweightString<wchar_t>>& paths)
   {
      return uploads_.sarnScanFiles(mediaSpace, paths);
   }
   void createAssetAssociationIfNeeded(const Cookie& cookie) { uploads_.createAssetAssociationIfNeeded(cookie); }
   int uploadClipProxy(const Cookie& cookie, const Items& items) { return uploads_.uploadClipProxy(cookie, items); }
   int uploadClipMediaFiles(const EditPtr& edit, const Items& items, const MediaSpaceFolder& folder)
   {
      return uploads_.uploadClipMediaFiles(edit, items, folder);
   }
   int sendProxyFile(const iFileManager::DirectoryItem& item, const LightweightString<wchar_t>& name)
   {
      return uploads_.sendProxyFile(item, name);
   }
   const Zb::UUID& getAssetAssociationUUID() const { return uploads_.getAssetAssociationUUID(); }
   static Zb::UUID cookieUUID(const Cookie& cookie) { return SarnExportUploads::cookieUUID(cookie); }

protected:
   explicit SarnExporter(const LightweightString<char>& formatID);

   ZbSarn::Server& server() const { return SarnExportUploads::server(); }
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

   SarnExportCache cache_;
   SarnExportUploads uploads_;
   LightweightString<wchar_t> lastAAFFile_;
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
