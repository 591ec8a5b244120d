#pragma once

#include "OS/LightweightString.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditModification.h"
#include "outside/utility/LoggerHandle.h"

#include <cstdint>
#include <map>

// The project's cache of exported AAF and XML files, its "AAF" folder: an edit's files are
// named after its cookie (the cookie of the sequence it was exported from, when it was),
// the server clips' AAF files after theirs, and the drag-and-drop exporter's files lie in
// folders named after the items. Emptied when a Sarn project is entered; an edit's files go
// when it changes.
//
// Takes no lock: one thread at a time uses an object.
class SarnExportCache
{
public:
   // Fixes the folder to the current project's.
   SarnExportCache();

   // The current project's AAF folder, created when missing.
   static WString getLocalAAFFolder();
   // The folder fixed at construction.
   const WString& getFolder() const { return folder_; }
   WString getLocalAAFFile(const Cookie& cookie) const;
   // The wildcard "<edit name>.*xml" in the AAF folder; empty when the edit cannot be
   // opened or its name is no single safe file name.
   WString getLocalXMLFile(const Cookie& cookie) const;
   // Where the edit's export with that extension is kept.
   WString getCachedFile(const EditPtr& edit, const Cookie& cookie, const WString& extension) const;

   // Deletes the cached exports of the edit: exactly "<edit name>.aaf", "<edit name>.xml",
   // "<cookie>.aaf" and "<cookie>.xml" (with the XML exporter's other extensions) in the
   // AAF folder; a name that is no single safe file name deletes nothing of its own.
   void deleteLocalCachedExports(const Cookie& cookie);
   // Drops a clip's cached exports when its markers or log attributes changed.
   void handleLocalClipModification(const EditPtr& edit, const EditModifications& mods);
   // Empties the AAF folder of the project just entered.
   static void handleProjectEntry();

   // Fetches the AAF files of the server clips the edit references whose high-resolution
   // media is not here; a file already cached is not fetched again. Failures go to log.
   void retrieveClipAAFFilesForEdit(const Cookie& cookie, const LoggerHandle& log);
   // The edit's references that are server clips, by cookie, with their server ids.
   static void getRemoteClipsReferencedByEdit(const Cookie& cookie, std::map<Cookie, int32_t>& clips);
   void retrieveClipAAFFile(const Cookie& cookie, int32_t clipID, const LoggerHandle& log);

   // The cookie the edit's cached AAF and XML are named after: its "ExportSource" cookie
   // when valid, else cookie itself.
   static Cookie cacheCookie(const EditPtr& edit, const Cookie& cookie);
   // A name usable as one file inside a folder.
   static bool isSafeFileName(const WString& name);

private:
   void deleteCachedFile(const WString& name) const;

   WString folder_;
};
