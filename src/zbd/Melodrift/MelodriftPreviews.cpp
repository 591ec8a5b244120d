// The Melodrift repository as a file provider: the previews of cues, streamed from the
// service, under virtual names ("Virtual:MDT <preview address>").

#include "zbd/Melodrift/MelodriftResource.h"

#include "outside/importexport/StreamingFile.h"

LightweightString<wchar_t> MelodriftResource::remoteToVirtualLocal(const LightweightString<wchar_t>& remote) const
{
   // The provider is this object, reached through the base's pointer to it.
   return fileProvider_ ? fileProvider_->makeVirtualFileName(remote) : LightweightString<wchar_t>();
}

LightweightString<wchar_t> MelodriftResource::getProxyExtension() const
{
   return L"mp3";
}

Zb::Ptr<iFile> MelodriftResource::openFile(const LightweightString<wchar_t>& name, uint32_t, iFile::eOpenBehaviour,
                                           iFile::eShareMode, uint32_t)
{
   LightweightString<wchar_t> host;
   LightweightString<wchar_t> path;
   bool secure = false;
   if (!parseURI(name, host, path, secure) || host.empty() || path.empty())
      return Zb::Ptr<iFile>();
   // Previews need no sign-in: the request carries no credentials and no token.
   iHTTPServer::ConnectionRequest request;
   request.host = host;
   request.secure = secure;
   const Zb::Ptr<iHTTPServer> connection = makeConnection(request);
   if (!connection)
      return Zb::Ptr<iFile>();
   return StreamingFile::create(connection, path, name, LightweightString<wchar_t>(), 0);
}

bool MelodriftResource::fileExists(const LightweightString<wchar_t>&)
{
   return true;
}

int MelodriftResource::copyFile(const LightweightString<wchar_t>& source, const LightweightString<wchar_t>& destination,
                                bool failIfExists, iFileManager::ProgressCallback progress)
{
   const Zb::Ptr<StreamingFile> file =
      Zb::dynamicCast<StreamingFile>(openFile(source, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0));
   return file ? file->saveAs(destination, failIfExists, progress) : int(iFileManager::eCopyFailed);
}

LightweightString<wchar_t> MelodriftResource::getRealFilename(const LightweightString<wchar_t>& name)
{
   return name;
}

bool MelodriftResource::isStreamingFile(const LightweightString<wchar_t>&)
{
   return true;
}

LightweightString<wchar_t> MelodriftResource::getMountedFilename(const LightweightString<wchar_t>& name)
{
   if (name.size() < 3)
      return name;
   return name.substr(0, name.size() - 3) + getProxyExtension();
}

LightweightString<wchar_t> MelodriftResource::getDisplayFilename(const LightweightString<wchar_t>& name)
{
   return getRealFilename(name);
}
