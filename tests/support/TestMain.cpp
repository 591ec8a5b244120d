// Runs a test program in a hermetic environment (TestHome.h), removed afterwards.

#include "support/TestHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
   const std::filesystem::path root = ZbTest::enterTestHome();
   if (root.empty())
      return 2;

   testing::InitGoogleTest(&argc, argv);
   const int result = RUN_ALL_TESTS();

   std::error_code ignored;
   std::filesystem::remove_all(root, ignored);
   return result;
}
