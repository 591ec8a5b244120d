#pragma once

#include "outside/editing/EditManager.h"
#include "outside/importexport/MediaFileRepositoryBase.h"

#include <atomic>
#include <map>

namespace ZbTest {

// A repository over the base, as a web-service repository would be built on it: id "TST",
// one clip per asset, thumbnails named by the asset's id, remote pictures from a table.
class TestRepository : public MediaFileRepositoryBase
{
public:
   explicit TestRepository(const wchar_t* id = L"TST") : id_(id) { thumbInit(); }

   Description getDescription() const override
   {
      Description description;
      description.name_ = L"Test";
      return description;
   }
   LightweightString<wchar_t> getID() const override { return id_; }

   EditModifier createClip(const RemoteAsset& asset) const override
   {
      ++clipsMade_;
      if (asset.id_ == L"no-clip")
         return EditModifier();
      return EditManager::makeNewClip(0, 2, 30, Zb::eFrameRateNone, asset.cookie_);
   }

   LightweightString<wchar_t> getRemoteMediaLocation(const RemoteAsset& asset, int mediaType) const override
   {
      const auto found = remote_.find(asset.id_);
      return mediaType == eThumbnailMedia && found != remote_.end() ? found->second : LightweightString<wchar_t>();
   }

   LightweightString<wchar_t> getLocalMediaLocation(const RemoteAsset& asset, int mediaType) const override
   {
      return mediaType == eThumbnailMedia ? getThumbnailPrefix() + asset.id_ + L".png" : LightweightString<wchar_t>();
   }

   SearchResults searchInternal(const SearchQuery& query) const override
   {
      SearchResults results;
      results.pageCount_ = 7;
      RemoteAsset asset;
      asset.id_ = getSearchPattern(query);
      results.assets_.push_back(asset);
      return results;
   }

   // What a derived repository does with the protected parts.
   void bind(const Zb::Ptr<iHTTPServer>& server) { jsonServer_.setServer(server); }
   RepositoryServer& server() { return jsonServer_; }
   void notify(int type) { notifier_.issueNotification(NotifyMsg(), type); }
   void setProvider(iFileProvider* provider) { fileProvider_ = provider; }

   std::map<LightweightString<wchar_t>, LightweightString<wchar_t>> remote_;
   mutable std::atomic<int> clipsMade_{0};

private:
   LightweightString<wchar_t> id_;
};

} // namespace ZbTest
