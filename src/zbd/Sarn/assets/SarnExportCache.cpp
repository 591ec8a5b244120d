/*
 * Manages the project's folder of exported AAF and XML files: it builds their names, deletes files
 * that may no longer match their edit, and adds AAF files of clips held on the server. An export
 * can be stored under the edit's cookie or its name, so clean-up tries both with each known
 * extension. For a sequence, the server clips it references are collected first, then fetched one
 * by one where their high-resolution media is missing here.
 */
#include "zbd/Sarn/assets/SarnExportCache.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/importexport/EditExportResources.h"
#include "outside/media/SystemCache.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnID.h"

#include <algorithm>

SarnExportCache::SarnExportCache() : folder_(getLocalAAFFolder())
{
}

// A name passes only when the NTFS clean-up leaves it unchanged, so a name that would need a
// character replaced is refused rather than altered. Altering it could make it equal to another
// edit's file name.
bool SarnExportCache::isSafeFileName(const WString& name)
{
   // One safe file name, and nothing a file name on another system cannot hold.
   return ::isSafeFileName(name) && Zb::FilespecUtils::makeValidFilespecNTFS(WString(), name, WString(), false, L'_') == name;
}

// An edit that failed to open is accepted and gives the cookie back. Two edits with the same
// "ExportSource" share one cached file per extension, because getCachedFile builds its name from
// this result.
Cookie SarnExportCache::cacheCookie(const EditPtr& edit, const Cookie& cookie)
{
   if (!edit)
      return cookie;
   const Cookie source = edit->getConfig().read<Cookie>("ExportSource");
   return source.isNull() || source.kind() == Cookie::eInvalid ? cookie : source;
}

WString SarnExportCache::getLocalAAFFolder()
{
   const WString folder = joinPaths(getProjectDirectory(Cookie(), WString()), L"AAF");
   if (!OS()->fileMgr()->fileExists(folder))
      OS()->fileMgr()->createDirectory(folder);
   return folder;
}

WString SarnExportCache::getLocalAAFFile(const Cookie& cookie) const
{
   return joinPaths(folder_, cookie.asWString() + L".aaf");
}

WString SarnExportCache::getLocalXMLFile(const Cookie& cookie) const
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit || !isSafeFileName(edit->getName()))
      return WString();
   // An edit named "Cut 1" gives "Cut 1.*xml", which matches "Cut 1.xml" as well as longer
   // extensions that end in xml.
   return joinPaths(folder_, edit->getName() + L".*xml");
}

WString SarnExportCache::getCachedFile(const EditPtr& edit, const Cookie& cookie, const WString& extension) const
{
   return joinPaths(folder_, cacheCookie(edit, cookie).asWString() + WString(L".") + extension);
}

void SarnExportCache::deleteCachedFile(const WString& name) const
{
   if (!isSafeFileName(name))
      return;
   const WString path = joinPaths(folder_, name);
   if (OS()->fileMgr()->fileExists(path))
      OS()->fileMgr()->deleteFile(path);
}

void SarnExportCache::deleteLocalCachedExports(const Cookie& cookie)
{
   std::vector<WString> extensions{L"aaf", L"xml"};
   // The plug-in is asked for the extensions of two flavours, and the find keeps one already
   // listed from being tried twice. Without the plug-in, the list stays at aaf and xml.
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
   const WString own = joinPaths(folder_, cookie.asWString());
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(joinPaths(own, L"*"), items, true, false);
   // The edit name is compared with names from the listing and not joined to a path, so a name
   // with a separator in it matches no file here.
   for (const iFileManager::DirectoryItem& item : items)
      if (edit && std::find_if(extensions.begin(), extensions.end(), [&](const WString& extension) {
                     return item.name == edit->getName() + WString(L".") + extension;
                  }) != extensions.end())
         OS()->fileMgr()->deleteFile(joinPaths(own, item.name));
}

// Static, so it works out the folder afresh instead of using one fixed for an earlier project. It
// goes one level down and deletes files; the item folders themselves stay.
void SarnExportCache::handleProjectEntry()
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

void SarnExportCache::handleLocalClipModification(const EditPtr& edit, const EditModifications& mods)
{
   if (edit && mods.includesAnyOf({EditModification::eMarkerChange, EditModification::eLogAttributeChange}))
      deleteLocalCachedExports(edit->getCookie());
}

void SarnExportCache::retrieveClipAAFFilesForEdit(const Cookie& cookie, const LoggerHandle& log)
{
   std::map<Cookie, int32_t> clips;
   getRemoteClipsReferencedByEdit(cookie, clips);
   for (const auto& [clip, id] : clips)
      if (!MaterialManager::isHighResMediaAvailable(clip))
         retrieveClipAAFFile(clip, id, log);
}

void SarnExportCache::getRemoteClipsReferencedByEdit(const Cookie& cookie, std::map<Cookie, int32_t>& clips)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit)
      return;
   for (const Cookie& reference : edit->getReferences(2)) {
      // References that convert to the same edit cookie share one map entry, so a clip used many
      // times is looked at once.
      const Cookie clip = convertCookie(reference, Cookie::eEdit, 0);
      const WString id = ZbSarn::CompoundID::getComponent(ExtIDMgr::getAssociatedID(clip, L"Sarn"), L"id");
      // A missing or unreadable id becomes -1 and is dropped. The upper bound has to be tested
      // before the cast: 4294967297 would otherwise turn into 1 and fetch another clip's file.
      const int64_t number = id.empty() ? -1 : Zb::Int64FromWString(id, -1);
      if (number >= 0 && number <= INT32_MAX)
         clips[clip] = int32_t(number);
   }
}

void SarnExportCache::retrieveClipAAFFile(const Cookie& cookie, int32_t clipID, const LoggerHandle& log)
{
   const WString path = getLocalAAFFile(convertCookie(cookie, Cookie::eEdit, 0));
   if (OS()->fileMgr()->fileExists(path))
      return;
   ZbSarn::Server& server = ZbSarn::Connection::instance()->getServer();
   // A clip the server does not return, or one without an AAF, is passed over without a log line;
   // a failed save is logged.
   const Zb::Ptr<ZbSarn::Clip> clip = server.getClip(ZbSarn::DatabaseID(clipID), false);
   if (!clip)
      return;
   const ZbSarn::RemoteFileBlob blob = clip->getRemoteBlob(ZbSarn::RemoteFileBlob::eAAF);
   if (!blob.valid())
      return;
   const auto reply = server.getEx(blob.getEndPoint()).second;
   if (!ZbSarn::Server::saveResponseToFile(reply, path))
      log.write(L"retrieveClipAAFFile: failed to save local aaf file", iTaskLog::eError);
}
