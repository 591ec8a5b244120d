// The Sarn server's replies as the media repository reads them. The first byte names the
// kind of reply, the rest is its body; each kind has a reader of its own below.
//    'p'  a project list: each project becomes a summary.
//    's'  a search page: each hit becomes a record of the asset it names.
//    'f'  a folder list of a media space: each entry becomes a folder record.
//    'i'  the body of a creation, the next three bytes its status: a created id is either
//         -1 or the body's own digits, white space around them left out.
//    'c'  a marker with its review comments (GET <markers>/<id>?include_comments=true), as
//         the publishing of comments reads it. Promises: every comment id enters a request
//         path as one segment, and an id body is taken only when it is a whole number.

#include "fuzz/FuzzTarget.h"
#include "fuzz/SarnFuzzRepository.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/server/SarnAsset.h"
#include "zbd/Sarn/server/SarnConversions.h"

#include <string>

namespace {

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

void readCreatedID(const char* body, size_t length)
{
   if (length < 3)
      return;
   const int status = std::atoi(std::string(body, 3).c_str());
   const std::string text(body + 3, length - 3);
   const LightweightString<wchar_t> wide = fromUTF8(LightweightString<char>(text.c_str()));
   const ZbSarn::DatabaseID id = ZbSarn::MediaRepository::getCreatedID(status, wide);
   if (id.id_ != -1) {
      const char* const space = " \t\r\n";
      const size_t first = text.find_first_not_of(space);
      ZB_FUZZ_CHECK(first != std::string::npos);
      const std::string digits = text.substr(first, text.find_last_not_of(space) - first + 1);
      ZB_FUZZ_CHECK(id.id_ >= 0 && !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos);
      ZB_FUZZ_CHECK(std::stoll(digits) == id.id_);
      ZB_FUZZ_CHECK(status == 200 || status == 201 || status == 206);
   }
}

void readListing(char kind, const char* body, size_t length)
{
   const Zb::Ptr<JSON::Element> reply = JSON::parse(body, length);
   if (!reply)
      return;
   ZbSarn::MediaRepository& space = ZbFuzz::sarnRepository();
   if (kind == 'p') {
      for (const Zb::Ptr<JSON::Element>& project : reply->getChildren())
         ZB_FUZZ_CHECK(space.getProjectSummary(project));
   } else if (kind == 's') {
      const Zb::Ptr<JSON::Element> hits = reply->getChild("results");
      for (const Zb::Ptr<JSON::Element>& hit : hits ? hits->getChildren() : JSON::Element::Children()) {
         if (!hit)
            continue;
         const auto [id, asset] = assetOf(hit);
         const iMediaFileRepository::RemoteAsset record = space.searcher().makeRemoteFile(id, asset);
         const Cookie cookie = ZbSarn::RepositorySearch::makeCookieForSarnItem(record);
         ZB_FUZZ_CHECK(cookie.isNull() || cookie.kind() == 'E' || cookie.kind() == 'D');
      }
   } else {
      MountPointInfo mediaSpace;
      mediaSpace.args_.uuid_ = L"5ace0001-0000-4000-8000-000000000001";
      mediaSpace.args_.name_ = L"Online";
      for (const iMediaFileRepository::RemoteAsset& folder :
           ZbSarn::RepositorySearch::makeFolderRecords(reply, mediaSpace, L"clips"))
         ZB_FUZZ_CHECK(folder.flags_ == 16 && folder.cookie_.kind() == 'G');
   }
}

void readMarkerComments(const char* text, size_t size)
{
   const Zb::Ptr<JSON::Element> marker = JSON::parse(text, size);
   if (!marker)
      return;
   for (const Cue::Comment& comment : ZbSarn::Conversions::getMarkerComments(marker)) {
      const LightweightString<wchar_t> id = fromUTF8(comment.commentId);
      const LightweightString<wchar_t> piece = ZbSarn::Publish::segment(id);
      for (const wchar_t* c = piece.c_str(); *c; ++c)
         ZB_FUZZ_CHECK(*c != L'/' && *c != L'?' && *c != L'#' && *c != L'&');
      if (ZbSarn::Publish::isNumber(id)) {
         ZB_FUZZ_CHECK(!id.empty());
         for (size_t i = id[0] == L'-' ? 1 : 0; i < id.size(); ++i)
            ZB_FUZZ_CHECK(id[i] >= L'0' && id[i] <= L'9');
      }
   }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > 1 << 16)
      return 0;
   const char kind = char(data[0]);
   const char* body = reinterpret_cast<const char*>(data) + 1;
   const size_t length = size - 1;
   switch (kind) {
   case 'i':
      readCreatedID(body, length);
      break;
   case 'p':
   case 's':
   case 'f':
      readListing(kind, body, length);
      break;
   case 'c':
      readMarkerComments(body, length);
      break;
   default:
      break;
   }
   return 0;
}
