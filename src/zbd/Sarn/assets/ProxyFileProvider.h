#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iFileProvider.h"
#include "OSPrivate/iHTTPServer.h"

namespace ZbSarn {

// Streams proxy files from the server's file store (provider id "Sarn") over an HTTP
// connection of its own, so proxy reads never queue behind the REST calls of "Sarn Tasks".
// A target is "<anything>/<path in the store>"; its partial download lives in the server's
// temporary "Partial" folder under a name that escapes the store path one-to-one, so no two
// targets share a partial file. Made while the connection is not connected, it has no
// connection and answers no file, false and 0. Registered with the file manager for its life.
// Safe from any thread: it keeps no state after construction.
class ProxyFileProvider : public iFileProvider
{
public:
   // Bit of openFile's flags: stream without a partial file.
   static constexpr uint32_t kNoPartialFile = 0x80;

   // serverInstanceID: the server instance of the repository, naming its temporary folder.
   explicit ProxyFileProvider(const LightweightString<wchar_t>& serverInstanceID);
   ~ProxyFileProvider() override;
   ProxyFileProvider(const ProxyFileProvider&) = delete;
   ProxyFileProvider& operator=(const ProxyFileProvider&) = delete;

   // The store URI of a target: the "files" end point joined with the target from its first
   // '/' on; empty for a target without '/'.
   static LightweightString<wchar_t> makeURIForFile(const LightweightString<wchar_t>& target);
   // The partial file's name for a store URI: '%' and every character a file name cannot
   // hold written as %XX, then ".partial" and the "PartialFileExtension" setting.
   static LightweightString<wchar_t> makePartialFileName(const LightweightString<wchar_t>& uri);
   const LightweightString<wchar_t>& getPartialFolder() const { return partialFolder_; }
   // Ends every open streaming file of that virtual name and deletes its partial file, for
   // a proxy the server no longer has. Uses no state of the provider.
   void closeFile(const LightweightString<wchar_t>& name);

   // iFileProvider
   Zb::Ptr<iFile> openFile(const LightweightString<wchar_t>& target, uint32_t access, iFile::eOpenBehaviour behaviour,
                           iFile::eShareMode share, uint32_t flags) override;
   bool fileExists(const LightweightString<wchar_t>& target) override;
   uint64_t getFileSize(const LightweightString<wchar_t>& target) override;
   int copyFile(const LightweightString<wchar_t>& target, const LightweightString<wchar_t>& destination, bool failIfExists,
                iFileManager::ProgressCallback progress) override;
   LightweightString<wchar_t> getID() const override { return L"Sarn"; }
   LightweightString<wchar_t> getRealFilename(const LightweightString<wchar_t>& target) override { return target; }
   bool isStreamingFile(const LightweightString<wchar_t>&) override { return true; }
   LightweightString<wchar_t> getMountedFilename(const LightweightString<wchar_t>& name) override { return name; }
   LightweightString<wchar_t> getDisplayFilename(const LightweightString<wchar_t>& target) override;

private:
   // The resource's whole size from a one-byte ranged GET; 0 when it cannot be had.
   uint64_t remoteSize(const LightweightString<wchar_t>& target) const;

   Zb::Ptr<iHTTPServer> connection_;
   iHTTPServer::ConnectionRequest request_;
   LightweightString<wchar_t> partialFolder_;
};

} // namespace ZbSarn
