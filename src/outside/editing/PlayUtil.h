#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

// Playback helpers of the editing engine.
namespace PlayUtil {

// Deletes the media file that the edit of `material` in the current project plays
// (journalled as "PlayUtil::delete_material_files" with the cookie and media types). False
// when there is no such edit or its file could not be deleted; an edit without a media
// file has nothing to delete.
EDITING_API bool delete_material_files(const Cookie& material, int mediaTypes);

} // namespace PlayUtil
