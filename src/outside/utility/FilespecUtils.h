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

// Whether name -- text from outside: a file's, an archive's or a server's name -- can be used
// as one file or folder name inside a local folder: not empty, not "." or "..", no '/', '\\',
// NUL or control character, at most 255 bytes as UTF-8. Every path made from such text is
// made through this rule (or joinFileName).
UTILITY_API bool isSafeFileName(const LightweightString<wchar_t>& name);
// folder joined with name when name is one safe file name (isSafeFileName) and folder is not
// empty; otherwise empty, with a log line naming the name.
UTILITY_API LightweightString<wchar_t> joinFileName(const LightweightString<wchar_t>& folder,
                                                    const LightweightString<wchar_t>& name);

// A path written on another system in local form: every '\\' becomes '/'.
UTILITY_API LightweightString<wchar_t> fixForeignOSFileName(const LightweightString<wchar_t>& path);
UTILITY_API LightweightString<wchar_t> fixForeignOSFileName(const LightweightString<char>& path);
