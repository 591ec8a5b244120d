// The Sarn server's replies as the repository reads them. The first byte picks the reply,
// the rest is its body: 'p' a project list (each project a summary), 's' a search page (each
// hit a record of the asset it names), 'f' a folder list of a media space, 'i' the body of a
// creation (the next three bytes its status). Promises: every element is read without harm,
// a summary or record is made for each, folder records are folders, and a created id is
// either -1 or the body's own digits.

#include "fuzz/FuzzTarget.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/assets/SarnAsset.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"

#include <string>

namespace {

ZbSarn::MediaRepository& repository()
{
   static ZbSarn::RemoteProjectSpace* const made = [] {
      auto* space = new ZbSarn::RemoteProjectSpace;
      static const Zb::Ptr<ZbSarn::RemoteProjectSpace> held(space); // lives for the process
      return space;
   }();
   return *made;
}

// The typed id and record of one search hit, as the server client files them.
std::pair<ZbSarn::TypedAssetID, Zb::Ptr<ZbSarn::Asset>> assetOf(const Zb::Ptr<JSON::Element>& hit)
{
   using R = iMediaFileRepository;
   const Zb::Ptr<JSON::Element> data = hit->getChild("data");
   if (!data)
      return {};
   if (hit->hasNum("clip_id"))
      return {ZbSarn::TypedAssetID(R::eClip, int32_t(hit->getInt("clip_id"))), Zb::Ptr<ZbSarn::Asset>(new ZbSarn::Clip(data))};
   if (hit->hasNum("sequence_id"))
      return {ZbSarn::TypedAssetID(R::eSequence, int32_t(hit->getInt("sequence_id"))),
              Zb::Ptr<ZbSarn::Asset>(new ZbSarn::Sequence(data))};
   if (hit->hasNum("file_id"))
      return {ZbSarn::TypedAssetID(R::eFile, int32_t(hit->getInt("file_id"))), Zb::Ptr<ZbSarn::Asset>(new ZbSarn::Document(data))};
   if (hit->hasNum("image_id"))
      return {ZbSarn::TypedAssetID(R::eImage, int32_t(hit->getInt("image_id"))), Zb::Ptr<ZbSarn::Asset>(new ZbSarn::Image(data))};
   return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > 1 << 16)
      return 0;
   const char kind = char(data[0]);
   const char* body = reinterpret_cast<const char*>(data) + 1;
   const size_t length = size - 1;
   if (kind == 'i') {
      if (length < 3)
         return 0;
      const int status = std::atoi(std::string(body, 3).c_str());
      const std::string text(body + 3, length - 3);
      const LightweightString<wchar_t> wide = fromUTF8(LightweightString<char>(text.c_str()));
      const ZbSarn::DatabaseID id = ZbSarn::MediaRepository::getCreatedID(status, wide);
      if (id.id_ != -1) {
         ZB_FUZZ_CHECK(id.id_ >= 0 && !text.empty() && text.find_first_not_of("0123456789") == std::string::npos);
         ZB_FUZZ_CHECK(std::stoll(text) == id.id_);
      }
      return 0;
   }
   const Zb::Ptr<JSON::Element> reply = JSON::parse(body, length);
   if (!reply)
      return 0;
   ZbSarn::MediaRepository& space = repository();
   if (kind == 'p') {
      for (const Zb::Ptr<JSON::Element>& project : reply->getChildren())
         ZB_FUZZ_CHECK(space.getProjectSummary(project));
   } else if (kind == 's') {
      const Zb::Ptr<JSON::Element> hits = reply->getChild("results");
      for (const Zb::Ptr<JSON::Element>& hit : hits ? hits->getChildren() : JSON::Element::Children()) {
         if (!hit)
            continue;
         const auto [id, asset] = assetOf(hit);
         const iMediaFileRepository::RemoteAsset record = space.makeRemoteFile(id, asset);
         const Cookie cookie = ZbSarn::MediaRepository::makeCookieForSarnItem(record);
         ZB_FUZZ_CHECK(cookie.isNull() || cookie.kind() == 'E' || cookie.kind() == 'D');
      }
   } else if (kind == 'f') {
      MountPointInfo mediaSpace;
      mediaSpace.args_.uuid_ = L"5ace0001-0000-4000-8000-000000000001";
      mediaSpace.args_.name_ = L"Online";
      for (const iMediaFileRepository::RemoteAsset& folder :
           ZbSarn::MediaRepository::makeFolderRecords(reply, mediaSpace, L"clips"))
         ZB_FUZZ_CHECK(folder.flags_ == 16 && folder.cookie_.kind() == 'G');
   }
   return 0;
}
