/*
 * Deletes the media file behind an edit, journalling the request before anything is checked, so
 * failed calls are recorded too.
 */
#include "outside/editing/PlayUtil.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditManager.h"
#include "outside/utility/Journal.h"

#include <string>

bool PlayUtil::delete_material_files(const Cookie& material, int mediaTypes)
{
   Journal::record("PlayUtil::delete_material_files", {material.asString().c_str(), std::to_string(mediaTypes)});
   const EditPtr edit = EditManager::openEdit(material);
   if (!edit)
      return false;
   const LightweightString<wchar_t> file = edit->getMediaFile();
   // A file that is already gone counts as success, so repeating the call does no harm.
   if (file.empty() || !OS()->fileMgr()->fileExists(file))
      return true;
   return OS()->fileMgr()->deleteFile(file);
}
