/*
 * Opens a path for reading without waiting, and hands back the descriptor only for a regular file;
 * otherwise gives -1 with the reason in why.
 */
#include "OS/RegularFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zb {

bool setBlocking(int fd)
{
   const int flags = ::fcntl(fd, F_GETFL);
   return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// size is written on success only. After a failure why may point at strerror's own text, so use it
// before the next strerror call.
int openRegularFile(const char* path, const char*& why, uint64_t* size, bool keepNonBlocking)
{
   int fd;
   // Without O_NONBLOCK, opening a FIFO that has no writer would hang.
   do
      fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
   while (fd < 0 && errno == EINTR);
   if (fd < 0) {
      why = errno == ENOENT || errno == ENOTDIR ? "missing" : std::strerror(errno);
      return -1;
   }
   // Asks the open descriptor, not the path, so the answer is about the very file to be read.
   struct stat status {};
   if (::fstat(fd, &status) != 0) {
      why = std::strerror(errno);
      ::close(fd);
      return -1;
   }
   if (!S_ISREG(status.st_mode)) {
      why = "not a regular file";
      ::close(fd);
      return -1;
   }
   if (!keepNonBlocking && !setBlocking(fd)) {
      why = std::strerror(errno);
      ::close(fd);
      return -1;
   }
   if (size)
      *size = uint64_t(status.st_size);
   why = "";
   return fd;
}

} // namespace Zb
