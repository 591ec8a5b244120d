#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

namespace Zb::FilespecUtils {

// folder + name + extension, with the name made one valid file name: every character a file
// name cannot hold on the editor's file systems ('/', '\\', ':', '*', '?', '"', '<', '>',
// '|', NUL and control characters) becomes replacement. A name that is then empty, "." or
// ".." gives the empty path, with a log line. keepPath: a name's folders are kept (false:
// the name is one file name).
UTILITY_API LightweightString<wchar_t> makeValidFilespecNTFS(const LightweightString<wchar_t>& folder,
                                                             const LightweightString<wchar_t>& name,
                                                             const LightweightString<wchar_t>& extension, bool keepPath,
                                                             wchar_t replacement);

} // namespace Zb::FilespecUtils

// a and b joined by exactly one separator: '/' is added unless a ends with '/' or '\\' or b
// starts with '/', and a '/' on both sides is taken once; either may be empty.
UTILITY_API LightweightString<wchar_t> joinPaths(const LightweightString<wchar_t>& a, const LightweightString<wchar_t>& b);

// Whether path is folder or lies in it, comparing whole components ("/a/bc" is not in
// "/a/b"); trailing '/' are ignored. False for an empty folder.
UTILITY_API bool isPathInFolder(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& folder);
// Whether a component of path, split at '/' and '\\', is "..".
UTILITY_API bool hasParentStep(const LightweightString<wchar_t>& path);
// joinPaths(folder, relative) when that stays in folder: empty for an empty folder, a
// relative path with a ".." step, or a result outside folder.
UTILITY_API LightweightString<wchar_t> joinPathsWithin(const LightweightString<wchar_t>& folder,
                                                       const LightweightString<wchar_t>& relative);

// A path written on another system in local form: every '\\' becomes '/'.
UTILITY_API LightweightString<wchar_t> fixForeignOSFileName(const LightweightString<wchar_t>& path);
UTILITY_API LightweightString<wchar_t> fixForeignOSFileName(const LightweightString<char>& path);
