/*
 * Turns a virtual image name into its cookie, asks the current remote project space where that
 * image's file is, and then decodes, copies or maps the file through the file manager. Decoding
 * reads a local copy in the thumbnail folder, while existence checks and mounted paths follow the
 * online locations instead. The object holds no state of its own: the project space is looked up
 * again for each request, so one name can resolve differently after the project space changes.
 */
#include "zbd/Sarn/repository/RemoteImageLoader.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "edit/iMediaFileRepository.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/assets/MediaSpaceFileProvider.h"
#include "zbd/Sarn/repository/MediaRepository.h"

#include <cwchar>

namespace {

// May return null, so firstLocation() and findOnlineFile() test the pointer before they use it.
iRemoteProjectSpace* currentRepository()
{
   return ProjectSpacesManager::getResourceForRemoteProjectSpace(LightweightString<wchar_t>());
}

// The text after the name's last '.', when it is one safe piece of a file name; empty
// otherwise.
LightweightString<wchar_t> safeExtension(const LightweightString<wchar_t>& name)
{
   // Scans backwards, so "a.tar.gz" gives "gz". A separator met before a dot ends the scan, so
   // "dir.x/file" gives an empty string rather than "x/file".
   for (unsigned i = name.size(); i > 0; --i) {
      const wchar_t c = name[i - 1];
      if (c == L'.')
         return name.substr(i);
      if (c < 0x20 || std::wcschr(L"/\\:*?\"<>|", c) != nullptr)
         return LightweightString<wchar_t>();
   }
   return LightweightString<wchar_t>();
}

} // namespace

RemoteImageLoader::RemoteImageLoader()
{
   OS()->fileMgr()->registerFileProvider(this);
}

RemoteImageLoader::~RemoteImageLoader()
{
   // Both registries know this object by its bare address, so both have to drop it before it is
   // gone.
   ZbImage::Loader::deregisterImageLoader(this);
   OS()->fileMgr()->deRegisterFileProvider(this);
}

LightweightString<wchar_t> RemoteImageLoader::makeVirtualFileName(const Cookie& image)
{
   return LightweightString<wchar_t>(L"Virtual:RemoteImageLoader ") + image.asWString() + L".SarnRemoteImage";
}

Cookie RemoteImageLoader::cookieOf(const LightweightString<wchar_t>& name)
{
   return Cookie(toUTF8(stripPathAndExt(name)));
}

LightweightString<wchar_t> RemoteImageLoader::firstLocation(iRemoteProjectSpace* repository, const Cookie& image)
{
   if (!repository || image.isNull())
      return LightweightString<wchar_t>();
   const std::vector<LightweightString<wchar_t>> locations = repository->getFileLocations(image, 0);
   return locations.empty() ? LightweightString<wchar_t>() : locations.front();
}

bool RemoteImageLoader::canLoad(const LightweightString<wchar_t>& name)
{
   return ZbImage::Loader::canLoadImage(name);
}

Zb::Image::Surface RemoteImageLoader::loadSurface(const LightweightString<wchar_t>& name, uint32_t format)
{
   iRemoteProjectSpace* repository = currentRepository();
   // A name of this provider names its cookie itself: its real file name is the image's
   // location, whose name is not the cookie.
   iFileManager* files = OS()->fileMgr();
   const Cookie image =
      cookieOf(files->getProviderFor(name) == this ? files->getVirtualTarget(name) : files->getRealFilename(name));
   // A null repository or a null cookie gives an empty source here, which the check below turns
   // into an empty surface.
   const LightweightString<wchar_t> source = firstLocation(repository, image);
   const LightweightString<wchar_t> extension = safeExtension(source);
   const LightweightString<wchar_t> folder =
      ZbSarn::MediaRepository::getThumbnailFolder(dynamic_cast<const iMediaFileRepository*>(repository));
   if (source.empty() || extension.empty() || folder.empty())
      return Zb::Image::Surface();
   // For cookie C and a source ending in "pic.png" the copy is "C.png" in the thumbnail folder.
   // Without a usable extension there is no copy name, hence the early return above.
   const LightweightString<wchar_t> copy = joinPaths(folder, image.asWString()) + L"." + extension;
   // The copy is found by cookie and extension alone; one that is already there is decoded without
   // asking for the source again.
   if (!files->fileExists(copy)) {
      files->createDirectory(folder);
      // Another thread making the same copy at once leaves it in place too.
      const int copied = files->copyFile(source, copy, true, iFileManager::ProgressCallback());
      if (copied != iFileManager::eCopied && copied != iFileManager::eTargetExists)
         return Zb::Image::Surface();
   }
   return ZbImage::Loader::loadSurface(copy, format);
}

LightweightString<wchar_t> RemoteImageLoader::findOnlineFile(const LightweightString<wchar_t>& target)
{
   iRemoteProjectSpace* repository = currentRepository();
   const Cookie image = cookieOf(target);
   if (!repository || image.isNull())
      return LightweightString<wchar_t>();
   for (const LightweightString<wchar_t>& location : repository->getFileLocations(image, MountPointInfo::eOnline)) {
      // The target starts with the space's UUID: with UUID "U1" mounted at M, "U1/a/b.png" is cut
      // to "/a/b.png" and joined below M. The first location on a mounted space wins.
      const LightweightString<wchar_t> path = OS()->fileMgr()->getVirtualTarget(location);
      const MountPointInfo space = ZbSarn::MediaSpaceFileProvider::findMediaSpaceForFile(path);
      if (space.isMounted())
         return joinPathsWithin(space.mount_->mountLocation(), path.substr(space.args_.uuid_.size()));
   }
   return LightweightString<wchar_t>();
}

bool RemoteImageLoader::fileExists(const LightweightString<wchar_t>& target)
{
   // Stricter than copyFile(), which takes the first location of any accessibility: here the image
   // must be online and its space mounted.
   const LightweightString<wchar_t> online = findOnlineFile(target);
   return !online.empty() && OS()->fileMgr()->fileExists(online);
}

int RemoteImageLoader::copyFile(const LightweightString<wchar_t>& target, const LightweightString<wchar_t>& destination,
                                bool failIfExists, iFileManager::ProgressCallback progress)
{
   const LightweightString<wchar_t> source = firstLocation(currentRepository(), cookieOf(target));
   if (source.empty())
      return iFileManager::eCopyFailed;
   return OS()->fileMgr()->copyFile(source, destination, failIfExists, progress);
}

// Asks the file manager about the image's location, not about the virtual name, so the result does
// not carry the cookie. That is why loadSurface() treats names of this provider separately.
LightweightString<wchar_t> RemoteImageLoader::getRealFilename(const LightweightString<wchar_t>& target)
{
   const LightweightString<wchar_t> source = firstLocation(currentRepository(), cookieOf(target));
   return source.empty() ? source : OS()->fileMgr()->getRealFilename(source);
}

// Takes the full name, so the provider part is removed before the cookie is read from it.
LightweightString<wchar_t> RemoteImageLoader::getMountedFilename(const LightweightString<wchar_t>& name)
{
   return findOnlineFile(OS()->fileMgr()->getVirtualTarget(name));
}
