// The Melodrift repository as a file provider: the previews of cues, streamed from the
// service, under virtual names ("Virtual:MDT <preview address>").

#include "zbd/Melodrift/MelodriftResource.h"

#include "outside/importexport/StreamingFile.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>

namespace {

// "Virtual:MDT ", with which the provider's names begin: its id never changes, so the
// prefix is made once.
const LightweightString<wchar_t>& namePrefix(iFileProvider& provider)
{
   static const LightweightString<wchar_t> prefix = provider.iFileProvider::makeVirtualFileName(LightweightString<wchar_t>());
   return prefix;
}

} // namespace

LightweightString<wchar_t> MelodriftResource::remoteToVirtualLocal(const LightweightString<wchar_t>& remote) const
{
   // The provider is this object, reached through the base's pointer to it.
   return fileProvider_ ? fileProvider_->makeVirtualFileName(remote) : LightweightString<wchar_t>();
}

LightweightString<wchar_t> MelodriftResource::previewLocation(std::string_view address) const
{
   // An address in plain ASCII is widened straight behind the prefix, in one block; any
   // other goes the long way.
   constexpr size_t kRoom = 512;
   if (fileProvider_ == static_cast<const iFileProvider*>(this)) {
      const LightweightString<wchar_t>& prefix = namePrefix(*fileProvider_);
      const size_t length = prefix.size() + address.size();
      if (length <= kRoom && std::all_of(address.begin(), address.end(), [](char c) { return c > 0; })) {
         wchar_t name[kRoom];
         std::copy(address.begin(), address.end(), std::copy(prefix.begin(), prefix.end(), name));
         return LightweightString<wchar_t>(name, unsigned(length));
      }
   }
   return remoteToVirtualLocal(fromUTF8(LightweightString<char>(address.data(), unsigned(address.size()))));
}

LightweightString<wchar_t> MelodriftResource::makeVirtualFileName(const LightweightString<wchar_t>& path)
{
   const LightweightString<wchar_t>& prefix = namePrefix(*this);
   LightweightString<wchar_t> name;
   name.join(prefix.c_str(), prefix.size(), path.c_str(), path.size());
   return name;
}

LightweightString<wchar_t> MelodriftResource::getProxyExtension() const
{
   // One shared text: every asset of a search carries it.
   static const LightweightString<wchar_t> extension(L"mp3");
   return extension;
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
