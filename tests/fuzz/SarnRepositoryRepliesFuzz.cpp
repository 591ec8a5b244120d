// The Sarn server's replies as the media repository reads them. The first byte names the
// kind of reply, the rest is its body; each kind has a reader of its own below.
//    'c'  a marker with its review comments (GET <markers>/<id>?include_comments=true), as
//         the publishing of comments reads it. Promises: every comment id enters a request
//         path as one segment, and an id body is taken only when it is a whole number.

#include "fuzz/FuzzTarget.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/SarnConversions.h"

namespace {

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
   const char* body = reinterpret_cast<const char*>(data) + 1;
   switch (data[0]) {
   case 'c':
      readMarkerComments(body, size - 1);
      break;
   default:
      break;
   }
   return 0;
}
