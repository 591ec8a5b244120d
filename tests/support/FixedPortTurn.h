#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace ZbTest {

// A fixed port is one for the whole machine: the test processes that serve one (the gateway
// port, say) take it in turn, each holding the turn while its server listens, instead of
// finding it in use when ctest runs them side by side. A turn is a lock on a file named after
// the port in the temporary folder, given back when the process ends however it ends.
class FixedPortTurn
{
public:
   explicit FixedPortTurn(int port)
   {
      const std::string file = (std::filesystem::temp_directory_path() / ("zb-test-port-" + std::to_string(port) + ".turn")).string();
      fd_ = ::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
      if (fd_ >= 0)
         while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
         }
   }
   ~FixedPortTurn()
   {
      if (fd_ >= 0)
         ::close(fd_);
   }
   FixedPortTurn(const FixedPortTurn&) = delete;
   FixedPortTurn& operator=(const FixedPortTurn&) = delete;

private:
   int fd_ = -1;
};

} // namespace ZbTest
