// Runs a test program in a hermetic environment: HOME and the XDG user folders in a fresh
// temporary folder that is removed when the program ends (also when a test ends it early, as
// the child of a death test does), UTC as the time zone, and no desktop.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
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
   char pattern[] = "/tmp/zbtest-XXXXXX";
   const char* made = mkdtemp(pattern);
   if (!made)
      return 2;
   const std::filesystem::path root(made);
   home = root;
   owner = getpid();
   std::atexit(removeHome);
   setenv("HOME", made, 1);
   for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"XDG_DATA_HOME", ".local/share"},
                                          std::pair{"XDG_CACHE_HOME", ".cache"}}) {
      std::filesystem::create_directories(root / folder);
      setenv(variable, (root / folder).c_str(), 1);
   }
   setenv("TZ", "UTC", 1);
   // Nothing a test does may reach a real desktop (opening documents, web pages).
   setenv("ZB_HEADLESS", "1", 1);
   // A write to a pipe whose reader a test has closed reports EPIPE instead of ending the
   // whole program.
   std::signal(SIGPIPE, SIG_IGN);
   tzset();

   testing::InitGoogleTest(&argc, argv);
   return RUN_ALL_TESTS();
}
