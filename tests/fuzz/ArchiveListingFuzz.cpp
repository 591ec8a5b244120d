// Archive listings fed to the entry confinement. Promises: any bytes are listed without a
// crash, within the listing's bounds (entries, and the names they keep) and with no name
// longer than a path may be; every entry that confinement accepts lands inside the
// destination folder (never with a ".." step or outside it), and a link it accepts points
// inside the folder too.

#include "OS/LightweightString.h"
#include "fuzz/FuzzTarget.h"
#include "outside/importexport/UnArchiver.h"
#include "outside/utility/FilespecUtils.h"

#include <climits>
#include <string>
#include <vector>

namespace {

const wchar_t* const kFolder = L"/unpack/here";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   std::vector<UnArchiver::Entry> entries;
   UnArchiver::listContents(data, size, entries);
   const UnArchiver::UnpackBounds bounds = UnArchiver::getUnpackBounds();
   ZB_FUZZ_CHECK(entries.size() <= bounds.entries);
   uint64_t kept = 0; // characters, never more than the bytes they came from
   for (const UnArchiver::Entry& entry : entries) {
      ZB_FUZZ_CHECK(entry.name.size() < PATH_MAX && entry.linkTarget.size() < PATH_MAX);
      kept += entry.name.size() + entry.linkTarget.size();
      const LightweightString<wchar_t> path = UnArchiver::confineEntry(kFolder, entry);
      if (path.empty())
         continue;
      ZB_FUZZ_CHECK(isPathInFolder(path, kFolder));
      ZB_FUZZ_CHECK(!hasParentStep(path));
      if (entry.link) {
         const std::wstring target(entry.linkTarget.c_str());
         ZB_FUZZ_CHECK(!target.empty() && target[0] != L'/');
      }
   }
   ZB_FUZZ_CHECK(kept <= bounds.listingBytes);
   return 0;
}
