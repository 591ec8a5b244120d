/*
 * Serves files of the server's store by turning a target into a store URI and reading it over
 * HTTP. The constructor sets up the connection and the partial folder once, and the other methods
 * only read them. An open gives a stream backed by a partial file where possible, while size and
 * existence both come from one small ranged request. Copying goes through the same open and lets
 * the stream save itself. A null connection or an empty URI ends a call early with no file or 0.
 */
#include "zbd/Sarn/assets/ProxyFileProvider.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OSPrivate/OSPrivate.h"
#include "misc/ResourceStrings.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/importexport/StreamingFile.h"
#include "outside/importexport/StreamingFileMap.h"
#include "outside/utility/Log.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <cwchar>

namespace ZbSarn {

namespace {

const LightweightString<wchar_t>& partialFileExtension()
{
   // Read from the configuration on first use and kept, so a later change of the setting does not
   // alter the names of partial files in the same run.
   static const LightweightString<wchar_t> extension = fromUTF8(config_string("PartialFileExtension", ""));
   return extension;
}

bool isSuccess(const Zb::Ptr<iHTTPResponse>& response)
{
   // A null response counts as status 0 and so as a failure. A ranged GET is normally answered
   // with partial content, but a server may ignore the range and answer OK.
   const int status = response ? response->getStatus() : 0;
   return status == iHTTPResponse::eOK || status == iHTTPResponse::ePartialContent;
}

} // namespace

ProxyFileProvider::ProxyFileProvider(const LightweightString<wchar_t>& serverInstanceID)
{
   // Registration comes before the early returns below, so the destructor's deregistration has a
   // match even when no connection is made.
   OS()->fileMgr()->registerFileProvider(this);
   Connection* connection = Connection::instance();
   if (!connection->isConnected())
      return;
   request_ = connection->getConnectionDetails();
   connection_ = OSPrivate()->network()->createHTTPServer(request_);
   const LightweightString<wchar_t> temp = RepositorySyncer::getTempFolder(L"Sarn", serverInstanceID);
   // Without a temporary folder partialFolder_ stays empty, and openFile then streams without a
   // partial file.
   if (temp.empty())
      return;
   partialFolder_ = joinPaths(temp, L"Partial");
   OS()->fileMgr()->createDirectory(temp);
   OS()->fileMgr()->createDirectory(partialFolder_);
}

ProxyFileProvider::~ProxyFileProvider()
{
   OS()->fileMgr()->deRegisterFileProvider(this);
}

LightweightString<wchar_t> ProxyFileProvider::makeURIForFile(const LightweightString<wchar_t>& target)
{
   const int32_t slash = target.find(L"/");
   if (slash < 0)
      return LightweightString<wchar_t>();
   // The substring keeps its leading slash: "x/a/b.mov" is joined to the end point as "/a/b.mov",
   // and "x" is dropped.
   return URIBuilder::join(Server::getEndPoint(eStoredFiles), target.substr(unsigned(slash)));
}

LightweightString<wchar_t> ProxyFileProvider::makePartialFileName(const LightweightString<wchar_t>& uri)
{
   LightweightString<wchar_t> name;
   for (const wchar_t c : uri) {
      // '%' is escaped too, to keep names distinct: "a/b" becomes "a%2Fb", while a literal "a%2Fb"
      // becomes "a%252Fb".
      if (c == L'%' || c < 0x20 || c == 0x7F || std::wcschr(L"/\\:*?\"<>|", c) != nullptr) {
         // Room for '%', two hex digits and the terminator. The characters escaped here all lie
         // below 0x80, so the mask loses nothing.
         wchar_t escaped[4];
         std::swprintf(escaped, 4, L"%%%02X", unsigned(c) & 0xFF);
         name += escaped;
      } else {
         name.push_back(c);
      }
   }
   return name + L".partial" + partialFileExtension();
}

Zb::Ptr<iFile> ProxyFileProvider::openFile(const LightweightString<wchar_t>& target, uint32_t, iFile::eOpenBehaviour,
                                           iFile::eShareMode, uint32_t flags)
{
   const LightweightString<wchar_t> uri = makeURIForFile(target);
   if (!connection_ || uri.empty())
      return Zb::Ptr<iFile>();
   LightweightString<wchar_t> partial;
   if (!(flags & kNoPartialFile) && !partialFolder_.empty())
      partial = partialFolder_ + OS()->fileMgr()->getPathSeparator() + makePartialFileName(uri);
   return StreamingFile::createWithPartialFile(connection_, uri, makeVirtualFileName(target), partial, 0);
}

uint64_t ProxyFileProvider::remoteSize(const LightweightString<wchar_t>& target) const
{
   const LightweightString<wchar_t> uri = makeURIForFile(target);
   if (!connection_ || uri.empty() || !Connection::isSarnProjectSpace())
      return 0;
   uint64_t total = 0;
   // Asks for a single byte, since only the total that the call fills in is wanted. The total is
   // used only after a successful status.
   const Zb::Ptr<iHTTPResponse> response = connection_->getRange(uri, 0, 1, total);
   return isSuccess(response) ? total : 0;
}

bool ProxyFileProvider::fileExists(const LightweightString<wchar_t>& target)
{
   // A failed request and a size of 0 both read as absent.
   return remoteSize(target) != 0;
}

uint64_t ProxyFileProvider::getFileSize(const LightweightString<wchar_t>& target)
{
   return remoteSize(target);
}

int ProxyFileProvider::copyFile(const LightweightString<wchar_t>& target, const LightweightString<wchar_t>& destination,
                                bool failIfExists, iFileManager::ProgressCallback progress)
{
   // Flags of 0 leave kNoPartialFile unset, so the copy uses a partial file if there is a folder
   // for it. The cast is needed for saveAs, and a null result becomes eCopyFailed.
   const Zb::Ptr<StreamingFile> file =
      Zb::dynamicCast<StreamingFile>(openFile(target, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0));
   return file ? file->saveAs(destination, failIfExists, progress) : int(iFileManager::eCopyFailed);
}

void ProxyFileProvider::closeFile(const LightweightString<wchar_t>& name)
{
   Log("ProxyFileProvider::closeFile: %s\n", toUTF8(name).c_str());
   Zb::StreamingFileMap::closeFile(name, true);
}

LightweightString<wchar_t> ProxyFileProvider::getDisplayFilename(const LightweightString<wchar_t>&)
{
   return LightweightString<wchar_t>(L"Sarn ") + resourceStrW(SarnTaskTexts::kProxy);
}

} // namespace ZbSarn
