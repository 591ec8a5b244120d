// The mapping of a Melodrift search or purchases reply to remote assets. The input is the
// reply body. Promises: every cue of a reply becomes an asset with the cue's id, and an id
// becomes a local file name only when it is one name, which can neither climb out of the
// music folder nor hide a '/' in its bytes.

#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "fuzz/FuzzTarget.h"
#include "outside/utility/JSON.h"
#include "zbd/Melodrift/MelodriftResource.h"

#include <algorithm>

namespace {

bool startsWith(const LightweightString<wchar_t>& text, const LightweightString<wchar_t>& prefix)
{
   return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   static const Zb::Ptr<MelodriftResource> repository(new MelodriftResource());
   static const LightweightString<wchar_t> musicFolder = OS()->shell()->getFolderLocation(iShell::eMusic) + L"Melodrift/";

   const Zb::Ptr<JSON::Element> reply = JSON::parse(reinterpret_cast<const char*>(data), size);
   if (!reply)
      return 0;
   for (const Zb::Ptr<JSON::Element>& cue : reply->getChildren()) {
      const iMediaFileRepository::RemoteAsset asset = repository->makeRemoteAsset(cue, Zb::eFrameRate25);
      const LightweightString<wchar_t> id = cue->getWString("CueID");
      ZB_FUZZ_CHECK(asset.id_.size() == id.size() && std::equal(id.begin(), id.end(), asset.id_.begin()));
      const LightweightString<wchar_t> file = repository->getLocalMediaLocation(asset, 1);
      if (file.empty())
         continue;
      ZB_FUZZ_CHECK(startsWith(file, musicFolder));
      const std::wstring name(file.c_str() + musicFolder.size(), file.size() - musicFolder.size());
      ZB_FUZZ_CHECK(name.find(L'/') == std::wstring::npos && name.find(L'\0') == std::wstring::npos);
      ZB_FUZZ_CHECK(name != L"." && name != L"..");
      (void)repository->getLocalMediaLocation(asset, 0);
   }
   return 0;
}
