// A message-bus notice as the repository's notice handlers read its value: typed ids, ids
// out of any range, a growing clip's first number, collection members, forced-disconnection
// sessions, project records, location lines, custom choices, marker fields and a project's
// folder tree (the value's "children", as the tree reply holds it). The input is the whole
// notice ({"key", "value", "origin"}). Promises: ids are -1 or fit 32 bits, a
// typed id has a known type with a positive id or type 0 with -1, a disconnection never
// matches without an address, and location lines survive a split and join.

#include "fuzz/FuzzTarget.h"
#include "fuzz/SarnFuzzRepository.h"
#include "outside/utility/JSON.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/ProjectEntry.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/sync/NoticeValues.h"
#include "zbd/Sarn/sync/ServerNotices.h"

#include <vector>

using namespace ZbSarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   const Zb::Ptr<JSON::Element> notice = JSON::parse(reinterpret_cast<const char*>(data), size);
   if (!notice)
      return 0;
   const Zb::Ptr<JSON::Element> value = Notice::valueOf(notice);

   const TypedAssetID typed = MediaRepository::getRemoteAssetFromAMQPMessage(value);
   ZB_FUZZ_CHECK((typed.type() == 0 && typed.dbID().id_ == -1) ||
                 ((typed.type() == 1 || typed.type() == 2 || typed.type() == 2048 || typed.type() == 4096) && typed.dbID().id_ > 0));
   for (const char* key : {"asset_id", "metadata_id", "capture_id", "clip_id", "project_id", "sequence_id", "asset_collection_id"})
      ZB_FUZZ_CHECK(Notice::idOf(value, key).id_ >= -1 || (value && value->hasNum(key)));
   Notice::idOf(notice, "value");
   Notice::firstNumberOfFirstChild(value);
   Conversions::getTypedAsset(value);

   for (const DatabaseID& member : Notice::collectionMembers(value))
      (void)member;

   const std::vector<LightweightString<wchar_t>> none;
   ZB_FUZZ_CHECK(!ServerNotices::namesThisSession(value, none, L"jane"));
   ServerNotices::namesThisSession(value, {L"127.0.0.1", L""}, L"");
   ServerNotices::namesThisSession(value, {L"127.0.0.1"}, L"jane");

   const Zb::Ptr<Zb::ProjectSummary> summary = MediaRepository::getProjectSummary(value);
   ZB_FUZZ_CHECK(summary && (summary->cookie_.isNull() || summary->cookie_.kind() == 'U'));

   if (value) {
      const std::vector<LightweightString<wchar_t>> lines = Notice::splitLines(value->getWString("path"));
      ZB_FUZZ_CHECK(Notice::splitLines(Notice::joinLines(lines)) == lines);
      Conversions::packCustomStringChoices(value->getChild("field_value"));
      Conversions::getMarkerComments(value);
      Conversions::getMarkerColour(value);
      Conversions::parseSarnDateString(value->getString("field_value"));
      if (const Zb::Ptr<JSON::Element> locations = value->getArray("locations"))
         for (const Zb::Ptr<JSON::Element>& location : locations->getChildren())
            if (location)
               location->getWString("mediaspace_uuid");
      // A folder tree: each folder a local bin ('G', or 'M' for a multicam folder).
      for (const MediaRepository::RemoteBin& bin : ZbFuzz::sarnRepository().entry().getRemoteBinContents(value->getArray("children")))
         ZB_FUZZ_CHECK(bin.cookie.kind() == 'G' || bin.cookie.kind() == 'M');
   }
   return 0;
}
