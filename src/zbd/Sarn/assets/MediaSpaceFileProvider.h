#pragma once

#include "OS/LightweightString.h"
#include "OS/iFileProvider.h"
#include "edit/MountPointInfo.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/utility/Cookie.h"

class iRemoteProjectSpace;

namespace ZbSarn {

// The high-resolution media files of the server's media spaces (provider id
// "SarnMediaSpace"). A target is a space's uuid, then '/' and the file's path in the space.
// A mounted space's files are read from its mount folder; other spaces' files are copied
// down through the server.
//
// A target's space is the first media space whose uuid is the target's first path
// component (case-sensitive). The path after the uuid never leaves the space: one with a
// ".." step, or one that would lie outside the mount folder, gives no file, empty names, 0
// and a failed copy.
//
// Registered with the file manager for its life. Safe from any thread: every call works on
// a copy of the connection's media-space list.
class MediaSpaceFileProvider : public iFileProvider
{
public:
   // space: the repository whose clips' file locations are walked; may be null.
   explicit MediaSpaceFileProvider(iRemoteProjectSpace* space);
   ~MediaSpaceFileProvider() override;
   MediaSpaceFileProvider(const MediaSpaceFileProvider&) = delete;
   MediaSpaceFileProvider& operator=(const MediaSpaceFileProvider&) = delete;

   // The media space of the name (connection list, no refresh); an entry without uuid when
   // none matches.
   static MountPointInfo findMediaSpaceForFile(const LightweightString<wchar_t>& name);
   static bool isValid(const MountPointInfo& space) { return !space.args_.uuid_.empty(); }
   // The space uuid and path of a target (a name's target with '\\' made '/'), with the
   // space's display name.
   static MediaSpaceFolder parseVirtualFilename(const LightweightString<wchar_t>& virtualName);

   // The local clip that uses the file: a target beginning "E00-" is itself the clip's
   // cookie; otherwise the editor's media-file map of the real file name.
   Cookie getClipForMediaFile(const LightweightString<wchar_t>& target);
   // The file's local path on a mounted space; empty when there is none.
   LightweightString<wchar_t> findOnlineFile(const LightweightString<wchar_t>& target);

   // iFileProvider
   Zb::Ptr<iFile> openFile(const LightweightString<wchar_t>& target, uint32_t access, iFile::eOpenBehaviour behaviour,
                           iFile::eShareMode share, uint32_t attributes) override;
   bool fileExists(const LightweightString<wchar_t>& target) override;
   uint64_t getFileSize(const LightweightString<wchar_t>& target) override;
   uint32_t getFileAttributes(const LightweightString<wchar_t>& target) override;
   iFileManager::DirectoryItem getInfo(const LightweightString<wchar_t>& target) override;
   int copyFile(const LightweightString<wchar_t>& source, const LightweightString<wchar_t>& destination, bool failIfExists,
                iFileManager::ProgressCallback progress) override;
   LightweightString<wchar_t> getID() const override { return L"SarnMediaSpace"; }
   LightweightString<wchar_t> getRealFilename(const LightweightString<wchar_t>& target) override;
   bool isStreamingFile(const LightweightString<wchar_t>&) override { return false; }
   LightweightString<wchar_t> getMountedFilename(const LightweightString<wchar_t>& name) override;
   LightweightString<wchar_t> getDisplayFilename(const LightweightString<wchar_t>& target) override;

private:
   // Copies the file of a space that is not mounted through the server's transfer service.
   static int download(const MountPointInfo& space, const LightweightString<wchar_t>& path,
                       const LightweightString<wchar_t>& destination, bool failIfExists, iFileManager::ProgressCallback progress);

   iRemoteProjectSpace* space_;
};

} // namespace ZbSarn
