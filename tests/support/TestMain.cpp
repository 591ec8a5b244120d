// Runs a test program in a hermetic environment (TestHome.h) that is removed when the program
// ends (also when a test ends it early, as the child of a death test does).

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

std::filesystem::path home;
pid_t owner = 0;

// Removes the fresh HOME when the program that made it ends; a forked child of a test that
// ends leaves it to its parent.
void removeHome()
{
   if (getpid() != owner)
      return;
   std::error_code ignored;
   std::filesystem::remove_all(home, ignored);
}

} // namespace

int main(int argc, char** argv)
{
   home = ZbTest::enterTestHome();
   if (home.empty())
      return 2;
   owner = getpid();
   std::atexit(removeHome);

   testing::InitGoogleTest(&argc, argv);
   return RUN_ALL_TESTS();
}
