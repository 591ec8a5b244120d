#pragma once

// The hermetic environment of every test program and fuzz target: HOME and the XDG user
// folders in a fresh temporary folder (under TMPDIR when set), UTC as the time zone, and no
// desktop.

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>

namespace ZbTest {

// Makes the folder and points the environment at it; an empty path when it cannot be made.
// The caller removes the folder when it is done.
inline std::filesystem::path enterTestHome()
{
   const char* temporary = std::getenv("TMPDIR");
   std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/zbtest-XXXXXX";
   const char* home = mkdtemp(pattern.data());
   if (!home)
      return {};
   const std::filesystem::path root(home);
   setenv("HOME", home, 1);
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
   return root;
}

} // namespace ZbTest
