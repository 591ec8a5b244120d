#pragma once

#include "OS/LightweightStringFwd.h"
#include "outside/utility/Cookie.h"

// How projects lie in the folder of a project space (not exported). A project is the folder
// named by its cookie's text, or by another spelling of it that exists (the number without
// its leading zeros, or in capitals). A project is built in a folder beside its place and
// renamed into place when whole; one being deleted is first renamed out of its place. Those
// folders are named ".<name>.creating-<process>-<n>" and ".<name>.deleting-<process>-<n>",
// which the project list ignores: a folder named by a cookie never starts with a point.
namespace ProjectFolders {

// Of two folder names that read as cookie, whether `name` is its folder rather than `other`:
// the cookie's own text first, then the first in byte order.
bool isPreferred(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& other, const Cookie& cookie);

// The name of the project's folder in the space's folder (which ends in the separator): the
// existing folder that reads as cookie (see isPreferred), else the cookie's text.
LightweightString<wchar_t> folderName(const LightweightString<wchar_t>& space, const Cookie& cookie);

// The space's folder with its separator; empty, with a log line saying what was refused,
// when there is none.
LightweightString<wchar_t> spaceFolder(const LightweightString<wchar_t>& space, const char* refused);

// Makes a new folder beside the project `name` of the space in which a creation builds it;
// its path with the separator, empty when it cannot be made.
LightweightString<wchar_t> makeCreationFolder(const LightweightString<wchar_t>& space, const LightweightString<wchar_t>& name);

// Removes a folder made by makeCreationFolder, whatever it holds.
void removeFolder(const LightweightString<wchar_t>& folder);

// Deletes the project folder `name` of the space: renamed out of the list first, so that an
// interrupted deletion leaves no half project behind. False when it cannot be renamed.
bool deleteProjectFolder(const LightweightString<wchar_t>& space, const LightweightString<wchar_t>& name);

// Removes what interrupted operations left in the space: every deletion's folder, and the
// creation folders of processes that have gone (one of a running process may be in use).
void removeUnfinished(const LightweightString<wchar_t>& space);

} // namespace ProjectFolders
