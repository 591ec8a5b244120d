#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iFileProvider.h"
#include "outside/media/ZbImage.h"
#include "outside/utility/Cookie.h"

class iRemoteProjectSpace;

// The server's images (provider id "RemoteImageLoader"), named by their local cookie:
// "Virtual:RemoteImageLoader <cookie>.SarnRemoteImage". An image is copied once from its
// first file location into the repository's thumbnail folder, as "<cookie>.<extension of
// that location>", and decoded from that copy afterwards. The repository is the remote
// project space of the current project space. Registered with the file manager for its
// life, and with the image library while the repository registers it. Any thread.
class RemoteImageLoader : public ZbImage::iLoader, public iFileProvider
{
public:
   RemoteImageLoader();
   ~RemoteImageLoader() override;
   RemoteImageLoader(const RemoteImageLoader&) = delete;
   RemoteImageLoader& operator=(const RemoteImageLoader&) = delete;

   static LightweightString<wchar_t> makeVirtualFileName(const Cookie& image);
   // The file's local path on a mounted space (from the image's online locations); empty
   // when there is none.
   static LightweightString<wchar_t> findOnlineFile(const LightweightString<wchar_t>& target);

   // ZbImage::iLoader
   bool canLoad(const LightweightString<wchar_t>& name) override;
   Zb::Image::Surface loadSurface(const LightweightString<wchar_t>& name, uint32_t format) override;

   // iFileProvider
   using iFileProvider::makeVirtualFileName;
   Zb::Ptr<iFile> openFile(const LightweightString<wchar_t>&, uint32_t, iFile::eOpenBehaviour, iFile::eShareMode,
                           uint32_t) override
   {
      return Zb::Ptr<iFile>();
   }
   bool fileExists(const LightweightString<wchar_t>& target) override;
   uint64_t getFileSize(const LightweightString<wchar_t>&) override { return 0; }
   int copyFile(const LightweightString<wchar_t>& target, const LightweightString<wchar_t>& destination, bool failIfExists,
                iFileManager::ProgressCallback progress) override;
   LightweightString<wchar_t> getID() const override { return L"RemoteImageLoader"; }
   LightweightString<wchar_t> getRealFilename(const LightweightString<wchar_t>& target) override;
   bool isStreamingFile(const LightweightString<wchar_t>&) override { return false; }
   LightweightString<wchar_t> getMountedFilename(const LightweightString<wchar_t>& name) override;
   LightweightString<wchar_t> getDisplayFilename(const LightweightString<wchar_t>& target) override { return target; }

private:
   // The cookie named by a file name's name part; null when it names none.
   static Cookie cookieOf(const LightweightString<wchar_t>& name);
   // The first of the image's file locations (any accessibility); empty when none.
   static LightweightString<wchar_t> firstLocation(iRemoteProjectSpace* repository, const Cookie& image);
};
