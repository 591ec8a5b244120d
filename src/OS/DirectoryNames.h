#pragma once

#include "OS/ZbExport.h"
#include "OS/iFileManager.h"

#include <cstddef>
#include <vector>

// The entries getDirectoryContents lists for the same arguments, in the same order, with names
// and kinds only: flags eFileFlag or eFolderFlag, and eHiddenFlag; no sizes, dates or access
// flags, and a link is a folder even when it leads nowhere. Each entry's kind comes from the
// folder listing itself, so no entry is looked up unless the file system leaves its kind open.
// The listing stops once `most` entries are taken: the first ones in the folder's order.
HOSTOS_API void getDirectoryNames(const LightweightString<wchar_t>& pathWithPattern,
                                  std::vector<iFileManager::DirectoryItem>& items, bool files, bool folders,
                                  size_t most = size_t(-1));
