#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

#include <functional>

// How projects lie in the folder of a project space (only restoreProject is exported). A
// project is the folder named by its cookie's text, or by another spelling of it that exists
// (the number without its leading zeros, or in capitals). A project is built in a folder
// beside its place and renamed into place when whole; one being deleted is first renamed out
// of its place; files restored into one are gathered beside it first. Those folders are named
// ".<name>.creating-<process>-<n>", ".<name>.deleting-<process>-<n>",
// ".<name>.restoring-<process>-<n>" and, once gathered whole, ".<name>.restored-<process>-<n>",
// which the project list ignores: a folder named by a cookie never starts with a point. Each
// holds the record that this program made it and the folder of what the operation works on
// (below). A process holds a lock on each such folder of its own while it works in it, so
// that the clean-up tells one under way from one left by a process that has gone whatever
// their process numbers (reused, or the same for every start in a pid namespace). The
// clean-up finishes or removes only folders of this user that hold the record: anything else
// of such a name (another user's, another program's) is left alone and logged once.
namespace ProjectFolders {

// What an operation's folder holds: the record that this program made it, made before
// anything else, and the folder of what the operation gathers, builds or takes away.
inline constexpr char kUnfinishedRecord[] = ".made_by_this_program";
inline constexpr char kUnfinishedHeld[] = "held";

// The lock on a folder of an operation under way, released when destroyed.
class FolderLock
{
public:
   FolderLock() = default;
   explicit FolderLock(int descriptor) : descriptor_(descriptor) {}
   FolderLock(FolderLock&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
   FolderLock& operator=(FolderLock&& other) noexcept;
   FolderLock(const FolderLock&) = delete;
   FolderLock& operator=(const FolderLock&) = delete;
   ~FolderLock();
   bool held() const { return descriptor_ >= 0; }
   int descriptor() const { return descriptor_; }

private:
   int descriptor_ = -1;
};

// Of two folder names that read as cookie, whether `name` is its folder rather than `other`:
// the cookie's own text first, then the first in byte order.
bool isPreferred(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& other, const Cookie& cookie);

// The name of the project's folder in the space's folder (which ends in the separator): the
// existing folder that reads as cookie (see isPreferred), else the cookie's text.
LightweightString<wchar_t> folderName(const LightweightString<wchar_t>& space, const Cookie& cookie);

// The space's folder with its separator; empty, with a log line saying what was refused,
// when there is none.
LightweightString<wchar_t> spaceFolder(const LightweightString<wchar_t>& space, const char* refused);

// Makes a new folder beside the project `name` of the space in which a creation builds it,
// locked by `lock` until the creation has ended; its path with the separator, empty when it
// cannot be made. Once the folder is renamed into place, removeFolder takes what is left.
LightweightString<wchar_t> makeCreationFolder(const LightweightString<wchar_t>& space, const LightweightString<wchar_t>& name,
                                              FolderLock& lock);

// Removes a folder made by makeCreationFolder, whatever it holds, with the operation's
// folder it lies in (also once the folder itself has been renamed away).
void removeFolder(const LightweightString<wchar_t>& folder);

// Deletes the project folder `name` of the space: renamed out of the list first, so that an
// interrupted deletion leaves no half project behind. False when it cannot be renamed.
bool deleteProjectFolder(const LightweightString<wchar_t>& space, const LightweightString<wchar_t>& name);

// Lays files over the project of the space (its folder, made when there is none): `stage`
// writes them into a new folder beside the project (its path with the separator), then they
// are moved into the project, each file by a rename. Should the process end on the way, the
// next removeUnfinished finishes the moves once the folder was whole and drops it otherwise,
// so the project gets every staged file or none. The files are moved only into a folder of
// this user's, opened never through a link: in place of a link (or of another user's
// folder) nothing is moved, the staged files are dropped and the log says why. True when
// stage gave true and every file was moved; a file that cannot be moved is logged and dropped.
EDITING_API bool restoreProject(const LightweightString<wchar_t>& space, const Cookie& project,
                                const std::function<bool(const LightweightString<wchar_t>& folder)>& stage);

// Removes what interrupted operations of this program left in the space: the folders no
// process holds locked (one that is locked is in use); the files of a whole restore folder
// are moved into its project first, when that is there.
void removeUnfinished(const LightweightString<wchar_t>& space);

// The folder of a project (or the lobby) that archive files are unpacked into, one folder each.
inline constexpr wchar_t kImportFolder[] = L"Imported";

// As restoreProject, for the folder `name` of the folder `base` (ending in the separator),
// whatever its name: the files gathered are laid over that folder (made when there is none),
// all of them or, should the process end on the way, all at the next removeUnfinishedIn of
// base. A stage that gives false and gathered nothing lays nothing.
EDITING_API bool layFilesOver(const LightweightString<wchar_t>& base, const LightweightString<wchar_t>& name,
                              const std::function<bool(const LightweightString<wchar_t>& folder)>& stage);

// As removeUnfinished, for the folders layFilesOver left in `folder` (ending in the
// separator); `projects`: only those for projects' folders, as in a project space.
EDITING_API void removeUnfinishedIn(const LightweightString<wchar_t>& folder, bool projects);

} // namespace ProjectFolders
