// Replays corpus files through a fuzz target's entry, for builds without libFuzzer: each
// argument is a file, or a folder whose files are replayed in name order. A fault ends the
// process as it would under libFuzzer; replaying nothing is a failure too, so that a
// misplaced corpus cannot pass unnoticed.

#include "fuzz/FuzzTarget.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
   std::vector<fs::path> inputs;
   for (int i = 1; i < argc; ++i) {
      const fs::path path(argv[i]);
      if (fs::is_directory(path)) {
         for (const fs::directory_entry& entry : fs::directory_iterator(path))
            if (entry.is_regular_file())
               inputs.push_back(entry.path());
      } else {
         inputs.push_back(path);
      }
   }
   std::sort(inputs.begin(), inputs.end());
   if (inputs.empty()) {
      std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...: no input to replay\n", argv[0]);
      return 2;
   }

   LLVMFuzzerInitialize(&argc, &argv);
   for (const fs::path& path : inputs) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
         std::fprintf(stderr, "cannot read %s\n", path.c_str());
         return 2;
      }
      const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A block of exactly the input's size, as libFuzzer passes it, so that reading past
      // the end is caught under AddressSanitizer.
      const std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
      std::copy(bytes.begin(), bytes.end(), data.get());
      std::printf("replaying %s\n", path.filename().c_str());
      std::fflush(stdout);
      LLVMFuzzerTestOneInput(data.get(), bytes.size());
   }
   std::printf("replayed %zu inputs\n", inputs.size());
   return 0;
}
