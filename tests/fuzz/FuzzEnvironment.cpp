// Every fuzz target runs in the test programs' hermetic environment, made once before the
// first input and removed when the process ends normally.

#include "fuzz/FuzzTarget.h"

#include "support/TestHome.h"

namespace {

std::filesystem::path& root()
{
   static std::filesystem::path path;
   return path;
}

void removeRoot()
{
   std::error_code ignored;
   std::filesystem::remove_all(root(), ignored);
}

} // namespace

const std::string& ZbFuzz::home()
{
   static const std::string path = root().string();
   return path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   root() = ZbTest::enterTestHome();
   if (root().empty()) {
      std::fprintf(stderr, "fuzz: no temporary home folder could be made\n");
      std::exit(2);
   }
   std::atexit(removeRoot);
   return 0;
}
