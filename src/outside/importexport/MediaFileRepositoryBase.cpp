/*
 * Implements the shared part of a media repository: it turns remote assets into local clips, keeps
 * a thumbnail cache, and holds the cue list and credentials. Opening an asset first looks for a
 * clip already associated with its id and creates one only when that fails. Thumbnails depend on
 * thumbInit, which sets the cache folder; before that, lookups and downloads return nothing. The
 * hooks for searching, clip creation and media locations return empty results here, and the
 * callers treat those as nothing found. lock_ guards the thumbnail prefix, cue list and
 * credentials, which are handed out as copies.
 */
#include "outside/importexport/MediaFileRepositoryBase.h"

#include "OS/iFileManager.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "OSPrivate/HTTPFileSaver.h"
#include "OSPrivate/OSPrivate.h"
#include "misc/PathsLite.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ExtIDMgr.h"
#include "Zb/NotifyMsg.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <atomic>
#include <cwctype>

#include <unistd.h>

namespace {

bool isHostChar(wchar_t c)
{
   return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
          c == L'.' || c == L'_';
}

bool isDigits(const LightweightString<wchar_t>& text)
{
   if (text.empty() || text.size() > 5)
      return false;
   for (wchar_t c : text)
      if (c < L'0' || c > L'9')
         return false;
   return true;
}

// A host name or address, optionally bracketed (IPv6), optionally followed by ":port".
bool isHostAndPort(const LightweightString<wchar_t>& text)
{
   LightweightString<wchar_t> host = text;
   if (!host.empty() && host[0] == L'[') {
      // For "[::1]:8080" the bracket closes at 4 and the rest is ":8080"; "[]" closes at 1 and a
      // missing bracket is not found, so both are refused.
      const int32_t close = host.find(L"]");
      if (close < 2)
         return false;
      for (uint32_t i = 1; i < uint32_t(close); ++i)
         if (!isHostChar(host[i]) && host[i] != L':')
            return false;
      const LightweightString<wchar_t> rest = host.substr(uint32_t(close) + 1);
      return rest.empty() || (rest[0] == L':' && isDigits(rest.substr(1)));
   }
   // The split is at the first colon, so an IPv6 address without brackets fails: "::1" leaves ":1"
   // as the port.
   const int32_t colon = host.find(L":");
   if (colon >= 0) {
      if (!isDigits(host.substr(uint32_t(colon) + 1)))
         return false;
      host = host.substr(0, uint32_t(colon));
   }
   if (host.empty())
      return false;
   for (wchar_t c : host)
      if (!isHostChar(c))
         return false;
   return true;
}

// The folder of a repository's files: named by its id when that is a safe name.
LightweightString<wchar_t> folderName(const LightweightString<wchar_t>& id)
{
   return MediaFileRepositoryBase::isSafeFileName(id) ? id : LightweightString<wchar_t>(L"Repository");
}

} // namespace

MediaFileRepositoryBase::MediaFileRepositoryBase() = default;

MediaFileRepositoryBase::~MediaFileRepositoryBase() = default;

void MediaFileRepositoryBase::disconnect()
{
   jsonServer_.setServer(Zb::Ptr<iHTTPServer>());
}

bool MediaFileRepositoryBase::isConnected() const
{
   return bool(jsonServer_.getConnection()) && !jsonServer_.isUnreachable();
}

iMediaFileRepository::SearchResults MediaFileRepositoryBase::search(const SearchQuery& query) const
{
   SearchResults results = searchInternal(query);
   results.page_ = query.page_;
   return results;
}

iMediaFileRepository::SearchResults MediaFileRepositoryBase::getFiles(const BrowseQuery& query, bool) const
{
   return getFilesInternal(query);
}

EditPtr MediaFileRepositoryBase::openEdit(const RemoteAsset& asset, eOpenFlags flags) const
{
   // A local clip that exists but cannot be opened does not end the call; it falls through to
   // createClip.
   const Cookie local = findLocalItem(asset);
   if (!local.isNull()) {
      const EditPtr edit = EditManager::openEdit(local, flags);
      if (edit)
         return edit;
   }
   const EditModifier made = createClip(asset);
   if (!made)
      return EditPtr();
   // The association lets the next openEdit find this clip. An asset without an id cannot be
   // recorded, so opening it again goes to createClip again.
   if (!asset.id_.empty())
      ExtIDMgr::associate(made->getCookie(), getID(), asset.id_);
   return made.getEdit();
}

Cookie MediaFileRepositoryBase::findLocalItem(const RemoteAsset& asset) const
{
   if (asset.id_.empty())
      return Cookie();
   const Cookie cookie = ExtIDMgr::getAssociatedCookie(getID(), asset.id_);
   // An association can name a clip that no longer exists; that counts as not found, so openEdit
   // makes a new one.
   return !cookie.isNull() && EditManager::exists(cookie) ? cookie : Cookie();
}

int MediaFileRepositoryBase::import(const std::vector<RemoteAsset>& assets, int32_t, const LoggerHandle&)
{
   // One failure does not stop the rest: every asset is tried, and the result is 1 when any could
   // not be opened, otherwise 0, also for an empty list.
   int result = 0;
   for (const RemoteAsset& asset : assets)
      if (!openEdit(asset, eOpenNormal))
         result = 1;
   return result;
}

Zb::Ptr<Zb::Guard> MediaFileRepositoryBase::addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   return notifier_.addListener(callback, NotifyMsgTypeDictionary::instance().generalType());
}

iMediaFileRepository::SearchResults MediaFileRepositoryBase::searchInternal(const SearchQuery&) const
{
   return SearchResults();
}

iMediaFileRepository::SearchResults MediaFileRepositoryBase::getFilesInternal(const BrowseQuery&) const
{
   return SearchResults();
}

EditModifier MediaFileRepositoryBase::createClip(const RemoteAsset&) const
{
   return EditModifier();
}

LightweightString<wchar_t> MediaFileRepositoryBase::getRemoteMediaLocation(const RemoteAsset&, int) const
{
   return LightweightString<wchar_t>();
}

// An empty path fails isInThumbnailFolder, so with this default there is neither a cached nor a
// downloaded thumbnail.
LightweightString<wchar_t> MediaFileRepositoryBase::getLocalMediaLocation(const RemoteAsset&, int) const
{
   return LightweightString<wchar_t>();
}

LightweightString<wchar_t> MediaFileRepositoryBase::remoteToVirtualLocal(const LightweightString<wchar_t>& remote) const
{
   return fileProvider_ ? fileProvider_->makeVirtualFileName(remote) : remote;
}

LightweightString<wchar_t> MediaFileRepositoryBase::getProxyExtension() const
{
   return L"mov";
}

void MediaFileRepositoryBase::handleProjectExit()
{
   setCueList(CueList());
}

void MediaFileRepositoryBase::thumbInit()
{
   // The closing slash matters to isInThumbnailFolder: it keeps a sibling folder whose name merely
   // begins the same from matching, and leaves a bare file name after the prefix.
   const LightweightString<wchar_t> prefix =
      Zb::PathsLite::getUserDataPath() + L"Thumbnails/" + folderName(getID()) + L"/";
   // The folder is created before the prefix is published and outside the lock, so readers do not
   // wait for the disk.
   OS()->fileMgr()->createDirectory(prefix);
   CriticalSectionScope hold(lock_);
   thumbPrefix_ = prefix;
}

LightweightString<wchar_t> MediaFileRepositoryBase::getThumbnailPrefix() const
{
   CriticalSectionScope hold(lock_);
   return thumbPrefix_;
}

bool MediaFileRepositoryBase::isInThumbnailFolder(const LightweightString<wchar_t>& path) const
{
   const LightweightString<wchar_t> prefix = getThumbnailPrefix();
   // With the prefix "T/abc/", "T/abc/7.jpg" leaves "7.jpg" for isSafeFileName, while the prefix
   // alone is refused as too short.
   return !prefix.empty() && path.size() > prefix.size() && path.startsWith(prefix.c_str()) &&
          isSafeFileName(path.substr(prefix.size()));
}

LightweightString<wchar_t> MediaFileRepositoryBase::getCachedThumbnail(const RemoteAsset& asset) const
{
   const LightweightString<wchar_t> local = getLocalMediaLocation(asset, eThumbnailMedia);
   return isInThumbnailFolder(local) && OS()->fileMgr()->fileExists(local) ? local : LightweightString<wchar_t>();
}

LightweightString<wchar_t> MediaFileRepositoryBase::downloadThumbnail(const RemoteAsset& asset) const
{
   const LightweightString<wchar_t> local = getLocalMediaLocation(asset, eThumbnailMedia);
   // This check comes before anything is fetched or written, because the local location also names
   // the partial file below.
   if (!isInThumbnailFolder(local))
      return LightweightString<wchar_t>();
   iFileManager* files = OS()->fileMgr();
   if (files->fileExists(local))
      return local;

   LightweightString<wchar_t> host;
   LightweightString<wchar_t> path;
   bool secure = true;
   if (!parseURI(getRemoteMediaLocation(asset, eThumbnailMedia), host, path, secure))
      return LightweightString<wchar_t>();
   iHTTPServer::ConnectionRequest request;
   request.host = host;
   request.secure = secure;
   const Zb::Ptr<iHTTPServer> server = OSPrivate()->network()->createHTTPServer(request);
   if (!server)
      return LightweightString<wchar_t>();

   // Fetched beside the final name and renamed once whole, so no reader ever takes a
   // partial picture from the cache.
   static std::atomic<unsigned> counter{0};
   // The process id separates processes sharing the cache and the counter separates calls within
   // one: "7.jpg" may become "7.jpg.4121.3.part".
   const LightweightString<wchar_t> partial = local + L"." + Zb::WStringFromInteger(int64_t(::getpid())) + L"." +
                                              Zb::WStringFromInteger(int64_t(++counter)) + L".part";
   HTTPFileSaver saver(partial, 0, LoggerHandle());
   const int status = server->streamRequest(path, LightweightString<wchar_t>(), saver);
   // Only 200 to 299 counts as success; a 404 reply, for example, is not renamed into the cache
   // even if a body was saved.
   if (status < 200 || status > 299 || !files->moveFile(partial, local, true)) {
      files->deleteFile(partial);
      // Another download may have put the picture in place meanwhile, so a failure here still
      // returns the file when it exists.
      return files->fileExists(local) ? local : LightweightString<wchar_t>();
   }
   return local;
}

Zb::Ptr<iHostImage> MediaFileRepositoryBase::downloadAudioThumbnail(const RemoteAsset& asset) const
{
   const LightweightString<wchar_t> path = downloadThumbnail(asset);
   return path.empty() ? Zb::Ptr<iHostImage>() : OS()->imageManager()->loadImage(path);
}

bool MediaFileRepositoryBase::replaceProxyMedia(const EditPtr& clip, const LightweightString<wchar_t>& path)
{
   if (!clip || path.empty())
      return false;
   clip->setMediaFile(path);
   return true;
}

bool MediaFileRepositoryBase::parseURI(const LightweightString<wchar_t>& uri, LightweightString<wchar_t>& host,
                                       LightweightString<wchar_t>& path, bool& secure)
{
   // The outputs are cleared before uri is read, so a refusal leaves them empty and false, and uri
   // must not be the same object as host or path.
   host = LightweightString<wchar_t>();
   path = LightweightString<wchar_t>();
   secure = false;
   bool https = false;
   uint32_t start = 0;
   if (uri.startsWith(L"https://", false)) {
      https = true;
      start = 8;
   }
   else if (uri.startsWith(L"http://", false))
      start = 7;
   else
      return false;
   uint32_t end = start;
   while (end < uri.size() && uri[end] != L'/' && uri[end] != L'?' && uri[end] != L'#')
      ++end;
   const LightweightString<wchar_t> authority = uri.substr(start, end - start);
   if (!isHostAndPort(authority))
      return false;
   host = authority;
   // The path relative to the host: what follows the one '/' after it.
   path = end < uri.size() && uri[end] == L'/' ? uri.substr(end + 1) : uri.substr(end);
   secure = https;
   return true;
}

LightweightString<char> MediaFileRepositoryBase::base64Encode(const LightweightString<char>& text)
{
   static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
   // Read as unsigned so that bytes above 127 do not sign-extend into the other bits of the
   // triple.
   const unsigned char* in = reinterpret_cast<const unsigned char*>(text.c_str());
   const uint32_t n = text.size();
   LightweightString<char> out;
   // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
   out.reserve((n + 2) / 3 * 4);
   for (uint32_t i = 0; i < n; i += 3) {
      const uint32_t left = n - i;
      // Missing bytes count as zero and their places become '=': "Ma" gives 0x4D6100, indexes 19,
      // 22 and 4, and so "TWE=".
      const uint32_t triple = (uint32_t(in[i]) << 16) | (left > 1 ? uint32_t(in[i + 1]) << 8 : 0) |
                              (left > 2 ? uint32_t(in[i + 2]) : 0);
      out.push_back(alphabet[(triple >> 18) & 63]);
      out.push_back(alphabet[(triple >> 12) & 63]);
      out.push_back(left > 1 ? alphabet[(triple >> 6) & 63] : '=');
      out.push_back(left > 2 ? alphabet[triple & 63] : '=');
   }
   return out;
}

LightweightString<wchar_t> MediaFileRepositoryBase::getSearchPattern(const SearchQuery& query)
{
   const LightweightString<wchar_t> text = fromUTF8(query.text_);
   LightweightString<wchar_t> pattern;
   bool pendingSpace = false;
   for (wchar_t c : text) {
      if (std::iswspace(wint_t(c))) {
         // A space is only noted here and written before the next visible character, so leading
         // and trailing space is dropped and inner runs shrink to one: "  red   car " gives "red
         // car".
         pendingSpace = !pattern.empty();
         continue;
      }
      if (pendingSpace)
         pattern.push_back(L' ');
      pendingSpace = false;
      pattern.push_back(c);
   }
   return pattern;
}

MediaFileRepositoryBase::CueList MediaFileRepositoryBase::getCueList() const
{
   CriticalSectionScope hold(lock_);
   return cueList_;
}

void MediaFileRepositoryBase::setCueList(const CueList& cues) const
{
   CriticalSectionScope hold(lock_);
   cueList_ = cues;
}

Credentials MediaFileRepositoryBase::getCredentials() const
{
   CriticalSectionScope hold(lock_);
   return credentials_;
}

void MediaFileRepositoryBase::setCredentials(const Credentials& credentials)
{
   CriticalSectionScope hold(lock_);
   credentials_ = credentials;
}

void MediaFileRepositoryBase::createMediaFileLinks(const EditPtr& clip, const std::vector<LightweightString<wchar_t>>& files)
{
   // The first field is the clip's cookie, or "none" without a clip; the file paths follow in the
   // order given.
   std::vector<std::string> fields{clip ? clip->getCookie().asString().c_str() : "none"};
   for (const LightweightString<wchar_t>& file : files)
      fields.push_back(toUTF8(file).c_str());
   Journal::record("MediaFileRepositoryBase::createMediaFileLinks", fields);
}

void MediaFileRepositoryBase::createProxyFileLink(const EditPtr& clip, const LightweightString<wchar_t>& path, int height)
{
   Journal::record("MediaFileRepositoryBase::createProxyFileLink",
                   {clip ? clip->getCookie().asString().c_str() : "none", toUTF8(path).c_str(), std::to_string(height)});
}
