/*
 * Builds a folder's path from its parent's path and its name. A joined "a/b" becomes "/a/b", while
 * "/a/b" stays as it is.
 */
#include "zbd/Sarn/assets/SarnFolder.h"

#include "outside/utility/FilespecUtils.h"

namespace ZbSarn {

Folder::Folder(const MountPointInfo& mediaSpace, const LightweightString<wchar_t>& parentPath,
               const LightweightString<wchar_t>& folderName)
   : path(fixForeignOSFileName(joinPaths(parentPath, folderName))), name(folderName), space(mediaSpace)
{
   if (!path.startsWith(L"/"))
      path = LightweightString<wchar_t>(L"/") + path;
}

} // namespace ZbSarn
