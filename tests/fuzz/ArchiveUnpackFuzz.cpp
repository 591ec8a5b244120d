// Archive files unpacked into a scratch folder. Promises: any bytes unpack or fail without a
// crash; all that is written lies inside the folder, is plain files and folders only, and
// keeps to the unpack's bounds (bytes, files in whole 4 KiB blocks and folders at 4 KiB each,
// entries and depth); an unpack that fails over a bound leaves nothing.

#include "OS/LightweightString.h"
#include "fuzz/FuzzTarget.h"
#include "outside/importexport/UnArchiver.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/StringConversion.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   namespace fs = std::filesystem;
   const std::string archive = ZbFuzz::home() + "/input.zip";
   const std::string folder = ZbFuzz::home() + "/unpacked";
   std::error_code ignored;
   fs::remove_all(folder, ignored);
   if (FILE* out = std::fopen(archive.c_str(), "wb")) {
      const bool put = size == 0 || std::fwrite(data, 1, size, out) == size;
      if (std::fclose(out) != 0 || !put)
         return 0;
   }
   const LightweightString<wchar_t> wideFolder = fromUTF8(LightweightString<char>(folder.c_str()));
   std::vector<LightweightString<wchar_t>> written;
   const bool unpacked = UnArchiver::extract(fromUTF8(LightweightString<char>(archive.c_str())), wideFolder, {}, written);
   for (const LightweightString<wchar_t>& path : written) {
      ZB_FUZZ_CHECK(isPathInFolder(path, wideFolder));
      ZB_FUZZ_CHECK(!hasParentStep(path));
   }
   const UnArchiver::UnpackBounds bounds = UnArchiver::getUnpackBounds();
   uint64_t bytes = 0, folders = 0, entries = 0;
   for (auto at = fs::recursive_directory_iterator(folder, ignored); at != fs::recursive_directory_iterator();
        at.increment(ignored)) {
      const fs::file_type type = at->symlink_status(ignored).type();
      ZB_FUZZ_CHECK(type == fs::file_type::regular || type == fs::file_type::directory);
      ZB_FUZZ_CHECK(size_t(at.depth()) < bounds.depth);
      ++entries;
      if (type == fs::file_type::directory)
         ++folders;
      else
         bytes += (at->file_size(ignored) + 4095) / 4096 * 4096;
   }
   if (!unpacked && written.empty()) {
      // Failed: at most the folders of files that could not be written stay, never a file.
      ZB_FUZZ_CHECK(bytes == 0);
   }
   ZB_FUZZ_CHECK(entries <= bounds.entries);
   ZB_FUZZ_CHECK(folders <= bounds.folders);
   ZB_FUZZ_CHECK(bytes + (folders + 1) * 4096 <= std::min(bounds.totalBytes, uint64_t(size) * bounds.ratio + (1u << 20)));
   fs::remove_all(folder, ignored);
   return 0;
}
