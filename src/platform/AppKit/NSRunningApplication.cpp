/*
 * Builds the list of the calling user's processes from /proc. runningApplications goes through the
 * numeric entries, keeps those owned by the real user id and asks readLink for the executable;
 * readShortName supplies a name only when the path gives none. Both helpers report failure as an
 * empty string, and an entry left without a name is dropped, since a process can end at any point
 * of the scan.
 */
#include "platform/AppKit/NSRunningApplication.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string readLink(const std::string& path)
{
   char buffer[4096];
   const ssize_t n = ::readlink(path.c_str(), buffer, sizeof(buffer));
   // readlink cuts a long target without an error, so a result that fills the buffer is taken as
   // cut and refused.
   if (n <= 0 || size_t(n) >= sizeof(buffer))
      return {};
   std::string target(buffer, size_t(n));
   // The kernel marks an executable replaced or removed since the start.
   const std::string deleted = " (deleted)";
   // With "/bin/vi (deleted)", 17 characters long, the last 10 are cut and "/bin/vi" is left.
   if (target.size() > deleted.size() && target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
      target.resize(target.size() - deleted.size());
   return target;
}

std::string readShortName(const std::string& path)
{
   const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
   if (fd < 0)
      return {};
   char buffer[64];
   const ssize_t n = ::read(fd, buffer, sizeof(buffer));
   ::close(fd);
   if (n <= 0)
      return {};
   std::string name(buffer, size_t(n));
   while (!name.empty() && name.back() == '\n')
      name.pop_back();
   return name;
}

} // namespace

std::vector<NSRunningApplication> NSRunningApplication::runningApplications()
{
   std::vector<NSRunningApplication> applications;
   DIR* proc = ::opendir("/proc");
   if (!proc)
      return applications;
   const uid_t user = ::getuid();
   while (const dirent* entry = ::readdir(proc)) {
      char* rest = nullptr;
      const long pid = std::strtol(entry->d_name, &rest, 10);
      // Leaves out entries such as "self", where strtol stops before the end of the name.
      if (pid <= 0 || *rest != 0)
         continue;
      const std::string folder = std::string("/proc/") + entry->d_name;
      struct stat info = {};
      if (::stat(folder.c_str(), &info) != 0 || info.st_uid != user)
         continue;
      NSRunningApplication application;
      application.processIdentifier_ = pid_t(pid);
      application.executableURLPath_ = readLink(folder + "/exe");
      const size_t slash = application.executableURLPath_.find_last_of('/');
      if (slash != std::string::npos && slash + 1 < application.executableURLPath_.size())
         application.localizedName_ = application.executableURLPath_.substr(slash + 1);
      else
         application.localizedName_ = readShortName(folder + "/comm");
      if (application.localizedName_.empty())
         continue; // ended while it was being read
      applications.push_back(std::move(application));
   }
   ::closedir(proc);
   // readdir promises no order.
   std::sort(applications.begin(), applications.end(),
             [](const NSRunningApplication& a, const NSRunningApplication& b) {
                return a.processIdentifier_ < b.processIdentifier_;
             });
   return applications;
}
