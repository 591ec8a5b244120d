#pragma once

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace ZbBench {

// A fresh home folder, set as HOME when the object is made (before anything asks for it)
// and removed with it. A benchmark program makes one at namespace scope.
struct BenchHome
{
   std::filesystem::path root;
   BenchHome()
   {
      char pattern[] = "/tmp/zbbench-XXXXXX";
      if (const char* made = mkdtemp(pattern)) {
         root = made;
         setenv("HOME", made, 1);
      }
   }
   ~BenchHome()
   {
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
   }
};

} // namespace ZbBench
